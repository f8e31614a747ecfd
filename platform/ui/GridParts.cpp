#include "platform/ui/GridParts.h"
#include "platform/db/Db.h"
#include "platform/db/Fixed.h"
#include <QAbstractButton>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

QString GridColumn::display(const QVariant& v) const
{
    if (v.isNull() || !v.isValid()) return {};
    switch (kind) {
    case Integer:
        if (!format.isEmpty()) return Fixed::fromVariant(v).format(format);
        return QString::number(Fixed::fromVariant(v).rounded(0).raw() / Fixed::Scale);
    case Number:
        if (!format.isEmpty()) return Fixed::fromVariant(v).format(format);
        return Fixed::fromVariant(v).toString(std::clamp(decimals, 0, 4));
    case Date: {
        const QDate d = db::toDate(v);
        return d.isValid() ? d.toString("yyyy-MM-dd") : v.toString();
    }
    case DateTime: {
        // The engines hand a time back as text or as a date-time: both read the same.
        const QDateTime t = db::toDateTime(v);
        return t.isValid() ? t.toString("yyyy-MM-dd hh:mm:ss") : v.toString();
    }
    default:
        return v.toString();
    }
}

GridColumnInfo GridColumn::info(bool shown, int shownWidth) const
{
    QString fmt = format;
    if (fmt.isEmpty() && kind == Number) fmt = decimals > 0 ? "0." + QString(std::clamp(decimals, 1, 4), u'0') : "0";
    if (fmt.isEmpty() && kind == Integer) fmt = "0";
    return GridColumnInfo{field, title, numeric(), shown, shownWidth, fmt};
}

namespace ui::detail {

GroupHeader::GroupHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
}

void GroupHeader::setTitles(const QStringList& titles)
{
    m_titles = titles;
    m_levels = 1;
    for (const QString& t : titles) m_levels = std::max<int>(m_levels, t.split(u'|').size());
    // A column's own title sits on the bottom level, its groups on the levels from the top.
    m_lines = QList<int>(m_levels, 1);
    for (const QString& t : titles) {
        const QStringList ps = t.split(u'|');
        for (int i = 0; i < ps.size(); ++i) {
            const int level = i == ps.size() - 1 ? m_levels - 1 : i;
            m_lines[level] = std::max<int>(m_lines[level], ps.at(i).count(u'\n') + 1);
        }
    }
    updateGeometry();
    viewport()->update();
}

void GroupHeader::setMarker(int column, Qt::SortOrder order)
{
    m_markCol = column;
    m_markOrder = order;
    viewport()->update();
}

QStringList GroupHeader::parts(int logical) const
{
    return logical >= 0 && logical < m_titles.size() ? m_titles.at(logical).split(u'|') : QStringList{QString()};
}

QSize GroupHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    int h = 0;
    for (int n : m_lines) h += n * fontMetrics().height() + 8;
    s.setHeight(h);
    return s;
}

int GroupHeader::levelTop(int level, const QRect& rect) const
{
    int lines = 0, all = 0;
    for (int k = 0; k < m_levels; ++k) {
        if (k < level) lines += m_lines.at(k);
        all += m_lines.at(k);
    }
    return rect.top() + rect.height() * lines / all;
}

int GroupHeader::levelHeight(int level, const QRect& rect) const
{
    return (level + 1 < m_levels ? levelTop(level + 1, rect) : rect.bottom() + 1) - levelTop(level, rect);
}

void GroupHeader::paintSection(QPainter* p, const QRect& rect, int logical) const
{
    const QStringList ps = parts(logical);
    const int n = ps.size();
    const QColor line = palette().color(QPalette::Mid);
    auto cell = [&](const QRect& r, const QString& text, const QString& mark) {
        p->fillRect(r, palette().button());
        p->setPen(line);
        p->drawLine(r.topRight(), r.bottomRight());
        p->drawLine(r.bottomLeft(), r.bottomRight());
        p->setPen(palette().color(QPalette::ButtonText));
        QRect tr = r.adjusted(2, 0, -2, 0);
        if (!mark.isEmpty()) {
            p->drawText(tr, Qt::AlignRight | Qt::AlignVCenter, mark);
            tr.adjust(0, 0, -fontMetrics().horizontalAdvance(mark), 0);
        }
        QStringList lines = text.split(u'\n');
        for (QString& l : lines) l = fontMetrics().elidedText(l, Qt::ElideRight, tr.width());
        p->drawText(tr, Qt::AlignCenter, lines.join(u'\n'));
    };
    // Upper levels: one cell spanning the neighbours that share the same leading titles.
    auto sharesPrefix = [&](int other, int level) {
        const QStringList o = parts(other);
        if (o.size() <= level + 1) return false;
        for (int i = 0; i <= level; ++i)
            if (o.at(i) != ps.at(i)) return false;
        return true;
    };
    for (int level = 0; level < n - 1; ++level) {
        int first = visualIndex(logical), last = first;
        for (int v = first - 1; v >= 0; --v) {
            const int lg = logicalIndex(v);
            if (isSectionHidden(lg)) continue;
            if (!sharesPrefix(lg, level)) break;
            first = v;
        }
        for (int v = last + 1; v < count(); ++v) {
            const int lg = logicalIndex(v);
            if (isSectionHidden(lg)) continue;
            if (!sharesPrefix(lg, level)) break;
            last = v;
        }
        const int x0 = sectionViewportPosition(logicalIndex(first));
        const int x1 = sectionViewportPosition(logicalIndex(last)) + sectionSize(logicalIndex(last));
        cell(QRect(x0, levelTop(level, rect), x1 - x0, levelHeight(level, rect)), ps.at(level), {});
    }
    QString mark;
    if (logical == m_markCol) mark = m_markOrder == Qt::AscendingOrder ? QStringLiteral("▲") : QStringLiteral("▼");
    const int top = levelTop(n - 1, rect);
    cell(QRect(rect.left(), top, rect.width(), rect.bottom() - top + 1), ps.last(), mark);
}

