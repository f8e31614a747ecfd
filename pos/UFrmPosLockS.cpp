/*
 * Keeps the desk covered until core::guesses::tryOperator accepts the password. Showing the window
 * fills in the operator code and Enter in the password edit runs the check; a right password sets
 * Picked and accepts.
 */
#include "pos/UFrmPosLockS.h"
#include "pos/PosDialogs.h"
#include "core/Guesses.h"
#include "core/Session.h"
#include "core/WindowRegistry.h"
#include "platform/ui/Msg.h"
#include <QGridLayout>
#include <QLineEdit>

TFrmPosLockS::TFrmPosLockS(QWidget* parent) : TPosDialog(QStringLiteral("FrmPosLockS"), QStringLiteral("Pos 锁屏"), parent)
{
    // A fixed frame without caption buttons: the desk stays covered until the password.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    auto* g = new QGridLayout;
    Edit1 = addEdit(g, 0, 0, QStringLiteral("操作员："), "Edit1", true);
    Edit2 = addEdit(g, 1, 0, QStringLiteral("密  码："), "Edit2");
    Edit2->setEchoMode(QLineEdit::Password);
    finishButtons(g);
    connect(Edit2, &QLineEdit::returnPressed, this, &TFrmPosLockS::Edit2Enter);
    setFixedSize(300, 110);
}

void TFrmPosLockS::showEvent(QShowEvent* e)
{
    TPosDialog::showEvent(e);
    // Read at each showing, not in the constructor, so that the code is that of the operator
    // logged in now.
    Edit1->setText(core::session().CurrUser.Emp_Code);
    Edit2->setFocus();
}

void TFrmPosLockS::Edit2Enter()
{
    const core::guesses::Try t = core::guesses::tryOperator(windowTitle(), Edit1->text().trimmed(), Edit2->text());
    // A refusal is handled before the password result. Neither a refusal nor a wrong password
    // closes the window, so the operator can try again.
    if (!t.refusal.isEmpty()) {
        ui::message(t.refusal, QStringLiteral("提示"), ui::Icon::Info);
        return;
    }
    if (t.right) {
        Picked = true;
        accept();
        return;
    }
    ui::message(QStringLiteral("口令错误！"), QStringLiteral("错误"), ui::Icon::Error);
}

// No cancel: Esc and the close box leave the desk locked.
void TFrmPosLockS::reject() {}

QR_REGISTER_WINDOW(TFrmPosLockS, Modal);
