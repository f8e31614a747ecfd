#pragma once
#include <QDateTime>
#include <QList>
#include <QString>

// What the main window shows, worked out without a screen.
namespace shell {

struct MenuNode {
    QString sn;
    QString caption;    // trimmed Frm_Name
    QList<MenuNode> children;
};

// The three-level menu the operator may use. "Admin" (any letter case) gets every entry; any
// other operator the folders and groups that lead to a granted entry, and the granted entries.
QList<MenuNode> loadMenu(const QString& empCode);

// "2" when the operator may type a minus sign, else "1".
QString loadFhlxLevel(const QString& empCode);

// The status line for the operator at the server's time.
QString statusText(const QString& empCode, const QString& empName, const QDateTime& serverTime);

// One child of the work area as the location bar sees it.
struct ChildState {
    QString caption;
    bool closing = false;       // hint "close": about to go
    bool maximized = false;
    bool fixedBorder = false;   // a window that cannot be resized
};

struct BorderState {
    QString location;           // the bracketed caption of the location bar
    bool buttonsVisible = false;
};

// children in MDI order, the front-most first; active: the caption of the active child.
BorderState borderState(const QList<ChildState>& children, const QString& activeCaption);

}
