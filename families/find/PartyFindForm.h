#pragma once
#include "core/Pickers.h"
#include "core/SqlFragment.h"
#include "families/find/PartyFind.h"
#include <QDialog>
#include <QSize>

class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// A member of the party find dialogs, written with designated initialisers.
struct PartyFindDesc {
    QString caption;
    bool morePanel = false;             // a hidden panel of further criteria (性质 … 每日项目), 套餐 and 配送日期 in it
    bool clearKeepsCode = false;        // "清空" leaves 助记码 as it is
    bool siteCriteria = false;          // 管理渠道 (any warehouse, by double-click) and 每日项目 shown
    QSize size = {430, 440};
};

// The find dialog of a party record window. The caller shows it through ui::execDialog and,
// when Picked is 1, appends FindWhere (bound values included) to its list query over the party
// view aliased a. Buttons: BitBtn1 "查询", BitBtn2 "清空", BitBtn3 "退出".
class TPartyFindDialog : public QDialog {
    Q_OBJECT
public:
    TPartyFindDialog(PartyFindDesc desc, QWidget* parent = nullptr);

    quint8 Picked = 0;
    SqlFragment FindWhere;

    QLineEdit *Edt_no, *Edt_name, *Edt_quyu, *Edt_qyname;
    QComboBox* DBLKCB_Dlev;
    QLineEdit *Edt_dlevna, *Edt_tel, *Edt_address, *Edt_Remark;
    QComboBox* cbbStatic;
    QLineEdit *Edt_code, *Edt_LB, *Edt_lbna, *Edt_SetMealNo, *Edt_SetMealName, *Edt_psDate, *Edt_psDay;
    // The further criteria; null unless the member has the panel.
    QWidget* PanelMore = nullptr;
    QComboBox *cbb_stype = nullptr, *Cmbb_season = nullptr, *Cmbb_DayXM = nullptr;
    QLineEdit *Edt_Qdno = nullptr, *Edt_qdna = nullptr, *Edt_area = nullptr, *Edt_manager = nullptr;
    QDateEdit *DTP_begin = nullptr, *DTP_end = nullptr;
    QLabel* PanelTitle;
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3;

    // What the boxes hold now.
    partyfind::Criteria criteria() const;
    void BitBtn1Click();    // 查询
    void BitBtn2Click();    // 清空
    void BitBtn3Click();    // 退出
    // The window that shows no daily items hides that criterion, label and box.
    void hideDayItemCriterion();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void fill(QLineEdit* target, const std::optional<core::Picked>& got);
    void pickSetMeal();
    void pickDays();
    void fillLevels();
    void pickStore();
    PartyFindDesc m_desc;
    QGridLayout* m_shownRows = nullptr;
};
