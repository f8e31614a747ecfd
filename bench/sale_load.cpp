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
//   sale_load --anchor [--desks=1,16] [--bills=3200] [--batch=50] [--goods=200] [--cards=50] ...
// --clerks=0: the desks alone, their stock checked bill by bill.
// Beside each bill's settlement time its locked span is measured: from its transaction's first
// lock on rows the desks share to its COMMIT's answer, the time the other desks may wait on it.
// --drop-index=NAME[,NAME]: the run without those indexes, to weigh what their upkeep costs.
// --spans=FILE writes both for every bill of the program's desks, a line each (desk, settlement
// ms, locked ms).
// --anchor: the desks alone, for each number of desks the program's desks and as many bare
// clients that send the bare work of the same kind of bills against the same rows (the anchor;
// the statements each side sent that the other did not are printed), --bills bills a side (times --repeat), sold in batches of --batch bills a desk that
// the two sides take in turns, at least ten batch pairs for each number of desks (a batch holds
// fewer bills where --batch would give fewer); bills per second side by side, then the checks over
// everything both wrote.
//
// The server: --host/--port/--user, else QR_TEST_PG ("host=... port=... user=..."); the password
// from QR_DB_PASSWORD. The database is made afresh (dropped at the end unless --keep).
#include "bench/BareSql.h"
#include "bench/mixed_load.h"
#include "bench/sale_load_world.h"
#include <QTemporaryDir>
#include "platform/db/NoLink.h"
#include "platform/db/Paths.h"
#include "core/InDoubt.h"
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
#include <QUuid>
#include <cstdio>
#include <functional>
#include <memory>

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

// The seed of a desk's bills. Served in batches beside the other side, desk n of the program
// and of the anchor sell the same bills, so that neither has the bigger ones.
quint32 billSeed(const QStringList& args, int deskNo)
{
    return quint32(deskNo * 7919 + (args.contains("--serve") ? 0 : QCoreApplication::applicationPid()));
}

// Sells its bills in batches the parent asks for: a line with the number of bills of the next
// batch, answered "done" once they are sold, until a line "end" (or the pipe closes). "ready"
// first, once connected: the batches time bills, not a process starting.
void serveBatches(const std::function<void()>& sellOne)
{
    say("ready");
    char line[64];
    while (std::fgets(line, sizeof line, stdin)) {
        const int n = std::atoi(line);
        if (n <= 0) break;
        for (int i = 0; i < n; ++i) sellOne();
        say("done");
    }
}

// The statements this session prepared and ran, without their PREPARE, with how often each ran:
// the desk's and the anchor's are compared, so that the anchor sends what the desk sends, no more
// and no less.
QJsonObject statementsRun(QSqlDatabase c)
{
    static const QRegularExpression prepare(QStringLiteral("^PREPARE \\S+ AS "));
    QJsonObject out;
    QSqlQuery q(c);
    if (q.exec("select statement, generic_plans + custom_plans from pg_prepared_statements "
               "where generic_plans + custom_plans > 0"))
        while (q.next()) out[q.value(0).toString().remove(prepare)] = q.value(1).toInt();
    return out;
}

