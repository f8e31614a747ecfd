#pragma once
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

// "修改口令": the logged-in operator replaces the own password.
class TFrmSys_gxPwd : public QDialog {
    Q_OBJECT
public:
    explicit TFrmSys_gxPwd(QWidget* parent = nullptr);
    QLineEdit* Edt_name;
    QLineEdit* Edt_oldpwd;
    QLineEdit* Edt_newpwd;
    QPushButton* BtnSave;
    QPushButton* BtnExit;
    void BtnSaveClick();
protected:
    void showEvent(QShowEvent* ev) override;
};
