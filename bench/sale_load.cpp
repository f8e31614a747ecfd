// Load run of the shop on one PostgreSQL database: N desk processes each save and audit M
// retail bills of 1 to 20 lines over a shared set of goods and cards, while K clerk processes
// each save and audit D back-office documents over the same goods (and un-audit some), and one
// report process runs the stock reports and, midway, carries warehouse 01 over for last month.
// Then it checks that no number went to two documents, that stock (by the movement rule), cards,
// the ledgers and the carry-over add up and that nothing is half posted, and prints bills and
// documents per second and the 95th-percentile time of each operation.
// Exits 1 when a check fails or a process met an error, 77 when no server is named.
//
//   sale_load [--desks=12] [--bills=300] [--clerks=4] [--docs=150] [--goods=200] [--cards=50]
//             [--host=H --port=P --user=U] [--database=D] [--keep]
// --clerks=0: the desks alone, their stock checked bill by bill.
//
// The server: --host/--port/--user, else QR_TEST_PG ("host=... port=... user=..."); the password
// from QR_DB_PASSWORD. The database is made afresh (dropped at the end unless --keep).
#include "bench/mixed_load.h"
#include "bench/sale_load_world.h"
#include "core/Session.h"
#include "db/schema/Schema.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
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
    w.backOffice = argValue(args, "clerks", "4").toInt() > 0;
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

bool openFor(const QStringList& args, const char* who)
{
    QString err;
    if (db::open(connectionFromArgs(args), &err)) return true;
    say(QString::fromUtf8(QJsonDocument(QJsonObject{{"errors", QJsonArray{QString(who) + " connect: " + err}}})
                              .toJson(QJsonDocument::Compact)));
    return false;
}

Months monthsFrom(const QStringList& args)
{
    return Months::around(QDate::fromString(argValue(args, "today"), Qt::ISODate));
}

