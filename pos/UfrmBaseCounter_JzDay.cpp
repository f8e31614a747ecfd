/*
 * Shows the cash figures of the sites over a range of dates and lets a user post a site-day or
 * take the posting back. criteria() collects the boxes, fill() keeps the result in m_rows and its
 * criteria in m_last, and showRows() draws the grid from these two. Clicks come back as indexes
 * into m_rows, so the grid has to be filled in the same order. A double click on a figure opens
 * its details, and the print button sends a result of exactly one row to the receipt printer.
 */
#include "pos/UfrmBaseCounter_JzDay.h"
#include "pos/UfrmBaseCounter_JzDayMx.h"
#include "pos/CheckoutEntry.h"
#include "core/Pickers.h"
#include "core/Session.h"
#include "core/WindowHost.h"
#include "core/WindowRegistry.h"
#include "families/query/CodesBox.h"
#include "families/frame/FrameRights.h"
#include "platform/db/Db.h"
#include "platform/db/Paths.h"
#include "platform/devices/TextReceipt.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ResultGrid.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

QR_REGISTER_WINDOW(TfrmBaseCounter_JzDay, Mdi);

using namespace pos::daycarry;

namespace {

const QString kBox = QStringLiteral("提示框");
// Grid columns by field; the figures run from 期初额 to 现金结余.
const QString kFlag = QStringLiteral("CFlag");


QString deskName()
{
    const QString n = core::session().Switches.CashDeskName;
    return n.isEmpty() ? QStringLiteral("柜台") : n;
}

}

QueryDesc TfrmBaseCounter_JzDay::descriptor()
{
    using query::Kind;
    const QString label = core::session().Switches.CashDeskLabel;
    return {
        .caption = QStringLiteral("日结转"),
        .objectName = "frmBaseCounter_JzDay",
        .columns = {
            {.field = "xh", .title = QStringLiteral("序号"), .kind = GridColumn::Integer, .width = 34},
            {.field = "counterno", .title = QStringLiteral("柜台编码"), .width = 0, .visible = false},
            {.field = "countername", .title = deskName(), .width = 80, .footer = GridColumn::FixedText},
            {.field = "orderdate", .title = QStringLiteral("日期"), .kind = GridColumn::Date, .width = 92},
            ledger::moneyColumn("qcM", QStringLiteral("期初额"), 70, "0.##", false),
            ledger::moneyColumn("czM", QStringLiteral("充值|实收"), 64, "0.##"),
            ledger::moneyColumn("zsM", QStringLiteral("充值|赠送"), 64, "0.##"),
            ledger::moneyColumn("totalM", QStringLiteral("营业额|总销售"), 70, "0.##"),
            ledger::moneyColumn("paidM", QStringLiteral("营业额|现金"), 70, "0.##"),
            ledger::moneyColumn("hyCardM", QStringLiteral("营业额|银行卡"), 70, "0.##"),
            ledger::moneyColumn("wyCardM", QStringLiteral("营业额|网上支付"), 70, "0.##"),
            ledger::moneyColumn("CardM", QStringLiteral("营业额|会员卡扣"), 70, "0.##"),
            ledger::moneyColumn("jffhje", QStringLiteral("营业额|积分返现"), 70, "0.##"),
            ledger::moneyColumn("DiYongM", QStringLiteral("营业额|抵用卷"), 0, "0.##", false),
            ledger::moneyColumn("MolingM", QStringLiteral("营业额|优惠"), 45, "0.##"),
            ledger::moneyColumn("gzM", QStringLiteral("营业额|挂单"), 45, "0.##"),
            ledger::moneyColumn("wdM", QStringLiteral("未开单收款"), 70, "0.##"),
            ledger::moneyColumn("zrcM", QStringLiteral("存款额"), 70, "0.##"),
            ledger::moneyColumn("alM", QStringLiteral("现金结余"), 70, "0.##"),
            {.field = kFlag, .title = QStringLiteral("日记账"), .width = 70},
        },
        .criteriaWidth = 260,
        .gridName = "AdvstGrid1",
        // The boxes are read by criteria(): no criterion names a column.
        .criteria = {
            {.kind = Kind::Code, .label = label.isEmpty() ? QStringLiteral("柜台：") : label, .box = "EdtCust_no",
             .box2 = "Edtcust_name", .name = pos::checkout::siteName,
             .pick = [](QWidget* p) { return core::pick(core::SitePick{.kinds = "123"}, p); }},
            {.kind = Kind::Dates, .label = QStringLiteral("日期："), .box = "DTPorderdate", .box2 = "DTPorderDate2"},
        },
    };
}

