#pragma once
#include "families/frame/BaseDataForm.h"
#include "core/SqlFragment.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

// Card making: one card or a numbered batch, under a tree of categories or kinds. The list
// shows made cards (status "0"); after a save the panel shows the card made, or the batch's
// first card.
class TfrmVip_zhika : public TBaseDataForm {
    Q_OBJECT
public:
    explicit TfrmVip_zhika(QWidget* parent = nullptr);

    QTreeWidget* TreeView1 = nullptr;
    QComboBox* ComboBox1 = nullptr;     // 浏览：类别 / 性质
    QLineEdit* Edt_cardid = nullptr;
    QLineEdit* Edt_lb = nullptr;
    QLineEdit* Edt_lbna = nullptr;
    QCheckBox* CheckBoxSingle = nullptr;    // 单一制单
    QCheckBox* CheckBoxBatch = nullptr;     // 批量制单
    QRadioButton* RadioButton1 = nullptr;   // VIP卡
    QRadioButton* RadioButton2 = nullptr;   // 换券卡
    QRadioButton* RadioButton3 = nullptr;   // 现金卡
    QLineEdit* Edt_kaqz = nullptr;          // prefix
    QLineEdit* Edt_kws = nullptr;           // length
    QLineEdit* Edt_qsbh = nullptr;          // first serial
    QLineEdit* Edt_zzbh = nullptr;          // last serial
    QLineEdit* Edt_initje = nullptr;
    QLineEdit* Edt_crdate = nullptr;
    QLineEdit* Edt_discount = nullptr;
    QLabel* PnlShow = nullptr;              // 正在处理数据 over the card panel during a batch
    QProgressBar* PrgMake = nullptr;
    int ShownOrd = 0;                       // the card the panel shows
    SqlFragment FindWhere;

public slots:
    void SpeedButtonAddClick() override;
    void SpeedButtonEditClick() override;
    void SpeedButtonSaveClick() override;
    void SpeedButtonCancelClick() override;
    void SpeedButtonDeleteClick() override;
    void SpeedButtonRefreshClick() override;
    void SpeedButtonFindClick();
    void LoadTree();
    void ShowItem(int ord);
    void ClearItem();

protected:
    void applyState(bool browsing) override;
    void showCurrent() override;
    QWidget* fieldWidget(int field) const override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void nodeChosen(QTreeWidgetItem* node);
    void openList(const db::Stmt& s);
    void setMode(bool batch);
    QString kind() const;
    void kindChosen();
    db::Stmt m_list;        // the list's statement, run again by 刷新
};
