/*
 * Gives tests fresh databases on SQLite or PostgreSQL and answers the program's dialogs in place
 * of a user. freshDatabase installs the schema once into a template and opens a copy of it as the
 * shared connection; on PostgreSQL a worker thread can make and drop the copies ahead of need.
 * Template name, current database and program directory are process-wide, so one test database is
 * current at a time. runTests picks the slice of the suite, switches the worker on before the
 * first test and cleans up after the last.
 */
#include "tests/common/TestHarness.h"
#include "core/Session.h"
#include "db/schema/Schema.h"
#include "platform/db/Paths.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMetaMethod>
#include <QProcess>
#include <QSqlError>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <QUuid>

namespace qrtest {
namespace {

QTemporaryDir& tempRoot()
{
    // Made at first use and removed with its contents when the process exits normally; the SQLite
    // template and the program directories live in it.
    static QTemporaryDir dir;
    return dir;
}

QString g_programDir;
// Goes up with each freshDatabase, so the directories prog1, prog2 and so on do not repeat within
// a run.
int g_counter = 0;

struct PgServer {
    QString host = "127.0.0.1";
    int port = 5432;
    QString user = "postgres";
    QString password;
};

// Reads QR_TEST_PG as words of key=value: "host=db1 port=5433" changes these two and keeps the
// other defaults. A value may hold '=' but no space; unknown keys are passed over, and a port that
// is no number becomes 0.
PgServer pgServer()
{
    PgServer s;
    const QStringList parts = qEnvironmentVariable("QR_TEST_PG").split(' ', Qt::SkipEmptyParts);
    for (const QString& p : parts) {
        const QString k = p.section('=', 0, 0), v = p.section('=', 1);
        if (k == "host") s.host = v;
        else if (k == "port") s.port = v.toInt();
        else if (k == "user") s.user = v;
        else if (k == "password") s.password = v;
    }
    return s;
}

db::ConnSettings pgSettings(const QString& database)
{
    PgServer p = pgServer();
    db::ConnSettings s;
    s.driver = "QPSQL";
    s.host = p.host;
    s.port = p.port;
    s.user = p.user;
    s.password = p.password;
    s.database = database;
    return s;
}

// The maintenance database of the server, as connection name of the calling thread.
QSqlDatabase adminConnection(const QString& name)
{
    // A known name is fetched without opening it, because adding it again would replace the
    // connection and end its session. Settings made on an open connection count from its next
    // opening.
    QSqlDatabase d = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false) : QSqlDatabase::addDatabase("QPSQL", name);
    db::ConnSettings s = pgSettings("postgres");
    d.setHostName(s.host);
    d.setPort(s.port);
    d.setUserName(s.user);
    d.setPassword(s.password);
    d.setDatabaseName("postgres");
    return d;
}

// Runs statements there, outside the shared connection: empty when done, else what failed.
QString tryAdminExec(const QStringList& statements, QSqlDatabase& d)
{
    // Opened on first need and then left open, so later calls run in the same server session.
    if (!d.isOpen()) {
        if (!d.open()) return "cannot reach the PostgreSQL test server: " + d.lastError().text();
        // Keeps the server from sending a notice whenever DROP DATABASE IF EXISTS finds nothing.
        QSqlQuery(d).exec("SET client_min_messages TO warning");
    }
    // Each statement runs by itself, as CREATE and DROP DATABASE are refused inside a transaction
    // block. The first failure ends the list.
    for (const QString& sql : statements) {
        QSqlQuery q(d);
        if (!q.exec(sql)) return sql + ": " + q.lastError().text();
    }
    return {};
}

void adminExec(const QStringList& statements)
{
    // One fixed name means one session: the advisory lock that pgTemplate takes in one call can be
    // released in a later one.
    QSqlDatabase d = adminConnection("qr_test_admin");
    const QString failed = tryAdminExec(statements, d);
    if (!failed.isEmpty()) qFatal("%s", qPrintable(failed));
}

// Names the template after the schema's content, so that a changed table, view, seed statement or
// version leads to a new template instead of a stale one. Twelve hex digits keep the name well
// under PostgreSQL's limit of 63 bytes.
QString schemaFingerprint()
{
    QCryptographicHash h(QCryptographicHash::Md5);
    for (const schema::Part& p : schema::allParts()) {
        for (const schema::Table& t : p.tables) {
            h.addData(t.name.toUtf8());
            h.addData(t.columns.toUtf8());
            h.addData(t.indexes.join('|').toUtf8());
            for (const db::Stmt& s : t.seed) h.addData(s.sql.toUtf8());
        }
        for (const schema::View& v : p.views) h.addData((v.name + v.select).toUtf8());
    }
    h.addData(QByteArray::number(schema::currentVersion()));
    return QString::fromLatin1(h.result().toHex().left(12));
}

// Builds the template at the first call and returns its path from then on. It opens and closes the
// shared connection, so it has to run before the test's own database is opened.
QString sqliteTemplate()
{
    static QString file;
    if (!file.isEmpty()) return file;
    file = tempRoot().filePath("template.db");
    db::ConnSettings s;
    s.driver = "QSQLITE";
    s.database = file;
    QString err;
    if (!db::open(s, &err)) qFatal("cannot create the template database: %s", qPrintable(err));
    schema::install();
    // Brings pages still in the write-ahead log into the main file and then leaves that mode, so
    // that copying the single file copies the whole database.
    db::execute("PRAGMA wal_checkpoint(TRUNCATE)");
    db::execute("PRAGMA journal_mode=DELETE");
    db::close();
    return file;
}

// How a test database is copied from the template: file by file where the server can (15 and
// later), several times faster than its default of writing every page through the log.
QString g_copyStrategy;

// Finds or builds the template for this schema. Unlike the SQLite one it stays on the server, and
// later runs with the same fingerprint use it again.
QString pgTemplate()
{
    static QString name;
    if (!name.isEmpty()) return name;
    name = "qr_tpl_" + schemaFingerprint();
    // Test processes started side by side wait here, so one builds and the others find the result.
    // The lock belongs to the session, so the server frees it too if the process dies.
    adminExec({"SELECT pg_advisory_lock(42424242)"});
    QSqlQuery q(QSqlDatabase::database("qr_test_admin", false));
    if (q.exec("show server_version_num") && q.next() && q.value(0).toInt() >= 150000) g_copyStrategy = " STRATEGY FILE_COPY";
    q.prepare("select 1 from pg_database where datname=:n");
    q.bindValue(":n", name);
    q.exec();
    if (!q.next()) {
        // Built under a name of this process and renamed when complete: a run that breaks off
        // halfway leaves nothing under the final name that others would take for a finished
        // template.
        const QString building = name + "_b" + QString::number(QCoreApplication::applicationPid());
        adminExec({"DROP DATABASE IF EXISTS " + building, "CREATE DATABASE " + building});
        QString err;
        if (!db::open(pgSettings(building), &err)) qFatal("cannot open %s: %s", qPrintable(building), qPrintable(err));
        schema::install();
        // The server refuses to rename a database, or to copy from it, while someone is connected
        // to it.
        db::close();
        adminExec({"ALTER DATABASE " + building + " RENAME TO " + name});
    }
    adminExec({"SELECT pg_advisory_unlock(42424242)"});
    return name;
}

class PgAhead;
// Declared ahead because the exit routine inside the class calls it.
PgAhead& pgAhead();

// A test suite's databases on PostgreSQL: the next one is made from the template and the last
// one dropped on a thread of their own while a test runs, so that no test waits for the server to
// copy or remove a database. Only a test run works ahead; a benchmark's databases are made and
// dropped as it asks, nothing else running on the server meanwhile.
class PgAhead {
public:
    // Read without the mutex, so it is to be set before the first take and left alone while
    // databases are in use.
    bool on = false;

