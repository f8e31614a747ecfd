#pragma once
#include "platform/db/Fixed.h"
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

// Many rows handed to one statement as one bound value, so that a document's lines are written,
// read or matched by a statement for the document rather than one per line.
namespace db {

// The rows as the one value to bind: each row a list of texts (figures as their exact text).
QVariant rowList(const QList<QStringList>& rows);
// The same list written value by value into its one text: a posting's hundreds of rows without
// a list of texts made first. row() begins each row.
class RowListText {
public:
    explicit RowListText(qsizetype rows = 0, int columns = 0);
    RowListText& row();
    RowListText& text(const QString& value);
    // Its exact text with four places, as Fixed::toString() gives it, as a number of the list:
    // c<i> holds a number on SQLite, the same text on PostgreSQL.
    RowListText& figure(Fixed value);
    RowListText& integer(qint64 value);
    QVariant value();

private:
    QString m_out;
    bool m_rowOpen = false, m_valueAfter = false;
};
// The same rows as values SQLite reads as they are, for a statement a Stepped runs (bound by
// Stepped::bind): no text written and read again between. A figure is its nearest double, as
// the text list's figure reads; held by the caller until the statement has run.
struct RowListData;
class RowListValues {
public:
    explicit RowListValues(qsizetype rows = 0, int columns = 0);
    ~RowListValues();
    RowListValues(const RowListValues&) = delete;
    RowListValues& operator=(const RowListValues&) = delete;
    RowListValues& row();
    RowListValues& figure(Fixed value);
    RowListValues& integer(qint64 value);
    // Bound to parameter i of the statement, as qr_rows takes it.
    int bindTo(sqlite3_stmt* statement, int i) const;

private:
    std::unique_ptr<RowListData> m_d;
};
// Texts as one bound value, a flat list: on SQLite json_each(param) gives each as its value.
QVariant valueList(const QStringList& values);
// A table of the bound list `param` (":name"), for a FROM clause: columns c0 … c{columns-1} as
// the list holds them (texts; figures and integers as numbers on SQLite, as text on PostgreSQL)
// and n, the row's place from 0; the caller casts a figure or key where it uses it. 16 columns
// at most.
QString rowListTable(const QString& param, int columns);
// The list's rows each with the row of a table whose whole-number key (a column named with its
// table, "mat_kc.ord") is the row's first column, for "update … from <this>": the list as table v
// and the condition. On PostgreSQL the key's index is named outright: a join on the list alone is
// planned as if the list held a hundred rows, and below some forty thousand rows the table (a
// shop's stock rows, its sales lines) is then read whole at every call.
QString rowListByKey(const QString& param, int columns, const QString& key);
// The table behind rowListTable on every SQLite connection.
void registerRowList(sqlite3* h);
// A text of the list compared with a code column as that column compares (without letter case).
QString listCode(const QString& expr);
// A list's date text (empty: NULL) as a date column takes it.
QString listDate(const QString& expr);

// Of `codes`, those `condition` holds for, by one statement over all of them: the condition
// names the code as listCode("v.c0"). With `keep` the statement stays prepared; a condition with
// names of its own bound on every call (an operator's scope) is run once instead.
QSet<QString> codesWhere(const QStringList& codes, const QString& condition, QVariantMap params, bool keep);

} // namespace db
