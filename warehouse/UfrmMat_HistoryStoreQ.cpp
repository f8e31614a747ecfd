/*
 * Shows the stock per warehouse and goods item with the period's totals beneath, and opens the
 * documents behind a row. searchRefused checks the dates and resets the totals, the two statement
 * methods build the query from the criteria, and searched fills the totals and keeps the criteria
 * in m_used. A double-click gives the detail window those kept criteria, not what the boxes hold
 * by then, so the detail covers the period the rows were searched with.
 */
#include "warehouse/UfrmMat_HistoryStoreQ.h"
#include "core/RightsOpener.h"
#include "core/Session.h"
#include "core/WindowHost.h"
#include "core/WindowRegistry.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ResultGrid.h"
#include "warehouse/UfrmMat_HistoryStoreQMx.h"
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

QR_REGISTER_WINDOW(TfrmMat_HistoryStoreQ, Mdi);
// Opened from here, without a menu entry of their own: they work under this window's rights.
QR_WINDOW_RIGHTS_FROM(TfrmMat_HistoryStoreQMx, TfrmMat_HistoryStoreQ);

// Static, because the constructor passes the result to the base before this object exists. It is
// built anew for each window, so the colour column follows CgDiscount as the session has it at
// that moment.
QueryDesc TfrmMat_HistoryStoreQ::descriptor()
{
    // The hidden storeno column must stay: DBGridEh2DblClick reads the row's warehouse code from
    // it, while the user sees only the name.
    return {.caption = QStringLiteral("商品历史库存表"),
            .objectName = "frmMat_HistoryStoreQ",
            .columns = {{.field = "storeno", .title = QStringLiteral("仓库代码"), .visible = false},
                        {.field = "StoreName", .title = QStringLiteral("仓库"), .width = 80},
                        {.field = "MatNo", .title = QStringLiteral("商品编号"), .width = 90, .footer = GridColumn::Count},
                        {.field = "MatName", .title = QStringLiteral("品名"), .width = 120},
                        {.field = "GG", .title = QStringLiteral("规格"), .width = 70},
                        {.field = "colorid", .title = QStringLiteral("颜色"), .width = 50,
                         .visible = core::session().UserMode.CgDiscount},
                        {.field = "Unit", .title = QStringLiteral("单位"), .width = 50},
                        quantity("Num", QStringLiteral("数量")),
                        amount("almoney", QStringLiteral("金额"))},
            .exportTextColumns = 3,
            .criteria = stockCriteria(Boxes{})};
}

TfrmMat_HistoryStoreQ::TfrmMat_HistoryStoreQ(QWidget* parent) : TStockReportForm(descriptor(), Boxes{}, parent)
{
    auto edit = [](const char* name) {
        auto* e = new QLineEdit;
        e->setObjectName(name);
        e->setReadOnly(true);
        e->setMaximumWidth(90);
        return e;
    };
    EdtRecord = edit("EdtRecord");
    Edtnum = edit("Edtnum");
    Edt_qcNum = edit("Edt_qcNum");
    Edt_qcMoney = edit("Edt_qcMoney");
    Edt_trNum = edit("Edt_trNum");
    Edt_trMoney = edit("Edt_trMoney");
    Edt_tcNum = edit("Edt_tcNum");
    Edt_tcMoney = edit("Edt_tcMoney");
    Edt_SYNum = edit("Edt_SYNum");
    Edt_SYMoney = edit("Edt_SYMoney");
    auto* totals = new QGroupBox(QStringLiteral("合计："));
    totals->setObjectName("Panel2");
    auto* g = new QGridLayout(totals);
    const QList<std::pair<QString, QLineEdit*>> cells{
        {QStringLiteral("记录"), EdtRecord},        {QStringLiteral("数量"), Edtnum},
        {QStringLiteral("期初数量"), Edt_qcNum},    {QStringLiteral("期初金额"), Edt_qcMoney},
        {QStringLiteral("入库数量"), Edt_trNum},    {QStringLiteral("入库金额"), Edt_trMoney},
        {QStringLiteral("出库数量"), Edt_tcNum},    {QStringLiteral("出库金额"), Edt_tcMoney},
        {QStringLiteral("损益数量"), Edt_SYNum},    {QStringLiteral("损益金额"), Edt_SYMoney}};
    // Two rows, filled column by column: cell i stands in row i % 2, its label in column (i / 2) *
    // 2 and its box one to the right. For i = 5, 入库金额, that is row 1 with the label in column 4
    // and the box in column 5.
    for (int i = 0; i < cells.size(); ++i) {
        g->addWidget(new QLabel(cells[i].first), i % 2, (i / 2) * 2);
        g->addWidget(cells[i].second, i % 2, (i / 2) * 2 + 1);
    }
    StatusBar1 = new QLabel(QStringLiteral("入库=仓库入库-仓库退货+调拨进-调拨出    出库=仓库领料-仓库退料    损益是仓库损益"));
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setContentsMargins(6, 2, 6, 2);
    // The cast is unchecked and relies on the base form being laid out in a QVBoxLayout.
    auto* v = static_cast<QVBoxLayout*>(layout());
    v->addWidget(totals);
    v->addWidget(StatusBar1);
    connect(grid(), &ResultGrid::rowDoubleClicked, this, &TfrmMat_HistoryStoreQ::DBGridEh2DblClick);
}

