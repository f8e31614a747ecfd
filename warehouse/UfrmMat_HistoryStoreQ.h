#pragma once
#include "warehouse/StockReportForm.h"

class QLabel;
class QLineEdit;

// "商品历史库存表": the stock each warehouse held of each goods item at the end of a day, with the
// period's opening, in, out and profit and loss below; a double-click opens the documents that
// made a row's stock.
class TfrmMat_HistoryStoreQ : public TStockReportForm {
    Q_OBJECT
public:
    explicit TfrmMat_HistoryStoreQ(QWidget* parent = nullptr);
    static QueryDesc descriptor();

    void DBGridEh2DblClick(int row);

    QLineEdit *EdtRecord, *Edtnum, *Edt_qcNum, *Edt_qcMoney, *Edt_trNum, *Edt_trMoney, *Edt_tcNum, *Edt_tcMoney,
        *Edt_SYNum, *Edt_SYMoney;
    QLabel* StatusBar1;

protected:
    db::Stmt statement() const override;
    db::HeldStmt heldStatement() const override;
    bool searchRefused() override;
    void searched() override;

private:
    warehouse::StockCriteria m_used;     // the criteria of the last search, for the detail
};
