/*
 * Opens other windows from a desk, each maximized, and ties reprinting to the PrintNo right.
 * openWindow turns down a class that is not registered or not granted, closes an instance already
 * open, then runs a dialog directly or puts another widget into a frame. mayReprint holds the rule
 * that governReprint applies to a button and reprintAllowed to an action.
 */
#include "pos/DeskWindows.h"
#include "core/Session.h"
#include "core/WindowHost.h"
#include "core/UMyUtils.h"
#include "core/powerCK.h"
#include "core/WindowRegistry.h"
#include "families/frame/FormFrame.h"
#include "platform/ui/Msg.h"
#include <QDialog>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

namespace pos::desk {

void openWindow(QWidget* desk, const QString& className, const QString& title,
                const std::function<void(QWidget*)>& preset)
{
    if (!core::isRegistered(className)) {
        ui::message(QStringLiteral("“%1”窗口尚未提供,无法打开！").arg(title), QStringLiteral("提示"), ui::Icon::Warning);
        return;
    }
    if (core::WindowHost* h = core::host())
        if (QWidget* open = h->setChildForm(className)) exitForm(open);
    // Owned here until release() below, so a dialog is freed on return.
    std::unique_ptr<QWidget> w(core::createWindow(className, nullptr));
    if (!w) {   // registered: the operator was not granted it
        ui::message(QStringLiteral("您不具备\"%1\"权限!！").arg(title), QStringLiteral("提示"), ui::Icon::Warning);
        return;
    }
    // Runs before the window is shown, so it opens with the preset values.
    if (preset) preset(w.get());
    if (auto* d = qobject_cast<QDialog*>(w.get())) {
        d->setWindowState(Qt::WindowMaximized);
        ui::execDialog(d);
        return;
    }
    // A business window runs in a frame of its own; its own exit closes the frame.
    QDialog frame(desk);
    frame.setObjectName("StandaloneFrame");
    frame.setWindowTitle(w->windowTitle());
    auto* lay = new QVBoxLayout(&frame);
    lay->setContentsMargins(0, 0, 0, 0);
    QWidget* inner = w.release();
    inner->setParent(&frame);
    inner->setWindowFlags(Qt::Widget);
    lay->addWidget(inner);
    // With WA_DeleteOnClose, closing the inner window deletes it; destroyed then accepts the
    // frame, which ends execDialog.
    QObject::connect(inner, &QObject::destroyed, &frame, &QDialog::accept);
    inner->setAttribute(Qt::WA_DeleteOnClose);
    frame.setWindowState(Qt::WindowMaximized);
    // Becomes null when the window has deleted itself, which tells the two ways of closing apart
    // afterwards.
    const QPointer<QWidget> alive(inner);
    ui::execDialog(&frame);
    // Still open (the frame was closed around it): freed here, before the frame it would accept.
    if (alive) {
        QObject::disconnect(alive, nullptr, &frame, nullptr);
        delete alive.data();
    }
}

bool mayReprint(const QString& formId)
{
    const QString code = core::session().CurrUser.Emp_Code;
    // An administrator passes without the right being looked up.
    return IsAdmin(code) || CheckPower(code, formId, QStringLiteral("PrintNo"));
}

void governReprint(QWidget* button, const QString& formId)
{
    // A null button is skipped, so a desk without one can call this too.
    if (button) button->setEnabled(mayReprint(formId));
}

bool reprintAllowed(const QString& formId)
{
    if (mayReprint(formId)) return true;
    ui::message(QStringLiteral("您不具备\"打印\"权限!！"), QStringLiteral("提示"), ui::Icon::Warning);
    return false;
}

}
