#pragma once
#include "platform/db/Db.h"
#include <QString>
#include <QStringList>

// A condition for a WHERE clause that carries its own bound values. Criteria windows, the data
// scope and the tree helpers hand these around instead of SQL text with pasted values, so that
// any number of them can be joined into one statement.
struct SqlFragment {
    QString sql;            // a condition without a leading "and"; empty: no limit
    db::Params params;      // the values of the placeholders used in sql

    SqlFragment() = default;
    SqlFragment(QString s, db::Params p = {}) : sql(std::move(s)), params(std::move(p)) {}

    bool isEmpty() const { return sql.trimmed().isEmpty(); }

    // Both conditions. Placeholder names of the two must not clash (unique() names never do);
    // a clash with different values throws std::logic_error.
    SqlFragment& operator&=(const SqlFragment& other);
    friend SqlFragment operator&&(SqlFragment a, const SqlFragment& b) { return a &= b; }

    // " and (" + sql + ")", or empty when there is no limit: for appending to a WHERE.
    QString andClause() const;
    // sql, or "1=1" when there is no limit.
    QString condition() const;

    // column in (values...), every value bound; no values: a condition that holds for no row.
    static SqlFragment inList(const QString& column, const QStringList& values);

    // A placeholder name used by no other fragment of this program run, e.g. "qf12_emp".
    static QString unique(const QString& stem);
};

namespace sqlident {
// True for a plain or one-dot qualified SQL name ("codeno", "a.counterno").
bool isName(const QString& name);
// The name itself; throws std::invalid_argument for anything else. Table and column names that
// callers pass to the shared routines come from code and go through here before use.
const QString& checked(const QString& name);
}