TfrmBaseCounter_JzDay::TfrmBaseCounter_JzDay(QWidget* parent) : TQueryForm(descriptor(), parent)
{
    ckb1 = new QCheckBox(QStringLiteral("记账"));
    ckb1->setObjectName("ckb1");
    ckb2 = new QCheckBox(QStringLiteral("未记"));
    ckb2->setObjectName("ckb2");
    Edt_quyu = new query::CodesBox("Edt_quyu", [](QWidget* p) { return core::pick(core::AreasPick{}, p); });
    ckb_orderdate = new QCheckBox(QStringLiteral("显示日期"));
    ckb_orderdate->setObjectName("ckb_orderdate");
    // Days are shown from the start because posting works on a site-day: showRows offers the 记账
    // button only when the rows are by day.
    ckb_orderdate->setChecked(true);
    addCriterion(QString(), ckb1);
    addCriterion(QString(), ckb2);
    addCriterion(QStringLiteral("区域："), Edt_quyu);
    addCriterion(QString(), ckb_orderdate);

    QToolButton* print = addCriteriaButton(QStringLiteral("打印"), "ToolButton4", 3);
    // The right numbers used in this window are 6 for printing, 4 for posting a day and 5 for
    // taking a posting back.
    windowRights(this)->bind(print, 6);
    connect(print, &QToolButton::clicked, this, &TfrmBaseCounter_JzDay::ToolButton4Click);
    // The clicked row is a row of the view; sourceRow turns it into the index that m_rows is read
    // with.
    connect(grid(), &ResultGrid::doubleClicked, this,
            [this](const QModelIndex& i) { AdvstGrid1DblClickCell(grid()->sourceRow(i.row()), i.column()); });
    addStatusBar(QStringLiteral("结余金额(到截止日期的金额)=期初+现金充值+现金-存款(现金充值：结算方式标为现金的充值)"));
}

// Gives the boxes as they stand at this moment. After a query the window works from m_last, so a
// box changed later has no effect on the rows shown until the next query.
Criteria TfrmBaseCounter_JzDay::criteria() const
{
    return {.site = box<QLineEdit>("EdtCust_no")->text().trimmed(),
            .areas = Edt_quyu->codes(),
            .from = dateOf(box<QDateEdit>("DTPorderdate")),
            .to = dateOf(box<QDateEdit>("DTPorderDate2")),
            .byDay = ckb_orderdate->isChecked(),
            .posted = ckb1->isChecked(),
            .unposted = ckb2->isChecked()};
}

void TfrmBaseCounter_JzDay::clearCriteria()
{
    TQueryForm::clearCriteria();
    // The area box is added in the constructor and not by the descriptor, and is cleared here by
    // hand.
    Edt_quyu->clear();
}

void TfrmBaseCounter_JzDay::fill()
{
    const Criteria c = criteria();
    // If carryOver throws, neither m_rows nor m_last has been changed, so the rows and the
    // criteria they came from still belong together.
    m_rows = carryOver(c);
    m_last = c;
    showRows();
}

