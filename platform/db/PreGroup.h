#pragma once
#include "platform/db/Db.h"
#include <QString>
#include <QStringList>
#include <memory>

struct sqlite3;

namespace db {

// The function a pre-grouping reads its rows through, on every SQLite connection.
void registerPreGroup(sqlite3* h);

// SQLite groups by sorting every row it groups (it has no hashed grouping): over a million lines
// in a few hundred groups the sort is most of a report's time. A pre-grouping reads the rows
// once and sums them per distinct keys in memory into a temporary table of one row per group;
// the grouping the report asked for then runs over that table. Rows are put together only where
// every key holds the very same value, never coarser than any collation groups them, and each
// key is declared with the collation of the column it reads: the grouping and order that follow
// are those the columns themselves would give.
class PreGrouped {
public:
    struct Spec {
        QString from;           // "from ... where ...", with its placeholders
        Params params;
        QStringList keys;       // the temporary table's k0, k1, ...
        QStringList sums;       // summed as sum() sums: s0, s1, ...
    };
    // Null where it does not apply: not SQLite, or a key whose collation is neither its column's
    // nor BINARY (an explicit COLLATE, a CAST, a column of a sub-select). Throws DbError.
    static std::unique_ptr<PreGrouped> make(const Spec& spec);
    // The rows of several selects into the same groups, as their union would be grouped: as many
    // keys and sums each, keys of the same collations.
    static std::unique_ptr<PreGrouped> make(const QList<Spec>& specs);
    ~PreGrouped();
    PreGrouped(const PreGrouped&) = delete;
    PreGrouped& operator=(const PreGrouped&) = delete;
    // "temp.qr_group_N": dropped with this object.
    QString table() const { return m_table; }
    qsizetype groups() const { return m_groups; }
private:
    PreGrouped() = default;
    QString m_table;
    qsizetype m_groups = 0;
};

}

namespace db {

// A statement with what it reads kept alive while its rows are read (pre-grouped rows, the
// settings it runs with).
struct HeldStmt {
    Stmt stmt;
    std::shared_ptr<const void> keep;
};

}
