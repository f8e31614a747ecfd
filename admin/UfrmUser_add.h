#pragma once
#include "families/frame/BaseDataForm.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;

// "操作员维护": the back-office accounts, each made from an active employee; stop, password
// and its reset, delete. No stored password is ever shown: the password box starts empty.
class TfrmUser_add : public TBaseDataForm {
    Q_OBJECT
public:
    explicit TfrmUser_add(QWidget* parent = nullptr);

    QCheckBox* Ckb_static = nullptr;
    QComboBox* DBEdit1 = nullptr;     // the code: on add, the employees without an account
    QLineEdit* DBEdit2 = nullptr;     // the name (read-only)
    QLineEdit* Edt_pwd = nullptr;
    QLineEdit* DBEdit3 = nullptr;     // the department (hidden)
    QToolButton* ToolButtonInit = nullptr;

public slots:
    void SpeedButtonAddClick() override;
    void SpeedButtonEditClick() override;
    void SpeedButtonSaveClick() override;
    void SpeedButtonCancelClick() override;
    void SpeedButtonDeleteClick() override;
    void SpeedButtonRefreshClick() override;
    void ToolButtonInitClick();

protected:
    void applyState(bool browsing) override;
    void showCurrent() override;
    QWidget* fieldWidget(int field) const override;
    void closeEvent(QCloseEvent* e) override;

private:
    QString currentCode() const;
    void reload(const QString& code);
    void fillEmployees();
    void codeChanged(const QString& text);
};
