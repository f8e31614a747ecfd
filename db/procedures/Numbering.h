#pragma once
#include "platform/db/Db.h"
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The numbering procedures of the database: document numbers, next codes, serial numbers and
// integer keys. They run in the caller's transaction on the shared connection (or open one of
// their own there), lock the counter row they update, and never hand out one value twice.
namespace proc {

// A filter of rows: SQL text chosen by code (" and stype = :stype") with its bound values.
struct Filter {
    QString sql;
    db::Params params;
};

// The next code: the trailing digits incremented with their width kept; a run of "9" that
// stands at the start or after a non-digit grows by one place (A99 -> A100). Any length.
QString NextCode(const QString& code);

// The last code of a set of codes: codes are grouped by series (the text before the trailing
// digits) and width; the group with most codes wins (a tie: the wider one) and its greatest
// code is the answer. With a series given, only codes of that series count. Codes without
// trailing digits count for nothing. Empty when none.
QString LastCode(const QStringList& codes, const QString& series = {});

// True when table (and column) belong to the program's schema: the only names the
// procedures paste into SQL.
bool isKnownTable(const QString& table);
bool isKnownColumn(const QString& table, const QString& column);

// The codes of one column, filtered.
QStringList columnCodes(const QString& table, const QString& column, const Filter& filter = {});

// After `from`, the first code by NextCode that the column does not hold yet.
QString nextFreeCode(const QStringList& existing, const QString& from);

// Get_Code: a new document number (at most 13 characters) for a document-kind key. Throws
// db::DbError on database errors.
// head, when given, is the table the number goes into: the numbers of the day it holds already
// (planted, or written by hand) are passed over all at once. On PostgreSQL the server's function
// draws it (qr_code_draw): no desk writes the counter.
QString Get_Code(const QString& instr, const QString& head = {});
// The same on a connection of the caller's own, in a transaction of its own there.
QString Get_Code(QSqlDatabase connection, const QString& instr, const QString& head = {});

// The number of a new document on the settlement road. On PostgreSQL the desk takes a block of
// the day's numbers (db::ConnSettings::numberBlock) from the counter ahead, in a short transaction of its own
// (reserveDocCodes, outside the document's transaction), so that no desk holds the counter
// while its document is written; a document that is not written gives its number back for the
// next one (db::onRollback). Without a block ready (SQLite, whose writers take turns anyway, or
// inside a caller's transaction) the number is drawn in the document's transaction
// (Get_Code). A number refused as in use is dropped (dropDocCode).
// What a clerk reads when a number drawn proves held by another document: what holds it, and
// that the next try passes over it.
QString numberHeld();
void reserveDocCodes(const QString& instr, const QString& head = {});
QString takeDocCode(const QString& instr, const QString& head = {});
void dropDocCode(const QString& instr, const QString& number);

// p_AutoNewId: 1 with the new code in oldId, 0 when the table or column is not known.
int p_AutoNewId(const QString& tablename, const QString& fieldname, QString& oldId, const Filter& qFactor = {});

// p_GetSerialNumber (on PostgreSQL through qr_serial_draw): 1 with prefix + shop + a serial of `num` digits in outstr; -1 for invalid
// arguments (empty prefix, num below 1, more than 15 characters); -2 when the serials of that
// length are used up.
int p_GetSerialNumber(const QString& instr, const QString& shopid, QString& outstr, int num);

// P_GetKeyId (on PostgreSQL through qr_key_draw): a new integer key above 0 that the column does
// not hold yet, the keys it holds above the counter passed over at once; -1 when the table or
// column is not known. A counter at its end throws db::DbError naming it.
int P_GetKeyId(const QString& tablename, const QString& fieldname);

} // namespace proc