    // Returns the name of a database that exists and is ready. Working ahead, the first call
    // queues number 1, waits for it, queues number 2 and returns 1; the second call often finds 2
    // already made and returns without waiting.
    QString take(const QString& tpl)
    {
        if (!on) {
            const QString name = newName();
            adminExec({"DROP DATABASE IF EXISTS " + name, "CREATE DATABASE " + name + " TEMPLATE " + tpl + g_copyStrategy});
            return name;
        }
        std::unique_lock lock(m_mutex);
        // The thread starts with the first database asked for, so a run on SQLite has none.
        if (!m_thread.joinable()) {
            m_thread = std::thread([this] { work(); });
            // Runs when the application object is destroyed, for a run that ends without its own
            // finish. After a finish it returns at once, as the thread is no longer joinable.
            qAddPostRoutine([] { pgAhead().finish(); });
        }
        // Empty at the first call and after finish; otherwise the previous call has queued one.
        if (m_next.isEmpty()) makeNext(tpl);
        const QString name = m_next;
        // Waiting gives up the mutex, which the worker needs to report the database as made.
        m_cv.wait(lock, [&] { return m_made.contains(name); });
        m_made.removeOne(name);
        makeNext(tpl);
        return name;
    }
    void drop(const QString& name)
    {
        if (!on) {
            adminExec({"DROP DATABASE IF EXISTS " + name});
            return;
        }
        std::unique_lock lock(m_mutex);
        // The caller must have closed its connection to the database, or the server refuses the
        // drop.
        m_jobs.push_back({{"DROP DATABASE IF EXISTS " + name}, {}});
        m_cv.notify_all();
    }
    // Every drop done, the database made ahead dropped too; the thread ended.
    void finish()
    {
        {
            // The block ends before the join: the worker needs this mutex to empty its queue, and
            // joining with it held would block both for good.
            std::unique_lock lock(m_mutex);
            if (!m_thread.joinable()) return;
            // Queued behind the job that creates it, so the spare database is first made and then
            // dropped.
            if (!m_next.isEmpty()) m_jobs.push_back({{"DROP DATABASE IF EXISTS " + m_next}, {}});
            m_next.clear();
            // Ends the worker only once its queue is empty; jobs already waiting are still done.
            m_stop = true;
            m_cv.notify_all();
        }
        m_thread.join();
        // Back to the starting state, so that a later take can start a new thread.
        m_thread = {};
        m_stop = false;
    }

private:
    // A job with made set announces that name when its statements have succeeded; a plain drop
    // leaves it empty.
    struct Job {
        QStringList sql;
        QString made;
    };
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<Job> m_jobs;
    QStringList m_made;
    QString m_next;
    bool m_stop = false;
    int m_count = 0;
    std::thread m_thread;

