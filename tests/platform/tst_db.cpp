#include "tests/common/TestHarness.h"
#include "platform/db/Db.h"
#include "platform/db/Digest.h"
#include "platform/db/Fixed.h"
#include "platform/db/NumberText.h"
#include "platform/db/RowList.h"
#include "platform/db/Stepped.h"
#include "platform/db/Writes.h"
#include "db/schema/Schema.h"
#include <malloc.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cmath>
#include <QTimeZone>
#include <ctime>
#include <optional>

class TestDb : public QObject {
    Q_OBJECT
private slots:
    void init() { qrtest::freshDatabase(); }

    void statementListIsAllOrNothing()
    {
        db::execute("insert into Base_sdset(code,istrue) values('keep','1')");
        QList<db::Stmt> list{
            {"insert into Base_sdset(code,istrue) values(:c,'1')", {{"c", "new1"}}},
            {"update Base_sdset set istrue='9' where code='keep'", {}},
            {"insert into Base_sdset(code,istrue) values(:c,'1')", {{"c", "KEEP"}}},   // taken, case ignored
        };
        try {
            db::runInTransaction(list);
            QFAIL("the duplicate code was accepted");
        } catch (const db::DbError& e) {
            QCOMPARE(e.kind(), db::DbError::Unique);
        }
        QVERIFY(!db::exists("select 1 from Base_sdset where code='new1'"));
        QCOMPARE(db::scalar("select istrue from Base_sdset where code='keep'").toString(), QString("1"));
        QVERIFY(!db::inTransaction());
    }

