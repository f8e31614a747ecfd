#include "tests/common/TestHarness.h"
#include "db/schema/Schema.h"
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