    // The process id keeps runs side by side apart, the count the databases of one run:
    // qr_t_4711_1, qr_t_4711_2.
    QString newName() { return QString("qr_t_%1_%2").arg(QCoreApplication::applicationPid()).arg(++m_count); }
    void makeNext(const QString& tpl)
    {
        m_next = newName();
        // The drop comes first for a leftover of an earlier process that had the same id. It also
        // lets the whole job be repeated after a failure.
        m_jobs.push_back({{"DROP DATABASE IF EXISTS " + m_next, "CREATE DATABASE " + m_next + " TEMPLATE " + tpl + g_copyStrategy}, m_next});
        m_cv.notify_all();
    }
    // Its connection is taken once: a test that forks meanwhile finds no lock of the connection
    // list or of the environment held by this thread.
    void work()
    {
        const QString connection = "qr_test_admin_ahead";
        // Made in this thread because Qt allows a connection to be used only by the thread that
        // created it.
        QSqlDatabase d = adminConnection(connection);
        for (;;) {
            Job job;
            {
                std::unique_lock lock(m_mutex);
                m_cv.wait(lock, [&] { return m_stop || !m_jobs.empty(); });
                // Awake with nothing queued means stop was asked for.
                if (m_jobs.empty()) break;
                job = m_jobs.front();
                // Taken off the queue under the lock but run without it, so take and drop can
                // queue more while the server works.
                m_jobs.pop_front();
            }
            // A server restarted by a test ends this connection: it opens again and tries once more.
            QString failed = tryAdminExec(job.sql, d);
            // Up to 60 further tries with half a second before each, about 30 seconds of waiting.
            // Closing makes tryAdminExec open the connection anew.
            for (int again = 0; !failed.isEmpty() && again < 60; ++again) {
                d.close();
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                failed = tryAdminExec(job.sql, d);
            }
            if (!failed.isEmpty()) qFatal("%s", qPrintable(failed));
            if (!job.made.isEmpty()) {
                std::unique_lock lock(m_mutex);
                m_made << job.made;
                m_cv.notify_all();
            }
        }
        d.close();
        // The last handle has to go before removeDatabase, which otherwise warns that the
        // connection is still in use.
        d = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection);
    }
};

