/*
 * Shows the tile pages as three icon lists in a tab widget and reports a click with the whole
 * tile. setPages stores a copy of each tile in its list item under TileRole; the delegate paints
 * from that copy and tileOf reads it back for the signal, so neither searches m_pages. The
 * delegates share the widget's two pictures.
 */
#include "pos/CheckoutTiles.h"
#include "platform/db/Paths.h"
#include "platform/ui/Pictures.h"
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTabBar>

namespace {

constexpr int TileWidth = 135;
constexpr int TileHeight = 74;
constexpr int TileRole = Qt::UserRole + 1;

// Draws a tile: its picture, the price and the name.
class TileDelegate : public QStyledItemDelegate {
public:
    // Keeps the address of the owner's two-picture array, not a copy: index 0 is the normal tile,
    // index 1 the special price.
    TileDelegate(const QImage* pictures, QObject* parent) : QStyledItemDelegate(parent), m_pictures(pictures) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // 131 by 70, four less than the grid cell each way, which leaves a gap between tiles and
        // matches the size the pictures are made in.
        return {TileWidth - 4, TileHeight - 4};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto tile = index.data(TileRole).value<pos::checkout::Tile>();
        const QRect r = option.rect;
        // The view paints its items with one painter, so pen and font are put back by the restore
        // at the end.
        p->save();
        const QImage& pic = m_pictures[tile.special ? 1 : 0];
        if (!pic.isNull()) p->drawImage(r, pic);
        else p->fillRect(r, tile.special ? QColor(255, 228, 196) : QColor(224, 236, 255));
        if (option.state & QStyle::State_Selected) p->setPen(QPen(QColor(0, 0, 160), 2));
        else p->setPen(QColor(128, 128, 128));
        // Drawn one pixel inside, because drawRect reaches past the rectangle by the width of its
        // pen and would otherwise run over the tile's edge.
        p->drawRect(r.adjusted(1, 1, -1, -1));
        p->setPen(Qt::black);
        QFont f = option.font;
        p->setFont(f);
        const QFontMetrics fm(f);
        // drawText takes the baseline, so the ascent is added to put the top of the text at 10.
        p->drawText(r.left() + 90, r.top() + 10 + fm.ascent(), CheckoutTiles::priceText(tile.dj));
        f.setBold(true);
        p->setFont(f);
        const QFontMetrics bm(f);
        // The 14 is the left offset of 10 plus 4 free at the right; a longer name ends in an
        // ellipsis.
        p->drawText(r.left() + 10, r.top() + 45 + bm.ascent(),
                    bm.elidedText(tile.xmName, Qt::ElideRight, r.width() - 14));
        p->restore();
    }

private:
    const QImage* m_pictures;
};

}

CheckoutTiles::CheckoutTiles(QWidget* parent) : QTabWidget(parent)
{
    setObjectName("PageControl1");
    // Only the pictures that load are used; a missing one leaves a plain coloured tile.
    const QString dir = paths::inProgram("BackImg");
    m_pictures[0] = QImage(TileWidth - 4, TileHeight - 4, QImage::Format_RGB32);
    m_pictures[1] = QImage(TileWidth - 4, TileHeight - 4, QImage::Format_RGB32);
    // A failed load resets the picture to a null image, which is what paint tests before it falls
    // back to a fill colour.
    if (!LoadPicToBitmap(m_pictures[0], dir + QStringLiteral("/背景图.png"), true)) m_pictures[0] = {};
    if (!LoadPicToBitmap(m_pictures[1], dir + QStringLiteral("/背景图2.png"), true)) m_pictures[1] = {};
    AdvLV1 = makeList("AdvLV1", QStringLiteral("首页"));
    AdvLV2 = makeList("AdvLV2", QStringLiteral("中间页"));
    AdvLV3 = makeList("AdvLV3", QStringLiteral("尾页"));
    // Must follow the three makeList calls, since it clears each list and hides tabs by index.
    clearTiles();
}

QListWidget* CheckoutTiles::makeList(const char* name, const QString& caption)
{
    auto* list = new QListWidget(this);
    list->setObjectName(name);
    list->setViewMode(QListView::IconMode);
    list->setGridSize({TileWidth, TileHeight});
    list->setMovement(QListView::Static);
    list->setResizeMode(QListView::Adjust);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setUniformItemSizes(true);
    list->setItemDelegate(new TileDelegate(m_pictures, list));
    // A click on a tile leaves the keyboard focus where it was.
    list->setFocusPolicy(Qt::NoFocus);
    connect(list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (item) emit tileClicked(tileOf(item));
    });
    addTab(list, caption);
    return list;
}

void CheckoutTiles::clearTiles()
{
    m_pages = {};
    for (QListWidget* l : {AdvLV1, AdvLV2, AdvLV3}) l->clear();
    setCurrentIndex(0);
    setTabVisible(1, false);
    setTabVisible(2, false);
    tabBar()->setVisible(false);
}

void CheckoutTiles::setPages(const pos::checkout::TilePages& pages)
{
    clearTiles();
    m_pages = pages;
    QListWidget* lists[] = {AdvLV1, AdvLV2, AdvLV3};
    for (int p = 0; p < 3; ++p) {
        for (const pos::checkout::Tile& t : pages.pages[size_t(p)]) {
            // Giving the list as parent also appends the item, so the items keep the order of the
            // tiles.
            auto* item = new QListWidgetItem(lists[p]);
            item->setData(TileRole, QVariant::fromValue(t));
            item->setToolTip(t.xmName);
        }
    }
    const int n = pages.pageCount();
    // Only the second and third tabs are switched; the first stays visible, which is why
    // visiblePages starts counting from 1.
    setTabVisible(1, n >= 2);
    setTabVisible(2, n >= 3);
    tabBar()->setVisible(n >= 2);
    setCurrentIndex(0);
}

int CheckoutTiles::visiblePages() const
{
    return 1 + (isTabVisible(1) ? 1 : 0) + (isTabVisible(2) ? 1 : 0);
}

pos::checkout::Tile CheckoutTiles::tileOf(const QListWidgetItem* item)
{
    // No item gives an empty tile, so callers need no null test.
    return item ? item->data(TileRole).value<pos::checkout::Tile>() : pos::checkout::Tile{};
}

QString CheckoutTiles::priceText(Fixed price)
{
    // "#00.##": at least two whole digits, up to two decimals.
    QString s = price.rounded(2).format("0.##");
    // The sign is taken off first so that the zeros go behind it: 5.5 becomes "05.5", -3 becomes
    // "-03", and 120 has enough digits and stays.
    const bool neg = s.startsWith('-');
    if (neg) s.remove(0, 1);
    const qsizetype dot = s.indexOf('.');
    const qsizetype whole = dot < 0 ? s.size() : dot;
    if (whole < 2) s.prepend(QString(2 - whole, '0'));
    return neg ? "-" + s : s;
}
