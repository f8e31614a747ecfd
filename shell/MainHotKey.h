#pragma once
#include <QString>
#include <functional>

class QKeyEvent;

// The actions of the keys that need the operator's rights.
enum class HotKeyAction { Backup, Restart };

// What the keys ask beyond the key itself. Empty members take the defaults: backup as the menu
// entry "数据备份" is granted to CurrUser, restart for any logged-in operator; a restart starts
// the program file again (true when it started).
struct HotKeyHooks {
    std::function<bool(HotKeyAction)> right;
    std::function<bool()> restarter;
};

// The support and maintenance keys of the main window (Alt+H, J, U, I, O, V, B, P, R, F3).
// The main window passes the keys that no business window took; true when the key was handled.
// No key shows a stored password: where the maintenance access code is typed correctly, only
// the fact that a password is set is shown.
bool MainHotKey(QKeyEvent* e, const HotKeyHooks& hooks = {});

// Whether the key is one of those keys.
bool IsMainHotKey(const QKeyEvent* e);

// The maintenance access code: the environment variable QR_MAINT_CODE, else its default.
QString MaintenanceAccessCode();
