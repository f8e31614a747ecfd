#pragma once
#include "families/query/QueryForm.h"
#include "warehouse/StockReports.h"

class QToolButton;

// The stock reports' windows: the criteria-query window with a warehouse, a period, a goods
// code, a category and a specification prefix, and "打印" beside "导出" (the result as a sheet,
// shown for printing). A report writes its statement from the criteria.
class TStockReportForm : public TQueryForm {
    Q_OBJECT
public:
    // The boxes' objectNames of the member.
    struct Boxes {
        QString store = "Edt_StoreNo", storeName = "Edt_Storename";
        QString from = "DTPorderdate", to = "DTPorderDate2";
        QString matno = "Edt_MatNo", matName = "Edt_MatName";
        QString category = "Edt_lb", categoryName;     // categoryName empty: no name box
        QString spec = "Edt_gg";
    };
    // The criteria of those boxes, in their order.
    static QList<query::Criterion> stockCriteria(const Boxes& b);
    // Quantity and amount columns in the program's display formats.
    static GridColumn quantity(const QString& field, const QString& title, bool sum = true);
    static GridColumn amount(const QString& field, const QString& title, bool sum = true);
    // 仓库 .. 规格 and the pairs 上月结存 .. 结存 of the monthly report and its analysis; the
    // closing amount under its field, with or without a sum.
    static QList<GridColumn> monthColumns(const QString& closingAmount, bool closingSum);

    TStockReportForm(QueryDesc desc, Boxes boxes, QWidget* parent = nullptr);

    // What the boxes hold: the warehouse only when its name shows it exists.
    warehouse::StockCriteria criteria() const;

    void Sbtn_SearchClick();    // 查询: the member's checks, then the search
    void N2Click();             // 打印

    QToolButton* BtnPrint;

protected:
    // The refusal before a search, shown with its caption; empty: search.
    virtual bool searchRefused() { return false; }
    // After a search, whatever it found.
    virtual void searched() {}
    // A further button on the result bar after "打印".
    QToolButton* addResultButton(const QString& text, const QString& name);
    QDateEdit* fromBox() const;
    QDateEdit* toBox() const;

    Boxes m_boxes;
};