db::Stmt TfrmMat_HistoryStoreQ::statement() const { return warehouse::historyStatement(criteria()); }

db::HeldStmt TfrmMat_HistoryStoreQ::heldStatement() const { return warehouse::history(criteria()); }

// True stops the search and leaves the old totals standing. The dates are compared only when both
// are valid, so a period open at one end passes, and so does a single day with from equal to to.
bool TfrmMat_HistoryStoreQ::searchRefused()
{
    const warehouse::StockCriteria c = criteria();
    if (c.from.isValid() && c.to.isValid() && c.to < c.from) {
        ui::info(QStringLiteral("时间不对,结束时间要大于等于开始时间"), QStringLiteral("提示框"));
        return true;
    }
    // These are the values an empty result keeps, as searched returns early without rows: 0
    // records, quantity 0 and the other figures blank.
    for (QLineEdit* e : {EdtRecord, Edtnum}) e->setText("0");
    for (QLineEdit* e : {Edt_qcNum, Edt_qcMoney, Edt_trNum, Edt_trMoney, Edt_tcNum, Edt_tcMoney, Edt_SYNum, Edt_SYMoney})
        e->clear();
    return false;
}

void TfrmMat_HistoryStoreQ::searched()
{
    if (!queried()) return;
    const warehouse::StockCriteria c = criteria();
    // Kept before the test for rows, so that m_used matches the grid even when the search found
    // nothing.
    m_used = c;
    if (grid()->rowCount() == 0) return;
    const TSysSet& set = core::session().SysSet;
    auto num = [&](const Fixed& f) { return f.format(set.NumFmt); };
    auto money = [&](const Fixed& f) { return f.format(set.MoneyFmt); };
    EdtRecord->setText(QString::number(grid()->rowCount()));
    // The quantity is the grid's own footer value. The opening, in, out and profit and loss
    // figures have no column there and need historyTotals.
    Edtnum->setText(num(Fixed::fromVariant(grid()->footerValue(grid()->columnOf("Num")))));
    try {
        // Should this throw, the record count and quantity above stay, and the remaining boxes
        // stay blank as searchRefused left them.
        const warehouse::HistoryTotals t = warehouse::historyTotals(c);
        auto show = [&](const std::optional<warehouse::Figure>& f, QLineEdit* n, QLineEdit* m) {
            // A missing figure leaves its two boxes blank, which tells it apart from a real zero,
            // shown formatted.
            if (!f) return;
            n->setText(num(f->num));
            m->setText(money(f->money));
        };
        show(t.opening, Edt_qcNum, Edt_qcMoney);
        show(t.in, Edt_trNum, Edt_trMoney);
        show(t.out, Edt_tcNum, Edt_tcMoney);
        show(t.profitLoss, Edt_SYNum, Edt_SYMoney);
    } catch (const std::exception& e) {
        ui::error(QString::fromStdString(e.what()));
    }
}

void TfrmMat_HistoryStoreQ::DBGridEh2DblClick(int row)
{
    if (row < 0 || row >= grid()->rowCount()) return;
    core::WindowHost* h = core::host();
    if (!h) return;
    // Drawing is held while the detail opens and queries. The early returns stand before this
    // line, since one placed after it would leave the host with its redraw off.
    h->setRedraw(false);
    // The cast gives null when the host returns nothing or another kind of window; the redraw is
    // then still switched back on below.
    auto* detail = qobject_cast<TfrmMat_HistoryStoreQMx*>(h->showMdiForm("TfrmMat_HistoryStoreQMx"));
    if (detail) {
        detail->PeriodStart = m_used.from;
        detail->PeriodEnd = m_used.to;
        detail->StoreCode = db::text(grid()->value(row, "storeno"));
        detail->GoodsCode = db::text(grid()->value(row, "MatNo"));
        detail->showGrids();
    }
    h->setRedraw(true);
    h->refreshBorder();
}
