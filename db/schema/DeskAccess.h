#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// What the login role of a cash desk may do on a PostgreSQL server. The list in DeskAccess.cpp
// names every table and function of the schema, one line each: what it does not name is the
// owner's alone. Every view is read with the reader's own rights and is never written through;
// every sequence hands out numbers and is never set.
namespace schema {

enum class Desk {
    Rows,     // a table whose rows the desks read and write
    Read,     // a table the desks only read
    Append,   // a table the desks read and add rows to, never change: a log
    Call,     // a function the desks run
    Owner,    // a table or function no desk reaches
};

struct DeskAccess {
    QString name;                 // lower case; a function's line covers all its overloads
    Desk access;
    QStringList hidden = {};      // columns a desk neither reads nor writes
    QStringList updated = {};     // columns of a Read table a desk may still change
    QStringList unread = {};      // columns a desk writes (a new hash) but never reads
    QStringList unwritten = {};   // columns a desk reads but changes only through the owner's functions
};

const QList<DeskAccess>& deskAccess();

// The connections one desk role may hold at once (a desk's own, its watcher's, a spare): a role
// flooding the server leaves the others and the owner room. Desks sharing a role share them.
constexpr int kDeskConnections = 8;
// The table rights of a class, as GRANT names them: "SELECT", "INSERT", "UPDATE", "DELETE".
QStringList tableRights(Desk access);

// On the open PostgreSQL database, run by the tables' owner: the statements that give role
// exactly the rights of the list (and the database to connect to), whatever it held before.
QStringList deskGrants(const QString& role);
// The login roles the owner gave this database to: every role with CONNECT granted on it but
// the database's owner, the superusers and whoever owns tables of the schema.
QStringList deskRoles();
// Where the owner's set-up runs as a superuser, the server's advisory locks and the making of
// large objects are withheld from everyone but the owner (the desks lock through the schema's
// bounded functions); a statement that does nothing for anyone else, whom the README tells what
// the administrator runs.
QString withholdCatalog();
// Every desk role brought to the list again: after each installation or upgrade, which may
// have added tables and re-created the views.
void grantDesks();

} // namespace schema
