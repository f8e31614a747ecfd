#pragma once
#include "platform/db/Db.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

// The schema installer: creates an empty database with every table, view and seed row, and
// brings an older one up to date. Table text uses engine-neutral type tokens:
//   {ID}       identity primary key (ord)        {TEXT}  case-insensitive text
//   {NUM}      amount, price or quantity          {INT}   integer
//   {DATETIME} date and time                      {DATE}  date
//   {BLOB}     binary                             {NOW}   default: the server's local time
namespace schema {

struct Table {
    QString name;
    QString columns;            // the text between the parentheses of CREATE TABLE
    QStringList indexes;        // "CREATE [UNIQUE] INDEX ... ON ..." statements
    QList<db::Stmt> seed;       // rows written when the table is created
};

struct View {
    QString name;
    QString select;             // the text after "AS"
};

// A column that a version adds to a table that older databases already have: added only where
// it is missing (the installer creates a missing table with all its columns).
struct AddedColumn {
    QString table;
    QString column;
    QString type;               // with type tokens: "{NUM}"
};

struct Migration {
    int number;                 // applied in order to databases below this version
    QStringList statements;     // with type tokens
    QList<AddedColumn> columns = {};
};

// Each subsystem contributes its own tables and views from a file of its own, registered with
// QR_SCHEMA_PART(order, function); lower orders are created first (views may use earlier ones).
struct Part {
    QList<Table> tables;
    QList<View> views;
};
using PartFn = Part (*)();
bool registerPart(int order, const char* name, PartFn fn);
QList<Part> allParts();
QList<Migration> migrations();

QString expand(const QString& tokens, db::Engine engine);
// A table statement that only PostgreSQL has (extended statistics) starts with this token;
// SQLite skips it.
inline const QString kPgOnly = QStringLiteral("{PG}");
// The planner's group-count statistics over the goods keys of a document line table: without
// them PostgreSQL multiplies the keys' distinct counts, expects a group per line and sorts on disk.
QString lineKeyStatistics(const QString& lines);
// The same over the header columns the statistics group by (warehouse, party, date).
QString headKeyStatistics(const QString& head);
// The headers whose rows count in a carried-over month's figures (the stock documents and the
// stock value adjustments), each with the columns a change of which counts in none. On
// PostgreSQL such a row (or a line of it) dated inside a carried-over period of its warehouse
// is refused at the commit, whoever writes.
const QList<std::pair<QString, QStringList>>& periodLocked();
// A stock-moving document header's indexes on its warehouse (both of a transfer) and date; none
// for other headers.
QStringList stockByWarehouseIndexes(const QString& head);
// The order of the audits of the documents that move stock (auditno on their headers): an index
// per header; on PostgreSQL the sequence that hands the numbers out (SQLite, one writer at a
// time, counts on from the largest).
QString auditOrderIndex(const QString& head);
QString auditOrderSequence();
// PostgreSQL: a table whose rows the postings rewrite in place (stock rows, member cards' money
// and points) keeps a fifth of each page free, so that a row's new version stays on its page and
// no index takes an entry for it (from a full page it would go elsewhere, through every index).
QString roomForRewrites(const QString& table);
// The cards' ledger rows by the attempt that wrote them: an attempt whose answer was lost is
// found there, whatever document moved the card.
QString cardLedgerAttemptIndex();
// PostgreSQL: what a posting rewrites in place (the stock rows, the member cards, the line tables
// whose recorded cost an audit and an un-audit's re-post write) keeps room on its pages for a
// posting's rewrites, and is vacuumed by the count of rows its postings changed rather than by a
// fifth of the table: the versions a shop's past of postings leaves behind are cleared before
// the next postings step over them. The statement for such a table; empty for any other.
QStringList upkeepOfRewrites(const QString& table);
// The lines of the documents that move stock, by goods and document: whether a document still
// moves a goods item is found among that item's lines of that document alone. Empty for other
// line tables.
QStringList postedLineIndexes(const QString& lines);
// The audited headers of the documents that move stock, by warehouse (both of a transfer) and
// date: which audited documents of a warehouse move a row is asked among those alone, so that the
// documents audited and taken back again cost it nothing. Empty for other headers.
QStringList auditedByWarehouseIndexes(const QString& head);
// A stock value adjustment's header that may outlast every document moving its rows: filed under
// no document, or in its filer's un-audit direction. One filed in the audit direction goes with
// its filer's un-audit and is made only for rows its filer moves. The condition on Mat_KCTZmt's
// own columns, and its index by warehouse (a row's records are looked at only where it finds one).
QString looseAdjustment();
QString looseAdjustmentsIndex();
// The columns of a party row after its key, with their rules (defaults, NOT NULL) or without
// (the change logs): BaseCounter and the tables that copy its rows share them.
QString partyColumns(bool withRules);
int currentVersion();        // the version this program installs
int installedVersion();      // the version of the open database, 0 when empty

// The database was made by a newer program: this one does not know all its tables.
// what() is the message the start-up shows.
class NewerSchema : public std::runtime_error {
public:
    NewerSchema(int installed, int program);
};

// PostgreSQL: the extension and the functions the tables and the desks' users need; again
// whenever the schema is installed or upgraded, and when a desk role's rights are set.
void createFunctions();

// PostgreSQL: how passwords are proven at the server (ServerPasswords.cpp): the tables and
// sequence no desk may touch, the functions the desks are granted, the owner's own helpers,
// and the statements that make them all (the tables they read must exist).
QStringList passwordTables();
QString passwordSequence();
QStringList passwordFunctions();
QStringList passwordHelpers();
QStringList passwordStatements();
// What a try keeps past its time goes: tries over an hour old, and the nonce of every try past
// its two minutes (a challenge runs it; so does anything that copies the database).
QStringList passwordTriesSweep();

// PostgreSQL: the counters a desk draws numbers from and never writes (ServerNumbers.cpp): the
// functions the desks are granted, and the statements that make them.
QStringList numberFunctions();
QStringList numberStatements();
// PostgreSQL: a card's money, points, PIN and replacement, moved only with their ledger row
// (ServerCards.cpp): the functions the desks are granted, and the statements that make them.
QStringList cardFunctions();
QStringList cardStatements();
// PostgreSQL: the trigger that keeps a stock value adjustment filed where its posting filed it.
QStringList adjustmentStatements();
// The widest name an employee, and so an operator's account, takes.
constexpr int kEmployeeNameWidth = 50;
// The advisory locks a desk's session may hold at once through the schema's functions.
constexpr int kDeskAdvisoryLocks = 32;

// Installs or upgrades the open database under the database-wide lock: creates missing
// tables, runs the migrations above the installed version, rebuilds the views. Returns the
// password given to a newly created "Admin" (empty when the operator existed already).
// Throws NewerSchema.
QString install();

// The start-up of a desk: a database of this program's version is only read (no lock, nothing
// rebuilt, so running sales on other desks go on); an older one is upgraded once however many
// desks start together. True when this desk upgraded it. Throws NewerSchema.
bool upgradeIfOlder();

// What the open database holds: nothing, this program's tables, or tables of another program.
enum class Contents { Empty, Ours, Other };
Contents contents();

} // namespace schema

#define QR_SCHEMA_CAT2(a, b) a##b
#define QR_SCHEMA_CAT(a, b) QR_SCHEMA_CAT2(a, b)
#define QR_SCHEMA_PART(order, fn) \
    static const bool QR_SCHEMA_CAT(qr_schema_part_, __COUNTER__) = schema::registerPart(order, #fn, &fn)
