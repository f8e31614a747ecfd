#pragma once
#include "core/SqlFragment.h"
#include "platform/db/Fixed.h"
#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

// A ledger: movements of money per party (or per site) read from several document kinds, as an
// analysis (opening, the period's figures, closing per key) and as a detail (the movements of
// one key in order with their running balance). Both read the same per-source statements, so
// the closing of a key is always the last running balance of its detail.
namespace ledger {

// One kind of movement: a document table (alias a) joined to its party (alias c).
struct Source {
    QString kind;               // the detail's name of its rows, e.g. "存款单"
    int order = 0;              // place among the rows of one day
    // Where one source holds several kinds: the kind and the place of a row, as expressions.
    QString kindExpr, orderExpr;
    QString from;               // "basecounter_zzd a JOIN BaseCounter c ON c.counterno = a.counterno"
    QString where;              // the rows that count, e.g. "a.flag = '1'"
    QString date;               // the business-day column
    QString number = QStringLiteral("a.lsh");
    // When the row's document was made: one day's rows of the detail follow it before their
    // place (empty, or null on a row: the day alone).
    QString made;
    QString remarks = QStringLiteral("a.remarks");
    QString maker = QStringLiteral("a.man_na");
    QMap<QString, QString> figures;     // figure name -> expression over one row
    QString balance;                    // what one row adds to the balance (expression)
    // The detail's party of a row where the sources name it in different columns; empty: the
    // ledger's.
    QString party, partyName;
};

struct Ledger {
    QString key;                // "c.counterno"
    QString keyName;            // "c.countername"
    QStringList attributes;     // further values of the key (each the same on all its rows)
    QStringList figures;        // every figure in display order
    QList<Source> sources;
    // The party of a detail row, when the key may group several parties.
    QString party = QStringLiteral("''"), partyName = QStringLiteral("''");
    // The detail's opening: one row per source that has movements before the period, or
    // always one row for all of them.
    bool oneOpeningRow = false;
};

// Dates of a period, both ends included; an invalid date sets no limit.
struct Period {
    QDate from, to;
};

// Conditions of the caller's own on one source (site scope, a posting filter); empty: none.
using SourceCondition = std::function<SqlFragment(const Source&)>;

struct SummaryRow {
    QString key, name;
    QVariantList attributes;
    QDate day;                  // by-day analyses only
    Fixed opening;              // the balance of everything before the period
    QMap<QString, Fixed> figures;
    Fixed movement;             // the period's balance movements
    Fixed closing() const { return opening + movement; }
};

// One row per key (and per day when byDay), ordered by key and day. With withOpening and a
// period start, each key also carries its opening balance (and appears for it alone).
QList<SummaryRow> summary(const Ledger& l, const Period& p, bool byDay, bool withOpening,
                          const SourceCondition& condition = {});

struct DetailRow {
    QDate day;
    QString kind;
    QString number;             // empty on an opening row
    QMap<QString, Fixed> figures;
    Fixed amount;               // what the row adds to the balance
    Fixed balance;              // the running balance after this row
    QString remarks, maker;
    QString party, partyName;
    bool opening = false;
};

// The movements of the sources named in kinds (all when empty) ordered by day, the time their
// document was made, source order and number, with the running balance. With withOpening and a period start, one opening row per
// source that has movements before it comes first, dated the day before the start.
QList<DetailRow> detail(const Ledger& l, const Period& p, const QStringList& kinds, bool withOpening,
                        const SourceCondition& condition = {});

}
