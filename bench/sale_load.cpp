// Load run of the cash desks on one PostgreSQL database: N desk processes each save and audit M
// retail bills of 1 to 20 lines over a shared set of goods and cards. Then it checks that every
// bill number is distinct, that stock, cards and the ledger moved by exactly the audited bills and
// that no bill is half posted, and prints bills per second and the 95th-percentile settlement (save + audit) time.
// Exits 1 when a check fails or a desk met an error, 77 when no server is named.
//
//   sale_load [--desks=16] [--bills=500] [--goods=200] [--cards=50]
//             [--host=H --port=P --user=U] [--database=D] [--keep]
//
// The server: --host/--port/--user, else QR_TEST_PG ("host=... port=... user=..."); the password
// from QR_DB_PASSWORD. The database is made afresh (dropped at the end unless --keep).
#include "bench/sale_load_world.h"
#include "db/schema/Schema.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

using namespace saleload;

namespace {

void say(const QString& s)
{
    std::fputs(qPrintable(s + '\n'), stdout);
    std::fflush(stdout);
}

World worldFrom(const QStringList& args)
{
    World w;
    w.goods = std::max(1, argValue(args, "goods", "200").toInt());
    w.cards = std::max(1, argValue(args, "cards", "50").toInt());
    return w;
}

// One desk process: sells its bills and prints what it did as one JSON object.
int desk(const QStringList& args)
{
    const int deskNo = argValue(args, "desk").toInt();
    const int bills = argValue(args, "bills", "500").toInt();
    const World w = worldFrom(args);
    QString err;
    if (!db::open(connectionFromArgs(args), &err)) {
        say(QString::fromUtf8(QJsonDocument(QJsonObject{{"errors", QJsonArray{"connect: " + err}}}).toJson(QJsonDocument::Compact)));
        return 1;
    }
    setDeskOperator(deskNo);
    QRandomGenerator rng(quint32(deskNo * 7919 + QCoreApplication::applicationPid()));
    DeskStats s;
    for (int i = 0; i < bills; ++i) sellOne(w, rng, s);
    QJsonArray ms, numbers, errors;
    for (double d : s.auditMs) ms << d;
    for (const QString& n : s.numbers) numbers << n;
    for (const QString& e : s.errors) errors << e;
    say(QString::fromUtf8(QJsonDocument(QJsonObject{{"saved", s.saved},
                                  {"audited", s.audited},
                                  {"retries", db::conflictRetries()},
                                  {"auditMs", ms},
                                  {"numbers", numbers},
                                  {"errors", errors}})
            .toJson(QJsonDocument::Compact)));
    db::close();
    return 0;
}

db::ConnSettings serverFrom(const QStringList& args)
{
    db::ConnSettings s;
    s.driver = "QPSQL";
    s.host = "127.0.0.1";
    s.user = "postgres";
    for (const QString& p : qEnvironmentVariable("QR_TEST_PG").split(' ', Qt::SkipEmptyParts)) {
        const QString k = p.section('=', 0, 0), v = p.section('=', 1);
        if (k == "host") s.host = v;
        else if (k == "port") s.port = v.toInt();
        else if (k == "user") s.user = v;
        else if (k == "password") s.password = v;
    }
    s.host = argValue(args, "host", s.host);
    s.port = argValue(args, "port", QString::number(s.port)).toInt();
    s.numberBlock = argValue(args, "block", "20").toInt();
    s.user = argValue(args, "user", s.user);
    if (qEnvironmentVariableIsSet("QR_DB_PASSWORD")) s.password = qEnvironmentVariable("QR_DB_PASSWORD");
    return s;
}

// Statements on the server's maintenance database (making and dropping the load database).
bool onServer(const db::ConnSettings& server, const QStringList& statements)
{
    bool ok = true;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase("QPSQL", "sale_load_admin");
        d.setHostName(server.host);
        d.setPort(server.port);
        d.setUserName(server.user);
        d.setPassword(server.password);
        d.setDatabaseName("postgres");
        ok = d.open();
        if (!ok) say("cannot reach the server: " + d.lastError().text());
        else QSqlQuery(d).exec("SET client_min_messages TO warning");
        for (const QString& sql : statements) {
            QSqlQuery q(d);
            if (ok && !q.exec(sql)) {
                say(sql + ": " + q.lastError().text());
                ok = false;
            }
        }
        d.close();
    }
    QSqlDatabase::removeDatabase("sale_load_admin");
    return ok;
}

