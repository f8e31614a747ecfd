/*
 * Gives a business window's title strip its heights from the shared SysSet measures, and switches
 * repainting off and on for a widget or the main window's work area.
 */
#include "shell/FormTitle.h"
#include "platform/ui/TitleStrip.h"
#include "shell/UFrmMain.h"
#include "shell/UMyUtils.h"
#include <QWidget>

bool SetFormTitle(QWidget* outer, QWidget* title, QWidget* toolBar, const QString& caption, int mode)
{
    // Any mode but 0 leaves the title strip's own height out of the outer height.
    const int outerHeight = mode == 0 ? SysSet.FormTopHeight : SysSet.FormTopHeight - SysSet.FormTitleHeight;
    return SetTitlePanel(outer, title, toolBar, caption, outerHeight, SysSet.FormTitleHeight);
}

void SetRedraw(QWidget* window, int mode)
{
    if (!window) return;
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
    if (TFrmMain* main = TFrmMain::instance()) SetRedraw(main->mdiArea(), mode);
}
