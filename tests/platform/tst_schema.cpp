#include "tests/common/TestHarness.h"
#include "db/schema/Schema.h"
#include "db/procedures/StockPosting.h"
#include "platform/db/Password.h"
#include <QSqlRecord>

namespace {
// The names of the indexes of a table whose definition names the column.
QStringList indexesOn(const QString& table, const QString& column)
{
    const QString sql = qrtest::onPostgres()
        ? "select indexname from pg_indexes where tablename = lower(:t) and lower(indexdef) like :c order by 1"
        : "select name from sqlite_master where type = 'index' and lower(tbl_name) = lower(:t) "
          "and lower(sql) like :c order by 1";
    QStringList out;
    for (const QSqlRecord& r : db::records(sql, {{"t", table}, {"c", "%(" + column.toLower() + ")%"}}))
        out << r.value(0).toString().toLower();
    return out;
}
}

// A table's room for rewrites among its storage options, as "fillfactor=N" (empty without).
QString fillOf(const QString& table)
{
    return db::scalar("select coalesce(max(o.option_name || '=' || o.option_value), '') from pg_class c, "
                      "pg_options_to_table(c.reloptions) o where c.relname = lower(:t) and o.option_name = 'fillfactor'",
                      {{"t", table}})
        .toString();
}

class TestSchema : public QObject {
    Q_OBJECT
private slots:
    void init() { qrtest::freshDatabase(); }


    void freshDatabaseHasVersionAndFirstOperator()
    {
        QCOMPARE(schema::installedVersion(), schema::currentVersion());
        const QString stored = db::scalar("select Emp_Pwd from dict_employee where Emp_Code='Admin'").toString();
        QVERIFY(stored.startsWith("$argon2id$"));
        QVERIFY(pwd::verify(stored, qrtest::adminPassword()));
    }

    void installAgainKeepsRowsAndAddsMissingTables()
    {
        db::execute("insert into Base_sdset(code,istrue) values('extra','1')");
        db::execute("drop table T_Operlog");   // as in a database of an older program
        db::execute("delete from dict_employee where Emp_Code='Admin'");
        QVERIFY(schema::install().isEmpty());
        QVERIFY(db::exists("select 1 from Base_sdset where code='extra'"));
        QCOMPARE(db::scalar("select count(*) from T_Operlog").toInt(), 0);
        // the first operator is made with the database only, never again later
        QVERIFY(!db::exists("select 1 from dict_employee where Emp_Code='Admin'"));
    }

    // Every column a version adds reaches an older database once, whether its table is there
    // (then it is added) or missing (then the table is made whole); a second start adds nothing.
    void addedColumnsReachOlderDatabases_data()
    {
        QTest::addColumn<bool>("tableMissing");
        QTest::newRow("table there, column missing") << false;
        QTest::newRow("table missing") << true;
    }
    void addedColumnsReachOlderDatabases()
    {
        QFETCH(bool, tableMissing);
        QList<schema::AddedColumn> added;
        for (const schema::Migration& m : schema::migrations()) added += m.columns;
        if (added.isEmpty()) QSKIP("no version adds a column");
        // A database of a version before the figure columns' triggers has none (SQLite drops
        // no column a trigger names).
        if (!qrtest::onPostgres())
            for (const QSqlRecord& r : db::records("select name from sqlite_master where type = 'trigger'"))
                db::execute("drop trigger " + r.value(0).toString());
        QStringList indexes;   // the indexes on added columns come back too
        // Read them all first: a table with several added columns is dropped at its first.
        for (const schema::AddedColumn& c : added) indexes += indexesOn(c.table, c.column);
        for (const schema::AddedColumn& c : added) {
            const QStringList on = indexesOn(c.table, c.column);
            if (tableMissing) {
                db::execute("drop table if exists " + c.table);
                continue;
            }
            for (const QString& ix : on) db::execute("DROP INDEX " + ix);
            db::execute("ALTER TABLE " + c.table + " DROP COLUMN " + c.column);
        }
        QVERIFY(indexes.contains("ux_mat_xchumt_attempt"));
        db::execute("delete from qr_schema");
        db::execute("insert into qr_schema(version) values(3)");
        QVERIFY(schema::upgradeIfOlder());
        QCOMPARE(schema::installedVersion(), schema::currentVersion());
        QStringList back;
        for (const schema::AddedColumn& c : added) {
            QCOMPARE(db::scalar("select count(" + c.column + ") from " + c.table).toInt(), 0);
            back += indexesOn(c.table, c.column);
        }
        QCOMPARE(back, indexes);
        QVERIFY(!schema::upgradeIfOlder());
    }

