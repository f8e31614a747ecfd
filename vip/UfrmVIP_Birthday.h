#pragma once
#include "families/query/QueryForm.h"

class QToolButton;

// "VIP生日提醒": the holders of issued VIP cards whose birthday falls in a range of days, on a
// day or in a month, moved by the month and day buttons from the day the window opened.
class TfrmVIP_Birthday : public TQueryForm {
    Q_OBJECT
public:
    explicit TfrmVIP_Birthday(QWidget* parent = nullptr);
    static QueryDesc descriptor();

    QDateEdit *DTPFrom, *DTPTo;
    QToolButton *BtnPrevMonth, *BtnMonth, *BtnNextMonth, *BtnPrevDay, *BtnDay, *BtnNextDay, *BtnSpecial;
    QDate Edit1;            // the day the month and day buttons work on
    QDate Edt_now;          // the server's day when the window opened
    int AheadDays = 7;

    void RangeQuery();      // 查询
    void SpecialQuery();    // 特定查询
    void MonthQuery(int step);  // 上一月 -1, 本月 0, 下一月 1
    void DayQuery(int step);    // 前一天 -1, 当天 0, 后一天 1

protected:
    db::Stmt statement() const override;
    void clearCriteria() override;

private:
    enum class Mode { Range, Month, Day } m_mode = Mode::Range;
};