PgAhead& pgAhead()
{
    static PgAhead ahead;
    return ahead;
}

QString g_lastPgDb;

void dropLastPg()
{
    // Empty when no database is current, so a second call does nothing. The close comes before the
    // drop because the server refuses to drop a database in use.
    if (g_lastPgDb.isEmpty()) return;
    db::close();
    pgAhead().drop(g_lastPgDb);
    g_lastPgDb.clear();
}

} // namespace

QString adminPassword() { return QStringLiteral("Admin#2026"); }
// A variable that is set but empty counts as SQLite.
bool onPostgres() { return qEnvironmentVariableIsSet("QR_TEST_PG") && !qEnvironmentVariable("QR_TEST_PG").isEmpty(); }
QString programDir() { return g_programDir; }

QSqlDatabase ownConnection(const QString& name) { return db::openOwn(name); }

bool othersCommitIsSeen()
{
    // A new token for each call, so rows left by earlier calls cannot make the count 1.
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        // The inner block ends the handle and its query before the connection is removed below.
        QSqlDatabase other = ownConnection("other_program");
        if (!other.isOpen()) return false;
        QSqlQuery q(other);
        bool ok = q.exec("create table if not exists qr_seen (token varchar(40))") && q.prepare("insert into qr_seen values(?)");
        if (ok) {
            q.addBindValue(token);
            ok = q.exec();
        }
        q.finish();
        other.close();
        if (!ok) return false;
    }
    QSqlDatabase::removeDatabase("other_program");
    return db::scalar("select count(*) from qr_seen where token = :t", {{"t", token}}).toInt() == 1;
}

QStringList rowsText(const QString& sql) { return rowsText(sql, {}); }

// Runs write and turns a database error into text. Errors of another kind get the prefix "not a
// figure", by which refusesBeyondColumn tells them apart.
QString figureRefusal(const std::function<QString()>& write)
{
    try {
        return write();
    } catch (const db::DbError& e) {
        return e.kind() == db::DbError::Figure ? e.message() : "not a figure: " + e.message();
    }
}

// The column's name is asked for on SQLite alone; on PostgreSQL the out-of-range wording is
// enough.
bool refusesBeyondColumn(const QString& said, const QString& column)
{
    return !said.startsWith("not a figure") && said.contains(QStringLiteral("超出范围"))
        && (onPostgres() || said.contains(column));
}

// One text per row, cells joined by '|'. Whatever parses as a number is written with two decimals,
// so 3 and "3.0" both read 3.00 whichever type the driver returns; a code made of digits is
// treated as a number too.
QStringList rowsText(const QString& sql, const db::Params& params)
{
    QStringList out;
    for (const QSqlRecord& r : db::records(sql, params)) {
        QStringList cells;
        for (int i = 0; i < r.count(); ++i) {
            const QVariant v = r.value(i);
            bool isNum = false;
            v.toString().toDouble(&isNum);
            cells << (isNum ? Fixed::fromVariant(v).toString(2) : db::text(v));
        }
        out << cells.join('|');
    }
    return out;
}