    // Every figure column refuses a value beyond numeric(18,4), whoever works it out: on SQLite
    // (REAL) by the triggers made from the columns the tables have, named in the refusal; on
    // PostgreSQL by the column itself. An older SQLite database gets them with its upgrade.
    void figureColumnsRefuseBeyondThemselves()
    {
        if (!qrtest::onPostgres()) {
            db::execute("delete from qr_schema");
            db::execute("insert into qr_schema(version) values(12)");
            for (const QSqlRecord& r : db::records("select name from sqlite_master where type = 'trigger'"))
                db::execute("drop trigger " + r.value(0).toString());
            QVERIFY(schema::upgradeIfOlder());
            // Each REAL column stands in both triggers of its table.
            const QList<QSqlRecord> uncovered = db::records(
                "select m.name, p.name from sqlite_master m join pragma_table_info(m.name) p "
                "where m.type = 'table' and upper(p.type) = 'REAL' and (select count(*) from sqlite_master t "
                "where t.type = 'trigger' and t.tbl_name = m.name and t.sql like '%NEW.\"' || p.name || '\"%') <> 2");
            QVERIFY2(uncovered.isEmpty(), qPrintable(uncovered.isEmpty() ? QString() : uncovered[0].value(0).toString()));
            QVERIFY(db::scalar("select count(*) from sqlite_master where type = 'trigger'").toInt() > 100);
        }
        db::execute("insert into Vip_Cardinfo(card_id, Lb, stype, static, Cardvalue) values('V1', 'L1', '1', '2', :v)",
                    {{"v", QVariant::fromValue(Fixed::fromString("60000000000000"))}});
        const QStringList refused{"update Vip_Cardinfo set Cardvalue = Cardvalue * 2",
                                  "update Vip_Cardinfo set Cardvalue = -Cardvalue - 40000000000000",
                                  "insert into Vip_Cardinfo(card_id, Lb, stype, static, Cardvalue) "
                                  "select 'V2', Lb, stype, static, Cardvalue + Cardvalue from Vip_Cardinfo"};
        for (const QString& sql : refused) {
            try {
                db::execute(sql);
                QFAIL(qPrintable(sql));
            } catch (const db::DbError& e) {
                QCOMPARE(e.kind(), db::DbError::Figure);
                QVERIFY2(e.message().contains(QStringLiteral("超出范围")), qPrintable(e.message()));
                if (!qrtest::onPostgres()) QVERIFY2(e.message().contains("Vip_Cardinfo.Cardvalue"), qPrintable(e.message()));
            }
        }
        db::execute("update Vip_Cardinfo set Cardvalue = Cardvalue + 39999999999999");
        QCOMPARE(qrtest::rowsText("select card_id, Cardvalue from Vip_Cardinfo"), QStringList{"V1|99999999999999.00"});
    }

    // PostgreSQL's planner counts the groups of the goods keys of a line table from its extended
    // statistics: without them it expects a group per line and the statistics windows sort on disk.
    // An older database gets them with its upgrade; SQLite has none and installs without them.
    void lineKeyStatisticsGuideTheGroupCount()
    {
        const auto statistics = [] {
            return qrtest::onPostgres()
                ? db::scalar("select count(*) from pg_statistic_ext where stxname like 'st\\_%\\_keys'").toInt()
                : 0;
        };
        const int installed = statistics();
        if (qrtest::onPostgres()) {
            QCOMPARE(installed, 22);   // a header and a line table of each of eleven documents
            for (const QSqlRecord& r : db::records("select stxname from pg_statistic_ext where stxname like 'st\\_%\\_keys'"))
                db::execute("DROP STATISTICS " + r.value(0).toString());
        }
        db::execute("delete from qr_schema");
        db::execute("insert into qr_schema(version) values(3)");
        QVERIFY(schema::upgradeIfOlder());
        QCOMPARE(statistics(), installed);
        if (!qrtest::onPostgres()) return;

        // 20000 lines of 40 goods items whose keys vary together: 40 groups, not 20000.
        db::execute("insert into Mat_RKdt(lsh, Matno, Matname, GG, Colorid, zUnit, Unit, hsl, price, num) "
                    "select 'R' || (i / 10), 'G' || (i % 40), 'N' || (i % 40), 'g' || (i % 40), 'c' || (i % 40), "
                    "'u' || (i % 40), 'v' || (i % 40), 1 + i % 40, 9.99 + i % 40, 1.5 from generate_series(1, 20000) i");
        db::execute("ANALYZE Mat_RKdt");
        const QString plan = db::scalar("EXPLAIN (FORMAT JSON) select Matno, Matname, GG, Colorid, zUnit, Unit, hsl, "
                                        "price, sum(num) from Mat_RKdt group by Matno, Matname, GG, Colorid, zUnit, "
                                        "Unit, hsl, price").toString();
        const int at = plan.indexOf("\"Plan Rows\":");
        QVERIFY(at > 0);
        const int rows = plan.mid(at + 12).section(',', 0, 0).trimmed().toInt();
        QVERIFY2(rows > 0 && rows <= 400, qPrintable(plan.left(400)));
    }

