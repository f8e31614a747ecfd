/*
 * Passes the title heights of the session's SysSet on to the title strip, and switches drawing off
 * and on for a window or the host.
 */
#include "families/frame/FormTitle.h"
#include "platform/ui/TitleStrip.h"
#include "core/WindowHost.h"
#include "core/UMyUtils.h"
#include <QWidget>

bool SetFormTitle(QWidget* outer, QWidget* title, QWidget* toolBar, const QString& caption, int mode)
{
    // With FormTopHeight 60 and FormTitleHeight 25, mode 0 gives 60 and other modes give 35.
    const int outerHeight = mode == 0 ? core::session().SysSet.FormTopHeight : core::session().SysSet.FormTopHeight - core::session().SysSet.FormTitleHeight;
    return SetTitlePanel(outer, title, toolBar, caption, outerHeight, core::session().SysSet.FormTitleHeight);
}

void SetRedraw(QWidget* window, int mode)
{
    if (!window) return;
    // Modes other than 0 and 1 change nothing.
    if (mode == 0) {
        window->setUpdatesEnabled(false);
    } else if (mode == 1) {
        window->setUpdatesEnabled(true);
        window->update();
        for (QWidget* child : window->findChildren<QWidget*>()) child->update();
    }
}

void SetMDIRedraw(int mode)
{
    if (core::WindowHost* host = core::host()) host->setRedraw(mode != 0);
}