// Runs work on several threads at once, each with a connection of its own, and returns how many
// could not connect: 0 means that work was called for every desk.
int runDesks(int desks, const std::function<void(int desk, QSqlDatabase& connection)>& work)
{
    std::atomic<int> unconnected{0};
    QList<QThread*> threads;
    for (int d = 0; d < desks; ++d) {
        // The desk number is copied since the loop changes it; the rest is held by reference,
        // which lasts because the function waits for every thread.
        threads << QThread::create([&, d] {
            const QString name = "desk_" + QString::number(d);
            {
                QSqlDatabase c = ownConnection(name);
                if (c.isOpen()) work(d, c);
                else ++unconnected;
                c.close();
            }
            QSqlDatabase::removeDatabase(name);
        });
    }
    // Started only after all are created, so that the desks overlap as much as possible.
    for (QThread* t : threads) t->start();
    for (QThread* t : threads) {
        t->wait();
        delete t;
    }
    return unconnected.load();
}

// Each call moves to a new program directory and replaces the shared connection; the database
// before it is closed, and on PostgreSQL dropped.
void freshDatabase()
{
    // The settings the program itself fixes at start-up, display formats included.
    core::applyStartupSettings();
    qputenv("QR_ADMIN_PASSWORD", adminPassword().toUtf8());
    ++g_counter;
    g_programDir = tempRoot().filePath("prog" + QString::number(g_counter));
    QDir().mkpath(g_programDir);
    paths::setProgramDir(g_programDir);
    if (onPostgres()) {
        // The template comes first, since building it uses the shared connection that take's
        // database is opened on below.
        const QString tpl = pgTemplate();
        dropLastPg();
        const QString name = pgAhead().take(tpl);
        g_lastPgDb = name;
        QString err;
        if (!db::open(pgSettings(name), &err)) qFatal("cannot open %s: %s", qPrintable(name), qPrintable(err));
    } else {
        const QString tpl = sqliteTemplate();
        db::close();
        const QString file = g_programDir + "/qirui.db";
        // QFile::copy does not overwrite an existing file.
        QFile::remove(file);
        if (!QFile::copy(tpl, file)) qFatal("cannot copy the template database");
        // The copy takes over the template's permissions; the test needs to write to it.
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        db::ConnSettings s;
        s.driver = "QSQLITE";
        s.database = file;
        QString err;
        if (!db::open(s, &err)) qFatal("cannot open %s: %s", qPrintable(file), qPrintable(err));
    }
}

QStringList tableRowCounts()
{
    QStringList out;
    if (onPostgres()) {
        // Each table counted inside the one statement: planning a union of every table's count
        // costs more than the counting.
        for (const QSqlRecord& r : db::records(
                 "select tablename, (xpath('/row/n/text()', query_to_xml(format('select count(*) as n from %I.%I', "
                 "schemaname, tablename), false, true, '')))[1]::text from pg_tables where schemaname = current_schema()"))
            out << r.value(0).toString() + "=" + r.value(1).toString();
    } else {
        const QStringList tables = rowsText("select name from sqlite_master where type = 'table' and name not like 'sqlite_%'");
        // A hundred tables a statement: one round trip each, not one a table.
        for (qsizetype at = 0; at < tables.size(); at += 100) {
            // With 250 tables this makes three statements, of 100, 100 and 50 counts.
            QStringList parts;
            for (const QString& t : tables.mid(at, 100)) parts << "select '" + t + "', count(*) from \"" + t + "\"";
            for (const QSqlRecord& r : db::records(parts.join(" union all ")))
                out << r.value(0).toString() + "=" + r.value(1).toString();
        }
    }
    // Neither query orders its rows, and DatabasePerFunction compares two of these lists directly.
    out.sort();
    return out;
}

