#pragma once
#include "warehouse/StockReportForm.h"

class QLabel;

// "商品月报表": one warehouse's month per goods item, opening to closing, and the month-end
// carry-over "结转" of that warehouse and period.
class TfrmMat_MonthReport : public TStockReportForm {
    Q_OBJECT
public:
    explicit TfrmMat_MonthReport(QWidget* parent = nullptr);
    ~TfrmMat_MonthReport() override;
    static QueryDesc descriptor();

    void DTPorderdateExit();    // the start date left: the period after the last carry-over
    void Tbtn_JZClick();        // 结转

    QToolButton* Tbtn_JZ;
    QLabel* StatusBar1;
    QLabel* PnlShow;            // "正在处理数据，请稍等......" while 结转 runs

protected:
    db::Stmt statement() const override;
    db::HeldStmt heldStatement() const override;
    bool searchRefused() override;
};
