#pragma once
#include "platform/db/Db.h"
#include <QStringList>

// The set-up of a shared PostgreSQL server from the command line:
//   qirui --init-server HOST[:PORT] DATABASE USER [DESKUSER]   creates the database (when the
//       user may), installs the schema and the first operator "Admin", and writes data.dat;
//       with DESKUSER (or when asked on the terminal) it also makes the desk role, which may
//       read and write the rows but not change or drop the tables;
//   qirui --join-server HOST[:PORT] DATABASE USER   writes data.dat for a further desk after
//       checking that the user logs in and that the database holds this program's schema.
// The password comes from QR_DB_PASSWORD, else from the terminal without echo. When a step
// fails nothing is written: no data.dat, and a database created on the way is dropped again.
namespace shell {

enum class ServerCommand { Init, Join };

// Messages go to the terminal; returns the exit code.
int runServerCommand(ServerCommand command, const QStringList& args);

// "HOST[:PORT] DATABASE USER" as connection settings without the password; false with the
// message when refused. A database name is an identifier of letters, digits and "_".
bool parseServerArgs(const QStringList& args, db::ConnSettings* out, QString* error);

// The role the further desks log in with (its password from QR_DESK_PASSWORD or the terminal).
struct DeskRole {
    QString user, password;
};

// A role name is an identifier as a database name is; the message when it is not.
QString deskRoleRefused(const QString& name);

// Checks, creates (Init) and writes data.dat. Empty on success, else what went wrong. With a
// desk role (Init only) the role is made when missing (the user needs CREATEROLE; else the
// message says what the administrator runs) and given SELECT, INSERT, UPDATE and DELETE on the
// tables and USAGE, SELECT and UPDATE on the sequences, now and on those the user makes later.
// Refusals of the server are told apart by their SQLSTATE: a wrong login, a role or server at
// its connection limit, no right to connect, to read this program's tables or to create the
// extension and tables they need; an address where another program answers is told apart by
// the protocol it answers with.
// Before any login the server is asked whether it takes TLS: then every connection of the set-up
// requires it and data.dat requires it too (checked against the server's certificate when it
// can be); a server that does not is refused unless the plain link is allowed, when data.dat
// says so (SslMode=disable). Never the opportunistic "prefer", which a relay downgrades unseen.
// The certificate is the top of the chain the server shows (self-signed), or the file the owner
// names (--server-cert), written beside data.dat and its fingerprint said before any login; every
// login of an encrypted link is bound to it (channel binding), so no password goes in clear.
// A plain link is taken only when allowed and for a server on this computer.
enum class PlainLink { Refused, Allowed };
QString setUpServer(ServerCommand command, const db::ConnSettings& s, const DeskRole& desk = {},
                    PlainLink plain = PlainLink::Refused, const QString& certificateFile = {});

// A data.dat that takes a link weaker than the checked one (require, prefer, none, or a plain
// link to another computer) brought up to it before the desk connects: the certificate the
// server shows now is noted and data.dat says verify-ca. Empty when the desk may connect, else
// the words why it may not (nothing was sent).
QString bringLinkUp();

// Why the desk could not connect with its data.dat, for the terminal: the cause as the set-up
// commands name it, and the driver's own text. Empty when data.dat is missing or damaged (the
// start-up's message says so already). *link: the cause alone when the link itself was refused
// (a plain link where TLS is required, a certificate other than the one noted, a name it does
// not carry), else empty.
QString connectionFailure(QString* link = nullptr);
// The same on the terminal (standard error), when there is something to say; returns the
// refusal of the link, which the box says in place of its general sentence, else empty.
QString tellConnectionFailure();

}