// Data rows of one test function share a database as long as end finds it unchanged: three rows
// that only read need one database, not three.
void DatabasePerFunction::begin()
{
    const QString fn = QString::fromLatin1(QTest::currentTestFunction());
    if (fn == m_for && m_keep) return;
    freshDatabase();
    ++m_made;
    m_for = fn;
    // Counted after the schema's own rows are in, so those do not look like a change.
    m_found = tableRowCounts();
    m_keep = true;
}

// Row counts decide, so added or removed rows lead to a new database, while values changed in
// place do not. Once m_keep is false the count is skipped.
void DatabasePerFunction::end()
{
    if (m_keep && tableRowCounts() != m_found) m_keep = false;
}

void dropFreshDatabase()
{
    if (onPostgres()) dropLastPg();
    pgAhead().finish();
    db::close();
}

// Returns the database error that stopped the seed, or an empty text. The database stays open
// either way, with what the seed had written and kept.
QString freshDatabaseWith(const std::function<void()>& seed)
{
    freshDatabase();
    try {
        seed();
    } catch (const db::DbError& e) {
        return e.message();
    }
    return {};
}

ScriptedAnswerer::ScriptedAnswerer() { ui::setAnswerer(this); }
ScriptedAnswerer::~ScriptedAnswerer()
{
    // Steps down only if still in charge, so an answerer set later keeps its place.
    if (ui::answerer() == this) ui::setAnswerer(nullptr);
}

// Records the message first, then uses the queued answers in order. With none left it agrees: Ok
// where the box offers Ok, otherwise Yes.
ui::Answer ScriptedAnswerer::message(const ui::Shown& s)
{
    shown << s;
    if (!answers.isEmpty()) return answers.takeFirst();
    return (s.buttons == ui::Buttons::Ok || s.buttons == ui::Buttons::OkCancel) ? ui::Answer::Ok : ui::Answer::Yes;
}

ui::Answer LoopingAnswerer::message(const ui::Shown& s)
{
    // Lets pending events run as they would while a real message box is open.
    for (int i = 0; i < loops; ++i) QCoreApplication::processEvents();
    // The callback is emptied before it runs, so a message shown from inside it does not call it
    // again.
    if (answered) std::exchange(answered, {})();
    return ScriptedAnswerer::message(s);
}

// An empty queue and a queued nullopt both mean cancel: false is returned and value stays as it
// was.
bool ScriptedAnswerer::input(const QString& caption, const QString& prompt, QString& value, bool)
{
    shown << ui::Shown{caption, prompt, ui::Icon::None, ui::Buttons::OkCancel};
    if (inputs.isEmpty() || !inputs.first().has_value()) {
        if (!inputs.isEmpty()) inputs.removeFirst();
        return false;
    }
    value = *inputs.takeFirst();
    return true;
}

// An empty name stands for a cancelled dialog.
QString ScriptedAnswerer::fileName(bool, const QString& caption, const QString& dir, const QString&)
{
    dialogTitles << caption;
    dialogDirs << dir;
    return files.isEmpty() ? QString() : files.takeFirst();
}

int ScriptedAnswerer::dialog(QDialog* d)
{
    dialogTitles << d->windowTitle();
    if (dialogs.isEmpty()) return QDialog::Rejected;
    // The dialog is not executed; the queued function works on it and returns its result. It
    // leaves the queue before it runs, so a dialog opened from within gets the next one.
    return dialogs.takeFirst()(d);
}

void ScriptedAnswerer::endProgram(int code) { endedWith = code; }

QStringList ScriptedAnswerer::texts() const
{
    QStringList l;
    for (const ui::Shown& s : shown) l << s.text;
    return l;
}

QString ScriptedAnswerer::lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }

// Forgets what was recorded; queued answers, inputs, files and dialogs stay.
void ScriptedAnswerer::clear()
{
    shown.clear();
    dialogTitles.clear();
    dialogDirs.clear();
}

