#pragma once
#include <QString>
#include <functional>

class QWidget;

// The windows of other subsystems that a cash desk opens on its keys (points statistics, card
// recharge, stock query). Each runs modally over the desk, maximised, and is freed when it closes.
namespace pos::desk {

// Opens the window of className over desk: an instance open in the main window closes first,
// then a new one is made, filled by preset (when given) and shown modally. A window that is not
// built is told to the cashier by title (the label of its key) instead of opening; one the
// operator may not open opens nothing.
void openWindow(QWidget* desk, const QString& className, const QString& title,
                const std::function<void(QWidget*)>& preset = {});

// The reprint (Ctrl+P and its button, Ctrl+B) needs the print right on the desk's form: the
// button is disabled without it, and the keys say so and do nothing.
bool mayReprint(const QString& formId);
void governReprint(QWidget* button, const QString& formId);
// True when the operator may reprint; else the cashier is told and false.
bool reprintAllowed(const QString& formId);

}
