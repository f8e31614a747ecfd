#include "platform/db/Keyed.h"
#include "platform/db/Writes.h"
#include "platform/db/Params.h"
#include "platform/db/Pipeline.h"
#include "platform/db/Session.h"
#include "platform/db/LockWait.h"
#include <libpq-fe.h>
#include <algorithm>
#include <optional>
#include <unordered_map>
#include <vector>

namespace db {

qint64 insertKeyed(const QString& insertSql, const QString& keyColumn, const Params& params)
{
    // SQLite runs a RETURNING clause as a second pass over the written row; its last rowid is
    // the key of a rowid table. On PostgreSQL RETURNING saves the round trip of lastval().
    if (engine() == Engine::SQLite) {
        Rows q = kept(insertSql).exec(params);
        const qint64 key = q.lastInsertId().toLongLong();
        q.finish();
        return key;
    }
    // The RETURNING form of an insert text met before is found by that text's buffer, as kept()
    // finds a text: a document's lines would otherwise build, hash and compare it once each.
    struct Known {
        QString insert, key;
        PreparedStmt* stmt;
    };
    static std::unordered_map<const QChar*, Known> returning;
    auto it = returning.find(insertSql.constData());
    if (it == returning.end() || it->second.key != keyColumn)
        it = returning.insert_or_assign(insertSql.constData(),
                                        Known{insertSql, keyColumn, &kept(insertSql + " RETURNING " + keyColumn)})
                 .first;
    Rows q = it->second.stmt->exec(params);
    if (!q.next()) {
        q.finish();
        throw DbError(DbError::Other, QStringLiteral("插入的行没有返回编号"));
    }
    const qint64 key = q.value(0).toLongLong();
    q.finish();
    return key;
}

namespace {
// Rows sent between two waits for the server: their answers stay far below what the socket
// holds, so that neither side blocks writing while the other does.
constexpr qsizetype kPipelineRows = 100;
}

QList<qint64> insertKeyedAll(const QString& insertSql, const QString& keyColumn, const QList<Params>& rows)
{
    QList<qint64> keys;
    keys.reserve(rows.size());
    const auto oneByOne = [&] {
        for (const Params& p : rows) keys << insertKeyed(insertSql, keyColumn, p);
        return keys;
    };
    // Only inside a transaction: a lost link there fails the whole, which is never sent twice.
    PGconn* conn = g_txDepth > 0 && !rows.isEmpty() ? sharedPgConn() : nullptr;
    if (!conn) return oneByOne();
    struct Piped {
        QString insert, key;
        Numbered statement;
        QByteArray name;
        quint64 preparedIn = ~quint64(0);
    };
    static std::unordered_map<const QChar*, Piped> known;
    static int named = 0;
    auto it = known.find(insertSql.constData());
    if (it == known.end() || it->second.key != keyColumn)
        it = known
                 .insert_or_assign(insertSql.constData(),
                                   Piped{insertSql, keyColumn, numbered(insertSql + " RETURNING " + keyColumn),
                                         "qr_rows_" + QByteArray::number(++named)})
                 .first;
    Piped& st = it->second;
    const QStringList& names = st.statement.names;
    const int n = int(names.size());
    // Every value is made (and every figure checked) before anything is sent, all into one
    // buffer. The rows of a document name the same keys: each row's are matched to the
    // statement's names only where they differ from the row before.
    QByteArray arena;
    arena.reserve(rows.size() * n * 12);
    std::vector<qsizetype> at(size_t(rows.size()) * size_t(n), -1);
    std::vector<int> column(size_t(n), -1);   // a name's place among the row's keys, -1 if absent
    std::vector<Params::const_iterator> cells;
    const Params* layout = nullptr;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const Params& row = rows[r];
        bool same = layout && layout->size() == row.size();
        for (auto a = row.begin(), b = same ? layout->begin() : row.begin(); same && a != row.end(); ++a, ++b)
            same = a.key().constData() == b.key().constData() || a.key() == b.key();
        if (!same) {
            QStringList keys = row.keys();
            for (int i = 0; i < n; ++i) column[size_t(i)] = int(keys.indexOf(names[i]));
            layout = &row;
        }
        cells.assign(1, row.begin());
        for (qsizetype k = 1; k < row.size(); ++k) cells.push_back(std::next(cells.back()));
        for (int i = 0; i < n; ++i) {
            const int c = column[size_t(i)];
            if (c < 0) continue;
            const qsizetype from = arena.size();
            bool null = false;
            if (!appendPgText(cells[size_t(c)].value(), arena, null)) return oneByOne();
            if (!null) at[size_t(r) * size_t(n) + size_t(i)] = from;
        }
    }
    std::vector<const char*> pointers(at.size());
    for (size_t i = 0; i < at.size(); ++i) pointers[i] = at[i] < 0 ? nullptr : arena.constData() + at[i];

    sendCommitWrites();
    // The busy sign is painted before the pipeline, never inside it: what a paint runs (a timer's
    // statement) must not reach the connection while it is in a pipeline.
    workTick();
    Pipeline pipe(conn);
    for (qsizetype from = 0; from < rows.size() && !pipe.failed(); from += kPipelineRows) {
        const qsizetype to = std::min(rows.size(), from + kPipelineRows);
        const bool prepare = st.preparedIn != g_sessionsEnded;
        bool sent = !prepare || PQsendPrepare(conn, st.name.constData(), st.statement.text.constData(), n, nullptr);
        for (qsizetype r = from; sent && r < to; ++r)
            sent = PQsendQueryPrepared(conn, st.name.constData(), n, pointers.data() + size_t(r) * size_t(n), nullptr,
                                       nullptr, 0);
        g_statements += to - from;
        pipe.sync(sent, (to - from) + (prepare ? 1 : 0), [&](PGresult* r, qsizetype i) {
            if (prepare && i == 0) {
                st.preparedIn = g_sessionsEnded;
            } else if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 && PQnfields(r) == 1) {
                keys << QByteArray(PQgetvalue(r, 0, 0)).toLongLong();
            } else {
                pipe.fail(QStringLiteral("插入的行没有返回编号"));
            }
        });
    }
    pipe.end(insertSql);
    return keys;
}

} // namespace db
