/*
 * Implements the small widgets a cash desk is built from, plus helpers for error display, window
 * placement and the date text. The strip runs on its own timer: the setter stores the welcome text
 * and resets the offset, and each tick shows that text rotated one step further. The tree is
 * rebuilt whole from a list of numbers and reports clicks through a signal.
 */
#include "pos/PosWidgets.h"
#include "platform/db/Db.h"
#include "platform/ui/Msg.h"
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QScreen>
#include <QTimer>
#include <algorithm>

namespace pos::widgets {

// Only db::DbError is caught, so an action must deal with other exceptions itself. Steps it
// finished before the throw are not undone here.
void guarded(const std::function<void()>& action)
{
    try {
        action();
    } catch (const db::DbError& e) {
        ui::message(e.message(), QStringLiteral("提示框"), ui::Icon::Error);
    }
}

void centerOnScreen(QWidget* desk)
{
    const QScreen* screen = desk->screen();
    if (!screen) return;
    const QRect room = screen->availableGeometry();
    // Before the first show the frame is not known yet: a title bar of 32 pixels is assumed.
    const int frameHeight = std::max(desk->frameGeometry().height(), desk->height() + 32);
    // Both offsets stop at zero, so a desk larger than the free area keeps its title bar in reach.
    // With 1040 pixels free and an unshown desk 900 high, the frame counts as 932 and the top
    // offset is 54.
    desk->move(room.x() + std::max(0, (room.width() - desk->frameGeometry().width()) / 2),
               room.y() + std::max(0, (room.height() - frameHeight) / 2));
}

QString operatorAndDay(const QString& operatorName, const QDate& day)
{
    static const char* const names[] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
    // Qt numbers Monday 1 to Sunday 7; the remainder by 7 moves Sunday to index 0, where the table
    // starts.
    const QString weekday = QString::fromUtf8(names[day.dayOfWeek() % 7]);
    return operatorName + " " + QString::number(day.year()) + "年" + QString::number(day.month()) + "月" +
           QString::number(day.day()) + "日 " + weekday + " ";
}

TopStrip::TopStrip(const QString& caption, QWidget* parent) : QFrame(parent)
{
    setObjectName("RzPnl_Top");
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x1f, 0x4e, 0x8c));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    RzMarqueeStatus3 = new QLabel(this);
    RzMarqueeStatus3->setObjectName("RzMarqueeStatus3");
    RzMarqueeStatus3->setMinimumWidth(260);
    auto* title = new QLabel(caption, this);
    title->setObjectName("Lbl_caption");
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    title->setFont(big);
    Lbl_oper = new QLabel(this);
    Lbl_oper->setObjectName("Lbl_oper");
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(8, 4, 8, 4);
    lay->addWidget(RzMarqueeStatus3);
    lay->addStretch(1);
    lay->addWidget(title);
    lay->addStretch(1);
    lay->addWidget(Lbl_oper);
    m_timer = new QTimer(this);
    m_timer->setInterval(300);
    connect(m_timer, &QTimer::timeout, this, &TopStrip::step);
    m_timer->start();
}

void TopStrip::setWelcome(const QString& text)
{
    m_welcome = text;
    m_offset = 0;
    RzMarqueeStatus3->setText(text);
}

void TopStrip::setOperatorAndDay(const QString& text) { Lbl_oper->setText(text); }

void TopStrip::step()
{
    // The welcome text runs round from right to left.
    if (m_welcome.size() < 2) return;
    // The offset wraps at the text's length: for "ABCD" the first tick shows "BCD    A" and the
    // fourth the whole text again.
    m_offset = (m_offset + 1) % m_welcome.size();
    RzMarqueeStatus3->setText(m_welcome.mid(m_offset) + "    " + m_welcome.left(m_offset));
}

HeldBillTree::HeldBillTree(const QString& rootText, QWidget* parent) : QTreeWidget(parent), m_rootText(rootText)
{
    setObjectName("TreeView1");
    setHeaderHidden(true);
    setColumnCount(1);
    setStyleSheet("QTreeWidget::item:selected { background: #0000ff; color: white; }");
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
        if (item && item->parent()) emit billClicked(item->text(0).trimmed());
    });
    setNumbers({});
}

// clear() deletes the old items, so pointers got earlier from root() or node() must not be kept
// across this call.
void HeldBillTree::setNumbers(const QStringList& numbers)
{
    clear();
    auto* r = new QTreeWidgetItem(this, QStringList{m_rootText});
    for (const QString& n : numbers) new QTreeWidgetItem(r, QStringList{n.trimmed()});
    expandAll();
    scrollToTop();
}

QTreeWidgetItem* HeldBillTree::node(const QString& number) const
{
    QTreeWidgetItem* r = root();
    for (int i = 0; r && i < r->childCount(); ++i)
        if (r->child(i)->text(0).compare(number.trimmed(), Qt::CaseInsensitive) == 0) return r->child(i);
    return nullptr;
}

void FooterLineGrid::setFooterTexts(const QHash<QString, QString>& texts)
{
    m_footer = texts;
    refreshFooter();
}

QString FooterLineGrid::footerCell(int c) const
{
    if (c == 0) return QStringLiteral("合计:");
    return m_footer.value(fieldOf(c));
}

NameLabel::NameLabel(QWidget* parent) : QLabel(parent)
{
    // Ignored lets the layout give the label any width, whatever its hint says.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize NameLabel::sizeHint() const
{
    // As wide as a name of eight characters; never the name's own width.
    return {fontMetrics().horizontalAdvance(QString(8, QChar(0x5F20))), QLabel::sizeHint().height()};
}

QSize NameLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

QString NameLabel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, std::max(0, contentsRect().width()));
}

void NameLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Painting the cut text here leaves text() untouched, and the cut is worked out at each paint,
    // so it follows a resize.
    style()->drawItemText(&p, contentsRect(), int(alignment()), palette(), isEnabled(), shownText(), foregroundRole());
}

}
