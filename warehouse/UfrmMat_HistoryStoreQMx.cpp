/*
 * Lists the documents that moved one warehouse's stock of one goods item in a period. Nothing is
 * entered here: the opener fills the public fields, statement() reads them, and showGrids starts
 * the query through the handler BtnQueryClick. A double-click chooses the document window by the
 * row's type text, except that an adjustment is first traced to its source.
 */
#include "warehouse/UfrmMat_HistoryStoreQMx.h"
#include "core/WindowRegistry.h"
#include "platform/ui/ResultGrid.h"
#include <QToolButton>

QR_REGISTER_WINDOW(TfrmMat_HistoryStoreQMx, Mdi);

QueryDesc TfrmMat_HistoryStoreQMx::descriptor()
{
    return {.caption = QStringLiteral("商品历史库存表-明细显示"),
            .objectName = "frmMat_HistoryStoreQMx",
            .columns = {{.field = "orderdate", .title = QStringLiteral("日期"), .kind = GridColumn::Date, .width = 84,
                         .footer = GridColumn::Count},
                        {.field = "lsh", .title = QStringLiteral("流水号"), .width = 110},
                        {.field = "stype", .title = QStringLiteral("类型"), .width = 70},
                        {.field = "StoreName", .title = QStringLiteral("仓库"), .width = 80},
                        {.field = "Matno", .title = QStringLiteral("商品编号"), .width = 90},
                        {.field = "MatName", .title = QStringLiteral("品名"), .width = 110},
                        quantity("num", QStringLiteral("数量")),
                        amount("almoney", QStringLiteral("金额")),
                        // The lines come in the order of the audits, which decides the costs.
                        {.field = "checkdate", .title = QStringLiteral("审核时间"), .kind = GridColumn::DateTime, .width = 140}},
            .exportTextColumns = 3,
            .rightsId = "frmMat_HistoryStoreQ"};
}

TfrmMat_HistoryStoreQMx::TfrmMat_HistoryStoreQMx(QWidget* parent)
    : TStockReportForm(descriptor(), Boxes{.store = {}, .storeName = {}, .from = {}, .to = {}, .matno = {}, .matName = {},
                                           .category = {}, .spec = {}},
                       parent)
{
    // The panel and the condition button are hidden because the query takes its criteria from the
    // fields. A form without that button is left as it is.
    Panel1->hide();
    if (auto* cond = findChild<QToolButton*>("BtnCond")) cond->hide();
    connect(grid(), &ResultGrid::rowDoubleClicked, this, &TfrmMat_HistoryStoreQMx::DBGridEh2DblClick);
}

// The fields are read at each call, so values set later count from the next query on. Only the
// warehouse code is trimmed here.
db::Stmt TfrmMat_HistoryStoreQMx::statement() const
{
    return warehouse::historyDetailStatement({.store = StoreCode.trimmed(), .from = PeriodStart, .to = PeriodEnd,
                                              .goods = warehouse::goodsFilter(GoodsCode, {}, {})});
}

void TfrmMat_HistoryStoreQMx::showGrids() { BtnQueryClick(); }

void TfrmMat_HistoryStoreQMx::DBGridEh2DblClick(int row)
{
    if (row < 0 || row >= grid()->rowCount()) return;
    const QString stype = db::text(grid()->value(row, "stype"));
    const QString lsh = db::text(grid()->value(row, "lsh"));
    // An adjustment opens the document that made it.
    if (stype == warehouse::moveSource(warehouse::MoveKind::ValueAdjustment).typeText) {
        // The row carries the adjustment's own number, so both the class and the number to open
        // come from adjustmentSource. An empty class opens nothing.
        const warehouse::DocumentAt at = warehouse::adjustmentSource(lsh);
        if (!at.documentClass.isEmpty()) core::openAtNumber(at.documentClass, at.lsh);
        return;
    }
    // A type that has no document window gives an empty class, and the double-click then does
    // nothing.
    const QString cls = warehouse::documentClassOfType(stype);
    if (!cls.isEmpty()) core::openAtNumber(cls, lsh);
}