void TfrmBaseCounter_JzDay::showRows()
{
    ResultGrid* g = grid();
    // Taken from the last query and not from the check box, which may have been switched since.
    // Rows by day show the date and the posting state, the others show the opening amount instead.
    const bool byDay = m_last.byDay;
    g->setColumnVisible(g->columnOf("orderdate"), byDay);
    g->setColumnVisible(g->columnOf("qcM"), !byDay);
    g->setColumnVisible(g->columnOf(kFlag), byDay);
    QList<QVariantList> values;
    int n = 0;
    for (const Row& r : m_rows) {
        QVariantList v;
        for (int c = 0; c < g->columnCount(); ++c) {
            const QString f = g->column(c).field;
            // A zero figure shows empty; the cash balance shows 0.
            auto figure = [](const Fixed& x) { return x.isZero() ? QVariant() : QVariant::fromValue(x); };
            // Cells are filled by field name in the order of the columns, so columns can be moved
            // without touching this chain. A field without a branch of its own is looked up in the
            // figures of the row.
            if (f == "xh") v << ++n;
            else if (f == "counterno") v << r.site;
            else if (f == "countername") v << r.name;
            else if (f == "orderdate") v << (byDay ? QVariant(db::dateText(r.day)) : QVariant());
            else if (f == "qcM") v << figure(r.opening);
            else if (f == "alM") v << QVariant::fromValue(r.balance);
            else if (f == kFlag) v << (r.posted ? QStringLiteral("已记") : QString());
            else v << figure(r.figures.value(f));
        }
        values << v;
    }
    // The footer text belongs to the column, so the columns are copied, changed and handed back;
    // with 12 rows the footer reads "合计: 12".
    QList<GridColumn> cols;
    for (int c = 0; c < g->columnCount(); ++c) cols << g->column(c);
    cols[g->columnOf("countername")].footerText = QStringLiteral("合计: ") + QString::number(m_rows.size());
    g->setColumns(cols);
    // setColumns has just handed the grid a new list of columns, so the visibility is applied once
    // more.
    g->setColumnVisible(g->columnOf("orderdate"), byDay);
    g->setColumnVisible(g->columnOf("qcM"), !byDay);
    g->setColumnVisible(g->columnOf(kFlag), byDay);
    g->setRows(values);
    // The buttons come after setRows because each is attached to a model index, which must exist
    // first. Posted rows get no button, only the text 已记.
    for (int r = 0; r < m_rows.size(); ++r)
        if (byDay && !m_rows[r].posted) postButton(r);
}

// Changes the stored row and redraws without a new query. A list limited to unposted days
// therefore keeps a row just posted until the next query.
void TfrmBaseCounter_JzDay::markPosted(int row, bool posted)
{
    m_rows[row].posted = posted;
    showRows();
}

void TfrmBaseCounter_JzDay::postButton(int row)
{
    ResultGrid* g = grid();
    auto* b = new QPushButton(QStringLiteral("记账"));
    b->setObjectName("BtnPost" + QString::number(row));
    b->setFixedSize(44, 22);
    b->setStyleSheet(QStringLiteral("color: red"));
    // Posting a site-day is its audit.
    b->setEnabled(windowRights(this)->granted(4));
    // The button remembers only its row number. That stays right because showRows makes new
    // buttons whenever it fills the grid.
    connect(b, &QPushButton::clicked, this, [this, row] { AdvstGrid1ButtonClick(row); });
    g->setIndexWidget(g->model()->index(row, g->columnOf(kFlag)), b);
}

void TfrmBaseCounter_JzDay::AdvstGrid1ButtonClick(int row)
{
    if (row < 0 || row >= m_rows.size() || m_rows[row].posted || m_rows[row].site.isEmpty()) return;
    // postButton already disables the button without this right; the test here keeps the posting
    // itself bound to it.
    if (!windowRights(this)->granted(4)) return;
    if (!ui::ask(QStringLiteral(" 是否确认要审核该单据"), kBox)) return;
    const Row& r = m_rows[row];
    try {
        // The day may have been posted elsewhere since the query. The row is marked posted in that
        // case too, since that is its state; only an exception leaves it unposted with its button.
        if (post(r.site, r.name, r.day) == PostResult::AlreadyPosted) {
            ui::warn(QStringLiteral("该场地-日期 已记账, 不能再记账"), kBox);
        } else {
            ui::info(QStringLiteral("该场地-日期 记账成功"), kBox);
        }
        markPosted(row, true);
    } catch (const std::exception& e) {
        ui::error(QString::fromStdString(e.what()), kBox);
    }
}

