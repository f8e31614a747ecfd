#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "core/InUse.h"
#include "parties/Party.h"
#include <QDate>
#include <QRegularExpression>
#include <QSqlField>

// The party table and what surrounds it: one code over all kinds, the list view, the change
// log's copy of a row, the in-use check of a delete and the code and date rules.
namespace {

void addParty(const QString& code, const QString& stype, const db::Params& more = {})
{
    QStringList cols{"CounterNo", "CounterName", "Stype"}, marks{":c", ":n", ":s"};
    db::Params p{{"c", code}, {"n", "N" + code}, {"s", stype}};
    for (auto it = more.cbegin(); it != more.cend(); ++it) {
        cols << it.key();
        marks << ":" + it.key();
        p.insert(it.key(), it.value());
    }
    db::execute("insert into BaseCounter(" + cols.join(',') + ") values(" + marks.join(',') + ")", p);
}

QStringList columnsOf(const QString& table)
{
    QStringList out;
    const QSqlRecord r = db::connection().record(table.toLower());
    for (int i = 0; i < r.count(); ++i) out << r.fieldName(i).toLower();
    return out;
}

QString delCounter(const QString& code)
{
    QString bRet;
    proc::p_delCounter(code, bRet);
    return bRet;
}

// The child tables that go with the party: rows in them never keep it. Its pause requests are
// documents and do (see the list).
const char* const kChildTables[] = {"basecounter_SetMeal", "basecounter_psDate", "basecounter_lxfs",
                                    "basecounter_xm", "basecounter_ht"};

}

class TestPartyModel : public QObject {
    Q_OBJECT
private slots:
    void init() { qrtest::freshDatabase(); }

    void codeIsUniqueOverAllKinds_data()
    {
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("stype");
        QTest::newRow("member twice") << "0000001" << "4";
        QTest::newRow("site") << "0000001" << "1";
        QTest::newRow("settlement customer") << "0000001" << "5";
        QTest::newRow("other case") << "a0000001" << "5";
    }
    void codeIsUniqueOverAllKinds()
    {
        QFETCH(QString, second);
        QFETCH(QString, stype);
        addParty(second.startsWith('a') ? "A0000001" : "0000001", "4");
        QVERIFY_THROWS_EXCEPTION(db::DbError, addParty(second, stype));
        QCOMPARE(db::scalar("select count(*) from BaseCounter").toInt(), 1);
    }

    // Only the code and the kind are required; the flags and amounts have their defaults and a
    // party without dates stores none.
    void aPartyNeedsOnlyItsCodeAndKind()
    {
        db::execute("insert into BaseCounter(CounterNo, Stype) values('P1', '4')");
        const QSqlRecord r = db::records("select * from BaseCounter where CounterNo = 'P1'").value(0);
        QCOMPARE(r.value("Static").toString(), QString("0"));
        QCOMPARE(r.value("flag").toString(), QString("0"));
        QCOMPARE(r.value("mark").toInt(), 0);
        QCOMPARE(r.value("discount").toDouble(), 1.0);
        QCOMPARE(r.value("quota").toDouble(), 0.0);
        QCOMPARE(r.value("setMealHjje").toDouble(), 0.0);
        QVERIFY(r.value("BDate").isNull());
        QVERIFY(r.value("Edate").isNull());
        QVERIFY(!r.value("crdate").isNull());
        QVERIFY_THROWS_EXCEPTION(db::DbError, db::execute("insert into BaseCounter(CounterNo) values('P2')"));
        QVERIFY_THROWS_EXCEPTION(db::DbError, db::execute("insert into BaseCounter(Stype) values('4')"));
    }

    void viewShowsEveryColumnAndTheStoppedText_data()
    {
        QTest::addColumn<QString>("stat");
        QTest::addColumn<QString>("shown");
        QTest::newRow("stopped") << "1" << "√";
        QTest::newRow("in use") << "0" << "";
    }
    void viewShowsEveryColumnAndTheStoppedText()
    {
        QFETCH(QString, stat);
        QFETCH(QString, shown);
        addParty("P1", "4", {{"Static", stat}});
        QCOMPARE(columnsOf("v_baseCounter"), columnsOf("BaseCounter") << "static_na");
        QCOMPARE(db::scalar("select Static_na from v_baseCounter where CounterNo = 'P1'").toString(), shown);
    }

