#pragma once
#include <QWidget>

class DeptOperatorList;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

// "操作员权限": an operator's menu entries, top goods categories, sites, document-date window
// and negative-entry level, as check-box trees; copy and paste between operators; the save of
// what is shown in one transaction. An operator other than "Admin" sees only his department
// and hands out only what he holds himself.
class TfrmUser_Oper : public QWidget {
    Q_OBJECT
public:
    explicit TfrmUser_Oper(QWidget* parent = nullptr);

    DeptOperatorList* operators = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QTreeWidget* fcTreeView1 = nullptr;     // menu entries
    QTreeWidget* TreeView_kf = nullptr;     // top goods categories
    QTreeWidget* TreeView_cd = nullptr;     // sites under their party types
    QTreeWidget* fcTrv_brand = nullptr;     // brands: kept hidden
    QGroupBox* GroupBox_days = nullptr;
    QSpinBox* Sedt_days = nullptr;
    QRadioButton* Rbtn_gs = nullptr;
    QRadioButton* Rbtn_bsc = nullptr;
    QPushButton* BitBtnSave = nullptr;
    QPushButton* BitBtnExit = nullptr;

    void FormShow();
    void BitBtnSaveClick();
    // Shows the rights of code (the chosen operator, or the copied one on paste).
    void showRights(const QString& code);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QTreeWidget* addTree(const QString& page, const QString& objectName, const QString& root);
    void toggled(QTreeWidgetItem* node);
    void limitToHoldings();
    bool m_loading = false;
};