// Does one of two things: in the 日记账 column it offers to take the posting back, and in a figure
// column it opens the rows behind the figure. Other columns do nothing.
void TfrmBaseCounter_JzDay::AdvstGrid1DblClickCell(int row, int column)
{
    if (row < 0 || row >= m_rows.size() || m_rows[row].site.isEmpty()) return;
    ResultGrid* g = grid();
    const QString field = g->column(column).field;
    const Row& r = m_rows[row];
    if (field == kFlag) {
        // Only a posted row of a list by day can be taken back, and only with right 5; otherwise
        // the double click is ignored without a message.
        if (!m_last.byDay || !r.posted || !windowRights(this)->granted(5)) return;
        if (!ui::ask(QStringLiteral("是否 确认 反审核 该场地-日结转！！"), kBox)) return;
        try {
            if (!unpost(r.site, r.day)) ui::warn(QStringLiteral("该场地-日期 未记账, 不能反记账"), kBox);
            else ui::info(QStringLiteral("该场地-日结转 反审核 成功!"), kBox);
            // Also reached after the warning: if unpost found no posting, the row is unposted all
            // the same and has to show it.
            markPosted(row, false);
        } catch (const std::exception& e) {
            ui::error(QString::fromStdString(e.what()), kBox);
        }
        return;
    }
    // Figures are recognised by position, so a new figure column has to be placed between these
    // two in descriptor() to open its details.
    const int first = g->columnOf("qcM"), last = g->columnOf("alM");
    if (column < first || column > last) return;
    try {
        // Uses the criteria the rows were queried with, so the details match the figure clicked.
        // They are read before the window is shown, so a failing query opens nothing.
        const QList<ledger::DetailRow> rows = detail(m_last, r.site, r.day, field);
        if (!LedgerDetailForm::showFor("TfrmBaseCounter_JzDayMx", this, m_detail)) return;
        m_detail->LoadLedgerDetail(rows);
    } catch (const std::exception& e) {
        ui::error(QString::fromStdString(e.what()), kBox);
    }
}

TfrmBaseCounter_JzDayMx* TfrmBaseCounter_JzDay::detailWindow() const
{
    // qobject_cast gives null when m_detail is null, so the caller has to test the result.
    return qobject_cast<TfrmBaseCounter_JzDayMx*>(m_detail);
}

void TfrmBaseCounter_JzDay::ToolButton4Click()
{
    // The slip is for a single day, so the days are switched on and the query is run again,
    // replacing the rows on screen.
    if (!ckb_orderdate->isChecked()) ckb_orderdate->setChecked(true);
    BtnQueryClick();
    // One site on one day is wanted: two sites over three days can give six rows, and an empty
    // result is turned away as well.
    if (m_rows.size() != 1) {
        ui::warn(QStringLiteral(" 只能导出一行数据！指定场地指定日期的财务数据！"), kBox);
        return;
    }
    QString shop = devices::readTicketHeader(paths::inBin(core::session().UserPath.SysSetIni)).title.trimmed();
    if (shop.isEmpty()) shop = QStringLiteral("启睿超市");
    // The time comes from the database server, so it does not depend on the clock of the desk.
    const QDateTime now = db::serverNow();
    devices::Receipt slip;
    for (const SlipLine& l : daySlip(m_rows.first(), shop, now)) slip.lines << devices::ReceiptLine{{l.text}, l.size};
    try {
        devices::TextPrinter(
            devices::readDeviceSettings(paths::inBin(core::session().UserPath.SysDataIni)).printer)
            .print(slip);
    } catch (...) {
        // A failed day slip is not reported: the figures stay on screen.
    }
}
