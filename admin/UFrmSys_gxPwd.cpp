#include "admin/UFrmSys_gxPwd.h"
#include "admin/Password.h"
#include "platform/ui/Msg.h"
#include "platform/ui/TitleStrip.h"
#include "core/Guesses.h"
#include "core/UMyUtils.h"
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TFrmSys_gxPwd::TFrmSys_gxPwd(QWidget* parent) : QDialog(parent)
{
    setObjectName("FrmSys_gxPwd");
    setWindowTitle(QStringLiteral("修改口令"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    auto* outer = new QFrame(this);
    outer->setObjectName("Panel1");
    auto* titlePanel = new QLabel(QStringLiteral("修改口令"), outer);
    titlePanel->setObjectName("Panel2");
    auto* ol = new QVBoxLayout(outer);
    ol->setContentsMargins(0, 0, 0, 3);
    ol->addWidget(titlePanel);

    Edt_name = new QLineEdit(this);
    Edt_name->setObjectName("Edt_name");
    Edt_name->setReadOnly(true);
    Edt_oldpwd = new QLineEdit(this);
    Edt_oldpwd->setObjectName("Edt_oldpwd");
    Edt_oldpwd->setEchoMode(QLineEdit::Password);
    Edt_newpwd = new QLineEdit(this);
    Edt_newpwd->setObjectName("Edt_newpwd");
    Edt_newpwd->setEchoMode(QLineEdit::Password);
    BtnSave = new QPushButton(QStringLiteral("保存"), this);
    BtnSave->setObjectName("BtnSave");
    BtnExit = new QPushButton(QStringLiteral("退出"), this);
    BtnExit->setObjectName("BtnExit");

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("用户名："), Edt_name);
    form->addRow(QStringLiteral("旧密码："), Edt_oldpwd);
    form->addRow(QStringLiteral("新密码："), Edt_newpwd);
    form->setContentsMargins(24, 12, 24, 6);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnSave);
    buttons->addWidget(BtnExit);
    buttons->setContentsMargins(24, 6, 24, 12);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(outer);
    v->addLayout(form);
    v->addLayout(buttons);
    setMinimumWidth(340);

    SetPanelTitle(outer, titlePanel);
    connect(BtnSave, &QPushButton::clicked, this, &TFrmSys_gxPwd::BtnSaveClick);
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmSys_gxPwd::showEvent(QShowEvent* ev)
{
    QDialog::showEvent(ev);
    Edt_name->setText(core::session().CurrUser.Emp_Name.trimmed());
    Edt_oldpwd->setFocus();
}

void TFrmSys_gxPwd::BtnSaveClick()
{
    try {
        const QString code = core::session().CurrUser.Emp_Code.trimmed();
        const core::guesses::Try done =
            core::guesses::tryChange(windowTitle(), code, Edt_oldpwd->text(), Edt_newpwd->text().trimmed());
        if (!done.refusal.isEmpty()) {
            ui::message(done.refusal, QStringLiteral("提示"), ui::Icon::Info);
            return;
        }
        if (!done.right) {
            ui::message(QStringLiteral("口令错误，不能修改口令！"), QStringLiteral("错误"), ui::Icon::Error);
            Edt_oldpwd->clear();
            Edt_oldpwd->setFocus();
            return;
        }
        Edt_newpwd->setText(Edt_newpwd->text().trimmed());
        ui::message(QStringLiteral("口令修改成功！"), QStringLiteral("提示"), ui::Icon::Info);
        core::session().CurrUser.Emp_Pwd = done.storedHash;
        core::session().LoginUser.Emp_Pwd = done.storedHash;
    } catch (const std::exception& e) {
        ui::message(QString::fromStdString(e.what()), QStringLiteral("错误"), ui::Icon::Error);
    }
}