    // A change marked as needing its row refuses the whole list when the row is gone; an
    // unmarked one that changes nothing is no error.
    void changeOfAGoneRowUndoesTheList_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<bool>("refused");
        const QString update = "update Base_sdset set istrue='2' where code=:c";
        const QString remove = "delete from Base_sdset where code=:c";
        QTest::newRow("update of a row") << update << "KEEP" << true << false;
        QTest::newRow("update of a gone row") << update << "gone" << true << true;
        QTest::newRow("delete of a row") << remove << "keep" << true << false;
        QTest::newRow("delete of a gone row") << remove << "gone" << true << true;
        QTest::newRow("unmarked, nothing changed") << remove << "gone" << false << false;
    }
    void changeOfAGoneRowUndoesTheList()
    {
        QFETCH(QString, sql);
        QFETCH(QString, code);
        QFETCH(bool, marked);
        QFETCH(bool, refused);
        db::execute("insert into Base_sdset(code,istrue) values('keep','1')");
        const db::Stmt change{sql, {{"c", code}}};
        const QList<db::Stmt> list{{"insert into T_Operlog(Emp_code,Oper,lsh) values('a','修改','keep')", {}},
                                   marked ? db::affectingRow(change) : change};
        try {
            db::runInTransaction(list);
            QVERIFY(!refused);
        } catch (const db::DbError& e) {
            QVERIFY2(refused, qPrintable(e.message()));
            QCOMPARE(e.kind(), db::DbError::RowGone);
            QCOMPARE(e.message(), QString("该记录已不存在,请刷新后重试！"));
        }
        QCOMPARE(db::scalar("select count(*) from T_Operlog").toInt(), refused ? 0 : 1);
        QVERIFY(!db::inTransaction());
    }

    void guardRollsBackOnException()
    {
        try {
            db::Transaction t;
            db::execute("insert into Base_sdset(code,istrue) values('x1','1')");
            throw std::runtime_error("window failed");
        } catch (const std::runtime_error&) {
        }
        QVERIFY(!db::exists("select 1 from Base_sdset where code='x1'"));
        db::Transaction t2;
        db::execute("insert into Base_sdset(code,istrue) values('x2','1')");
        t2.commit();
        QVERIFY(db::exists("select 1 from Base_sdset where code='X2'"));
    }

    // An inner guard that ends without commit dooms the outer transaction even where its
    // failure was caught: the outer commit says the work was rolled back, and nothing stays.
    void innerFailureRollsBackTheOuter_data()
    {
        QTest::addColumn<QString>("inner");
        QTest::addColumn<bool>("refused");
        QTest::newRow("inner committed") << "commit" << false;
        QTest::newRow("inner guard left by an exception") << "throw" << true;
        QTest::newRow("inner guard left without commit") << "return" << true;
        QTest::newRow("inner statement list refused") << "list" << true;
    }
    void innerFailureRollsBackTheOuter()
    {
        QFETCH(QString, inner);
        QFETCH(bool, refused);
        auto add = [](const char* code) {
            db::execute("insert into Base_sdset(code,istrue) values(:c,'1')", {{"c", code}});
        };
        auto has = [](const char* code) { return db::exists("select 1 from Base_sdset where code=:c", {{"c", code}}); };
        bool threw = false;
        {
            db::Transaction outer;
            add("o1");
            try {
                if (inner == "list") {
                    db::runInTransaction({{"insert into Base_sdset(code,istrue) values('i1','1')", {}},
                                          db::affectingRow({"delete from Base_sdset where code='gone'", {}})});
                } else {
                    db::Transaction t;
                    add("i1");
                    if (inner == "throw") throw std::runtime_error("inner failed");
                    if (inner == "commit") t.commit();
                }
            } catch (const std::exception&) {
                // caught: the outer work goes on
            }
            add("o2");
            QVERIFY(db::inTransaction());
            try {
                outer.commit();
            } catch (const db::DbError& e) {
                threw = true;
                QVERIFY(e.message().contains("回滚"));
            }
        }
        QCOMPARE(threw, refused);
        for (const char* code : {"o1", "i1", "o2"}) QCOMPARE(has(code), !refused);
        QVERIFY(!db::inTransaction());
        // The next transaction starts clean.
        db::Transaction next;
        add("n1");
        next.commit();
        QVERIFY(has("n1"));
    }

    // A prepared look-up sees another desk's new row, and comes back after a reconnect.
    void preparedStatementFollowsTheDatabase()
    {
        db::execute("create table t_prep (code varchar(20), name varchar(20))");
        db::PreparedStmt st("select name from t_prep where code = :c");
        auto look = [&](const QString& code) {
            db::Rows q = st.exec({{"c", code}});
            const QString name = q.next() ? q.value(0).toString() : QString();
            q.finish();
            return name;
        };
        db::execute("insert into t_prep values('a', 'one')");
        QCOMPARE(look("a"), QString("one"));
        QCOMPARE(look("b"), QString());
        {
            QSqlDatabase other = QSqlDatabase::cloneDatabase(db::connection(), "other_desk");
            QVERIFY(other.open());
            QVERIFY(QSqlQuery(other).exec("insert into t_prep values('b', 'two')"));
            other.close();
        }
        QSqlDatabase::removeDatabase("other_desk");
        QCOMPARE(look("b"), QString("two"));
        const db::ConnSettings s = db::settings();
        db::close();
        QVERIFY(db::open(s));
        QCOMPARE(look("a"), QString("one"));
    }

    // A statement kept for the desks leaves nothing open on the connection once run through On:
    // the connection sees what another desk commits afterwards, the other desk sees its write at
    // once, and a table it read from can be dropped.
    void keptReadLeavesNothingOpen()
    {
        db::execute("create table t_kept (code varchar(20), n integer)");
        db::execute("insert into t_kept values('a', 1)");
        QCOMPARE(db::On().scalar("select n from t_kept where code = :c", {{"c", "a"}}).toInt(), 1);
        QVERIFY(qrtest::othersCommitIsSeen());
        // A write that answers rows is committed when it has run, not when it runs again.
        db::On().execute("update t_kept set n = n + 10 where code = :c returning n", {{"c", "a"}});
        {
            QSqlDatabase other = qrtest::ownConnection("other_desk");
            QVERIFY(other.isOpen());
            QSqlQuery q(other);
            QVERIFY(q.exec("select n from t_kept where code = 'a'") && q.next());
            QCOMPARE(q.value(0).toInt(), 11);
            q.finish();
            other.close();
        }
        QSqlDatabase::removeDatabase("other_desk");
        db::execute("drop table t_kept");
    }

    void boundValuesAreNeverSql()
    {
        const QString evil = "a'); delete from Base_sdset; --";
        db::execute("insert into Base_sdset(code,istrue) values(:c,'1')", {{"c", evil}});
        QCOMPARE(db::scalar("select code from Base_sdset where code=:c", {{"c", evil}}).toString(), evil);
        QVERIFY(db::scalar("select count(*) from Base_sdset").toInt() >= 5);
    }

    // The date texts the database hands back, read by hand; anything else is left to the
    // general parser, and nonsense stays invalid.
    void dateTextsAreRead_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        const QDate d(2026, 3, 9);
        QTest::newRow("day") << "2026-03-09" << d.startOfDay();
        QTest::newRow("minutes") << "2026-03-09 07:05" << QDateTime(d, QTime(7, 5));
        QTest::newRow("seconds") << "2026-03-09 07:05:31" << QDateTime(d, QTime(7, 5, 31));
        QTest::newRow("T") << "2026-03-09T07:05:31" << QDateTime(d, QTime(7, 5, 31));
        QTest::newRow("milliseconds") << "2026-03-09 07:05:31.250" << QDateTime(d, QTime(7, 5, 31, 250));
        QTest::newRow("one fraction digit") << "2026-03-09 07:05:31.5" << QDateTime(d, QTime(7, 5, 31, 500));
        QTest::newRow("microseconds cut") << "2026-03-09 07:05:31.123456" << QDateTime(d, QTime(7, 5, 31, 123));
        QTest::newRow("blanks around") << " 2026-03-09 " << d.startOfDay();
        QTest::newRow("no such day") << "2026-02-30" << QDateTime();
        QTest::newRow("no such hour") << "2026-03-09 25:00:00" << QDateTime();
        QTest::newRow("letters") << "2026-0x-09" << QDateTime();
        QTest::newRow("empty") << "" << QDateTime();
    }
    void dateTextsAreRead()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        QCOMPARE(db::toDateTime(text), expected);
        QCOMPARE(db::toDate(text), expected.date());
    }

    // Dates and times bound as text: four-digit years, two-digit parts, an invalid one empty.
    void dateTextsAreWritten()
    {
        QCOMPARE(db::dateText(QDate(2026, 3, 9)), QString("2026-03-09"));
        QCOMPARE(db::dateText(QDate(987, 12, 31)), QString("0987-12-31"));
        QCOMPARE(db::dateText(QDate()), QString());
        QCOMPARE(db::dateTimeText(QDateTime(QDate(2026, 3, 9), QTime(7, 5, 1, 999))), QString("2026-03-09 07:05:01"));
        QCOMPARE(db::dateTimeText(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59))), QString("2026-12-31 23:59:59"));
        QCOMPARE(db::dateTimeText(QDateTime()), QString());
    }

    // A number the database hands back as a double is read as its six-place text would be:
    // five places kept, the fifth rounded half away from zero; binary noise never shifts a cent.
    void doublesReadAsAmounts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("noise below") << (0.1 + 0.2) << "0.3000";
        QTest::newRow("noise above") << (1.0 - 0.9) << "0.1000";
        QTest::newRow("fifth place up") << 2.00005 << "2.0001";
        QTest::newRow("fifth place down") << 2.00004 << "2.0000";
        QTest::newRow("negative half") << -2.00005 << "-2.0001";
        QTest::newRow("sixth place cut") << 0.000049 << "0.0000";
        QTest::newRow("binary tie") << 1.0 / 128 << "0.0078";
        QTest::newRow("large") << 12345678.12345 << "12345678.1235";
        QTest::newRow("very large") << 98765432109876.0 << "98765432109876.0000";
        QTest::newRow("fifteen whole places, beyond a column") << 120000000000120.0 << "120000000000120.0000";
        QTest::newRow("negative zero") << -0.0 << "0.0000";
    }
    void doublesReadAsAmounts()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(Fixed::fromVariant(QVariant(value)).toString(4), expected);
        if (expected.indexOf('.') <= 14) QCOMPARE(Fixed::fromDouble(value), Fixed::fromString(QString::number(value, 'f', 6)));
    }

    // Every sort of double a driver hands back (a stored figure, a quotient, one a hair beside a
    // half) reads as its six-place text.
    void doublesReadAsTheirSixPlaceText()
    {
        const quint32 seed = QRandomGenerator::global()->generate();
        qInfo("seed %u", seed);
        QRandomGenerator rng(seed);
        const auto digits = [&](int most) {
            qint64 v = 0;
            for (int d = 0, n = 1 + int(rng.bounded(most)); d < n; ++d) v = v * 10 + qint64(rng.bounded(10));
            return v;
        };
        for (int i = 0; i < 20000; ++i) {
            double d = 0;
            switch (i % 4) {
            case 0: d = double(digits(18)) / 10000; break;                              // a stored figure
            case 1: d = double(digits(14)) / double(1 + digits(6)); break;              // a quotient
            case 2: d = (double(digits(14)) + 0.5) / 10000; break;                      // a half
            default: d = std::nextafter(double(digits(14)) / 100000, rng.bounded(2) ? 0.0 : 1e15); break;
            }
            if (rng.bounded(2)) d = -d;
            if (std::fabs(d) >= 1e14) continue;
            const QString text = QString::number(d, 'f', 6);
            if (Fixed::fromDouble(d) != Fixed::fromString(text))
                QFAIL(qPrintable(QStringLiteral("%1 (%2) read as %3")
                                     .arg(text)
                                     .arg(d, 0, 'g', 17)
                                     .arg(Fixed::fromDouble(d).toString(4))));
        }
    }

    // A database value the fixed-point type cannot hold is refused, never read as 0; one it can
    // hold is read exactly, whatever its places (a row a column could not keep is seen as it is).
    void figuresReadExactlyOrRefused_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("read");   // empty: refused
        QTest::newRow("double, 100 trillion") << QVariant(1e14) << "100000000000000.0000";
        QTest::newRow("double, beyond 64 bits") << QVariant(1e15) << "";
        QTest::newRow("double, far beyond") << QVariant(-1e300) << "";
        QTest::newRow("double, infinite") << QVariant(std::numeric_limits<double>::infinity()) << "";
        QTest::newRow("double, no number") << QVariant(std::numeric_limits<double>::quiet_NaN()) << "";
        QTest::newRow("numeric text, sixteen digits") << QVariant(QStringLiteral("99999999999999.9900")) << "99999999999999.9900";
        QTest::newRow("numeric text, fifteen whole places") << QVariant(QStringLiteral("-120000000000120.0000"))
                                                            << "-120000000000120.0000";
        QTest::newRow("numeric text, at the top") << QVariant(QStringLiteral("922337203685477.5807")) << "922337203685477.5807";
        QTest::newRow("numeric text, past the top") << QVariant(QStringLiteral("922337203685477.5808")) << "";
        QTest::newRow("numeric text, twenty places") << QVariant(QStringLiteral("99999999999999999999")) << "";
        QTest::newRow("integer past the type") << QVariant(qlonglong(1) << 62) << "";
    }
    void figuresReadExactlyOrRefused()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, read);
        if (read.isEmpty()) QVERIFY_THROWS_EXCEPTION(FixedOverflow, Fixed::fromVariant(value));
        else QCOMPARE(Fixed::fromVariant(value).toString(4), read);
    }

    // A figure a statement works out from stored ones (a sum, an expression) reaches every reader
    // exactly where the engine keeps numeric (PostgreSQL, which hands it over as its text): a
    // scalar, a record, a row read in place, and their text; a figure of few digits reads as a
    // number ("7.0000" counts as 7). SQLite works it out in a double: past sixteen digits it
    // gives the double nearest the figure, and its text is the double's. One beyond the type is
    // refused, never read as 0.
    void workedOutFiguresReadExactly_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("exact");        // empty: refused
        QTest::addColumn<bool>("pastADouble");     // no double reads back as it
        QTest::newRow("two of 99999999999.9999 summed") << QStringList(2, "99999999999.9999") << "sum(v)"
                                                         << "199999999999.9998" << false;
        QTest::newRow("a ten-thousandth added") << QStringList{"123456789012.3457"} << "max(v) + 0.0001"
                                                << "123456789012.3458" << false;
        QTest::newRow("four of 299999999999.9999 summed") << QStringList(4, "299999999999.9999") << "sum(v)"
                                                          << "1199999999999.9996" << true;
        QTest::newRow("a trillion and three ten-thousandths") << QStringList{"1000000000000"} << "max(v) + 0.0003"
                                                              << "1000000000000.0003" << true;
        QTest::newRow("a sum of halves") << QStringList{"0.5", "0.25", "6.25"} << "sum(v)" << "7" << false;
        QTest::newRow("a sum beyond the type") << QStringList(10, "99999999999999") << "sum(v)" << "" << false;
    }
    void workedOutFiguresReadExactly()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, expression);
        QFETCH(QString, exact);
        QFETCH(bool, pastADouble);
        db::execute(schema::expand("create temp table tfix(v {NUM})", db::engine()));
        for (const QString& v : stored) db::execute("insert into tfix(v) values(:v)", {{"v", QVariant::fromValue(Fixed::fromString(v))}});
        const QString sql = "select " + expression + " as s from tfix";
        if (exact.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(FixedOverflow, Fixed::fromVariant(db::scalar(sql)));
            return;
        }
        const Fixed want = Fixed::fromString(exact);
        db::Rows rows = db::exec(sql);
        QVERIFY(rows.next());
        const QList<QVariant> reads{db::scalar(sql), db::records(sql).value(0).value("s"), rows.value(0), rows.value("s"),
                                    rows.record().value(0)};
        rows.finish();
        const bool inADouble = pastADouble && db::engine() == db::Engine::SQLite;
        for (const QVariant& read : reads) {
            const Fixed got = Fixed::fromVariant(read);
            if (inADouble) {
                QVERIFY2((got - want).abs() <= Fixed::fromRaw(1), qPrintable(got.toString()));
                continue;
            }
            QCOMPARE(got.toString(4), want.toString(4));
            if (db::engine() == db::Engine::PostgreSQL) QCOMPARE(db::text(read), exact);
        }
        if (want.fitsColumn() && want.abs() < Fixed(1000)) QCOMPARE(db::scalar(sql).toInt(), int(want.rounded(0).raw() / Fixed::Scale));
    }

    // Each row read as a record holds that row's own values under the statement's names, as the
    // row read in place: a NULL after a value, a figure after a NULL, a worked-out figure beside
    // the stored one. Before the first row a record holds the fields alone.
    void recordsHoldEachRowsOwnValues()
    {
        db::execute(schema::expand("create temp table trec(k integer, t varchar(10), v {NUM})", db::engine()));
        db::execute("insert into trec(k, t, v) values(1, 'a', 9.99), (2, null, null), (3, 'c', 1.5), (4, 'd', null)");
        const QString sql = "select k, t, v, v * 3 as w from trec order by k";
        const QList<QSqlRecord> recs = db::records(sql);
        QCOMPARE(recs.size(), 4);
        const QStringList texts{"a", "", "c", "d"}, figures{"9.9900", "", "1.5000", ""}, tripled{"29.9700", "", "4.5000", ""};
        db::Rows rows = db::exec(sql);
        const QSqlRecord fields = rows.record();
        QCOMPARE(fields.count(), 4);
        for (int c = 0; c < fields.count(); ++c) QVERIFY(fields.isNull(c));
        for (int i = 0; i < recs.size(); ++i) {
            const QSqlRecord& r = recs.at(i);
            QVERIFY(rows.next());
            const QSqlRecord inPlace = rows.record();
            QCOMPARE(QStringList({r.fieldName(0), r.fieldName(1), r.fieldName(2), r.fieldName(3)}).join(',').toLower(),
                     QString("k,t,v,w"));
            QCOMPARE(r.value("k").toInt(), i + 1);
            QCOMPARE(r.isNull("t"), texts.at(i).isEmpty());
            QCOMPARE(db::text(r.value("t")), texts.at(i));
            QCOMPARE(r.isNull("v"), figures.at(i).isEmpty());
            if (!figures.at(i).isEmpty()) {
                QCOMPARE(Fixed::fromVariant(r.value("v")).toString(4), figures.at(i));
                QCOMPARE(Fixed::fromVariant(r.value("w")).toString(4), tripled.at(i));
                // A figure of few digits reads as a number, never as the engine's "9.9900" text.
                QCOMPARE(r.value("v").typeId(), QMetaType::Double);
            }
            for (int c = 0; c < r.count(); ++c) {
                QCOMPARE(inPlace.value(c), r.value(c));
                QCOMPARE(rows.value(c), r.value(c));
            }
        }
        QVERIFY(!rows.next());
    }

    // What a statement frees stays with the program for the next one: a large block freed is not
    // handed back to the system (to be taken again a page at a time by the next statement).
    void freedMemoryIsKeptForTheNextStatement()
    {
        QVERIFY(db::scalar("select 1").toInt() == 1);
        constexpr size_t size = 8 << 20;
        char* block = static_cast<char*>(malloc(size));
        QVERIFY(block);
        for (size_t i = 0; i < size; i += 4096) block[i] = char(i);
        free(block);
        QVERIFY2(mallinfo2().keepcost >= size, qPrintable(QString::number(mallinfo2().keepcost)));
    }

    // The server's session keeps what a statement frees for the next one: a statement that sorts
    // a megabyte or so, run again and again, no longer takes its memory anew each time, a page
    // fault for each page (a posting's time on the server doubled so).
    void theServerSessionKeepsFreedMemory()
    {
        if (db::engine() != db::Engine::PostgreSQL) QSKIP("the server's memory only");
        const QString host = db::settings().host;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(db::scalar("select pg_backend_pid()").toLongLong()));
        if (!(host.isEmpty() || host == "127.0.0.1" || host == "localhost") || !stat.exists())
            QSKIP("the server's process is not seen from here");
        const auto faults = [&] {
            stat.open(QIODevice::ReadOnly);
            const QByteArray s = stat.readAll();
            stat.close();
            // The fields after the name in parentheses; minflt is the tenth field of the line.
            return s.mid(s.lastIndexOf(')') + 2).split(' ').value(7).toLongLong();
        };
        const QString sorts = "select count(*) from (select g, repeat('x', 200) t from generate_series(1, 5000) g "
                              "order by t, g desc) s";
        QCOMPARE(db::scalar(sorts).toInt(), 5000);
        const qint64 before = faults();
        for (int i = 0; i < 20; ++i) db::scalar(sorts);
        const qint64 taken = faults() - before;
        QVERIFY2(taken < 200, qPrintable(QStringLiteral("%1 page faults in 20 runs").arg(taken)));
    }

    // Once connected, the local zone is named (TZ) where the program was started without one, so
    // that the zone file is not looked at for every conversion; every local time reads and shows
    // as under the system's zone, and a zone given from outside stays as given.
    void localTimesStayOnceTheZoneIsNamed()
    {
        QVERIFY(db::scalar("select 1").toInt() == 1);
        QFile started("/proc/self/environ");
        QVERIFY(started.open(QIODevice::ReadOnly));
        std::optional<QByteArray> given;
        for (const QByteArray& v : started.readAll().split('\0'))
            if (v.startsWith("TZ=")) given = v.mid(3);
        const QByteArray named = qgetenv("TZ");
        QCOMPARE(named, given.value_or(":/etc/localtime"));

        const QList<qint64> instants{0, 646'790'400, 1'767'225'599, 1'782'907'200, 2'147'483'647};
        const auto shown = [&] {
            QStringList out;
            for (const qint64 s : instants) {
                const QDateTime t = QDateTime::fromSecsSinceEpoch(s);
                const QString text = t.toString("yyyy-MM-dd hh:mm:ss");
                out << text + '@' + QString::number(QDateTime::fromString(text, "yyyy-MM-dd hh:mm:ss").toSecsSinceEpoch());
            }
            out << QString::fromUtf8(QTimeZone::systemTimeZoneId());
            return out;
        };
        const QStringList now = shown();
        // The system's zone as glibc and Qt take it when nothing is named.
        qunsetenv("TZ");
        ::tzset();
        const QStringList system = shown();
        qputenv("TZ", named);
        ::tzset();
        if (!given) QCOMPARE(now, system);
        QCOMPARE(shown(), now);
    }

    // A set of rows digested by the statement that finds them: the same only for the same rows with
    // the same values, whatever their order. A row is "text=figure", "~" for a NULL text.
    void rowsDigestTellsSetsApart_data()
    {
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QStringList>("second");
        QTest::addColumn<bool>("same");
        const QStringList rows{"A=1.5", "b=9.99", "c=0"};
        QTest::newRow("the same rows in another order") << rows << QStringList{"c=0", "A=1.5", "b=9.99"} << true;
        QTest::newRow("no rows either time") << QStringList() << QStringList() << true;
        QTest::newRow("a ten-thousandth more") << rows << QStringList{"A=1.5001", "b=9.99", "c=0"} << false;
        QTest::newRow("a letter's case") << rows << QStringList{"a=1.5", "b=9.99", "c=0"} << false;
        QTest::newRow("figures swapped between rows") << rows << QStringList{"A=9.99", "b=1.5", "c=0"} << false;
        QTest::newRow("a row twice") << rows << (rows + QStringList{"c=0"}) << false;
        QTest::newRow("a row gone") << rows << rows.mid(1) << false;
        QTest::newRow("NULL against empty text") << QStringList{"~=1"} << QStringList{"=1"} << false;
        QTest::newRow("two rows each doubled against others doubled") << QStringList{"x=1", "x=1", "y=2", "y=2"}
                                                                     << QStringList{"x=1", "y=2", "z=3", "z=3"} << false;
    }
    void rowsDigestTellsSetsApart()
    {
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        QFETCH(bool, same);
        db::execute(schema::expand("create temp table tdig(t {TEXT}, v {NUM})", db::engine()));
        const auto digestOf = [](const QStringList& rows) {
            db::execute("delete from tdig");
            for (const QString& r : rows) {
                const QString t = r.section('=', 0, 0);
                const QVariant v = QVariant::fromValue(Fixed::fromString(r.section('=', 1)));
                // A bound empty text may go as NULL: both spelt out.
                if (t == "~") db::execute("insert into tdig(t, v) values(NULL, :v)", {{"v", v}});
                else if (t.isEmpty()) db::execute("insert into tdig(t, v) values('', :v)", {{"v", v}});
                else db::execute("insert into tdig(t, v) values(:t, :v)", {{"t", t}, {"v", v}});
            }
            return db::scalar("select " + db::dialect::rowsDigest({"t", "v"}) + " from tdig").toString();
        };
        const QString a = digestOf(first), b = digestOf(second);
        QVERIFY(!a.isEmpty());
        QCOMPARE(a == b, same);
        QCOMPARE(digestOf(first), a);
    }

    // A digest kept with a posting is compared with one worked out later, perhaps by a later
    // version of the program: the same rows give the same text as they always did.
    void rowsDigestStaysAsKept()
    {
        db::execute(schema::expand("create temp table tdig2(t {TEXT}, v {NUM}, n {INT})", db::engine()));
        db::execute("insert into tdig2(t, v, n) values('A', :a, 1), ('商品', :b, NULL), (NULL, :c, 7)",
                    {{"a", QVariant::fromValue(Fixed::fromString("1.5"))},
                     {"b", QVariant::fromValue(Fixed::fromString("9.99"))},
                     {"c", QVariant::fromValue(Fixed::fromString("0"))}});
        const QString got = db::scalar("select " + db::dialect::rowsDigest({"t", "v", "n"}) + " from tdig2").toString();
        QCOMPARE(got, QString::fromLatin1(db::engine() == db::Engine::SQLite
                                               ? "3:7715c49947215fa3261978ebc126c6ecfd07060322a060de0fc3c02864618a32"
                                               : "3:b88e1d0b084a2a4ee879bc763ad71e46144240cd275ca0ddd7fd135665d089aa"));
    }

    // An insert's key comes back for each row, whether its text is held in one string or made
    // anew at each call; asked for another column, the same text gives that column (PostgreSQL
    // reads the column named; SQLite gives the row's key).
    void insertKeyedGivesEachRowsKey()
    {
        db::execute(schema::expand("create temp table tkey(ord {ID}, n {INT})", db::engine()));
        const QString held = QStringLiteral("insert into tkey(n) values(:n)");
        QList<qint64> keys;
        for (int i = 0; i < 3; ++i) keys << db::insertKeyed(held, "ord", {{"n", 10 + i}});
        keys << db::insertKeyed(QStringLiteral("insert into tkey(n) values(") + ":n)", "ord", {{"n", 13}});
        const bool server = db::engine() == db::Engine::PostgreSQL;
        const qint64 other = db::insertKeyed(held, server ? "n" : "ord", {{"n", 14}});
        keys << db::insertKeyed(held, "ord", {{"n", 15}});
        QCOMPARE(other, server ? 14 : db::scalar("select ord from tkey where n = 14").toLongLong());
        QCOMPARE(keys.size(), 5);
        const QList<int> ns{10, 11, 12, 13, 15};
        for (int i = 0; i < keys.size(); ++i)
            QCOMPARE(db::scalar("select n from tkey where ord = :k", {{"k", keys[i]}}).toInt(), ns[i]);
    }

    // A document's new lines go in together: every row comes back with its own key in the order
    // given and is stored exactly as bound (figures, quotes, a placeholder's look-alike inside a
    // quoted text, an empty and a missing text), over more rows than one round trip carries.
    void insertKeyedAllKeepsEveryRow_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("one") << 1;
        QTest::newRow("three") << 3;
        QTest::newRow("two hundred and fifty") << 250;
    }
    void insertKeyedAllKeepsEveryRow()
    {
        QFETCH(int, rows);
        db::execute(schema::expand("create temp table tall(ord {ID}, n {INT}, v {NUM}, t {TEXT}, note {TEXT})",
                                   db::engine()));
        const QString insert = QStringLiteral("insert into tall(n, v, t, note) values(:n, :v, :t, 'at :n, '':v''')");
        const QStringList texts{"O'Brien :v", "", "商品 \"A\"", QString()};
        const QStringList figures{"9.99", "1.5", "0.3333", "-2857.1428"};
        QList<db::Params> params;
        for (int i = 0; i < rows; ++i)
            params << db::Params{{"n", i}, {"v", QVariant::fromValue(Fixed::fromString(figures[i % 4]))},
                                 {"t", texts[i % 4].isNull() ? QVariant() : QVariant(texts[i % 4])}};
        QList<qint64> keys;
        {
            db::Transaction t;
            keys = db::insertKeyedAll(insert, "ord", params);
            t.commit();
        }
        QCOMPARE(keys.size(), rows);
        QCOMPARE(db::scalar("select count(*) from tall").toInt(), rows);
        for (int i = 0; i < rows; ++i) {
            if (i) QVERIFY(keys[i] > keys[i - 1]);
            db::Rows q = db::exec("select n, v, t, note from tall where ord = :k", {{"k", keys[i]}});
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), i);
            QCOMPARE(Fixed::fromVariant(q.value(1)), Fixed::fromString(figures[i % 4]));
            QCOMPARE(q.isNull(2), texts[i % 4].isNull());
            QCOMPARE(q.value(2).toString(), texts[i % 4].isNull() ? QString() : texts[i % 4]);
            QCOMPARE(q.value(3).toString(), QStringLiteral("at :n, ':v'"));
        }
    }

    // Rows need not name the same keys: each row's values go to the statement's names, whatever
    // the row before named (a key missing binds NULL, a key the statement lacks is left out), and
    // a text is stored whole wherever its first non-ASCII letter stands.
    void insertKeyedAllTakesEachRowsOwnNames()
    {
        db::execute(schema::expand("create temp table tmix(ord {ID}, n {INT}, v {NUM}, t {TEXT})", db::engine()));
        const QString insert = QStringLiteral("insert into tmix(n, v, t) values(:n, :v, :t)");
        const QStringList texts{"G1 规格", "Ab", "规格", "x\u00e9y"};
        QList<db::Params> params;
        for (int i = 0; i < 130; ++i) {
            db::Params p{{"n", i}, {"v", QVariant::fromValue(Fixed::fromString(i % 2 ? "9.99" : "1.5"))}};
            if (i % 5 != 3) p.insert("t", texts[i % 4]);
            if (i % 7 == 5) p.insert("unused", "x");
            if (i % 11 == 4) p.remove("v");
            params << p;
        }
        {
            db::Transaction t;
            QCOMPARE(db::insertKeyedAll(insert, "ord", params).size(), 130);
            t.commit();
        }
        for (int i = 0; i < 130; ++i) {
            db::Rows q = db::exec("select v, t from tmix where n = :n", {{"n", i}});
            QVERIFY(q.next());
            QCOMPARE(q.isNull(0), i % 11 == 4);
            if (i % 11 != 4) QCOMPARE(Fixed::fromVariant(q.value(0)), Fixed::fromString(i % 2 ? "9.99" : "1.5"));
            QCOMPARE(q.isNull(1), i % 5 == 3);
            if (i % 5 != 3) QCOMPARE(q.value(1).toString(), texts[i % 4]);
        }
    }

    // One row refused fails them all and leaves none, whether its figure is refused as it is bound
    // or the server refuses the row in a later round trip than the first; the connection goes on.
    void insertKeyedAllFailsWhole_data()
    {
        QTest::addColumn<int>("bad");
        QTest::addColumn<bool>("figure");
        QTest::newRow("a figure beyond the column, first row") << 0 << true;
        QTest::newRow("a figure beyond the column, last row") << 149 << true;
        QTest::newRow("a missing number, second round trip") << 120 << false;
        QTest::newRow("a missing number, first row") << 0 << false;
    }
    void insertKeyedAllFailsWhole()
    {
        QFETCH(int, bad);
        QFETCH(bool, figure);
        db::execute(schema::expand("create temp table tbad(ord {ID}, n {INT} NOT NULL, v {NUM})", db::engine()));
        const QString insert = QStringLiteral("insert into tbad(n, v) values(:n, :v)");
        QList<db::Params> params;
        for (int i = 0; i < 150; ++i)
            params << db::Params{{"n", i == bad && !figure ? QVariant() : QVariant(i)},
                                 {"v", QVariant::fromValue(Fixed::fromVariant(i == bad && figure ? "100000000000000" : "9.99"))}};
        std::optional<db::DbError> caught;
        try {
            db::Transaction t;
            db::execute("insert into tbad(n, v) values(-1, 1)");
            db::insertKeyedAll(insert, "ord", params);
            t.commit();
        } catch (const db::DbError& e) {
            caught = e;
        }
        QVERIFY(caught);
        QCOMPARE(caught->kind() == db::DbError::Figure, figure);
        QCOMPARE(db::scalar("select count(*) from tbad").toInt(), 0);
        params[bad] = db::Params{{"n", bad}, {"v", QVariant::fromValue(Fixed::fromString("1.5"))}};
        db::Transaction t;
        QCOMPARE(db::insertKeyedAll(insert, "ord", params).size(), 150);
        t.commit();
        QCOMPARE(Fixed::fromVariant(db::scalar("select sum(v) from tbad")), Fixed::fromString("1490.01"));
    }

    // Writes held in a transaction go in their order, each seeing the ones before (an insert, an
    // update of it, an insert that reads it); on the server nothing of them is there before the
    // send. One refused (by the server, or a figure refused as it is bound) fails them all and
    // none stays; the same texts then go through, those prepared before the refusal and those not.
    void writesGoInTheirOrderAndFailWhole_data()
    {
        QTest::addColumn<int>("bad");
        QTest::addColumn<bool>("figure");
        QTest::newRow("all sound") << -1 << false;
        QTest::newRow("the first refused by the server") << 0 << false;
        QTest::newRow("the last refused by the server") << 2 << false;
        QTest::newRow("a figure beyond its column") << 0 << true;
    }
    void writesGoInTheirOrderAndFailWhole()
    {
        QFETCH(int, bad);
        QFETCH(bool, figure);
        db::execute(schema::expand("create temp table tw(n {INT} NOT NULL, v {NUM})", db::engine()));
        const QStringList sql{"insert into tw(n, v) values(:n, :v)", "update tw set v = v + :d where n = :n",
                              "insert into tw(n, v) select :m, v from tw where n = :n"};
        const auto params = [&](bool spoiled) {
            QList<db::Params> p{{{"n", 1}, {"v", QVariant::fromValue(Fixed::fromString("9.99"))}},
                                {{"n", 1}, {"d", QVariant::fromValue(Fixed::fromString("1.5"))}},
                                {{"m", 11}, {"n", 1}}};
            if (spoiled && figure) p[bad]["v"] = QVariant::fromValue(Fixed::fromVariant("100000000000000"));
            else if (spoiled) p[bad][bad == 0 ? "n" : "m"] = QVariant();
            return p;
        };
        const auto send = [&](bool spoiled) {
            db::Transaction t;
            db::Writes w{db::On()};
            QCOMPARE(w.held(), qrtest::onPostgres());
            const QList<db::Params> p = params(spoiled);
            for (int i = 0; i < 3; ++i) w.add(sql[i], p[i]);
            if (w.held()) QCOMPARE(db::scalar("select count(*) from tw").toInt(), 0);
            w.send();
            t.commit();
        };
        if (bad >= 0) {
            std::optional<db::DbError> caught;
            try {
                send(true);
            } catch (const db::DbError& e) {
                caught = e;
            }
            QVERIFY(caught);
            QCOMPARE(caught->kind() == db::DbError::Figure, figure);
            QCOMPARE(db::scalar("select count(*) from tw").toInt(), 0);
        }
        send(false);
        QCOMPARE(qrtest::rowsText("select v from tw order by n"), (QStringList{"11.49", "11.49"}));
        QCOMPARE(db::scalar("select count(*) from tw where n = 11").toInt(), 1);
    }

    // The server ended the desk's session: between two transactions, the next one begins on a new
    // session and its rows go in (what was prepared died with the old session); inside one, the
    // rows fail as a lost link and none of the transaction stays.
    void insertKeyedAllAfterALostSession()
    {
        if (!qrtest::onPostgres()) QSKIP("a server session: PostgreSQL only");
        db::execute(schema::expand("create table tlost(ord {ID}, n {INT})", db::engine()));
        const QString insert = QStringLiteral("insert into tlost(n) values(:n)");
        const QList<db::Params> two{{{"n", 1}}, {{"n", 2}}};
        const auto endSession = [] {
            const qint64 pid = db::scalar("select pg_backend_pid()").toLongLong();
            {
                QSqlDatabase other = qrtest::ownConnection("ender");
                QVERIFY(QSqlQuery(other).exec(QStringLiteral("select pg_terminate_backend(%1)").arg(pid)));
                other.close();
            }
            QSqlDatabase::removeDatabase("ender");
        };
        for (int round = 0; round < 2; ++round) {
            db::Transaction t;
            QCOMPARE(db::insertKeyedAll(insert, "ord", two).size(), 2);
            t.commit();
            endSession();
        }
        QCOMPARE(db::scalar("select count(*) from tlost").toInt(), 4);
        std::optional<db::DbError> caught;
        try {
            db::Transaction t;
            db::execute("insert into tlost(n) values(0)");
            endSession();
            db::insertKeyedAll(insert, "ord", two);
            t.commit();
        } catch (const db::DbError& e) {
            caught = e;
        }
        QVERIFY(caught);
        QCOMPARE(caught->kind(), db::DbError::Connection);
        QCOMPARE(db::scalar("select count(*) from tlost").toInt(), 4);
        {
            db::Transaction t;
            QCOMPARE(db::insertKeyedAll(insert, "ord", two).size(), 2);
            t.commit();
        }
        QCOMPARE(db::scalar("select count(*) from tlost").toInt(), 6);
    }

    // Every figure bound is checked where it is bound, whoever binds it: one the column or the
    // engine would not keep exactly is refused aloud naming it, and nothing of the transaction
    // stays; one just inside is kept exactly. Sums are read back exactly on both engines.
    void boundFiguresKeepToTheColumn_data()
    {
        QTest::addColumn<QString>("figure");
        QTest::addColumn<QString>("named");   // empty: kept exactly
        QTest::newRow("fourteen nines") << "99999999999999" << "";
        QTest::newRow("fourteen nines and .99") << "99999999999999.99" << "99999999999999.99";
        QTest::newRow("a price of four places no double gives back") << "2857142857148.5714" << "2857142857148.5714";
        QTest::newRow("the same to a half") << "2857142857148.5" << "";
        QTest::newRow("100 trillion") << "100000000000000" << "100000000000000";
        QTest::newRow("minus 100 trillion") << "-100000000000000" << "-100000000000000";
        QTest::newRow("fifteen whole places and cents") << "120000000000120.00" << "120000000000120";
    }
    void boundFiguresKeepToTheColumn()
    {
        QFETCH(QString, figure);
        QFETCH(QString, named);
        // Fifteen whole places are no number as typed text: made as a database value is read.
        const Fixed f = Fixed::fromVariant(figure);
        db::execute(schema::expand("create temp table tfix(v {NUM})", db::engine()));
        for (const bool asFixed : {true, false}) {
            const auto write = [&] {
                db::Transaction t;
                db::execute("insert into tfix(v) values(1)");
                // A figure bound as the program binds it, or handed to bindFixed by the caller.
                db::execute("insert into tfix(v) values(:v)", {{"v", asFixed ? QVariant::fromValue(f) : db::bindFixed(f)}});
                t.commit();
            };
            if (named.isEmpty()) {
                write();
                QCOMPARE(Fixed::fromVariant(db::scalar("select v from tfix where v <> 1")), f);
                QCOMPARE(Fixed::fromVariant(db::scalar("select sum(v) from tfix")), f + Fixed(1));
                db::execute("delete from tfix");
                continue;
            }
            try {
                write();
                QFAIL("stored");
            } catch (const db::DbError& e) {
                QCOMPARE(e.kind(), db::DbError::Figure);
                QVERIFY2(e.message().contains(" " + named + " 超出范围"), qPrintable(e.message()));
            }
            QCOMPARE(db::scalar("select count(*) from tfix").toInt(), 0);
        }
        // A double bound into a figure column is held to the same limit.
        if (!f.fitsColumn())
            QVERIFY_THROWS_EXCEPTION(db::DbError, db::execute("insert into tfix(v) values(:v)", {{"v", f.toDouble()}}));
    }

    // A figure a statement works out itself beyond its column: refused aloud on PostgreSQL (the
    // column's own limit); read back exactly on SQLite, which keeps a REAL.
    void sumBeyondTheColumnIsNeverZero()
    {
        db::execute(schema::expand("create temp table tfix(v {NUM})", db::engine()));
        db::execute("insert into tfix(v) values(:a), (:a)", {{"a", QVariant::fromValue(Fixed::fromString("60000000000060"))}});
        QCOMPARE(Fixed::fromVariant(db::scalar("select sum(v) from tfix")).toString(2), QString("120000000000120.00"));
        if (db::engine() == db::Engine::PostgreSQL) {
            try {
                db::execute("update tfix set v = v * 2");
                QFAIL("stored");
            } catch (const db::DbError& e) {
                QCOMPARE(e.kind(), db::DbError::Figure);
                QVERIFY2(e.message().contains(QStringLiteral("超出范围")), qPrintable(e.message()));
            }
        }
    }

    // Typed or imported text, one reading: commas before groups of exactly three digits separate
    // the thousands, another lone comma is the decimal point; a comma that is neither, or more
    // whole places than a column keeps, makes the text no number. A comma is never dropped
    // between digits, nor a thousands separator taken as the point.
    void typedTextAsNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("read");       // "" when refused
        QTest::addColumn<int>("places");         // numtext::withPlaces with these places
        QTest::addColumn<bool>("fits");
        QTest::newRow("decimal comma") << "1,5" << "1.5000" << 4 << true;
        QTest::newRow("two places after a comma") << "12,50" << "12.5000" << 1 << false;
        QTest::newRow("four places after a comma") << "1,2345" << "1.2345" << 4 << true;
        QTest::newRow("thousands") << "1,234" << "1234.0000" << 0 << true;
        QTest::newRow("thousands and a point") << "1,234.50" << "1234.5000" << 2 << true;
        QTest::newRow("two groups") << "-1,234,567" << "-1234567.0000" << 4 << true;
        QTest::newRow("three digits after a zero") << "-0,755" << "" << 4 << false;
        QTest::newRow("a first group of four") << "1234,567" << "" << 4 << false;
        QTest::newRow("a short group") << "1,234,56" << "" << 4 << false;
        QTest::newRow("a comma after the point") << "1.2,5" << "" << 4 << false;
        QTest::newRow("a point") << " 9.99 " << "9.9900" << 2 << true;
        QTest::newRow("fourteen whole places") << "99999999999999.9999" << "99999999999999.9999" << 4 << true;
        QTest::newRow("fifteen whole places") << "123456789012345" << "" << 4 << false;
        QTest::newRow("a comma alone") << "," << "" << 4 << false;
        QTest::newRow("letters") << "1.2x5" << "" << 4 << false;
        QTest::newRow("empty") << "" << "" << 4 << false;
        QTest::newRow("a fifth place") << "1.00001" << "1.0000" << 4 << false;
    }
    void typedTextAsNumbers()
    {
        QFETCH(QString, text);
        QFETCH(QString, read);
        QFETCH(int, places);
        QFETCH(bool, fits);
        bool ok = true;
        const Fixed t = Fixed::fromString(text, &ok);
        QCOMPARE(ok ? t.toString(4) : QString(), read);
        const std::optional<Fixed> p = numtext::withPlaces(text, places);
        QCOMPARE(p.has_value(), fits);
        if (fits) QCOMPARE(*p, t);
        QCOMPARE(Fixed::fromGroupedText(text, &ok), t);
    }

    // What a display format shows: an amount below one keeps its leading zero under every
    // format, so the shop never reads ".6" or ".01"; optional places drop their zeros, required
    // ones keep them, and what rounds to zero shows no minus sign.
    void displayFormats_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("cost under one") << "0.6" << "#.##" << "0.6";
        QTest::newRow("a cent due") << "0.01" << ".00" << "0.01";
        QTest::newRow("half, two required") << "0.5" << ".00" << "0.50";
        QTest::newRow("negative under one") << "-0.6" << "#.##" << "-0.6";
        QTest::newRow("price of the shop") << "0.1235" << "0.####" << "0.1235";
        QTest::newRow("rounded up to one") << "0.995" << "#.##" << "1";
        QTest::newRow("zero") << "0" << "#.##" << "0";
        QTest::newRow("rounds to zero") << "-0.004" << "0.##" << "0";
        QTest::newRow("no places") << "0.6" << "#" << "1";
        QTest::newRow("thousands") << "1234.5" << "#,0.##" << "1,234.5";
        QTest::newRow("thousands under one") << "0.05" << "#,0.##" << "0.05";
        QTest::newRow("required and optional") << "9.9" << "0.0#" << "9.9";
        QTest::newRow("money") << "9.99" << "0.00" << "9.99";
    }
    void displayFormats()
    {
        QFETCH(QString, value);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(Fixed::fromString(value).format(format), expected);
    }

    void getdateIsServerLocalTime()
    {
        QDateTime now = db::serverNow();
        QVERIFY(now.isValid());
        QVERIFY(qAbs(now.secsTo(QDateTime::currentDateTime())) < 5);
        db::execute("insert into T_Operlog(Emp_code,Oper,dt,lsh) values('a','修改',getdate(),'1')");
        QVERIFY(db::exists("select 1 from T_Operlog where date(dt) >= :d", {{"d", QDate::currentDate().addDays(-1)}}));
    }

    void fixedRoundTripsThroughTheDatabase()
    {
        db::execute(schema::expand("create temp table tfix(v {NUM})", db::engine()));
        for (const char* s : {"0.1", "12345678.9999", "-0.0005", "3"}) {
            Fixed f = Fixed::fromString(s);
            db::execute("insert into tfix(v) values(:v)", {{"v", QVariant::fromValue(f)}});
            QCOMPARE(Fixed::fromVariant(db::scalar("select max(v) from tfix where v=:v", {{"v", QVariant::fromValue(f)}})), f);
        }
    }

    // Every operation of the fixed-point type gives the exact result or refuses: nothing wraps
    // past 64 bits, whatever the operands.
    void fixedArithmeticIsExactOrRefused_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<qint64>("a");      // raw ten-thousandths
        QTest::addColumn<qint64>("b");
        QTest::addColumn<QString>("result");  // empty: refused
        const qint64 max = std::numeric_limits<qint64>::max(), min = std::numeric_limits<qint64>::min();
        QTest::newRow("sum at the top") << "+" << max - 1 << qint64(1) << "922337203685477.5807";
        QTest::newRow("sum past the top") << "+" << max << qint64(1) << "";
        QTest::newRow("difference past the bottom") << "-" << min << qint64(1) << "";
        QTest::newRow("the bottom negated") << "neg" << min << qint64(0) << "";
        QTest::newRow("the bottom made positive") << "abs" << min << qint64(0) << "";
        QTest::newRow("a product in range") << "*" << qint64(99999999999999) * 10000 << qint64(10000) << "99999999999999.0000";
        QTest::newRow("a product past 64 bits, once wrapped")
            << "*" << qint64(99999999999999) * 10000 + 9900 << qint64(1000000) << "";
        QTest::newRow("a quotient past 64 bits") << "/" << qint64(99999999999999) * 10000 << qint64(1) << "";
        QTest::newRow("a quotient rounded half away") << "/" << qint64(-10000) << qint64(60000) << "-0.1667";
        QTest::newRow("rounded up past the top") << "round0" << max << qint64(0) << "";
    }
    void fixedArithmeticIsExactOrRefused()
    {
        QFETCH(QString, op);
        QFETCH(qint64, a);
        QFETCH(qint64, b);
        QFETCH(QString, result);
        const Fixed x = Fixed::fromRaw(a), y = Fixed::fromRaw(b);
        const auto run = [&] {
            if (op == "+") return x + y;
            if (op == "-") return x - y;
            if (op == "*") return x * y;
            if (op == "/") return x / y;
            if (op == "neg") return -x;
            if (op == "abs") return x.abs();
            return x.rounded(0);
        };
        if (result.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(FixedOverflow, run());
            return;
        }
        QCOMPARE(run().toString(4), result);
    }

    // A figure SQLite's REAL cannot give back exactly does not fit the column; PostgreSQL keeps
    // the same limit, so that a figure one engine takes the other takes too.
    void storableAsTheEngineKeepsIt_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("onSqlite");
        QTest::addColumn<bool>("onPostgres");
        QTest::newRow("fourteen whole places") << "99999999999999" << true << true;
        QTest::newRow("fourteen whole places and four") << "12345678901234.5678" << false << false;
        QTest::newRow("the largest amount") << "99999999999999.99" << false << false;
        // Beyond 2^53 ten-thousandths a figure is bound as the double nearest it, rounded once.
        QTest::newRow("twelve and four") << "999999999999.9999" << true << true;
        QTest::newRow("fourteen whole places, many ten-thousandths") << "60000000000100" << true << true;
        QTest::newRow("a price of four places") << "12345678.9999" << true << true;
        QTest::newRow("beyond the column") << "-100000000000000" << false << false;
        QTest::newRow("eleven and four") << "-99999999999.9999" << true << true;
        QTest::newRow("twelve and four, sixteen digits") << "100000000000.0001" << true << true;
    }
    void storableAsTheEngineKeepsIt()
    {
        QFETCH(QString, value);
        QFETCH(bool, onSqlite);
        QFETCH(bool, onPostgres);
        // Fifteen whole places are no number as text: the figure is made from its raw value.
        const Fixed f = value.size() > 15 && !value.contains('.') ? -Fixed::fromRaw(Fixed::ColumnLimit) : Fixed::fromString(value);
        const bool storable = db::engine() == db::Engine::SQLite ? onSqlite : onPostgres;
        QCOMPARE(f.storable(), storable);
        if (!storable) return;
        // What fits is what comes back.
        db::execute(schema::expand("create temp table tfix(v {NUM})", db::engine()));
        db::execute("insert into tfix(v) values(:v)", {{"v", QVariant::fromValue(f)}});
        QCOMPARE(Fixed::fromVariant(db::scalar("select v from tfix")), f);
    }

    // Over every size of figure: one the check lets through comes back from the table as it was.
    void storableFiguresComeBack()
    {
        const quint32 seed = QRandomGenerator::global()->generate();
        qInfo("seed %u", seed);
        QRandomGenerator rng(seed);
        db::execute(schema::expand("create temp table tfig(n integer, v {NUM})", db::engine()));
        QList<Fixed> kept;
        db::Transaction tx;
        for (int i = 0; i < 3000; ++i) {
            // Up to eighteen digits of ten-thousandths, each length as often.
            const int digits = 1 + int(rng.bounded(18));
            qint64 raw = 0;
            for (int d = 0; d < digits; ++d) raw = raw * 10 + qint64(rng.bounded(10));
            const Fixed f = Fixed::fromRaw(rng.bounded(2) ? -raw : raw);
            if (!f.storable()) continue;
            db::execute("insert into tfig(n, v) values(:n, :v)", {{"n", kept.size()}, {"v", QVariant::fromValue(f)}});
            kept << f;
        }
        tx.commit();
        QVERIFY(kept.size() > 1500);
        db::Rows q = db::exec("select n, v from tfig order by n");
        while (q.next()) QCOMPARE(Fixed::fromVariant(q.value(1)), kept.at(q.value(0).toInt()));
        q.finish();
    }

    // A statement kept for the desks binds each value where its name stands, call after call:
    // a name it holds twice, a name it does not hold, another set of names, equal values.
    void keptStatementsBindByName()
    {
        db::PreparedStmt& st = db::kept("select :b || '|' || :a || '|' || :b || '|' || :c");
        const auto run = [&](const db::Params& p) {
            db::Rows q = st.exec(p);
            const QString got = q.next() ? q.value(0).toString() : QString();
            q.finish();
            return got;
        };
        QCOMPARE(run({{"a", "1"}, {"b", "2"}, {"c", "3"}}), QString("2|1|2|3"));
        QCOMPARE(run({{"a", "x"}, {"b", "y"}, {"c", "z"}}), QString("y|x|y|z"));
        QCOMPARE(run({{"a", "x"}, {"b", "x"}, {"c", "x"}}), QString("x|x|x|x"));
        QCOMPARE(run({{"a", "4"}, {"b", "5"}, {"c", "6"}, {"extra", "7"}}), QString("5|4|5|6"));
        QCOMPARE(run({{"a", "8"}, {"b", "9"}, {"c", "0"}}), QString("9|8|9|0"));
        QCOMPARE(run({{"c", "c"}, {"b", "b"}, {"a", "a"}}), QString("b|a|b|c"));
    }

    // Texts a line may hold come back from the bound list as they went in, in their places.
    void rowListCarriesAnyText()
    {
        const QList<QStringList> rows{{"G\"1", "back\\slash", "tab\there"},
                                      {"商品\n二", "", "\001ctl"},
                                      {"9.99", "-1.5000", "end'quote"}};
        QStringList back;
        db::Rows q = db::exec("select v.c0, v.c1, v.c2, v.n from " + db::rowListTable(":rows", 3) + " v order by v.n",
                              {{"rows", db::rowList(rows)}});
        while (q.next())
            back << q.value(0).toString() + "|" + q.value(1).toString() + "|" + q.value(2).toString() + "|"
                    + q.value(3).toString();
        q.finish();
        QCOMPARE(back, (QStringList{rows[0].join('|') + "|0", rows[1].join('|') + "|1", rows[2].join('|') + "|2"}));
        QCOMPARE(db::scalar("select count(*) from " + db::rowListTable(":rows", 1) + " v", {{"rows", db::rowList({})}}).toInt(), 0);
    }

    // The embedded database reads a bound list through a table of its own: each list, ours or
    // written by hand, must read as json_each and json_extract read it, value and kind, or be
    // refused where they refuse it.
    void rowListReadsAsJsonDoes_data()
    {
        QTest::addColumn<QString>("list");
        QTest::newRow("texts") << "[[\"a\",\"b\\\"c\",\"back\\\\slash\"],[\"\\u0001ctl\",\"\\ud840\\udc00\",\"商品\\n二\"]]";
        QTest::newRow("escapes") << "[[\"\\/\\b\\f\\r\\t\",\"\\u00e9\\u4e8c\",\"\"]]";
        QTest::newRow("short rows") << "[[\"x\"],[],[\"y\",\"z\"]]";
        QTest::newRow("numbers, null, truth") << "[[1,-2.5,null],[true,false,\"1e3\"],[3e2,0.1,-0]]";
        QTest::newRow("figures and keys") << "[[12,-0.5000,9.9900],[12345678901234567890,1e-3,100000000000000.1234],"
                                             "[0.1000,1234567.8901,-99999999999.9999],[0.0003,3.3333,-2857.1428]]";
        QTest::newRow("empty") << "[]";
        QTest::newRow("spaces") << " [ [ \"a\" , \"b\" ] ,\n[\"c\"] ] ";
        QTest::newRow("cut short") << "[[\"a\",\"b\"";
        QTest::newRow("not rows") << "[\"a\",\"b\"]";
        QTest::newRow("bad escape") << "[[\"a\\qb\"]]";
    }
    void rowListReadsAsJsonDoes()
    {
        if (qrtest::onPostgres()) QSKIP("the server reads the list with its own json functions");
        QFETCH(QString, list);
        const auto read = [&](const QString& table) -> QString {
            QStringList out;
            try {
                db::Rows q = db::exec("select quote(c0) || typeof(c0), quote(c1) || typeof(c1), quote(c2) || typeof(c2), n from "
                                          + table + " v order by n",
                                      {{"rows", list}});
                while (q.next())
                    out << q.value(0).toString() + "|" + q.value(1).toString() + "|" + q.value(2).toString() + "|"
                               + q.value(3).toString();
                q.finish();
            } catch (const db::DbError&) {
                return QStringLiteral("refused");
            }
            return out.join('\n');
        };
        const QString byJson = read("(select json_extract(value, '$[0]') c0, json_extract(value, '$[1]') c1, "
                                    "json_extract(value, '$[2]') c2, key n from json_each(:rows))");
        QCOMPARE(read(db::rowListTable(":rows", 3)), byJson);
    }

    // A list of values bound to a stepped statement reads as the same list written as text:
    // each key and each figure as a statement takes it (cast as a number), in its row and place,
    // through a subquery as the postings' writes read it.
    void rowListValuesReadAsTheirText()
    {
        if (qrtest::onPostgres()) QSKIP("bound as values on the embedded database alone");
        const QList<std::pair<qint64, QList<Fixed>>> rows{
            {1, {Fixed::fromString("9.99"), Fixed::fromString("-0.5")}},
            {12345678901, {Fixed::fromString("3.3333"), Fixed()}},
            {-5, {Fixed(12), Fixed::fromString("-2857.1428")}},
            {7, {Fixed::fromString("99999999999.9999"), Fixed::fromString("0.0003")}},
            {8, {Fixed::fromString("-0.01"), Fixed::fromString("1234567.8901")}}};
        db::RowListText text(rows.size(), 3);
        db::RowListValues values(rows.size(), 3);
        for (const auto& [key, figures] : rows) {
            text.row().integer(key);
            values.row().integer(key);
            for (const Fixed f : figures) {
                text.figure(f);
                values.figure(f);
            }
        }
        const QString sql = "select quote(cast(c0 as numeric)), quote(cast(c1 as numeric)), quote(cast(c2 as numeric)), "
                            "n from " + db::rowListTable(":rows", 3) + " v order by n";
        const auto read = [&](db::Stepped& q) {
            QStringList out;
            while (q.next()) out << q.text(0) + "|" + q.text(1) + "|" + q.text(2) + "|" + q.text(3);
            return out;
        };
        const QString written = text.value().toString();
        db::Stepped byText(db::On(), sql);
        byText.bind(":rows", written);
        const QStringList expected = read(byText);
        QCOMPARE(expected.size(), rows.size());
        db::Stepped byValues(db::On(), sql);
        byValues.bind(":rows", values);
        QCOMPARE(read(byValues), expected);
    }

    // A statement stepped on the embedded database's own handle reads a figure as the driver's
    // value read through Fixed does, binds one as every figure is bound, and is refused in the
    // words and kind of every statement.
    void steppedReadsAndRefusesAsEveryStatement()
    {
        if (qrtest::onPostgres()) QSKIP("stepped statements are the embedded database's");
        db::execute("create temp table fig(k integer primary key, v numeric)");
        db::execute("insert into fig(k, v) values(1, 3), (2, 2.5), (3, '7.0000'), (4, null), (5, 9.99), (6, -1.5), "
                    "(7, 100000000000000), (8, 0.0001), (9, 'abc')");
        QStringList byDriver, stepped;
        db::Rows q = db::exec("select v from fig order by k");
        while (q.next()) byDriver << Fixed::fromVariant(q.value(0)).toString(4);
        q.finish();
        {
            db::Stepped s(db::On(), "select v from fig order by k");
            while (s.next()) stepped << s.figure(0).toString(4);
        }
        QCOMPARE(stepped, byDriver);
        {
            // Written by position, run twice: each run its own values.
            db::Stepped w(db::On(), "update fig set v = ?1 where k = ?2");
            w.bind(1, Fixed::fromString("1.5")).bind(2, qint64(1)).run();
            w.bind(1, Fixed::fromString("9.99")).bind(2, qint64(2)).run();
        }
        QCOMPARE(db::scalar("select group_concat(quote(v), ' ') from (select v from fig where k in (1, 2) order by k)").toString(),
                 QString("1.5 9.99"));
        try {
            db::Stepped w(db::On(), "insert into fig(k, v) values(?1, 0)");
            w.bind(1, qint64(1)).run();
            QFAIL("a taken key was written");
        } catch (const db::DbError& e) {
            QCOMPARE(e.kind(), db::DbError::Unique);
        }
        try {
            db::Stepped w(db::On(), "update fig set v = ?1 where k = 1");
            w.bind(1, Fixed::fromRaw(Fixed::ColumnLimit));
            QFAIL("a figure beyond its column was bound");
        } catch (const db::DbError& e) {
            QCOMPARE(e.kind(), db::DbError::Figure);
        }
        try {
            db::Stepped w(db::On(), "select v from nowhere");
            QFAIL("a statement on no table was prepared");
        } catch (const db::DbError& e) {
            QVERIFY2(e.message().contains("nowhere"), qPrintable(e.message()));
        }
    }

    // The shared connection keeps its stepped statements for the next posting: one in use is not
    // handed out twice, and none outlives the connection, however it was closed.
    void steppedStatementsKeepToTheirConnection()
    {
        if (qrtest::onPostgres()) QSKIP("stepped statements are the embedded database's");
        db::execute("create table fig2(k integer primary key, v numeric)");
        db::execute("insert into fig2(k, v) values(1, 1.5), (2, 2.5)");
        const QString read = "select v from fig2 where k = :k";
        const auto value = [&](qint64 k) {
            db::Stepped s(db::On(), read);
            s.bind(":k", k);
            return s.next() ? s.figure(0).toString(4) : QStringLiteral("none");
        };
        {
            // The same text twice at once: the second is a statement of its own.
            db::Stepped outer(db::On(), read);
            outer.bind(":k", qint64(1));
            QVERIFY(outer.next());
            QCOMPARE(value(2), QString("2.5000"));
            QCOMPARE(outer.figure(0).toString(4), QString("1.5000"));
        }
        QCOMPARE(value(1), QString("1.5000"));
        const db::ConnSettings settings = db::settings();
        // The files this process holds open on the database: a handle left behind holds its own.
        const auto held = [&] {
            int n = 0;
            const QString file = QFileInfo(settings.database).canonicalFilePath();
            const QDir fds("/proc/self/fd");
            for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
                if (QFileInfo(fds.filePath(fd)).canonicalFilePath() == file) ++n;
            return n;
        };
        const int before = held();
        for (const bool pastTheLayer : {false, true}) {
            if (pastTheLayer) db::connection().close();
            else db::close();
            QVERIFY(db::open(settings));
            QCOMPARE(value(2), QString("2.5000"));
            QCOMPARE(held(), before);
            db::execute("update fig2 set v = 9.99 where k = 2");
            QCOMPARE(value(2), QString("9.9900"));
            db::execute("update fig2 set v = 2.5 where k = 2");
        }
    }
};

QR_TEST_MAIN(TestDb)
#include "tst_db.moc"
