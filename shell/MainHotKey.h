#pragma once
#include <QString>
#include <functional>

class QKeyEvent;

// The support and maintenance keys of the main window (Alt+H, J, U, I, O, V, B, P, R, F3).
// The main window's key handler passes every key here first; true when the key was handled.
// No key shows a stored password: where the maintenance access code is typed correctly, only
// the fact that a password is set is shown.
bool MainHotKey(QKeyEvent* e);

// The maintenance access code: the environment variable QR_MAINT_CODE, else its default.
QString MaintenanceAccessCode();

// The actions of the keys that need the operator's rights.
enum class HotKeyAction { Backup, Restart };
// Whether CurrUser may do it. The default: backup as the menu entry "数据备份" is granted;
// restart for any logged-in operator. nullptr restores the default.
void SetMainHotKeyRight(std::function<bool(HotKeyAction)> right);
// Starts the program anew (true when it started); the default starts the program file.
void SetMainHotKeyRestarter(std::function<bool()> restarter);

// True when CurrUser holds the menu entry of that caption (Admin holds every entry).
bool MenuCaptionGranted(const QString& caption);