    // The tables whose rows the postings rewrite in place keep room on their pages on the
    // server, in a new database and, from its upgrade, in one made before: a row rewritten as a
    // posting rewrites it stays on its page however full the table was written, and no index
    // takes an entry for it.
    void rewrittenRowsStayOnTheirPages_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("fill");
        QTest::addColumn<QString>("rewrite");
        QTest::newRow("stock rows") << "mat_kc"
                                    << "insert into mat_kc(storeno, matno, num, price, alMoney) select '01', 'F' || i, i, 1, i "
                                       "from generate_series(1, 3000) i"
                                    << "update mat_kc set num = num - 1.5, alMoney = alMoney - 1.5, price = 1 "
                                       "where matno in ('F1', 'F2', 'F3')";
        QTest::newRow("member cards") << "Vip_Cardinfo"
                                      << "insert into Vip_Cardinfo(card_id, cd_name, tel, Cardvalue, SJjf, TotalJF) "
                                         "select 'C' || i, '会员' || i, '139' || i, 100, 10, 10 from generate_series(1, 3000) i"
                                      << "update Vip_Cardinfo set Cardvalue = round(Cardvalue - 9.99, 4), SJjf = round(SJjf + 9.99, 4), "
                                         "TotalJF = round(TotalJF + 9.99, 4) where card_id in ('C1', 'C2', 'C3')";
    }
    void rewrittenRowsStayOnTheirPages()
    {
        QFETCH(QString, table);
        QFETCH(QString, fill);
        QFETCH(QString, rewrite);
        if (!qrtest::onPostgres()) QSKIP("the server's pages");
        const auto room = [&] { return fillOf(table); };
        QCOMPARE(room(), QString("fillfactor=80"));
        db::execute("ALTER TABLE " + table + " RESET (fillfactor)");
        db::execute("delete from qr_schema");
        db::execute("insert into qr_schema(version) values(17)");
        QVERIFY(schema::upgradeIfOlder());
        QCOMPARE(room(), QString("fillfactor=80"));

        db::execute(fill);
        db::Transaction t;
        QCOMPARE(db::execute(rewrite), 3);
        const QSqlRecord r = db::records("select pg_stat_get_xact_tuples_updated(CAST(:t AS regclass)), "
                                         "pg_stat_get_xact_tuples_hot_updated(CAST(:t AS regclass))",
                                         {{"t", table.toLower()}}).value(0);
        QCOMPARE(r.value(1).toInt(), 3);
    }

    // What the postings rewrite keeps room for the rewrites and is vacuumed by the rows they
    // change, not by a fifth of the table: a new database and one upgraded from before carry
    // the same settings, and a table the postings only add to carries none.
    void rewrittenTablesVacuumedByTheirChanges()
    {
        if (!qrtest::onPostgres()) QSKIP("the server's storage settings");
        const QStringList rewritten{"mat_kc", "vip_cardinfo", "mat_xchudt", "mat_xthdt", "mat_ykdt"};
        const auto options = [](const QString& table) {
            return db::scalar("select array_to_string(array(select o.option_name || '=' || o.option_value from pg_class c, "
                              "pg_options_to_table(c.reloptions) o where c.relname = :t order by 1), ',')",
                              {{"t", table}})
                .toString();
        };
        const QString expected = "autovacuum_vacuum_insert_scale_factor=0.01,autovacuum_vacuum_scale_factor=0.01,"
                                 "autovacuum_vacuum_threshold=1000,fillfactor=80";
        for (const QString& t : rewritten) QVERIFY2(options(t) == expected, qPrintable(t + ": " + options(t)));
        QCOMPARE(options("mat_rkdt"), QString());

        for (const QString& t : rewritten) db::execute("ALTER TABLE " + t + " RESET (fillfactor, autovacuum_vacuum_scale_factor, "
                                                       "autovacuum_vacuum_threshold, autovacuum_vacuum_insert_scale_factor)");
        db::execute("delete from qr_schema");
        db::execute("insert into qr_schema(version) values(28)");
        QVERIFY(schema::upgradeIfOlder());
        for (const QString& t : rewritten) QVERIFY2(options(t) == expected, qPrintable(t + ": " + options(t)));
        QCOMPARE(options("mat_rkdt"), QString());
    }

    // On the server an upgrade builds the posted lines' indexes once its transaction has
    // committed, without holding the desks' writes to those lines (a concurrent build cannot run
    // inside a transaction), and a start finds one missing (a build cut off) and builds it; the
    // room kept on the pages of the stock rows reaches the rows already there, written anew.
    void serverUpgradeLeavesTheDesksWriting()
    {
        if (!qrtest::onPostgres()) QSKIP("the server's indexes and pages");
        const QStringList lines{"mat_xchudt", "mat_xthdt", "mat_rkdt", "mat_thdt", "mat_ykdt", "mat_sydt", "mat_lldt", "mat_tldt"};
        const auto built = [] {
            return db::scalar("select count(*) from pg_class c join pg_index i on i.indexrelid = c.oid "
                              "where c.relname like 'ix\\_%\\_matno\\_lsh' and i.indisvalid")
                .toInt();
        };
        const auto size = [] { return db::scalar("select pg_relation_size(CAST('mat_kc' AS regclass))").toLongLong(); };
        QCOMPARE(built(), 8);
        for (const QString& l : lines) db::execute("DROP INDEX ix_" + l + "_matno_lsh");
        db::execute("ALTER TABLE mat_kc RESET (fillfactor)");
        db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) select '01', 'F' || i, i, 1, i "
                    "from generate_series(1, 3000) i");
        const qint64 packed = size();
        db::execute("delete from qr_schema");
        db::execute("insert into qr_schema(version) values(16)");

        QVERIFY(schema::upgradeIfOlder());
        QCOMPARE(built(), 8);
        QCOMPARE(fillOf("mat_kc"), QString("fillfactor=80"));
        // A fifth of every page kept free: the same rows take a quarter more room.
        QVERIFY2(size() >= packed * 5 / 4 - 8192, qPrintable(QString("%1 → %2").arg(packed).arg(size())));
        QCOMPARE(db::scalar("select count(*) from mat_kc where matno like 'F%'").toInt(), 3000);

        db::execute("DROP INDEX ix_mat_rkdt_matno_lsh");
        QVERIFY(!schema::upgradeIfOlder());
        QCOMPARE(built(), 8);
    }

    // The audited headers by warehouse (both of a transfer) reach a database of an earlier version:
    // at the upgrade on SQLite, on the server once the upgrade has committed, and a start builds
    // one missing again. An un-audit asks among them which other audited documents move its rows.
    void auditedHeadersIndexedOnUpgrade()
    {
        const auto indexes = [] {
            return qrtest::onPostgres()
                ? db::scalar("select count(*) from pg_class c join pg_index i on i.indexrelid = c.oid "
                             "where c.relname like 'ix\\_%\\_audited%' and i.indisvalid and i.indpred is not null").toInt()
                : db::scalar("select count(*) from sqlite_master where type = 'index' and name like 'ix\\_%\\_audited%' "
                             "escape '\\' and sql like '%WHERE flag = ''1''%'").toInt();
        };
        QCOMPARE(indexes(), 8);
        for (const QString& h : {"mat_xthmt", "mat_rkmt", "mat_thmt", "mat_ykmt", "mat_symt", "mat_llmt", "mat_tlmt"})
            db::execute(QStringLiteral("DROP INDEX ix_%1_audited").arg(h));
        db::execute("DROP INDEX ix_mat_ykmt_audited_r");
        QCOMPARE(indexes(), 0);
        db::execute("delete from qr_schema");
        db::execute("insert into qr_schema(version) values(21)");
        QVERIFY(schema::upgradeIfOlder());
        QCOMPARE(indexes(), 8);
        db::execute("DROP INDEX ix_mat_ykmt_audited_r");
        if (qrtest::onPostgres()) {
            QVERIFY(!schema::upgradeIfOlder());
            QCOMPARE(indexes(), 8);
        }
    }

    // The bills' headers are audited at every desk at once: a database that indexed them among
    // the audited headers loses that index on upgrade, and the bills stay found by warehouse.
    void billsLeaveTheAuditedHeadersIndex()
    {
        const QString has = qrtest::onPostgres()
            ? "select count(*) from pg_class where relname = 'ix_mat_xchumt_audited'"
            : "select count(*) from sqlite_master where type = 'index' and name = 'ix_mat_xchumt_audited'";
        QCOMPARE(db::scalar(has).toInt(), 0);
        db::execute("CREATE INDEX ix_mat_xchumt_audited ON mat_xchumt(storeno, orderdate) WHERE flag = '1'");
        db::execute("delete from qr_schema");
        db::execute("insert into qr_schema(version) values(28)");
        QVERIFY(schema::upgradeIfOlder());
        QCOMPARE(db::scalar(has).toInt(), 0);
        QVERIFY(db::exists(qrtest::onPostgres()
                               ? "select 1 from pg_class where relname = 'ix_mat_xchumt_store'"
                               : "select 1 from sqlite_master where type = 'index' and name = 'ix_mat_xchumt_store'"));
    }

    // The records a row may hold once no audited document moves it are found by warehouse
    // through an index of their own, made on upgrade (the server's after the commit): filed under
    // no document or in the filer's un-audit direction, whatever the table name's letter case.
    void looseAdjustmentsIndexedOnUpgrade()
    {
        const QList<std::tuple<QString, QString, int, bool>> heads{
            {"R1", "Mat_RKdt", 1, false},  {"R2", "Mat_RKdt", -1, true},   {"", "Mat_RKdt", 1, true},
            {"S1", "mat_xchudt", -1, false}, {"S2", "Mat_Xchudt", 1, true}, {"Y1", "MAT_YKDT", -1, false},
            {"L1", "Mat_LLdt", -1, false}, {"P1", "Mat_PDdt", 1, true},    {"T1", "Mat_TLdt", 1, false}};
        QStringList loose;
        int n = 0;
        for (const auto& [src, table, sllx, isLoose] : heads) {
            const QString lsh = QStringLiteral("H%1").arg(++n);
            db::execute("insert into Mat_KCTZmt(lsh, orderdate, storeno, flag, srclsh, srctable, sllx) "
                        "values(:l, '2026-02-02', '01', '1', :s, :t, :d)",
                        {{"l", lsh}, {"s", src}, {"t", table}, {"d", sllx}});
            if (isLoose) loose << lsh;
        }
        db::execute("insert into Mat_KCTZmt(lsh, orderdate, storeno, flag, srclsh, srctable, sllx) "
                    "values('H0', '2026-02-02', '01', '1', null, 'Mat_RKdt', 1)");
        loose.prepend("H0");
        // Every line table the postings write, in the direction of its audit and against it: the
        // condition names its tables apart from the postings' own list and must keep to it.
        for (const proc::posting::LineTable& t : proc::posting::kLineTables)
            for (const int sllx : {t.audit, -t.audit}) {
                const QString lsh = QStringLiteral("K%1").arg(++n);
                db::execute("insert into Mat_KCTZmt(lsh, orderdate, storeno, flag, srclsh, srctable, sllx) "
                            "values(:l, '2026-02-02', '01', '1', 'D1', :t, :d)",
                            {{"l", lsh}, {"t", QString::fromLatin1(t.name)}, {"d", sllx}});
                if (sllx != t.audit) loose << lsh;
            }
        std::sort(loose.begin(), loose.end());
        const QString found = "select lsh from Mat_KCTZmt where storeno = '01' and " + schema::looseAdjustment() + " order by lsh";
        QCOMPARE(qrtest::rowsText(found), loose);
        const auto indexed = [] {
            return qrtest::onPostgres()
                ? db::scalar("select count(*) from pg_class c join pg_index i on i.indexrelid = c.oid "
                             "where c.relname = 'ix_mat_kctzmt_loose' and i.indisvalid and i.indpred is not null").toInt()
                : db::scalar("select count(*) from sqlite_master where type = 'index' and name = 'ix_mat_kctzmt_loose'").toInt();
        };
        QCOMPARE(indexed(), 1);
        if (!qrtest::onPostgres())
            QVERIFY(qrtest::rowsText("explain query plan " + found).join(' ').contains("ix_mat_kctzmt_loose"));
        db::execute("DROP INDEX ix_mat_kctzmt_loose");
        db::execute("delete from qr_schema");
        db::execute("insert into qr_schema(version) values(23)");
        QVERIFY(schema::upgradeIfOlder());
        QCOMPARE(indexed(), 1);
        QCOMPARE(qrtest::rowsText(found), loose);
    }

    // A database of version 18 loses, with its upgrade, the table of what its postings kept for
    // their opposite (with its indexes) and the stock value adjustments held aside uncounted
    // (header and lines); the counted ones and the stock rows stay as they were.
    void upgradeDropsKeptPostingsAndUncountedAdjustments()
    {
        const auto keptPostings = [] {
            return qrtest::onPostgres()
                ? db::scalar("select count(*) from pg_class where relname like 'mat\\_kcundo%' or relname like 'ix\\_mat\\_kcundo%'").toInt()
                : db::scalar("select count(*) from sqlite_master where lower(name) like '%kcundo%'").toInt();
        };
        QCOMPARE(keptPostings(), 0);
        // The table as earlier versions made it.
        db::execute("CREATE TABLE Mat_KCundo (ord INTEGER, lsh VARCHAR(40) NOT NULL, srctable VARCHAR(40) NOT NULL, "
                    "sllx INTEGER NOT NULL, storeno VARCHAR(40) NOT NULL, matno VARCHAR(40) NOT NULL, body TEXT)");
        db::execute("CREATE INDEX ix_mat_kcundo_lsh ON Mat_KCundo(lsh, srctable)");
        db::execute("CREATE INDEX ix_mat_kcundo_row ON Mat_KCundo(storeno, matno)");
        if (qrtest::onPostgres()) db::execute("ALTER TABLE Mat_KCundo SET (fillfactor = 50)");
        QCOMPARE(keptPostings(), 3);
        db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) values('01','G1',2,3,6),('02','G1',1,4.5,4.5)");
        db::execute("insert into Mat_KCundo(lsh, srctable, sllx, storeno, matno, body) "
                    "values('R1','Mat_RKdt',1,'01','G1','2|6.00'),('S1','mat_xchudt',-1,'02','G1','1|4.50')");
        db::execute("insert into Mat_KCTZmt(lsh, orderdate, storeno, flag, srclsh, srctable, sllx) values"
                    "('R1-01-A1','2026-02-02','01','0','R1','Mat_RKdt',1),('S1-02-A1','2026-02-03','02','1','S1','mat_xchudt',-1)");
        db::execute("insert into Mat_KCTZdt(lsh, Matno, hsnum, num, price, almoney, flag) values"
                    "('R1-01-A1','G1',0,0,3,2.5,'0'),('S1-02-A1','G1',0,0,4.5,-1.25,'1')");
        const QStringList stock = qrtest::rowsText("select storeno, matno, num, price, alMoney from mat_kc order by storeno");
        db::execute("delete from qr_schema");
        db::execute("insert into qr_schema(version) values(18)");
        QVERIFY(schema::upgradeIfOlder());
        QCOMPARE(keptPostings(), 0);
        QCOMPARE(qrtest::rowsText("select lsh from Mat_KCTZmt"), QStringList{"S1-02-A1"});
        QCOMPARE(qrtest::rowsText("select lsh, almoney from Mat_KCTZdt"), QStringList{"S1-02-A1|-1.25"});
        QCOMPARE(qrtest::rowsText("select storeno, matno, num, price, alMoney from mat_kc order by storeno"), stock);
    }

    // The server refuses a line written under an audited header of a carried-over month, asked of
    // the header the line leaves and the one it goes to; a held header's lines and a later month's
    // stay free. One row per locked header; a transfer is closed by either of its warehouses.
    void linesOfACarriedOverMonthAreRefused_data()
    {
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("closedBy");
        for (const auto& [head, free] : schema::periodLocked()) QTest::newRow(qPrintable(head)) << head << "storeno";
        QTest::newRow("Mat_YKmt, its in warehouse") << "Mat_YKmt" << "storeRno";
    }
    void linesOfACarriedOverMonthAreRefused()
    {
        if (!qrtest::onPostgres()) QSKIP("held by the program's own check on SQLite");
        QFETCH(QString, head);
        QFETCH(QString, closedBy);
        const QString lines = head.left(head.size() - 2) + "dt";
        const bool two = closedBy == "storeRno";
        const auto header = [&](const QString& lsh, const QString& day, const QString& flag) {
            db::execute("insert into " + head + "(lsh, orderdate, storeno, " + (two ? "storeRno, " : "")
                            + "flag) values(:l, :d, :s, " + (two ? "'K1', " : "") + ":f)",
                        {{"l", lsh}, {"d", day}, {"s", two ? "K2" : "K1"}, {"f", flag}});
            db::execute("insert into " + lines + "(lsh, Matno) values(:l, 'G1')", {{"l", lsh}});
        };
        header("PC", "2020-01-20", "1");   // audited inside the month
        header("PH", "2020-01-20", "0");   // held
        header("PO", "2020-02-10", "1");   // audited after it
        db::execute("insert into Mat_jzmt(lsh, StoreNo, EndDate) values('JZ1', 'K1', '2020-01-31')");
        const QStringList refused{"insert into " + lines + "(lsh, Matno) values('PC', 'G2')",
                                  "insert into " + lines + "(lsh, Matno) values('pc', 'G2')",
                                  "update " + lines + " set Matno = 'G3' where lsh = 'PC'",
                                  "delete from " + lines + " where lsh = 'PC'",
                                  "update " + lines + " set lsh = 'PC' where lsh = 'PO'",
                                  "update " + lines + " set lsh = 'PO' where lsh = 'PC'"};
        for (const QString& sql : refused) {
            try {
                db::execute(sql);
                QFAIL(qPrintable("ran: " + sql));
            } catch (const db::DbError& e) {
                QVERIFY2(e.nativeCode() == "P0001", qPrintable(sql + " -> " + e.message()));
            }
        }
        for (const QString& sql : {"insert into " + lines + "(lsh, Matno) values('PH', 'G2')",
                                   "update " + lines + " set Matno = 'G3' where lsh = 'PH'",
                                   "update " + lines + " set lsh = 'PO' where lsh = 'PH'",
                                   "insert into " + lines + "(lsh, Matno) values('PO', 'G4')",
                                   "delete from " + lines + " where lsh = 'PO' and Matno = 'G4'"})
            db::execute(sql);
        QCOMPARE(db::scalar("select count(*) from " + lines + " where lsh = 'PC' and Matno = 'G1'").toInt(), 1);
        QCOMPARE(db::scalar("select count(*) from " + lines + " where lsh = 'PO'").toInt(), 3);
    }

    void textComparesWithoutCaseAndCodesAreUnique()
    {
        db::execute("insert into dict_employee(Emp_Code,Emp_Name,static) values('ab1','x','0')");
        QVERIFY(db::exists("select 1 from dict_employee where Emp_Code='AB1'"));
        try {
            db::execute("insert into dict_employee(Emp_Code,Emp_Name,static) values('AB1','y','0')");
            QFAIL("a code differing only in case was accepted");
        } catch (const db::DbError& e) {
            QCOMPARE(e.kind(), db::DbError::Unique);
        }
    }

    void identityKeyComesFromReturning()
    {
        const int a = db::insertReturning("insert into T_Operlog(Emp_code,Oper,lsh) values('a','修改','1') returning ord").toInt();
        const int b = db::insertReturning("insert into T_Operlog(Emp_code,Oper,lsh) values('a','删除','2') returning ord").toInt();
        QVERIFY(a > 0);
        QCOMPARE(b, a + 1);
        QVERIFY(db::toDateTime(db::scalar("select dt from T_Operlog where ord=:o", {{"o", a}})).isValid());
    }
};

QR_TEST_MAIN(TestSchema)
#include "tst_schema.moc"
