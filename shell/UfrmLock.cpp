#include "shell/UfrmLock.h"
#include "shell/Login.h"
#include "platform/ui/Msg.h"
#include "core/Guesses.h"
#include "core/UMyUtils.h"
#include "core/WindowRegistry.h"
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

TfrmLock::TfrmLock(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmLock");
    setWindowTitle(QStringLiteral("您已经加锁"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* label = new QLabel(QStringLiteral("请解锁:"), this);
    label->setStyleSheet("color: white; font-size: 14pt;");
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit1->setEchoMode(QLineEdit::Password);
    Edit1->setFixedWidth(180);
    btnUnLock = new QPushButton(QStringLiteral("解锁"), this);
    btnUnLock->setObjectName("btnUnLock");
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(label);
    row->addWidget(Edit1);
    row->addWidget(btnUnLock);
    row->addStretch();
    auto* v = new QVBoxLayout(this);
    v->addStretch();
    v->addLayout(row);
    v->addStretch();
    Edit1->installEventFilter(this);
    connect(btnUnLock, &QPushButton::clicked, this, &TfrmLock::btnUnLockClick);
}

void TfrmLock::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0x2B, 0x4F, 0x7E));
}

bool TfrmLock::eventFilter(QObject* obj, QEvent* ev)
{
    if (obj == Edit1 && ev->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(ev);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            btnUnLockClick();
            return true;
        }
    }
    return QWidget::eventFilter(obj, ev);
}

void TfrmLock::btnUnLockClick()
{
    // Checked where the password is kept, so that the server counts the tries.
    const core::guesses::Try t =
        core::guesses::tryOperator(windowTitle(), core::session().CurrUser.Emp_Code, Edit1->text());
    if (!t.refusal.isEmpty()) {
        ui::message(t.refusal, QStringLiteral("提示"), ui::Icon::Info);
        return;
    }
    if (t.right) {
        emit unlocked();
        if (parentWidget() && parentWidget()->inherits("QMdiSubWindow")) parentWidget()->close();
        else close();
    } else {
        ui::message(QStringLiteral("解锁密码错误"), QStringLiteral("提示"), ui::Icon::Info);
    }
}
QR_REGISTER_WINDOW(TfrmLock, Mdi);
