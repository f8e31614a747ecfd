#include "platform/db/Writes.h"
#include "platform/db/LockWait.h"
#include "platform/db/Params.h"
#include "platform/db/Pipeline.h"
#include "platform/db/Session.h"
#include <QHash>
#include <QSet>
#include <exception>
#include <libpq-fe.h>
#include <vector>

namespace db {

namespace {
// Each text prepared once per session of the shared connection, under a name of its own.
struct Named {
    Numbered statement;
    QByteArray name;
    quint64 preparedIn = ~quint64(0);
};
Named& namedFor(const QString& sql)
{
    static QHash<QString, Named> known;
    auto it = known.find(sql);
    if (it == known.end())
        it = known.insert(sql, Named{numbered(sql), "qr_writes_" + QByteArray::number(known.size() + 1)});
    return *it;
}
}

Writes::Writes(const On& run)
    : m_run(run), m_held(run.shared() && g_txDepth > 0 && engine() == Engine::PostgreSQL && sharedPgConn())
{
}

Writes::~Writes()
{
    // Left unsent only on the way out of an error: the transaction goes back whole.
    if (!m_waiting.isEmpty() && !std::uncaught_exceptions()) qFatal("writes left unsent: %s", qPrintable(m_waiting.first().first));
}

void Writes::add(const QString& sql, const Params& params)
{
    if (!m_held) {
        m_run.execute(sql, params);
        return;
    }
    m_waiting.append({sql, params});
}

namespace {
using Batch = QList<std::pair<QString, Params>>;
// Held for the shared connection's COMMIT.
Batch g_forCommit;

// The batch in one pipeline, one round trip; with the COMMIT after it when commit is set. False
// when a value is of a kind only the driver sends (nothing was sent then).
bool sendBatch(const Batch& batch, bool commit)
{
    PGconn* conn = sharedPgConn();
    if (!conn) notOpen();
    // Every value is made (and every figure checked) before anything is sent.
    QByteArray arena;
    std::vector<std::vector<qsizetype>> at(size_t(batch.size()));
    QList<Named*> named;
    for (qsizetype s = 0; s < batch.size(); ++s) {
        Named& n = namedFor(batch[s].first);
        named << &n;
        for (const QString& name : n.statement.names) {
            const QVariant v = batch[s].second.value(name);
            bool null = false;
            const qsizetype from = arena.size();
            if (!appendPgText(v, arena, null)) return false;
            at[size_t(s)].push_back(null ? -1 : from);
        }
    }
    // The busy sign is painted before the pipeline, never inside it.
    workTick();
    Pipeline pipe(conn);
    bool sent = true;
    qsizetype answers = 0;
    // The answer of each prepare among the batch's: a prepare that went through is marked even
    // when a statement after it failed (a prepared statement outlives the transaction).
    QHash<qsizetype, Named*> preparing;
    QSet<const Named*> inBatch;
    std::vector<const char*> values;
    for (qsizetype s = 0; sent && s < batch.size(); ++s) {
        Named& n = *named[s];
        if (n.preparedIn != g_sessionsEnded && !inBatch.contains(&n)) {
            inBatch.insert(&n);
            sent = PQsendPrepare(conn, n.name.constData(), n.statement.text.constData(), int(n.statement.names.size()), nullptr);
            preparing.insert(answers, &n);
            ++answers;
        }
        values.clear();
        for (qsizetype from : at[size_t(s)]) values.push_back(from < 0 ? nullptr : arena.constData() + from);
        sent = sent && PQsendQueryPrepared(conn, n.name.constData(), int(values.size()), values.data(), nullptr, nullptr, 0);
        ++answers;
    }
    if (commit) {
        sent = sent && PQsendQueryParams(conn, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0);
        ++answers;
    }
    g_statements += batch.size() + (commit ? 1 : 0);
    pipe.sync(sent, answers, [&](PGresult*, qsizetype i) {
        if (Named* n = preparing.value(i)) n->preparedIn = g_sessionsEnded;
    });
    // The failing statement's text is not told apart here: the first one's names the work.
    pipe.end(batch.isEmpty() ? QStringLiteral("COMMIT") : batch.first().first);
    return true;
}

void runOneByOne(const Batch& batch)
{
    for (const auto& [sql, params] : batch) On().execute(sql, params);
}
} // namespace

void Writes::send()
{
    if (m_waiting.isEmpty()) return;
    Batch batch = std::exchange(g_forCommit, {});
    batch += std::exchange(m_waiting, {});
    // A kind of value only the driver sends: what is held runs one by one.
    if (!sendBatch(batch, false))
        for (const auto& [sql, params] : batch) m_run.execute(sql, params);
}

void Writes::withCommit()
{
    if (m_waiting.isEmpty()) return;
    g_forCommit += std::exchange(m_waiting, {});
}

void sendCommitWrites()
{
    if (g_forCommit.isEmpty()) return;
    const Batch batch = std::exchange(g_forCommit, {});
    if (!sendBatch(batch, false)) runOneByOne(batch);
}

void dropCommitWrites() { g_forCommit.clear(); }

bool commitWithWrites()
{
    if (g_forCommit.isEmpty()) return false;
    const Batch batch = std::exchange(g_forCommit, {});
    if (sendBatch(batch, true)) return true;
    runOneByOne(batch);
    return false;
}

} // namespace db
