#pragma once
#include "warehouse/StockReportForm.h"

// "商品历史库存表-明细显示": for one warehouse and goods item every audited document that moved its
// stock in the period, after one opening line; a double-click opens the document.
class TfrmMat_HistoryStoreQMx : public TStockReportForm {
    Q_OBJECT
public:
    explicit TfrmMat_HistoryStoreQMx(QWidget* parent = nullptr);
    static QueryDesc descriptor();

    // Set by the opener before showGrids.
    QDate PeriodStart, PeriodEnd;
    QString StoreCode;
    QString GoodsCode;

    void showGrids();
    void DBGridEh2DblClick(int row);

protected:
    db::Stmt statement() const override;
};