// One desk process: sells its bills (--bills, or in batches with --serve) and prints what it did
// as one JSON object.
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
    QRandomGenerator rng(billSeed(args, deskNo));
    DeskStats s;
    // As a desk window does, in a program folder of its own: each bill written ahead to the
    // file of bills in doubt before its COMMIT goes out, and crossed out after.
    QTemporaryDir folder;
    paths::setProgramDir(folder.path());
    db::Attempt attempt;
    attempt.setLog(core::doubt::deskLog(QStringLiteral("mat_xchumt"), [] { return QString(); },
                                        [deskNo] { return QStringLiteral("desk %1").arg(deskNo); },
                                        [] { return QString(); }));
    if (args.contains("--serve")) serveBatches([&] { sellOne(w, rng, s, &attempt); });
    else
        for (int i = 0; i < bills; ++i) sellOne(w, rng, s, &attempt);
    // The last bill's crossing-out is written before its folder goes.
    nolink::flushBehind();
    QJsonArray ms, locked, numbers, errors;
    for (double d : s.auditMs) ms << d;
    for (double d : s.lockedMs) locked << d;
    for (const QString& n : s.numbers) numbers << n;
    for (const QString& e : s.errors) errors << e;
    say(QString::fromUtf8(QJsonDocument(QJsonObject{{"saved", s.saved},
                                  {"audited", s.audited},
                                  {"retries", db::conflictRetries()},
                                  {"auditMs", ms},
                                  {"lockedMs", locked},
                                  {"numbers", numbers},
                                  {"statements", statementsRun(db::connection())},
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


// ---- the anchor ----
// The bare work of a desk's bill, sent by a bare client on its own connection, each text its own
// (bench::BareSql), prepared once and bound by position, nothing of the program between them:
//   every 20th bill: a block of 20 numbers drawn from the counter in a transaction of its own
//   the bill: the header; its lines with their keys back (one pipeline, as the desk sends them);
//   the header claimed (flag '0' to '1') with the month-end lock's count; the stock in one
//   statement (bench::kBillStockOnServer); the card's balance and points (refused below zero); the ledger row.
void prepareAnchor(bench::BareSql& s)
{
    s.prepare("post", bench::kBillStockOnServer);
    s.prepare("draw", "UPDATE Sys_CodeNo SET curno = CASE WHEN curday = ? THEN curno + ? ELSE ? END, curday = ? "
                      "WHERE instr = ? RETURNING curday, curno");
    s.prepare("head", "INSERT INTO mat_xchumt(lsh, orderdate, Dept_no, Dept_name, storeno, storename, LLno, LLname, custno, "
                      "custname, remarks, hjsl, hjje, hjlsje, zdiscount, sgh, hh, fkMoney, yhMoney, payment, delivery, flno, "
                      "flname, Card_id, cd_no, cd_name, tel, pwdFlag, kyje, kyjf, totalM, xfjf, xjM, zhM, paidM, hyCardM, "
                      "wyCardM, cardM, diyongM, molingM, jffhje, fhjf, gzM, gzNo, gzname, gzQljqk, gzLjqk, RenCi, DeskNum, "
                      "man, man_na, mandate, isprint, flag, mark, state, tflag, tmark) VALUES (" + QString("?, ").repeated(51)
                          + "getdate(), 0, '0', '3', '0', '0', '0')");
    s.prepareKeyed("line", "INSERT INTO mat_xchudt(lsh, Matno, Matname, GG, Colorid, zUnit, Unit, hsl, price, discount, num, "
                           "hsnum, zkMoney, almoney, cbprice, remark, flag) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '0')", "ord");
    s.prepare("claim", "UPDATE mat_xchumt SET flag = '1', tflag = '1', orderdate = date(getdate()), checkman = ?, "
                       "checkman_na = ?, checkdate = getdate() WHERE lsh = ? AND mark = '3' AND flag = '0' "
                       "RETURNING orderdate, mandate, (SELECT COUNT(*) FROM Mat_jzmt j WHERE j.EndDate >= "
                       "mat_xchumt.orderdate AND j.StoreNo = mat_xchumt.storeno)");
    s.prepare("card", "UPDATE Vip_Cardinfo SET Cardvalue = Cardvalue + ?, SJjf = SJjf + ?, TotalJF = TotalJF + ?, "
                      "ReturnJF = ReturnJF + ? WHERE card_id = ? AND static = '2' AND Cardvalue + ? >= 0 AND SJjf >= ? "
                      "AND SJjf + ? >= 0 RETURNING card_id");
    s.prepare("ledger", "INSERT INTO cust_imoney(lsh, Ys_lsh, cust_no, cust_name, inmoney, yhmoney, salemoney, QK, fymoney, "
                        "pay_no, pay_name, orderdate, man, man_na, mandate, checkman, checkman_na, checkdate, bank, "
                        "bankcard, remarks, flag, mark, stype, isprint) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0, '', '', ?, ?, ?, ?, ?, ?, ?, '', '', ?, '1', '1', '0', 0)");
}

QVariant num(Fixed f) { return f.toString(4); }

// One anchor client: its bills as one JSON object, as a desk reports them.
int anchorDesk(const QStringList& args)
{
    const int deskNo = argValue(args, "anchor-desk").toInt();
    const int bills = argValue(args, "bills", "500").toInt();
    const int block = std::max(1, argValue(args, "block", "20").toInt());
    const World w = worldFrom(args);
    const db::ConnSettings cs = connectionFromArgs(args);
    QStringList errors, numbers;
    QList<double> ms;
    QJsonObject statementsj;
    int audited = 0;
    {
        // As a desk talks to the server: the process settled as the program settles it, the
        // connection's options (time-outs, keep-alives, TLS as the settings ask) and its session
        // settings the desk's own.
        QString err;
        QSqlDatabase c = db::openOwn("anchor", cs, &err);
        if (!c.isOpen()) {
            say(QString::fromUtf8(QJsonDocument(QJsonObject{{"errors", QJsonArray{"connect: " + err}}})
                                      .toJson(QJsonDocument::Compact)));
            return 1;
        }
        // Only for the bills' values (the operator's code); the bills never go through the shared connection.
        setDeskOperator(deskNo);
        {
            bench::BareSql s(c);
            prepareAnchor(s);
            QRandomGenerator rng(billSeed(args, deskNo));
            QString day;
            qint64 next = 0, last = -1;
            const auto sellOne = [&] {
                pos::Bill b = randomBill(w, rng);
                QElapsedTimer t;
                t.start();
                try {
                    if (next > last) {
                        const QString today = QDate::currentDate().toString("yyyyMMdd");
                        bench::BareSql::Transaction tx(s);
                        QSqlQuery& q = s.exec("draw", {today, block, block, today, "XSSTOR"});
                        q.next();
                        day = q.value(0).toString().trimmed();
                        last = q.value(1).toLongLong();
                        next = last - block + 1;
                        q.finish();
                        tx.commit();
                    }
                    b.lsh = QStringLiteral("XS%1%2").arg(day.mid(2)).arg(next++, 5, 10, QChar('0'));
                    const pos::Totals tot = pos::totals(b.lines);
                    const pos::Tenders& p = b.tenders;
                    bench::BareSql::Transaction tx(s);
                    s.run("head", {b.lsh, b.orderdate.toString(Qt::ISODate), b.deptNo, b.deptName, b.storeNo, b.storeName,
                                   b.llNo, b.llName, b.custNo, b.custName, b.remarks, num(tot.qty), num(tot.amount),
                                   num(tot.gross), num(b.zdiscount), b.sgh, b.hh, num(b.fkMoney), num(b.yhMoney), b.payment,
                                   b.delivery, b.flNo, b.flName, b.cardId, b.cdNo, b.cdName, b.tel, b.pwdFlag, num(b.kyje),
                                   num(b.kyjf), num(tot.amount), num(b.xfjf), num(p.cash), num(b.settlement.change),
                                   num(b.settlement.paid), num(p.bankCard), num(p.online), num(p.storedValue),
                                   num(p.voucher), num(p.concession), num(p.pointsMoney), num(p.pointsReturned),
                                   num(p.onAccount), b.gzNo, b.gzName, num(b.gzQljqk), num(b.gzLjqk), b.renCi, b.deskNum,
                                   b.man, b.manName});
                    QList<QVariantList> lines;
                    for (const pos::BillLine& l : b.lines)
                        lines << QVariantList{b.lsh, l.matno, l.matname, l.gg, l.colorid, l.zunit, l.unit, num(l.hsl),
                                              num(l.price), num(l.discount), num(l.num), num(l.hsnum()), num(l.amount()),
                                              num(l.amount()), num(l.cbprice), l.remark};
                    s.insertAll("line", lines);
                    QSqlQuery& claim = s.exec("claim", {b.man, b.manName, b.lsh});
                    if (!claim.next() || claim.value(2).toInt() > 0) throw std::runtime_error("not claimed: " + b.lsh.toStdString());
                    const QString auditDay = claim.value(0).toDate().toString(Qt::ISODate);
                    const QString made = claim.value(1).toDate().toString(Qt::ISODate);
                    claim.finish();
                    if (s.value("post", {b.storeNo, b.lsh, b.lsh, b.storeNo, b.storeNo}).toInt() > 0)
                        throw std::runtime_error("short: " + b.lsh.toStdString());
                    if (!b.cardId.isEmpty()) {
                        const Fixed value = -p.storedValue, points = b.xfjf - p.pointsReturned;
                        if (s.value("card", {num(value), num(points), num(b.xfjf), num(p.pointsReturned), b.cardId,
                                             num(value), num(p.pointsReturned), num(points)})
                                .isNull())
                            throw std::runtime_error("card refused: " + b.lsh.toStdString());
                    }
                    s.run("ledger", {b.lsh, b.lsh, b.custNo, b.custName, num(b.fkMoney), num(b.yhMoney), num(tot.amount),
                                     auditDay, b.man, b.manName, made, b.man, b.manName, auditDay, b.remarks});
                    tx.commit();
                    ms << double(t.nsecsElapsed()) / 1e6;
                    numbers << b.lsh;
                    ++audited;
                } catch (const std::exception& e) {
                    errors << QString::fromUtf8(e.what());
                }
            };
            if (args.contains("--serve")) serveBatches(sellOne);
            else
                for (int i = 0; i < bills; ++i) sellOne();
            statementsj = statementsRun(c);
        }   // the statements go before their connection
        c.close();
    }
    QSqlDatabase::removeDatabase("anchor");
    QJsonArray msj, numbersj, errorsj;
    for (double d : ms) msj << d;
    for (const QString& n : numbers) numbersj << n;
    for (const QString& e : errors) errorsj << e;
    say(QString::fromUtf8(QJsonDocument(QJsonObject{{"saved", audited},
                                                    {"audited", audited},
                                                    {"retries", 0},
                                                    {"auditMs", msj},
                                                    {"numbers", numbersj},
                                                    {"statements", statementsj},
                                                    {"errors", errorsj}})
                              .toJson(QJsonDocument::Compact)));
    return 0;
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


// A fresh load database on the server, opened as the shared connection, with its schema and the
// sale world; its settings in *s. False when that failed (said why).
bool freshDatabase(const db::ConnSettings& server, const QString& database, const World& w, db::ConnSettings* s,
                   const QStringList& args)
{
    if (!onServer(server, {"DROP DATABASE IF EXISTS " + database, "CREATE DATABASE " + database})) return false;
    *s = server;
    s->database = database;
    QString err;
    if (!db::open(*s, &err)) {
        say("cannot open " + database + ": " + err);
        return false;
    }
    qputenv("QR_FAST_PWHASH", "1");
    qputenv("QR_ADMIN_PASSWORD", QByteArray::number(QRandomGenerator::system()->generate64(), 36));
    schema::install();
    // What an index's upkeep costs the desks, weighed by a run without it.
    for (const QString& index : argValue(args, "drop-index").split(',', Qt::SkipEmptyParts)) {
        static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
        if (!name.match(index).hasMatch()) {
            say("not an index name: " + index);
            return false;
        }
        db::execute("DROP INDEX " + index);
    }
    seed(w);
    return true;
}

// Whether the server flushes its log at each commit, as it says.
QString flushing()
{
    return QStringLiteral("fsync %1, synchronous_commit %2")
        .arg(db::scalar("show fsync").toString(), db::scalar("show synchronous_commit").toString());
}

// One side of a comparison: the program's desks or as many anchor clients, started once and
// waiting between their batches.
struct Side {
    QString who;
    QList<QProcess*> procs;
    double seconds = 0;     // the batches' wall time, summed
    int asked = 0;          // bills asked for
    QList<double> rates;    // bills per second of each batch
    int audited = 0;
    QList<double> ms;
    QList<double> locked;   // the bills' locked spans (the program's desks)
    QStringList numbers;
    QHash<QString, int> statements;   // what its processes prepared and ran, how often
};

// A desk's locked spans, those of bills that locked rows.
void lockedSpans(const QJsonObject& o, QList<double>& out)
{
    for (const QJsonValue v : o["lockedMs"].toArray())
        if (v.toDouble() >= 0) out << v.toDouble();
}

// Waits for the line word from each of procs; false when one ended or said anything else.
bool answered(const QList<QProcess*>& procs, const QByteArray& word)
{
    for (QProcess* p : procs) {
        while (!p->canReadLine())
            if (!p->waitForReadyRead(-1)) return false;
        if (p->readLine().trimmed() != word) return false;
    }
    return true;
}

// The program's desks against the anchor's clients on one database: the same bills, numbers,
// stock rows and cards, so that the checks cover both. For each number of desks both sides are
// started and connected first; then they sell in batches (--batch bills a desk), taking turns
// batch by batch in the order program, anchor, anchor, program, ..., so that a change of the
// machine's load weighs on both alike; each side's rate is its bills over its batches' time.
int runAnchored(const QStringList& args, const db::ConnSettings& server)
{
    QList<int> counts;
    for (const QString& n : argValue(args, "desks", "1,16").split(',', Qt::SkipEmptyParts)) counts << std::max(1, n.toInt());
    const int bills = std::max(1, argValue(args, "bills", "3200").toInt()) * std::max(1, argValue(args, "repeat", "1").toInt());
    const int batchMost = std::max(1, argValue(args, "batch", "50").toInt());
    // At least ten batch pairs for each number of desks: fewer bills a batch where needed.
    const auto perDeskOf = [&](int desks) { return std::max(1, std::min(batchMost, bills / (desks * 10))); };
    World w = worldFrom(args);
    w.backOffice = false;
    const QString database = argValue(args, "database", "qr_load_" + QString::number(QCoreApplication::applicationPid()));
    db::ConnSettings s;
    if (!freshDatabase(server, database, w, &s, args)) return 1;
    say(QStringLiteral("sale_load: program desks against anchor clients, %1 bills a side in batches of up to %2 a desk, %3 goods, "
                       "%4 cards; server: %5")
            .arg(bills).arg(batchMost).arg(w.goods).arg(w.cards).arg(flushing()));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QR_DB_PASSWORD", s.password);
    const QStringList common = QStringList{"--serve", "--goods=" + QString::number(w.goods),
                                           "--cards=" + QString::number(w.cards), "--clerks=0"}
                               + connectionArgs(s);
    QStringList failures, numbers;
    int audited = 0;
    for (const int desks : counts) {
        Side sides[2]{{.who = QStringLiteral("program")}, {.who = QStringLiteral("anchor")}};
        for (Side& side : sides)
            for (int d = 0; d < desks; ++d) {
                auto* p = new QProcess;
                p->setProcessEnvironment(env);
                p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
                p->start(QCoreApplication::applicationFilePath(),
                         QStringList{(side.who == "program" ? "--desk=" : "--anchor-desk=") + QString::number(d + 1)} + common);
                side.procs << p;
            }
        bool going = answered(sides[0].procs, "ready") && answered(sides[1].procs, "ready");
        QList<double> pairs;
        const int perDesk = perDeskOf(desks);
        for (int batch = 0, left = bills; going && left > 0; ++batch) {
            const int n = std::min(left, perDesk * desks);
            left -= n;
            double rate[2] = {0, 0};
            const int turn[2] = {batch % 2, 1 - batch % 2};
            for (const int i : turn) {
                Side& side = sides[i];
                QList<QProcess*> asked;
                QElapsedTimer wall;
                wall.start();
                for (int d = 0; d < desks; ++d)
                    if (const int own = n / desks + (d < n % desks ? 1 : 0); own > 0) {
                        side.procs[d]->write(QByteArray::number(own) + '\n');
                        asked << side.procs[d];
                    }
                // QProcess sends only when waited on: every desk is told before any is waited for.
                for (QProcess* p : asked) p->waitForBytesWritten(-1);
                if (!answered(asked, "done")) {
                    failures << QStringLiteral("a %1 of %2 desks stopped in a batch").arg(side.who).arg(desks);
                    going = false;
                    break;
                }
                const double seconds = double(wall.nsecsElapsed()) / 1e9;
                side.seconds += seconds;
                side.asked += n;
                side.rates << n / seconds;
                rate[i] = n / seconds;
            }
            if (going) pairs << rate[0] / rate[1];
        }
        for (Side& side : sides) {
            for (QProcess* p : side.procs) {
                p->write("end\n");
                p->closeWriteChannel();
            }
            for (QProcess* p : side.procs) {
                p->waitForFinished(-1);
                const QJsonObject o = reportOf(p);
                if (o.isEmpty() || p->exitStatus() != QProcess::NormalExit)
                    failures << QStringLiteral("a %1 ended without its report").arg(side.who);
                side.audited += o["audited"].toInt();
                for (const QJsonValue v : o["auditMs"].toArray()) side.ms << v.toDouble();
                lockedSpans(o, side.locked);
                for (const QJsonValue v : o["numbers"].toArray()) side.numbers << v.toString();
                const QJsonObject run = o["statements"].toObject();
                for (auto it = run.begin(); it != run.end(); ++it) side.statements[it.key()] += it.value().toInt();
                const QJsonArray errors = o["errors"].toArray();
                for (int i = 0; i < errors.size() && i < 3; ++i) failures << side.who + " showed: " + errors[i].toString();
                delete p;
            }
            if (side.audited != bills)
                failures << QStringLiteral("%1, %2 desks: audited %3 of %4").arg(side.who).arg(desks).arg(side.audited).arg(bills);
            audited += side.audited;
            numbers << side.numbers;
            say(QStringLiteral("  %1 %2 desks: %3 bills/s (%4 in %5 s, %6 batches; batches from %7 to %8 bills/s), "
                               "bill p50 %9 ms, p95 %10 ms%11")
                    .arg(side.who, -7)
                    .arg(desks, 2)
                    .arg(side.seconds > 0 ? side.asked / side.seconds : 0.0, 0, 'f', 1)
                    .arg(side.audited)
                    .arg(side.seconds, 0, 'f', 2)
                    .arg(side.rates.size())
                    .arg(percentile(side.rates, 0), 0, 'f', 1)
                    .arg(percentile(side.rates, 1), 0, 'f', 1)
                    .arg(percentile(side.ms, 0.5), 0, 'f', 2)
                    .arg(percentile(side.ms, 0.95), 0, 'f', 2)
                    .arg(side.locked.isEmpty() ? QString()
                                               : QStringLiteral("; locked p50 %1 ms, p95 %2 ms")
                                                     .arg(percentile(side.locked, 0.5), 0, 'f', 2)
                                                     .arg(percentile(side.locked, 0.95), 0, 'f', 2)));
        }
        // A statement run once on one side alone is no bill's work (the first desk on a fresh
        // database makes the numbers' row).
        const auto only = [](const QHash<QString, int>& a, const QHash<QString, int>& b) {
            QStringList out;
            for (auto it = a.begin(); it != a.end(); ++it)
                if (it.value() > 1 && !b.contains(it.key())) out << it.key().left(120);
            return out.join(" | ");
        };
        // What the desk sends beyond the bare work, and the bare work the desk sends otherwise:
        // the program's own share of the difference, said as its own line.
        const QString deskAlone = only(sides[0].statements, sides[1].statements),
                      anchorAlone = only(sides[1].statements, sides[0].statements);
        say(QStringLiteral("%1 desks: the desk alone sends: %2").arg(desks).arg(deskAlone.isEmpty() ? "-" : deskAlone));
        say(QStringLiteral("%1 desks: the anchor alone sends: %2").arg(desks).arg(anchorAlone.isEmpty() ? "-" : anchorAlone));
        const double program = sides[0].seconds > 0 ? sides[0].asked / sides[0].seconds : 0,
                     anchor = sides[1].seconds > 0 ? sides[1].asked / sides[1].seconds : 0;
        say(QStringLiteral("%1 desks: program %2 bills/s, anchor %3 bills/s, program/anchor %4 (batch pairs: median %5, "
                           "quartiles %6 and %7)")
                .arg(desks)
                .arg(program, 0, 'f', 1)
                .arg(anchor, 0, 'f', 1)
                .arg(anchor > 0 ? program / anchor : 0.0, 0, 'f', 3)
                .arg(percentile(pairs, 0.5), 0, 'f', 3)
                .arg(percentile(pairs, 0.25), 0, 'f', 3)
                .arg(percentile(pairs, 0.75), 0, 'f', 3));
    }

    if (QSet<QString>(numbers.begin(), numbers.end()).size() != numbers.size())
        failures << QStringLiteral("a number handed to two saves");
    const Checks c = check(w);
    failures << c.failures;
    if (c.bills != audited || c.audited != audited)
        failures << QStringLiteral("the batches audited %1 bills, the database holds %2 (%3 audited)").arg(audited).arg(c.bills).arg(c.audited);
    db::close();
    for (const QString& r : c.report) say(r);
    if (!args.contains("--keep")) onServer(server, {"DROP DATABASE IF EXISTS " + database});
    if (!failures.isEmpty()) {
        for (const QString& f : failures) say("FAILED: " + f);
        return 1;
    }
    say("all checks hold");
    return 0;
}

int run(const QStringList& args)
{
    db::ConnSettings server = serverFrom(args);
    if (server.port <= 0 && !qEnvironmentVariableIsSet("QR_TEST_PG") && argValue(args, "host").isEmpty()) {
        say("sale_load: no PostgreSQL server named (--host/--port or QR_TEST_PG); skipped");
        return 77;
    }
    if (args.contains("--anchor")) return runAnchored(args, server);
    const int desks = std::max(1, argValue(args, "desks", "12").toInt());
    const int bills = std::max(1, argValue(args, "bills", "300").toInt());
    const int clerks = std::max(0, argValue(args, "clerks", "4").toInt());
    const int docs = std::max(1, argValue(args, "docs", "150").toInt());
    const World w = worldFrom(args);
    const QDate today = QDate::currentDate();
    const Months months = Months::around(today);
    const QString database = argValue(args, "database", "qr_load_" + QString::number(QCoreApplication::applicationPid()));
    const bool keep = args.contains("--keep");
    db::ConnSettings s;
    if (!freshDatabase(server, database, w, &s, args)) return 1;
    if (clerks) seedBackOffice(w, months);
    say(QStringLiteral("sale_load: %1 desks x %2 bills, %3 clerks x %4 documents, %5 goods, %6 cards, database %7; "
                       "server: %8")
            .arg(desks).arg(bills).arg(clerks).arg(docs).arg(w.goods).arg(w.cards).arg(database, flushing()));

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
    QFile spans(argValue(args, "spans"));
    if (!spans.fileName().isEmpty() && !spans.open(QIODevice::WriteOnly | QIODevice::Truncate))
        failures << "cannot write " + spans.fileName();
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
            lockedSpans(o, ms["bill locked span"]);
            if (spans.isOpen()) {
                const QJsonArray a = o["auditMs"].toArray(), l = o["lockedMs"].toArray();
                for (qsizetype b = 0; b < a.size(); ++b)
                    spans.write(QStringLiteral("%1 %2 %3\n").arg(i + 1).arg(a[b].toDouble(), 0, 'f', 3)
                                    .arg(l.at(b).toDouble(), 0, 'f', 3).toUtf8());
            }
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
    if (!argValue(args, "anchor-desk").isEmpty()) return anchorDesk(args);
    if (!argValue(args, "clerk").isEmpty()) return clerk(args);
    if (args.contains("--reporter")) return reporter(args);
    return run(args);
}
