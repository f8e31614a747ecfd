/*
 * Checks how codes and numbers are made. NextCode is pure text arithmetic; ProposeNextCode and
 * AutoNewId build on the codes a column holds, while Get_Code, GetSerialNumber and GetKeyId draw
 * from stored counters. Each test starts from a fresh database, so the expected numbers are exact,
 * and within a test they depend on the order of the calls, since a draw moves its counter on.
 */
#include "tests/common/TestHarness.h"
#include "core/Codes.h"
#include "core/UMyUtils.h"
#include <QSet>
#include <QSqlError>
#include <QThread>
#include <atomic>

class TestCodes : public QObject {
    Q_OBJECT

    void addEmployees(const QStringList& codes, const QString& dept = {})
    {
        for (const QString& c : codes)
            db::execute("insert into dict_employee(Emp_Code, Emp_Name, Dept_No) values(:c, :c, :d)",
                        {{"c", c}, {"d", dept.isEmpty() ? QVariant() : QVariant(dept)}});
    }

private slots:
    void init() { qrtest::freshDatabase(); }

    void nextCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("next");
        // The digits at the end are counted up with their width kept, and grow only when full:
        // 0099 gives 0100, 999 gives 1000. Without digits a 1 is appended, and an empty code stays
        // empty. A minus belongs to the prefix, so -9 gives -10.
        const QList<QPair<const char*, const char*>> cases = {
            {"", ""},          {"A", "A1"},       {"AB-", "AB-1"},   {"009", "010"},     {"0099", "0100"},
            {"A19", "A20"},    {"0", "1"},        {"9", "10"},       {"999", "1000"},    {"A9", "A10"},
            {"A99", "A100"},   {"0999", "1000"},  {"A0999", "A1000"}, {"-9", "-10"},    {"Z", "Z1"},
            {"1099", "1100"},  {"A12", "A13"},    {"0000009", "0000010"},
            // digit runs beyond 32 bits need no conversion
            {"69012345678999", "69012345679000"}, {"X99999999999", "X100000000000"},
        };
        // An empty code would leave its row without a name.
        for (const auto& c : cases) QTest::newRow(c.first[0] ? c.first : "empty") << c.first << c.second;
    }
    void nextCode()
    {
        QFETCH(QString, code);
        QFETCH(QString, next);
        QCOMPARE(NextCode(code), next);
    }

    // The greatest code of the dominant width and series, never the text-greatest one.
    void proposalIgnoresOtherWidthsAndSeries()
    {
        QCOMPARE(ProposeNextCode("dict_employee", "Emp_Code"), QString("001"));   // only "Admin"
        // Nine plain codes of three digits outweigh 1000 and 99, so 009 leads to 010. In series A
        // the greatest is A8.
        addEmployees({"001", "002", "003", "004", "005", "006", "007", "008", "009", "1000", "99", "A7", "A8"});
        QCOMPARE(ProposeNextCode("dict_employee", "Emp_Code"), QString("010"));
        // Column name and series are given in another letter case, yet the proposal follows the
        // stored codes: A9, not a9. Series B holds nothing and starts at B001 in the dominant
        // width.
        QCOMPARE(ProposeNextCode("dict_employee", "emp_code", "a"), QString("A9"));
        QCOMPARE(ProposeNextCode("dict_employee", "Emp_Code", "B"), QString("B001"));
        // a proposal never names a code that exists
        addEmployees({"010"});
        QCOMPARE(ProposeNextCode("dict_employee", "Emp_Code"), QString("011"));
        // a filter narrows the rows; the first code of the caller on an empty range
        addEmployees({"0000001", "0000002"}, "M");
        // Department M holds 0000001 and 0000002, so 0000003 follows; department Z has no rows, so
        // the caller's first code comes back unchanged.
        QCOMPARE(ProposeNextCode("dict_employee", "Emp_Code", {}, "0000001", Filter{" and Dept_No = :d", {{"d", "M"}}}),
                 QString("0000003"));
        QCOMPARE(ProposeNextCode("dict_employee", "Emp_Code", {}, "0000001", Filter{" and Dept_No = :d", {{"d", "Z"}}}),
                 QString("0000001"));
    }

    // The tree and supplier windows go on after the greatest code in the database's order,
    // whatever its series and width, within the filter; never to a code the column holds.
    void proposalAfterTheGreatest_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("empty") << QStringList() << "0001";
        QTest::newRow("other widths and series") << QStringList{"0001", "0009", "A1"} << "A2";
        // Compared without regard to case, B1 is greater than a5; by bytes a5 would win and give
        // a6.
        QTest::newRow("letter case") << QStringList{"a5", "B1"} << "B2";
        // A9 is the greatest as text, its successor A10 exists, and so the proposal moves on to
        // A11.
        QTest::newRow("next one taken") << QStringList{"A10", "A9"} << "A11";
    }
    void proposalAfterTheGreatest()
    {
        QFETCH(QStringList, codes);
        QFETCH(QString, proposed);
        for (const QString& c : codes)
            db::execute("insert into baseSupplier(SupplierNo,SupplierName,Lb) values(:c,:c,'01')", {{"c", c}});
        // Lies outside the filter on every row; if the filter were ignored, Z10 would be proposed.
        db::execute("insert into baseSupplier(SupplierNo,SupplierName,Lb) values('Z9','Z9','02')");
        QCOMPARE(ProposeNextCode("baseSupplier", "SupplierNo", {}, "0001", Filter{" and Lb = :lb", {{"lb", "01"}}},
                                 ProposeAfter::Greatest),
                 proposed);
    }

    void proposalRefusesUnknownNames()
    {
        // The first two carry SQL inside a name, the third is well formed but does not exist; each
        // must end in a DbError.
        for (const auto& tc : QList<QPair<QString, QString>>{{"dict_employee; drop table T_Operlog", "Emp_Code"},
                                                              {"dict_employee", "Emp_Code from T_Operlog --"},
                                                              {"no_such_table", "code"}}) {
            QVERIFY_THROWS_EXCEPTION(db::DbError, ProposeNextCode(tc.first, tc.second));
        }
        QVERIFY(db::scalar("select count(*) from T_Operlog").isValid());   // nothing ran
    }

    void autoNewId()
    {
        QString code;
        QVERIFY(AutoNewId("dict_employee", "Emp_Code", code));
        QCOMPARE(code, QString("001"));
        // Width three dominates with 001 and 002, so 0100 and A5 do not count and 003 follows.
        addEmployees({"001", "002", "0100", "A5"});
        code.clear();
        QVERIFY(AutoNewId("dict_employee", "Emp_Code", code));
        QCOMPARE(code, QString("003"));
        // a code given is the start; a greater code of its width that exists is not handed out again
        code = "A1";
        QVERIFY(AutoNewIdEx("dict_employee", "Emp_Code", code, {}));
        QCOMPARE(code, QString("A6"));
        code = "001";
        // The filter hides 002, so 001 is the greatest code seen and 002 is returned although the
        // table holds it: the filter also limits which codes count as taken.
        QVERIFY(AutoNewIdEx("dict_employee", "Emp_Code", code, Filter{" and Emp_Code <> :x", {{"x", "002"}}}));
        QCOMPARE(code, QString("002"));
        try {
            QString c;
            AutoNewId("nope", "Emp_Code", c);
            QFAIL("no error");
        } catch (const EMyUtilsError& e) {
            QCOMPARE(e.message(), QString("自动生成编码失败"));
        }
    }

    void getCodeNumbers()
    {
        QSet<QString> seen;
        for (int i = 0; i < 300; ++i) {
            const QString n = proc::Get_Code("MRSTOR");
            // Thirteen characters are two letters of the key, six of the date and five digits, as
            // in CZ 991231 00008.
            QVERIFY2(n.size() <= 13, qPrintable(n));
            QVERIFY(n.startsWith("MR"));
            QVERIFY2(!seen.contains(n), qPrintable(n));
            seen.insert(n);
        }
        // keys keep their own counters
        const QString other = proc::Get_Code("XSSTOR");
        QVERIFY(other.startsWith("XS"));
        QVERIFY(other.endsWith("00001"));
    }

    // A clock set back or a full day never repeats a number.
    void getCodeClockBackAndFullDay()
    {
        // The first draw creates the counter row that the updates below change.
        proc::Get_Code("CZSTOR");
        db::execute("update Sys_CodeNo set curday = '20991231', curno = 7 where instr = 'CZSTOR'");
        // The stored day lies ahead of the clock and is kept, so 7 is followed by 8 on that day.
        QCOMPARE(proc::Get_Code("CZSTOR"), QString("CZ99123100008"));
        db::execute("update Sys_CodeNo set curno = 99999 where instr = 'CZSTOR'");
        // After 99999 the counter moves to the next day, 1 January 2100, whose two-digit year is
        // 00, and begins again at 1.
        QCOMPARE(proc::Get_Code("CZSTOR"), QString("CZ00010100001"));
    }

    // A number drawn in a transaction that is rolled back is drawn again; none is lost to a
    // committed document.
    void getCodeInCallersTransaction()
    {
        QString first;
        {
            // Leaves its scope without a commit, which rolls the draw back.
            db::Transaction t;
            first = proc::Get_Code("PDSTOR");
        }
        QCOMPARE(proc::Get_Code("PDSTOR"), first);
        QVERIFY(proc::Get_Code("PDSTOR") != first);
    }

    // Eight cash desks drawing at once.
    void getCodeConcurrent()
    {
        if (!qrtest::onPostgres()) QSKIP("concurrent connections: PostgreSQL round");
        constexpr int Threads = 8, Each = 500;
        // Sized beforehand, so each desk appends only to its own list and no lock is needed; the
        // failure count is shared and therefore atomic.
        QList<QStringList> drawn(Threads);
        std::atomic<int> failures{0};
        failures += qrtest::runDesks(Threads, [&](int t, QSqlDatabase& c) {
            for (int i = 0; i < Each; ++i) {
                try {
                    drawn[t] << proc::Get_Code(c, "MRSTOR");
                } catch (const db::DbError&) {
                    ++failures;
                }
            }
        });
        QCOMPARE(failures.load(), 0);
        QSet<QString> all;
        for (const QStringList& l : drawn) for (const QString& n : l) all.insert(n);
        // 4000 distinct numbers rule out duplicates, and a counter standing at exactly 4000 rules
        // out gaps.
        QCOMPARE(all.size(), Threads * Each);
        QCOMPARE(db::scalar("select curno from Sys_CodeNo where instr = 'MRSTOR'").toInt(), Threads * Each);
    }

    void serialNumber()
    {
        QString n;
        QVERIFY(GetSerialNumber("P", "01", n, 3));
        QCOMPARE(n, QString("P01001"));
        // Length 0 falls back to a default, here two digits. The counter goes on from the call
        // before, whatever the width: 001, then 02. Shop 02 counts on its own.
        QVERIFY(GetSerialNumber("P", "01", n, 0));   // SerialLen
        QCOMPARE(n, QString("P0102"));
        QVERIFY(GetSerialNumber("P", "02", n, 3));
        QCOMPARE(n, QString("P02001"));
        const QList<QPair<QStringList, QString>> refusals = {
            {{"", "01", "3"}, "输入的参数不合法"},
            {{"P", "01", "-1"}, "输入的参数不合法"},
            {{"PPPPPPPPPP", "0101", "3"}, "输入的参数不合法"},
            {{"Q", "01", "1"}, "参数所在dict_Parameter表不合法"},   // after nine
        };
        // Uses up the nine numbers that one digit allows, so that the last refusal in the list is
        // due.
        for (int i = 0; i < 9; ++i) QVERIFY(GetSerialNumber("Q", "01", n, 1));
        QCOMPARE(n, QString("Q019"));
        for (const auto& r : refusals) {
            QString out = "unchanged";
            try {
                GetSerialNumber(r.first[0], r.first[1], out, r.first[2].toInt());
                QFAIL("no refusal");
            } catch (const EMyUtilsError& e) {
                QCOMPARE(e.message(), r.second);
            }
            // A refusal must leave the caller's variable as it was.
            QCOMPARE(out, QString("unchanged"));
        }
    }

    void keyId()
    {
        for (int i = 0; i < 3; ++i)
            db::execute("insert into T_Operlog(Emp_code, Oper) values('Admin', 'x')");
        const int maxOrd = db::scalar("select max(ord) from T_Operlog").toInt();
        const int k1 = GetKeyId("T_Operlog", "ord");
        QCOMPARE(k1, maxOrd + 1);
        // Names in another letter case reach the same counter, which moves on although no row was
        // inserted in between.
        QCOMPARE(GetKeyId("t_operlog", "ORD"), maxOrd + 2);
        const QList<QPair<QStringList, QString>> missing = {
            {{"T_Operlog", "nope"}, "缺少字段 nope !\n"},
            {{"NoTable", "ord"}, "缺少表名 NoTable !\n缺少字段 ord !\n"},
        };
        for (const auto& m : missing) {
            try {
                GetKeyId(m.first[0], m.first[1]);
                QFAIL("no error");
            } catch (const EquObjError& e) {
                QCOMPARE(e.message(), m.second);
            }
        }
        // Closed last, because nothing in this test can query afterwards. Without a connection the
        // error is still an EquObjError, not a DbError.
        db::close();
        try {
            GetKeyId("T_Operlog", "ord");
            QFAIL("no error");
        } catch (const EquObjError& e) {
            QVERIFY(e.message().contains("已开通的数据库连接路径"));
        }
    }
};

QR_TEST_MAIN(TestCodes)
#include "tst_codes.moc"