void typeInto(QWidget* w, const QString& text)
{
    w->setFocus();
    QTest::keyClicks(w, text);
}

namespace {

// The suite's test functions in their order, as its meta-object lists them.
QStringList testFunctions(const QObject* test)
{
    static const QStringList fixtures{"initTestCase", "cleanupTestCase", "init", "cleanup"};
    QStringList out;
    const QMetaObject* mo = test->metaObject();
    // Starts after the inherited methods, so slots of the base class are not listed.
    for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        const QString name = QString::fromLatin1(m.name());
        // Follows Qt Test's own rule for a test function: a private slot without parameters that
        // is neither a fixture nor a data function.
        if (m.methodType() == QMetaMethod::Slot && m.access() == QMetaMethod::Private && m.parameterCount() == 0
            && !fixtures.contains(name) && !name.endsWith("_data"))
            out << name;
    }
    return out;
}

// QR_TEST_SLICE=k/n: the rows k, k+n, k+2n ... of the suite in its own order, each as
// "function:row", so that CTest runs a long suite's slices side by side. The suite itself lists
// its rows (-datatags) in a run of its own, before any database is made; a suite whose rows
// need its initTestCase to be listed is sliced by test function.
QStringList sliceOfRows(const QObject* test)
{
    const QString slice = qEnvironmentVariable("QR_TEST_SLICE");
    if (slice.isEmpty()) return {};
    // k counts from 0: "1/3" of seven rows takes rows 1 and 4. A missing or zero n becomes 1.
    const int k = slice.section(u'/', 0, 0).toInt(), n = std::max(1, slice.section(u'/', 1, 1).toInt());
    QProcess list;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without this the child process would slice too and start a child of its own, and so on.
    env.remove("QR_TEST_SLICE");
    list.setProcessEnvironment(env);
    list.start(QCoreApplication::applicationFilePath(), {"-datatags"});
    QStringList rows;
    // A timeout, a crash or an exit code other than 0 leads to slicing by test function.
    if (list.waitForFinished(120000) && list.exitStatus() == QProcess::NormalExit && list.exitCode() == 0) {
        for (const QByteArray& line : list.readAllStandardOutput().split('\n')) {
            // "Class function" or "Class function row": the row may hold spaces.
            const QString l = QString::fromUtf8(line);
            const qsizetype cls = l.indexOf(u' ');
            if (cls < 0) continue;
            const qsizetype fn = l.indexOf(u' ', cls + 1);
            // "TestShop adds two goods" becomes "adds:two goods", and "TestShop adds" becomes
            // "adds".
            rows << (fn < 0 ? l.mid(cls + 1) : l.mid(cls + 1, fn - cls - 1) + ":" + l.mid(fn + 1));
        }
    } else {
        qInfo("the rows were not listed without initTestCase: slice %s by test function", qPrintable(slice));
        rows = testFunctions(test);
    }
    QStringList out;
    for (qsizetype i = k; i < rows.size(); i += n) out << rows.at(i);
    // An empty list must not go on: Qt Test given no function names runs the whole suite.
    if (out.isEmpty()) qFatal("the slice %s holds no row of the suite's %lld", qPrintable(slice), qlonglong(rows.size()));
    return out;
}

} // namespace

int runTests(int argc, char** argv, QObject* test)
{
    db::fault::stopOnKeptLeftOpen(true);
    QStringList args;
    for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    // Empty without QR_TEST_SLICE, and then the command line alone decides what runs.
    args << sliceOfRows(test);
    pgAhead().on = true;
    // The result is kept until the databases are cleaned up, so failed tests leave none behind
    // either.
    int rc = QTest::qExec(test, args);
    // The last drop is queued before finish, which carries out what is queued and ends the thread.
    if (onPostgres()) dropLastPg();
    pgAhead().finish();
    db::close();
    return rc;
}

} // namespace qrtest