// One clerk process: its documents, then what it did as one JSON object.
int clerk(const QStringList& args)
{
    const int no = argValue(args, "clerk").toInt();
    if (!openFor(args, "clerk")) return 1;
    // Admin: the goods of every category are in its scope.
    core::setOperator(TCurrUser{.Emp_Code = "Admin", .Emp_Name = QStringLiteral("仓管员%1").arg(no)});
    QRandomGenerator rng(quint32(no * 104729 + QCoreApplication::applicationPid()));
    const World w = worldFrom(args);
    const Months m = monthsFrom(args);
    ClerkStats s;
    for (int i = 0, n = argValue(args, "docs", "150").toInt(); i < n; ++i) clerkOne(w, m, rng, s);
    QJsonObject o = toJson(s);
    o["retries"] = db::conflictRetries();
    say(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
    db::close();
    return 0;
}

// The report process: stock reports until told to stop, the carry-over on the way.
int reporter(const QStringList& args)
{
    if (!openFor(args, "reports")) return 1;
    core::setOperator(TCurrUser{.Emp_Code = "Admin", .Emp_Name = QStringLiteral("管理员")});
    const ReportStats s = reportLoop(monthsFrom(args), argValue(args, "carry-after").toInt(), argValue(args, "stop-file"));
    say(QString::fromUtf8(QJsonDocument(toJson(s)).toJson(QJsonDocument::Compact)));
    db::close();
    return 0;
}

// The last line a process printed, as its JSON report.
QJsonObject reportOf(QProcess* p)
{
    const QList<QByteArray> out = p->readAllStandardOutput().trimmed().split('\n');
    return QJsonDocument::fromJson(out.isEmpty() ? QByteArray() : out.last()).object();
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

QString figures(const QString& op, const QList<double>& ms)
{
    return QStringLiteral("  %1: %2 times, median %3 ms, p95 %4 ms, max %5 ms")
        .arg(op, -16)
        .arg(ms.size())
        .arg(percentile(ms, 0.5), 0, 'f', 2)
        .arg(percentile(ms, 0.95), 0, 'f', 2)
        .arg(percentile(ms, 1.0), 0, 'f', 2);
}

int run(const QStringList& args)
{
    db::ConnSettings server = serverFrom(args);
    if (server.port <= 0 && !qEnvironmentVariableIsSet("QR_TEST_PG") && argValue(args, "host").isEmpty()) {
        say("sale_load: no PostgreSQL server named (--host/--port or QR_TEST_PG); skipped");
        return 77;
    }
    const int desks = std::max(1, argValue(args, "desks", "12").toInt());
    const int bills = std::max(1, argValue(args, "bills", "300").toInt());
    const int clerks = std::max(0, argValue(args, "clerks", "4").toInt());
    const int docs = std::max(1, argValue(args, "docs", "150").toInt());
    const World w = worldFrom(args);
    const QDate today = QDate::currentDate();
    const Months months = Months::around(today);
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
    if (clerks) seedBackOffice(w, months);
    say(QStringLiteral("sale_load: %1 desks x %2 bills, %3 clerks x %4 documents, %5 goods, %6 cards, database %7")
            .arg(desks).arg(bills).arg(clerks).arg(docs).arg(w.goods).arg(w.cards).arg(database));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QR_DB_PASSWORD", s.password);
    const QStringList common = QStringList{"--goods=" + QString::number(w.goods), "--cards=" + QString::number(w.cards),
                                           "--clerks=" + QString::number(clerks), "--today=" + today.toString(Qt::ISODate)}
                               + connectionArgs(s);
    auto start = [&](const QStringList& own) {
        auto* p = new QProcess;
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(), own + common);
        return p;
    };
    const QString stopFile = QDir::temp().filePath(database + ".stop");
    QFile::remove(stopFile);
    QElapsedTimer wall;
    wall.start();
    QProcess* reports = clerks ? start({"--reporter", "--stop-file=" + stopFile,
                                        "--carry-after=" + QString::number(std::max(1, clerks * docs / 3))})
                               : nullptr;
    QList<QProcess*> procs;
    for (int d = 0; d < desks; ++d)
        procs << start({"--desk=" + QString::number(d + 1), "--bills=" + QString::number(bills)});
    for (int k = 0; k < clerks; ++k)
        procs << start({"--clerk=" + QString::number(k + 1), "--docs=" + QString::number(docs)});

    QStringList failures;
    Timings ms;
    QStringList numbers;
    QList<ClerkStats> clerkStats;
    int saved = 0, audited = 0, retries = 0, errorCount = 0;
    auto noteErrors = [&](const QString& who, const QStringList& errors) {
        errorCount += int(errors.size());
        for (int i = 0; i < errors.size() && i < 3; ++i) failures << QStringLiteral("%1 showed: %2").arg(who, errors[i]);
    };
    for (int i = 0; i < procs.size(); ++i) {
        QProcess* p = procs[i];
        const bool isDesk = i < desks;
        const QString who = isDesk ? QStringLiteral("desk %1").arg(i + 1) : QStringLiteral("clerk %1").arg(i - desks + 1);
        p->waitForFinished(-1);
        const QJsonObject o = reportOf(p);
        if (o.isEmpty() || p->exitStatus() != QProcess::NormalExit)
            failures << QStringLiteral("%1 ended without its report (exit %2)").arg(who).arg(p->exitCode());
        retries += o["retries"].toInt();
        if (isDesk) {
            saved += o["saved"].toInt();
            audited += o["audited"].toInt();
            for (const QJsonValue v : o["auditMs"].toArray()) ms["bill settlement"] << v.toDouble();
            for (const QJsonValue v : o["numbers"].toArray()) numbers << v.toString();
            QStringList errors;
            for (const QJsonValue v : o["errors"].toArray()) errors << v.toString();
            noteErrors(who, errors);
        } else {
            const ClerkStats c = clerkFromJson(o);
            clerkStats << c;
            mergeTimings(ms, c.ms);
            noteErrors(who, c.errors);
        }
        delete p;
    }
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    ReportStats reportStats;
    if (reports) {
        QFile stop(stopFile);
        stop.open(QIODevice::WriteOnly);
        stop.close();
        reports->waitForFinished(-1);
        const QJsonObject o = reportOf(reports);
        if (o.isEmpty() || reports->exitStatus() != QProcess::NormalExit)
            failures << QStringLiteral("the report process ended without its report (exit %1)").arg(reports->exitCode());
        reportStats = reportFromJson(o);
        mergeTimings(ms, reportStats.ms);
        noteErrors("the report process", reportStats.errors);
        delete reports;
        QFile::remove(stopFile);
    }

    if (errorCount) failures << QStringLiteral("errors shown: %1").arg(errorCount);
    static const QRegularExpression form(QStringLiteral("^XS[0-9]{11}$"));
    for (const QString& n : numbers)
        if (!form.match(n).hasMatch()) {
            failures << QStringLiteral("a number out of its form: ") + n;
            break;
        }
    int docsSaved = 0, docsAudited = 0, unAudited = 0, tallied = 0;
    for (const ClerkStats& c : clerkStats) {
        numbers << c.numbers;
        docsSaved += c.saved, docsAudited += c.audited, unAudited += c.unAudited, tallied += c.tallied;
    }
    if (QSet<QString>(numbers.begin(), numbers.end()).size() != numbers.size())
        failures << QStringLiteral("a number handed to two saves");
    Checks c = check(w);
    if (clerks) checkBackOffice(w, months, reportStats, clerkStats, c);
    failures << c.failures;
    if (c.bills != saved) failures << QStringLiteral("the desks saved %1 bills, the database holds %2").arg(saved).arg(c.bills);
    if (c.audited != audited)
        failures << QStringLiteral("the desks audited %1 bills, the database holds %2 audited").arg(audited).arg(c.audited);
    if (audited != desks * bills)
        failures << QStringLiteral("audited %1 of %2 bills").arg(audited).arg(desks * bills);
    if (docsSaved != clerks * docs)
        failures << QStringLiteral("saved %1 of %2 documents").arg(docsSaved).arg(clerks * docs);
    db::close();

    for (const QString& r : c.report) say(r);
    say(QStringLiteral("in %1 s: %2 bills/s (%3 audited); %4 documents/s (%5 saved, %6 audited, %7 un-audited, %8 "
                       "tallied); %9 report rounds; conflicts retried %10")
            .arg(seconds, 0, 'f', 2)
            .arg(double(audited) / seconds, 0, 'f', 1)
            .arg(audited)
            .arg(double(docsSaved) / seconds, 0, 'f', 1)
            .arg(docsSaved)
            .arg(docsAudited)
            .arg(unAudited)
            .arg(tallied)
            .arg(reportStats.runs)
            .arg(retries));
    for (auto it = ms.begin(); it != ms.end(); ++it) say(figures(it.key(), it.value()));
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
    if (!argValue(args, "desk").isEmpty()) return desk(args);
    if (!argValue(args, "clerk").isEmpty()) return clerk(args);
    if (args.contains("--reporter")) return reporter(args);
    return run(args);
}
