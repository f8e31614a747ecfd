#pragma once
#include "families/frame/BaseDataForm.h"
#include "core/SqlFragment.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

// "VIP会员资料": the cards in members' hands (issued, lost, stopped) under a tree of categories
// or kinds, and the holder data of one card edited and logged. No card is added or deleted
// here; " 导出 " drops down "Excel导入", the holder data of many cards from a sheet.
class TfrmVip_Cardinfo : public TBaseDataForm {
    Q_OBJECT
public:
    explicit TfrmVip_Cardinfo(QWidget* parent = nullptr);

    QTreeWidget* TreeView1 = nullptr;
    QComboBox* ComboBox1 = nullptr;         // 浏览：类别 / 性质
    QLineEdit* DBEdt_no = nullptr;          // card number, never editable
    QLineEdit* Edt_cdname = nullptr;
    QRadioButton* RadioButton1 = nullptr;   // VIP卡
    QRadioButton* RadioButton2 = nullptr;   // 换券卡
    QRadioButton* RadioButton3 = nullptr;   // 现金卡
    QLineEdit* DBEdt_LB = nullptr;
    QLineEdit* Edt_lbna = nullptr;
    QLineEdit* Edt_discount = nullptr;
    QLineEdit* Edt_tel = nullptr;
    QComboBox* Cmb_sex = nullptr;
    QDateEdit* DTP_birthday = nullptr;
    QLineEdit* Edt_qq = nullptr;
    QLineEdit* Edt_email = nullptr;
    QLineEdit* Edt_zjhao = nullptr;
    QLineEdit* Edt_tel2 = nullptr;
    QLineEdit* Edt_address = nullptr;
    QLineEdit* Edt_postcode = nullptr;
    QLineEdit* Edt_enddt = nullptr;
    QCheckBox* Chk_stop = nullptr;
    QCheckBox* Chk_pwd = nullptr;           // 启用密码
    QLineEdit* Edt_pwd = nullptr;           // a new password; a stored one is never shown
    int ShownOrd = 0;
    SqlFragment FindWhere;

public slots:
    void SpeedButtonAddClick() override {}
    void SpeedButtonEditClick() override;
    void SpeedButtonSaveClick() override;
    void SpeedButtonCancelClick() override;
    void SpeedButtonDeleteClick() override {}
    void SpeedButtonRefreshClick() override;
    void SpeedButtonExcelClick() override;
    void SpeedButtonFindClick();
    void ExcelImportClick();                // " 导出 " > "Excel导入"
    void LoadTree();
    void ShowItem(int ord);

protected:
    void applyState(bool browsing) override;
    void showCurrent() override;
    QWidget* fieldWidget(int field) const override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void nodeChosen(QTreeWidgetItem* node);
    void openList(const db::Stmt& s);
    void clearItem();
    QString kind() const;
    db::Stmt m_list;
    bool m_hasStoredPassword = false;
};
