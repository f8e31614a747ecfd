#pragma once
#include "families/query/QueryForm.h"
#include "pos/DayCarryOver.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;
namespace query {
class CodesBox;
}
class LedgerDetailForm;
class TfrmBaseCounter_JzDayMx;

// 日结转: the cash of each site's business day or period, posting a site-day (记账), its
// un-posting, the day slip and the documents behind a figure.
class TfrmBaseCounter_JzDay : public TQueryForm {
    Q_OBJECT
public:
    explicit TfrmBaseCounter_JzDay(QWidget* parent = nullptr);
    static QueryDesc descriptor();

    const QList<pos::daycarry::Row>& rows() const { return m_rows; }
    void AdvstGrid1ButtonClick(int row);        // 记账 of a row
    void AdvstGrid1DblClickCell(int row, int column);
    void ToolButton4Click();                    // 打印: the day slip
    // The detail window of the last drill-down (made on the first one).
    TfrmBaseCounter_JzDayMx* detailWindow() const;

    QCheckBox* ckb1;            // 记账
    QCheckBox* ckb2;            // 未记
    QCheckBox* ckb_orderdate;   // 显示日期
    query::CodesBox* Edt_quyu;

protected:
    void fill() override;
    void clearCriteria() override;

private:
    pos::daycarry::Criteria criteria() const;
    void showRows();
    void markPosted(int row, bool posted);
    void postButton(int row);
    pos::daycarry::Criteria m_last;
    QList<pos::daycarry::Row> m_rows;
    LedgerDetailForm* m_detail = nullptr;
};