int run(const QStringList& args)
{
    db::ConnSettings server = serverFrom(args);
    if (server.port <= 0 && !qEnvironmentVariableIsSet("QR_TEST_PG") && argValue(args, "host").isEmpty()) {
        say("sale_load: no PostgreSQL server named (--host/--port or QR_TEST_PG); skipped");
        return 77;
    }
    const int desks = std::max(1, argValue(args, "desks", "16").toInt());
    const int bills = std::max(1, argValue(args, "bills", "500").toInt());
    const World w = worldFrom(args);
    const QString database = argValue(args, "database", "qr_load_" + QString::number(QCoreApplication::applicationPid()));
    const bool keep = args.contains("--keep");
    if (!onServer(server, {"DROP DATABASE IF EXISTS " + database, "CREATE DATABASE " + database})) return 1;

    db::ConnSettings s = server;
    s.database = database;
    QString err;
    if (!db::open(s, &err)) {
        say("cannot open " + database + ": " + err);
        return 1;
    }
    qputenv("QR_FAST_PWHASH", "1");
    qputenv("QR_ADMIN_PASSWORD", QByteArray::number(QRandomGenerator::system()->generate64(), 36));
    schema::install();
    seed(w);
    say(QStringLiteral("sale_load: %1 desks x %2 bills, %3 goods, %4 cards, database %5")
            .arg(desks).arg(bills).arg(w.goods).arg(w.cards).arg(database));

    QList<QProcess*> procs;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QR_DB_PASSWORD", s.password);
    QElapsedTimer wall;
    wall.start();
    for (int d = 0; d < desks; ++d) {
        auto* p = new QProcess;
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(),
                 QStringList{"--desk=" + QString::number(d + 1), "--bills=" + QString::number(bills),
                             "--goods=" + QString::number(w.goods), "--cards=" + QString::number(w.cards)}
                     + connectionArgs(s));
        procs << p;
    }
    QStringList failures;
    QList<double> auditMs;
    QStringList numbers;
    int saved = 0, audited = 0, retries = 0, errorCount = 0;
    for (int d = 0; d < procs.size(); ++d) {
        QProcess* p = procs[d];
        p->waitForFinished(-1);
        const QList<QByteArray> out = p->readAllStandardOutput().trimmed().split('\n');
        const QJsonObject o = QJsonDocument::fromJson(out.isEmpty() ? QByteArray() : out.last()).object();
        if (o.isEmpty() || p->exitStatus() != QProcess::NormalExit)
            failures << QStringLiteral("desk %1 ended without its report (exit %2)").arg(d + 1).arg(p->exitCode());
        saved += o["saved"].toInt();
        audited += o["audited"].toInt();
        retries += o["retries"].toInt();
        for (const QJsonValue v : o["auditMs"].toArray()) auditMs << v.toDouble();
        for (const QJsonValue v : o["numbers"].toArray()) numbers << v.toString();
        const QJsonArray errors = o["errors"].toArray();
        errorCount += int(errors.size());
        for (int i = 0; i < errors.size() && i < 3; ++i)
            failures << QStringLiteral("desk %1 showed: %2").arg(d + 1).arg(errors[i].toString());
        delete p;
    }
    const double seconds = double(wall.nsecsElapsed()) / 1e9;

    if (errorCount) failures << QStringLiteral("errors shown to the desks: %1").arg(errorCount);
    if (QSet<QString>(numbers.begin(), numbers.end()).size() != numbers.size())
        failures << QStringLiteral("a number handed to two saves");
    static const QRegularExpression form(QStringLiteral("^XS[0-9]{11}$"));
    for (const QString& n : numbers)
        if (!form.match(n).hasMatch()) {
            failures << QStringLiteral("a number out of its form: ") + n;
            break;
        }
    const Checks c = check(w);
    failures << c.failures;
    if (c.bills != saved) failures << QStringLiteral("the desks saved %1 bills, the database holds %2").arg(saved).arg(c.bills);
    if (c.audited != audited)
        failures << QStringLiteral("the desks audited %1 bills, the database holds %2 audited").arg(audited).arg(c.audited);
    if (audited != desks * bills)
        failures << QStringLiteral("audited %1 of %2 bills").arg(audited).arg(desks * bills);
    db::close();

    for (const QString& r : c.report) say(r);
    say(QStringLiteral("desks saved %1 and audited %2 bills in %3 s: %4 bills/s; save+audit median %5 ms, p95 %6 ms, "
                       "max %7 ms; conflicts retried %8")
            .arg(saved)
            .arg(audited)
            .arg(seconds, 0, 'f', 2)
            .arg(double(audited) / seconds, 0, 'f', 1)
            .arg(percentile(auditMs, 0.5), 0, 'f', 2)
            .arg(percentile(auditMs, 0.95), 0, 'f', 2)
            .arg(percentile(auditMs, 1.0), 0, 'f', 2)
            .arg(retries));
    if (!keep) onServer(server, {"DROP DATABASE IF EXISTS " + database});
    if (!failures.isEmpty()) {
        for (const QString& f : failures) say("FAILED: " + f);
        return 1;
    }
    say("all checks hold");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    return argValue(args, "desk").isEmpty() ? run(args) : desk(args);
}
