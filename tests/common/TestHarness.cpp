#include "tests/common/TestHarness.h"
#include "core/Session.h"
#include "db/schema/Schema.h"
#include "platform/db/Paths.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <QUuid>

namespace qrtest {
namespace {

QTemporaryDir& tempRoot()
{
    static QTemporaryDir dir;
    return dir;
}

QString g_programDir;
int g_counter = 0;

struct PgServer {
    QString host = "127.0.0.1";
    int port = 5432;
    QString user = "postgres";
    QString password;
};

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

// Runs statements on the server's maintenance database, outside the shared connection.
void adminExec(const QStringList& statements)
{
    const QString name = "qr_test_admin";
    {
        QSqlDatabase d = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                      : QSqlDatabase::addDatabase("QPSQL", name);
        db::ConnSettings s = pgSettings("postgres");
        d.setHostName(s.host);
        d.setPort(s.port);
        d.setUserName(s.user);
        d.setPassword(s.password);
        d.setDatabaseName("postgres");
        if (!d.isOpen()) {
            if (!d.open()) qFatal("cannot reach the PostgreSQL test server: %s", qPrintable(d.lastError().text()));
            QSqlQuery(d).exec("SET client_min_messages TO warning");
        }
        for (const QString& sql : statements) {
            QSqlQuery q(d);
            if (!q.exec(sql)) qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        }
    }
}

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
    db::execute("PRAGMA wal_checkpoint(TRUNCATE)");
    db::execute("PRAGMA journal_mode=DELETE");
    db::close();
    return file;
}

QString pgTemplate()
{
    static QString name;
    if (!name.isEmpty()) return name;
    name = "qr_tpl_" + schemaFingerprint();
    adminExec({"SELECT pg_advisory_lock(42424242)"});
    QSqlQuery q(QSqlDatabase::database("qr_test_admin", false));
    q.prepare("select 1 from pg_database where datname=:n");
    q.bindValue(":n", name);
    q.exec();
    if (!q.next()) {
        const QString building = name + "_b" + QString::number(QCoreApplication::applicationPid());
        adminExec({"DROP DATABASE IF EXISTS " + building, "CREATE DATABASE " + building});
        QString err;
        if (!db::open(pgSettings(building), &err)) qFatal("cannot open %s: %s", qPrintable(building), qPrintable(err));
        schema::install();
        db::close();
        adminExec({"ALTER DATABASE " + building + " RENAME TO " + name});
    }
    adminExec({"SELECT pg_advisory_unlock(42424242)"});
    return name;
}

QString g_lastPgDb;

void dropLastPg()
{
    if (g_lastPgDb.isEmpty()) return;
    db::close();
    adminExec({"DROP DATABASE IF EXISTS " + g_lastPgDb});
    g_lastPgDb.clear();
}

} // namespace

QString adminPassword() { return QStringLiteral("Admin#2026"); }
bool onPostgres() { return qEnvironmentVariableIsSet("QR_TEST_PG") && !qEnvironmentVariable("QR_TEST_PG").isEmpty(); }
QString programDir() { return g_programDir; }

QSqlDatabase ownConnection(const QString& name) { return db::openOwn(name); }

bool othersCommitIsSeen()
{
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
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

QString figureRefusal(const std::function<QString()>& write)
{
    try {
        return write();
    } catch (const db::DbError& e) {
        return e.kind() == db::DbError::Figure ? e.message() : "not a figure: " + e.message();
    }
}

bool refusesBeyondColumn(const QString& said, const QString& column)
{
    return !said.startsWith("not a figure") && said.contains(QStringLiteral("超出范围"))
        && (onPostgres() || said.contains(column));
}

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

int runDesks(int desks, const std::function<void(int desk, QSqlDatabase& connection)>& work)
{
    std::atomic<int> unconnected{0};
    QList<QThread*> threads;
    for (int d = 0; d < desks; ++d) {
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
    for (QThread* t : threads) t->start();
    for (QThread* t : threads) {
        t->wait();
        delete t;
    }
    return unconnected.load();
}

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
        const QString tpl = pgTemplate();
        dropLastPg();
        const QString name = QString("qr_t_%1_%2").arg(QCoreApplication::applicationPid()).arg(g_counter);
        adminExec({"DROP DATABASE IF EXISTS " + name, "CREATE DATABASE " + name + " TEMPLATE " + tpl});
        g_lastPgDb = name;
        QString err;
        if (!db::open(pgSettings(name), &err)) qFatal("cannot open %s: %s", qPrintable(name), qPrintable(err));
    } else {
        const QString tpl = sqliteTemplate();
        db::close();
        const QString file = g_programDir + "/qirui.db";
        QFile::remove(file);
        if (!QFile::copy(tpl, file)) qFatal("cannot copy the template database");
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        db::ConnSettings s;
        s.driver = "QSQLITE";
        s.database = file;
        QString err;
        if (!db::open(s, &err)) qFatal("cannot open %s: %s", qPrintable(file), qPrintable(err));
    }
}

void dropFreshDatabase()
{
    if (onPostgres()) dropLastPg();
    db::close();
}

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
    if (ui::answerer() == this) ui::setAnswerer(nullptr);
}

ui::Answer ScriptedAnswerer::message(const ui::Shown& s)
{
    shown << s;
    if (!answers.isEmpty()) return answers.takeFirst();
    return (s.buttons == ui::Buttons::Ok || s.buttons == ui::Buttons::OkCancel) ? ui::Answer::Ok : ui::Answer::Yes;
}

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

int runTests(int argc, char** argv, QObject* test)
{
    db::fault::stopOnKeptLeftOpen(true);
    int rc = QTest::qExec(test, argc, argv);
    if (onPostgres()) dropLastPg();
    db::close();
    return rc;
}

} // namespace qrtest