    // The snapshot of a save copies the row by its columns; the row of a delete carries only
    // the operator, the operation and the code.
    void changeLogHoldsACopyOfTheRow()
    {
        addParty("P1", "4",
                 {{"BDate", QDate(2024, 2, 29)}, {"quota", 12.5}, {"psDate", "星期日,星期三"}, {"Static", "1"}});
        QStringList data = columnsOf("BaseCounter");
        data.removeAll("ord");
        QCOMPARE(columnsOf("baseCounterLog").mid(1, data.size()), data);
        const QString cols = data.join(',');
        db::execute("insert into baseCounterLog(" + cols + ", Emp_code, Emp_name, Oper, Formname, dt) select " + cols
                        + ", :e, :n, '修改', :f, " + (qrtest::onPostgres() ? "LOCALTIMESTAMP(0)" : "datetime('now')")
                        + " from BaseCounter where CounterNo = :c",
                    {{"e", "001"}, {"n", "Admin"}, {"f", "会员维护"}, {"c", "P1"}});
        db::execute("insert into baseCounterLog(Emp_code, Emp_name, Oper, Formname, counterno) "
                    "values('001', 'Admin', '删除', '会员维护', 'P1')");

        const QList<QSqlRecord> rows = db::records("select * from baseCounterLog order by ord");
        QCOMPARE(rows.size(), 2);
        for (const QString& c : data)
            if (c != "crdate") QCOMPARE(rows[0].value(c), db::records("select * from BaseCounter").value(0).value(c));
        QCOMPARE(rows[0].value("Oper").toString(), QString("修改"));
        QCOMPARE(rows[1].value("CounterNo").toString(), QString("P1"));
        for (const QString& c : data)
            if (c != "counterno") QVERIFY2(rows[1].value(c).isNull(), qPrintable(c));
        QVERIFY(!rows[1].value("dt").isNull());
    }

    // Every column of the schema that names a party (a site, member or customer code) is one
    // the delete check reads; the party's own tables and the on-account customers' are not.
    void delCounterReadsEveryPartyColumnOfTheSchema()
    {
        static const QRegularExpression naming("^(oper)?counterno$|^cust_?no$", QRegularExpression::CaseInsensitiveOption);
        QStringList own{"basecounter", "basecounterlog", "basecounter_gz", "basecounter_gzlog"};
        for (const char* t : kChildTables) own << QString::fromLatin1(t).toLower();
        QSet<QString> listed, onAccount;
        for (const inuse::Ref& r : inuse::listed(inuse::Kind::Party))
            listed << (QString::fromLatin1(r.table) + "." + QString::fromLatin1(r.column)).toLower();
        // The on-account customers' columns name customers of their own table.
        for (const inuse::Ref& r : inuse::listed(inuse::Kind::GzCustomer))
            onAccount << (QString::fromLatin1(r.table) + "." + QString::fromLatin1(r.column)).toLower();
        QStringList missing;
        int found = 0;
        for (const QString& table : db::connection().tables(QSql::Tables)) {
            if (own.contains(table.toLower())) continue;
            for (const QString& column : columnsOf(table))
                if (naming.match(column).hasMatch() && !onAccount.contains(table.toLower() + "." + column)) {
                    ++found;
                    if (!listed.contains(table.toLower() + "." + column)) missing << table + "." + column;
                }
        }
        QVERIFY(found >= 10);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
    }

