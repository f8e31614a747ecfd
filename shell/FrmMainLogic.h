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
// Nodes go into *menu as they are read, each before its children: when the database fails part
// way, *menu keeps what was read so far and the DbError reaches the caller.
void loadMenu(const QString& empCode, QList<MenuNode>* menu);
QList<MenuNode> loadMenu(const QString& empCode);

// True when the operator holds the menu entry of that caption (Admin holds every entry).
bool menuCaptionGranted(const QString& empCode, const QString& caption);

// "2" when the operator may type a minus sign, else "1".
QString loadFhlxLevel(const QString& empCode);

// The stored password hash of an operator account, empty when there is none.
QString storedPassword(const QString& empCode);

// Whether the connection of the program has a password.
bool serverPasswordSet();

// Brings an older database up to this program's tables; a current one is left alone. Throws
// schema::NewerSchema for a database of a newer program.
void upgradeSchema();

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