FooterStrip::FooterStrip(QTableView* view, std::function<QString(int)> text, std::function<bool(int)> numeric)
    : QWidget(view), m_view(view), m_text(std::move(text)), m_numeric(std::move(numeric))
{
    setObjectName("GridFooter");
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
    connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, qOverload<>(&QWidget::update));
    connect(view->horizontalHeader(), &QHeaderView::sectionMoved, this, qOverload<>(&QWidget::update));
}

int FooterStrip::preferredHeight() const
{
    return fontMetrics().height() + 8;
}

QString FooterStrip::shownText(int logical) const
{
    // Wider than its column, a footer is shortened with "…" as a cell is: right-aligned and
    // clipped it would drop its leading digits and show a smaller number than it holds.
    const int room = m_view->horizontalHeader()->sectionSize(logical) - 6;
    return fontMetrics().elidedText(m_text(logical), Qt::ElideRight, qMax(room, 0));
}

void FooterStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor bg = palette().color(QPalette::AlternateBase).darker(104);
    p.fillRect(rect(), bg);
    QHeaderView* hdr = m_view->horizontalHeader();
    auto paintCell = [&](int logical, int x) {
        const QRect r(x, 0, hdr->sectionSize(logical), height());
        p.fillRect(r, bg);
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(r.topRight(), r.bottomRight());
        p.drawLine(r.topLeft(), r.topRight());
        p.setPen(palette().color(QPalette::Text));
        const Qt::Alignment al = (m_numeric(logical) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        p.drawText(r.adjusted(3, 0, -3, 0), al, shownText(logical));
    };
    for (int i = 0; i < hdr->count(); ++i) {
        if (hdr->isSectionHidden(i) || (m_frozen && i < m_frozenCount)) continue;
        paintCell(i, hdr->sectionViewportPosition(i));
    }
    if (m_frozen && m_frozen->isVisible())
        for (int i = 0; i < m_frozenCount && i < hdr->count(); ++i)
            if (!hdr->isSectionHidden(i)) paintCell(i, hdr->sectionPosition(i));
}

GridViewBase::GridViewBase(QWidget* parent) : QTableView(parent)
{
    m_header = new GroupHeader(this);
    setHorizontalHeader(m_header);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollMode(ScrollPerPixel);
    // Without a row header the corner button has no place; the base layout that hides it never runs.
    for (QAbstractButton* b : findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly)) b->hide();
    m_footer = new FooterStrip(this, [this](int c) { return footerCell(c); }, [this](int c) { return numericColumn(c); });
    m_footer->hide();
}

void GridViewBase::setFooterVisible(bool on)
{
    m_footerOn = on;
    m_footer->setVisible(on);
    updateGeometries();
}

void GridViewBase::refreshFooter()
{
    if (m_footerOn) m_footer->update();
}

void GridViewBase::updateGeometries()
{
    // The table view's own layout sets the viewport margins with no room for the footer; adding
    // it afterwards toggled the margins on every pass, the scroll bar appeared and vanished with
    // them, and the resize that followed laid the grid out again without end. So the layout is
    // done here in one pass: margins that already hold the footer, header geometries, and scroll
    // ranges from the final viewport. A pass changes the margins only when the header or footer
    // height changes, and a scroll bar that appears only makes the viewport smaller, so the
    // passes that follow a resize come to rest.
    if (m_inGeometry) return;
    m_inGeometry = true;
    ++m_layoutPasses;
    QHeaderView* vh = verticalHeader();
    QHeaderView* hh = horizontalHeader();
    int left = 0;
    if (!vh->isHidden()) left = std::min(std::max(vh->minimumWidth(), vh->sizeHint().width()), vh->maximumWidth());
    int top = 0;
    if (!hh->isHidden()) top = std::min(std::max(hh->minimumHeight(), hh->sizeHint().height()), hh->maximumHeight());
    const int foot = m_footerOn ? m_footer->preferredHeight() : 0;
    const QMargins want = isRightToLeft() ? QMargins(0, top, left, foot) : QMargins(left, top, 0, foot);
    if (viewportMargins() != want) setViewportMargins(want);

    const QRect vp = viewport()->geometry();
    vh->setGeometry(isRightToLeft() ? vp.right() + 1 : vp.left() - left, vp.top(), left, vp.height());
    if (vh->isHidden()) QMetaObject::invokeMethod(vh, "updateGeometries");
    hh->setGeometry(vp.left(), vp.top() - top, vp.width(), top);
    if (hh->isHidden()) QMetaObject::invokeMethod(hh, "updateGeometries");

    const QSize size = viewport()->size();
    QScrollBar* hbar = horizontalScrollBar();
    hbar->setPageStep(size.width());
    hbar->setSingleStep(std::max(1, size.width() / 20));
    hbar->setRange(0, std::max(0, hh->length() - size.width()));
    QScrollBar* vbar = verticalScrollBar();
    vbar->setPageStep(size.height());
    vbar->setSingleStep(std::max(1, vh->defaultSectionSize()));
    vbar->setRange(0, std::max(0, vh->length() - size.height()));

    if (m_footerOn) {
        m_footer->setGeometry(vp.left(), vp.bottom() + 1, vp.width(), foot);
        m_footer->raise();
    }
    m_inGeometry = false;
    QAbstractItemView::updateGeometries();
}

} // namespace ui::detail