    void delCounterRefusesAPartyNamedInEachTable_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        for (const inuse::Ref& r : inuse::listed(inuse::Kind::Party))
            QTest::newRow(r.table) << QString::fromLatin1(r.table) << QString::fromLatin1(r.column);
    }
    void delCounterRefusesAPartyNamedInEachTable()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        addParty("P1", "4");
        addParty("P2", "1");
        QCOMPARE(delCounter("P1"), QString("0"));
        // A table a later subsystem brings counts once it is there.
        qrtest::referTo(table, column, "P1");
        QCOMPARE(delCounter("P1"), QString("1"));
        QCOMPARE(delCounter(" p1 "), QString("1"));
        QCOMPARE(delCounter("P2"), QString("0"));
    }

    void delCounterIgnoresThePartysOwnRows()
    {
        addParty("P1", "4");
        for (const char* t : kChildTables) {
            const QString table = QString::fromLatin1(t);
            const db::Params p{{"c", "P1"}};
            if (table == "basecounter_psDate") db::execute("insert into basecounter_psDate(counterno, psDay) values(:c, 1)", p);
            else if (table == "basecounter_xm") db::execute("insert into basecounter_xm(counterno, XM_no) values(:c, 'X1')", p);
            else db::execute("insert into " + table + "(counterno) values(:c)", p);
        }
        db::execute("insert into baseCounterLog(counterno, Oper) values('P1', '修改')");
        QCOMPARE(delCounter("P1"), QString("0"));
    }

    void reservedCodeIsRefused_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("refused");
        QTest::newRow("as kept") << "ckLs" << true;
        QTest::newRow("upper case") << "CKLS" << true;
        QTest::newRow("lower case, spaces") << " ckls " << true;
        QTest::newRow("longer") << "CKLS1" << false;
        QTest::newRow("other") << "0000001" << false;
    }
    void reservedCodeIsRefused()
    {
        QFETCH(QString, code);
        QFETCH(bool, refused);
        const auto r = party::checkNewCode(code);
        QCOMPARE(r.has_value(), refused);
        if (refused) QCOMPARE(r->message, QString("编码不能为ckls(为仓库零售而预备的编码)"));
    }

    void proposedCode_data()
    {
        QTest::addColumn<QString>("stype");
        QTest::addColumn<QStringList>("parties");   // "code:kind"
        QTest::addColumn<QString>("next");
        QTest::newRow("first member") << "4" << QStringList{} << "0000001";
        QTest::newRow("first settlement customer") << "5" << QStringList{"0000001:4"} << "00001";
        QTest::newRow("width kept") << "4" << QStringList{"0000009:4"} << "0000010";
        QTest::newRow("99999 goes on") << "4" << QStringList{"99999:4"} << "100000";
        QTest::newRow("series and width of most members") << "4" << QStringList{"0000001:4", "0000002:4", "A9:4"}
                                                          << "0000003";
        QTest::newRow("other kinds do not lead") << "4" << QStringList{"0000009:4", "0000050:1"} << "0000010";
        QTest::newRow("another kind's code is skipped") << "4" << QStringList{"0000009:4", "0000010:5"} << "0000011";
        QTest::newRow("settlement customers") << "5" << QStringList{"00001:5", "0000007:4"} << "00002";
    }
    void proposedCode()
    {
        QFETCH(QString, stype);
        QFETCH(QStringList, parties);
        QFETCH(QString, next);
        for (const QString& p : parties) addParty(p.section(':', 0, 0), p.section(':', 1));
        QCOMPARE(party::proposeCode(stype), next);
    }

    void emptyDatesAreStoredAsNull_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("stored");
        QTest::newRow("empty") << "" << QDate();
        QTest::newRow("blank") << "  " << QDate();
        QTest::newRow("a date") << "2024-02-29" << QDate(2024, 2, 29);
    }
    void emptyDatesAreStoredAsNull()
    {
        QFETCH(QString, text);
        QFETCH(QDate, stored);
        addParty("P1", "4", {{"BDate", party::dateValue(text)}, {"Cldate", party::dateValue(text)}});
        const QSqlRecord r = db::records("select BDate, Cldate from BaseCounter").value(0);
        for (const char* c : {"BDate", "Cldate"}) {
            QCOMPARE(r.value(c).isNull(), !stored.isValid());
            if (stored.isValid()) QCOMPARE(r.value(c).toDate(), stored);
        }
        QCOMPARE(db::scalar("select count(*) from BaseCounter where BDate is null").toInt(), stored.isValid() ? 0 : 1);
    }
};

QR_TEST_MAIN(TestPartyModel)
#include "tst_partymodel.moc"
