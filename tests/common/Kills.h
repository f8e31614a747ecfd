#pragma once
#include "platform/db/Db.h"
#include <QFile>
#include <QRandomGenerator>
#include <QtEndian>
#include <QThread>
#include <csignal>
#include <functional>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

// A computer that loses power: a worker process (a child of the test, with no connection of the
// parent's) opens the database as the program does and works until it is killed with SIGKILL at a
// random moment; then the test opens the database again to look at what was left.
namespace qrtest {

// One worker and its kill, after 5 ms plus up to maxPauseMs. False when the worker could not open
// the database or was not killed; the test's connection is open again either way.
inline bool killWorkerOnce(QRandomGenerator& rng, int maxPauseMs, const std::function<void()>& work)
{
    const db::ConnSettings conn = db::settings();
    db::close();
    int ready[2];
    if (::pipe(ready) != 0) return false;
    const pid_t worker = ::fork();
    if (worker == 0) {
        ::close(ready[0]);
        QString err;
        if (!db::open(conn, &err)) _exit(3);
        // Opening may take a while on a busy machine: the kill comes only once it works.
        if (::write(ready[1], "r", 1) != 1) _exit(4);
        for (;;) work();
    }
    ::close(ready[1]);
    pollfd p{.fd = ready[0], .events = POLLIN, .revents = 0};
    const bool opened = worker > 0 && ::poll(&p, 1, 20000) == 1;
    ::close(ready[0]);
    QThread::msleep(5 + rng.bounded(maxPauseMs));
    int status = 0;
    if (worker > 0) {
        ::kill(worker, SIGKILL);
        ::waitpid(worker, &status, 0);
    }
    QString err;
    const bool reopened = db::open(conn, &err);
    if (!reopened) qWarning("the database does not open: %s", qPrintable(err));
    return opened && reopened && WIFSIGNALED(status);
}

// The link of the shared connection drops at a commit and the server stays away until the test
// calls db::fault::setServerAway(false) (nothing is written meanwhile: the transaction that
// loses it writes nothing).
inline void serverGoesAway()
{
    db::fault::atNextCommit(db::fault::AtCommit::AnswerLost);
    db::fault::setServerAway(true);
    try {
        db::Transaction t;
        db::scalar("select 1");
        t.commit();
    } catch (const db::DbError&) {
    }
}

// A two-slot note (nolink::writeSlot) as a power cut leaves it when its last write had not reached
// the disk whole: the checksum of the slot of the higher number no longer matches (a slot: a
// mark of 8 bytes, its number of 8, the length of 4, a checksum of 32, the data). False: no file.
inline bool tearNewerSlot(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite)) return false;
    QByteArray bytes = f.readAll();
    const qsizetype half = bytes.size() / 2;
    if (half < 52) return false;
    const auto seq = [&](qsizetype at) { return qFromLittleEndian<quint64>(bytes.constData() + at + 8); };
    const qsizetype newer = seq(half) > seq(0) ? half : 0;
    bytes[newer + 20] = char(bytes[newer + 20] ^ 0x5a);
    return f.seek(0) && f.write(bytes) == bytes.size();
}

// The server ends the sessions of killed workers as it notices them gone; then the test database
// can be dropped.
inline void waitForKilledSessions()
{
    if (db::engine() != db::Engine::PostgreSQL) return;
    for (int i = 0; i < 100 && db::scalar("select count(*) from pg_stat_activity where datname = "
                                          "current_database() and pid <> pg_backend_pid()").toInt() > 0; ++i)
        QThread::msleep(50);
}

}
