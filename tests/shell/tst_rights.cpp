/*
 * Checks rights and data scope against real rows: which of fifteen rights an operator holds on a
 * window or menu entry, which documents a restricted operator may see, and which dates are closed
 * for a store. Helpers insert menu entries, grants and documents; the tests compare answers with
 * literals. Scope conditions are run inside a real select, so their SQL text and bound values are
 * tested together. The rights functions take the operator as an argument, whereas data scope reads
 * it from the session, which must be set before the fragment is built.
 */
#include "tests/common/TestHarness.h"
#include "db/schema/Schema.h"
#include "core/UMyUtils.h"
#include "core/powerCK.h"

// Menu captions and the fifteen rights granted on each.
using Grants = QList<std::pair<QString, QString>>;

// Helpers come first and stay outside the slots section, since Qt Test would run a private slot
// without arguments as a test.
class TestRights : public QObject {
    Q_OBJECT

    // A menu entry of our own whose rights key is the window name.
    void addWindow(const QString& sn, const QString& frmId)
    {
        // :f is bound once and used for both Frm_ID and Power_ID, which makes the window name its
        // own rights key.
        db::execute("insert into Modules(SN,Frm_Name,ParentID,syscode,Sort,flag,Frm_ID,Power_ID) "
                    "values(:sn,:n,'0','1',0,'1',:f,:f)",
                    {{"sn", sn}, {"n", "test " + frmId}, {"f", frmId}});
    }
    // rights: fifteen characters, position 1 first.
    void grant(const QString& emp, const QString& sn, const QString& rights)
    {
        // Builds one placeholder per rights column, :r0 to :r14, so character i of rights lands in
        // PowerColumns()[i]. Column names cannot be bound and are joined into the text. A string
        // shorter than the column list would be read past its end.
        db::Params p{{"emp", emp}, {"sn", sn}};
        QStringList names;
        for (int i = 0; i < PowerColumns().size(); ++i) {
            names << ":r" + QString::number(i);
            p.insert("r" + QString::number(i), QString(rights[i]));
        }
        db::execute("insert into Operator(syscode,Emp_Code,SN," + PowerColumns().join(',') + ") values('1',:emp,:sn,"
                        + names.join(',') + ")",
                    p);
    }

    // Runs the condition over the documents and returns their numbers in a fixed order. 1=1 gives
    // the appended clause something to follow, and an empty fragment leaves all documents. Columns
    // must be written with the alias a.
    QStringList docs(const SqlFragment& f)
    {
        QStringList out;
        db::Rows q = db::exec("select a.no from tdoc a where 1=1" + f.andClause() + " order by a.no", f.params);
        while (q.next()) out << q.value(0).toString();
        return out;
    }

    // Categories 01 > 0101 > 010101 > 01010101, 02 (NULL parent) > 0201, 03; documents over them;
    // op1 holds sites C1 (and C2 of another system), brand B1, categories 01 and 02, ten days back.
    void scopeFixture()
    {
        db::execute(schema::expand("create table if not exists basemats_lb(codeno {TEXT} primary key, "
                                   "codename {TEXT}, parentid {TEXT})",
                                   db::engine()));
        // The dash stands for a NULL parent and the empty string for an empty one, so both ways of
        // storing a top-level category are covered.
        const QList<QStringList> lb{{"01", "饮料", ""},  {"0101", "果汁", "01"},   {"010101", "橙汁", "0101"},
                                    {"01010101", "鲜橙", "010101"}, {"02", "食品", "-"}, {"0201", "饼干", "02"},
                                    {"03", "日用", ""}};
        for (const QStringList& r : lb)
            db::execute("insert into basemats_lb(codeno,codename,parentid) values(:c,:n,:p)",
                        {{"c", r[0]}, {"n", r[1]}, {"p", r[2] == "-" ? QVariant() : QVariant(r[2])}});
        db::execute(schema::expand("create table tdoc(no {TEXT}, counterno {TEXT}, brand {TEXT}, xiaolb {TEXT}, "
                                   "dt {DATETIME})",
                                   db::engine()));
        const QDate today = db::serverNow().date();
        // The last value is the age in days. Mixed letter case in c1 and b1 checks caseless
        // matching, and ages 10 and 11 lie on either side of op1's limit.
        const QList<std::tuple<QString, QString, QString, QString, int>> d{
            {"d1", "C1", "B1", "0101", 3},   {"d2", "c1", "B2", "010101", 10}, {"d3", "C2", "B1", "0201", 11},
            {"d4", "C3", "b1", "03", 0},     {"d5", "C1", "B3", "01010101", 20}, {"d6", "C4", "B4", "02", 1}};
        // With the time at 23:59:59, d3 is eleven days old yet only a second short of the tenth
        // day back, so a limit that is off by a second would show.
        for (const auto& [no, c, b, lb2, back] : d)
            db::execute("insert into tdoc(no,counterno,brand,xiaolb,dt) values(:no,:c,:b,:l,:dt)",
                        {{"no", no}, {"c", c}, {"b", b}, {"l", lb2},
                         {"dt", QDateTime(today.addDays(-back), QTime(23, 59, 59))}});
        db::execute("insert into Oper_Counter(syscode,Emp_Code,CounterNO) values('1','op1','C1')");
        // Same operator under another syscode: C2 must not widen op1's sites, so d3 stays hidden
        // in the counter rows.
        db::execute("insert into Oper_Counter(syscode,Emp_Code,CounterNO) values('2','op1','C2')");
        db::execute("insert into Oper_Counter(syscode,Emp_Code,CounterNO) values('1','op2','C3')");
        db::execute("insert into Oper_Brand(syscode,Emp_Code,Brand) values('1','op1','B1')");
        db::execute("insert into Oper_Brand(syscode,Emp_Code,Brand) values('1','op2','B3')");
        db::execute("insert into Oper_matlb(syscode,Emp_Code,LbNO) values('1','op1','01')");
        db::execute("insert into Oper_matlb(syscode,Emp_Code,LbNO) values('1','op1','02')");
        // 0101 is not a top-level category, so this grant gives op2 nothing under matlb.
        db::execute("insert into Oper_matlb(syscode,Emp_Code,LbNO) values('1','op2','0101')");
        db::execute("insert into Oper_lshDT(syscode,Emp_Code,Days) values('1','op1',10)");
    }

private slots:
    void init()
    {
        qrtest::freshDatabase();
        ResetUnitStart();
    }
    // Qt Test calls this after each test and data row, also when a check failed and the test
    // returned early.
    void cleanup() { ResetUnitStart(); }

    void powerStringAndSingleRights()
    {
        addWindow("T91", "TfrmTestA");
        addWindow("T92", "TfrmTestB");
        // Position 14 holds 2 instead of 1. The power string reports it as 1, so callers can
        // compare with 1 whatever non-zero value is stored.
        grant("op1", "T91", "101010101010120");
        grant("op2", "T92", "111111111111111");

        QCOMPARE(GetPowerStr("op1", "TfrmTestA"), QString("101010101010110"));
        QCOMPARE(GetPowerStr("OP1", "tfrmtesta"), QString("101010101010110"));   // caseless keys
        // Not granted on that window, unknown window, unknown operator: fifteen "0", never empty.
        for (const auto& [emp, frm] : QList<std::pair<QString, QString>>{
                 {"op1", "TfrmTestB"}, {"op2", "TfrmTestA"}, {"op1", "Nothing"}, {"nobody", "TfrmTestA"}}) {
            QCOMPARE(GetPowerStr(emp, frm), QString(15, '0'));
            for (int i = 1; i <= 15; ++i) QVERIFY(!CheckPower(emp, frm, i));
        }
        const QString str = GetPowerStr("op1", "TfrmTestA");
        for (int i = 0; i < 15; ++i) {
            // Rights count from 1 while string and column list count from 0, hence i + 1. The next
            // check asks by column name in lower case, which must give the same answer.
            QCOMPARE(CheckPower("op1", "TfrmTestA", i + 1), str[i] == '1');
            QCOMPARE(CheckPower("op1", "TfrmTestA", PowerColumns()[i].toLower()), str[i] == '1');
        }
        QVERIFY(CheckPower("op1", "TfrmTestA", "GaiUncheckNo") == false);
        QVERIFY(CheckPower("op1", "TfrmTestA", "GaicheckNo"));   // "2": anything but "0" grants

        // Admin in any letter case holds every right, with or without rows.
        QCOMPARE(GetPowerStr("ADMIN", "TfrmTestA"), QString(15, '1'));
        QVERIFY(CheckPower("admin", "Nothing", "DelNO"));

        // An unknown name or number throws instead of answering false, so a mistyped right shows
        // up as an error and not as a missing grant.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, CheckPower("op1", "TfrmTestA", "AddNo;drop"));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, CheckPower("op1", "TfrmTestA", 16));
    }

    // Rights are per menu entry. A key shared by several entries (a document and its queries,
    // captions of one window) gives a window known only by its key the rights of the key's own
    // entries, a right held only when each of them grants it; never one given through another.
    // A window opened from an entry has exactly that entry's rights.
    void rightsArePerEntry_data()
    {
        QTest::addColumn<Grants>("grants");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("keyRights");
        const QString none(15, '0'), unaudit = "000010000000000", all(15, '1');
        using G = Grants;
        // The desk has an explicit row without rights, so the un-audit right at position 5 of its
        // query must not leak into the shared key.
        QTest::newRow("un-audit taken from the desk, kept by its query")
            << G{{"Pos零售", none}, {"Pos零售查询", unaudit}} << "frmMat_XchuPos" << none;
        QTest::newRow("un-audit given to the desk only")
            << G{{"Pos零售", unaudit}, {"Pos零售查询", none}, {"Pos零售统计", none}} << "frmmat_xchupos" << unaudit;
        // Here the desk has no grant row at all, which must count the same as a row of zeros.
        QTest::newRow("the query alone grants nothing to the desk")
            << G{{"Pos零售查询", all}} << "frmMat_XchuPos" << none;
        // Position 1 is granted by the first caption only and position 3 by the second only;
        // position 2 is granted by both and is the one that remains.
        QTest::newRow("two captions of one window: what both grant")
            << G{{"VIP挂失", "110000000000000"}, {"VIP停用", "011000000000000"}} << "frmVip_GS" << "010000000000000";
        QTest::newRow("a key without a window of its name: its entry")
            << G{{"商品库存查询", "000000001000000"}} << "frmMat_kcQ" << "000000001000000";
    }
    void rightsArePerEntry()
    {
        QFETCH(Grants, grants);
        QFETCH(QString, key);
        QFETCH(QString, keyRights);
        // Looks up the SN by caption, limited to seven-character SNs. An empty result means no
        // such entry, which is checked before granting so that a renamed caption fails clearly.
        const auto snOf = [](const QString& caption) {
            return db::text(db::scalar("select SN from Modules where Frm_Name = :c and length(SN) = 7", {{"c", caption}}));
        };
        for (const auto& [caption, rights] : grants) {
            QVERIFY2(!snOf(caption).isEmpty(), qPrintable(caption));
            grant("op1", snOf(caption), rights);
        }
        QCOMPARE(GetPowerStr("op1", key), keyRights);
        for (int i = 1; i <= 15; ++i) QCOMPARE(CheckPower("op1", key, i), keyRights[i - 1] == '1');
        // Asked by SN, each entry reports exactly what was granted on it, even where the shared
        // key above yields less.
        for (const auto& [caption, rights] : grants) QCOMPARE(EntryPowerStr("op1", snOf(caption)), rights);
        // Nothing was granted to op2, so the answer is fifteen zeros; admin needs no rows and gets
        // fifteen ones.
        QCOMPARE(EntryPowerStr("op2", snOf(grants.first().first)), QString(15, '0'));
        QCOMPARE(EntryPowerStr("admin", snOf(grants.first().first)), QString(15, '1'));
        const QString first = grants.first().first;
        // Joins Modules to itself through ParentID to get the caption of the group that the entry
        // hangs under.
        const QString group = db::text(db::scalar("select g.Frm_Name from Modules m join Modules g on g.SN = m.ParentID "
                                                  "where m.SN = :s",
                                                  {{"s", snOf(first)}}));
        // Caption and group together lead back to the SN; a group that does not match gives an
        // empty string, not an entry from elsewhere.
        QCOMPARE(MenuEntrySn(first, group), snOf(first));
        QCOMPARE(MenuEntrySn(first, "no such group"), QString());
    }

    void rightsFollowTheRowsAtOnce()
    {
        addWindow("T91", "TfrmTestA");
        grant("op1", "T91", "000000000000000");
        QVERIFY(!CheckPower("op1", "TfrmTestA", "AddNo"));
        // Changes the row directly, with no reset in between, so the next call only passes if
        // rights are read anew. AddNo is position 1 and TallyNo position 11 of the string below.
        db::execute("update Operator set AddNo='1', TallyNo='1' where Emp_Code='op1'");
        QVERIFY(CheckPower("op1", "TfrmTestA", "AddNo"));
        QCOMPARE(GetPowerStr("op1", "TfrmTestA"), QString("100000000010000"));
    }

    void dataScopeFiltersRealRows_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QStringList>("op1");
        const QStringList all{"d1", "d2", "d3", "d4", "d5", "d6"};
        // This kind puts no limit on the documents: all six are expected, even for an operator
        // without any scope rows.
        QTest::newRow("lshdt_mt") << "lshdt_mt" << "a.dt" << all;
        // Ten days back from today keeps d2 at exactly 10 days and drops d3 at 11 and d5 at 20.
        QTest::newRow("lshdt_bb") << "lshdt_bb" << "a.dt" << QStringList{"d1", "d2", "d4", "d6"};
        QTest::newRow("Brand") << "BRAND" << "a.brand" << QStringList{"d1", "d3", "d4"};
        QTest::newRow("counter") << "counter" << "a.counterno" << QStringList{"d1", "d2", "d5"};
        QTest::newRow("baseZG") << "baseZG" << "a.counterno" << QStringList{"d1", "d2", "d5"};
        // Compares with the granted codes themselves, without their subcategories: 01 has no
        // document of its own and 02 has d6.
        QTest::newRow("basemats_lb") << "basemats_lb" << "a.xiaolb" << QStringList{"d6"};
        // Whole subtrees of the granted top-level categories, three levels deep.
        QTest::newRow("matlb") << "Matlb" << "a.xiaolb" << QStringList{"d1", "d2", "d3", "d6"};
        QTest::newRow("other kind keeps the caller's") << "nosuch" << "a.no" << QStringList{"d2"};
    }

    void dataScopeFiltersRealRows()
    {
        QFETCH(QString, kind);
        QFETCH(QString, column);
        QFETCH(QStringList, op1);
        scopeFixture();
        // The caller's own condition selects d2 alone. Known kinds replace it, as Brand shows by
        // returning d1, d3 and d4; only an unknown kind passes it through.
        const SqlFragment callers{"a.no=:mine", {{"mine", "d2"}}};

        core::session().CurrUser.Emp_Code = "op1";
        QCOMPARE(docs(GetDataPower(kind, column, callers)), op1);

        core::session().CurrUser.Emp_Code = "aDmIn";
        // For Admin the caller's condition is dropped as well, so even the unknown kind returns
        // all six documents.
        QCOMPARE(docs(GetDataPower(kind, column, callers)), (QStringList{"d1", "d2", "d3", "d4", "d5", "d6"}));

        // A code that would break out of a pasted literal is only ever a value.
        core::session().CurrUser.Emp_Code = "x' or '1'='1";
        // An operator without scope rows sees nothing, apart from the kind that sets no limit and
        // the unknown kind that keeps the caller's condition.
        const QStringList none = kind == "lshdt_mt" ? QStringList{"d1", "d2", "d3", "d4", "d5", "d6"}
                                 : kind == "nosuch" ? QStringList{"d2"}
                                                    : QStringList{};
        QCOMPARE(docs(GetDataPower(kind, column, callers)), none);
    }

    void scopeFragmentsCombineInOneStatement()
    {
        scopeFixture();
        core::session().CurrUser.Emp_Code = "op1";
        // Sites give d1, d2, d5, brands give d1, d3, d4, and the day limit keeps d1, so the
        // intersection is d1. Each fragment brings one parameter, and their names must stay
        // distinct for all three to survive.
        SqlFragment where = GetDataPower("counter", "a.counterno");
        where &= GetDataPower("Brand", "a.brand");
        where &= GetDataPower("lshdt_bb", "a.dt");
        QCOMPARE(where.params.size(), 3);
        QCOMPARE(docs(where), QStringList{"d1"});
        // Another operator's scope in the same statement keeps its own value.
        core::session().CurrUser.Emp_Code = "op2";
        where &= GetDataPower("matlb", "a.xiaolb");   // op2 holds no top-level category
        QCOMPARE(docs(where), QStringList{});
        // For op2, site C3 gives d4 and brand B3 gives d5, so nothing meets both.
        QCOMPARE(docs(GetDataPower("counter", "a.counterno") && GetDataPower("Brand", "a.brand")), QStringList{});
        QCOMPARE(docs(GetDataPower("counter", "a.counterno")), QStringList{"d4"});

        // Two fragments that use one parameter name for different values cannot be merged;
        // throwing prevents one value from silently replacing the other.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, SqlFragment("a.no=:x", {{"x", "d1"}}) &= SqlFragment("a.no=:x", {{"x", "d2"}}));
        // The column argument has to be a plain column name; text that would close a bracket and
        // add its own condition is refused.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, GetDataPower("counter", "a.counterno) or (1=1"));
    }

    void periodLockAtTheBoundaries_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("closed");
        QTest::newRow("end date") << "S1" << QDate(2024, 1, 31) << true;
        QTest::newRow("inside a later period") << "S1" << QDate(2024, 2, 1) << true;
        QTest::newRow("last end date") << "S1" << QDate(2024, 2, 29) << true;
        QTest::newRow("day after") << "S1" << QDate(2024, 3, 1) << false;
        // Earlier than any period on record, yet closed: what counts is the store's latest end
        // date, not whether a period contains the day.
        QTest::newRow("long before") << "S1" << QDate(2020, 1, 1) << true;
        // Blanks around the store and its letter case are ignored, so this is S1 on its last
        // closed day.
        QTest::newRow("caseless, blanks") << " s1 " << QDate(2024, 2, 29) << true;
        QTest::newRow("other store end") << "S2" << QDate(2023, 12, 31) << true;
        QTest::newRow("other store after") << "S2" << QDate(2024, 1, 1) << false;
        // With no period on record for the store there is no end date to compare with, so even an
        // old date stays open.
        QTest::newRow("store without carry-over") << "S3" << QDate(2000, 1, 1) << false;
    }

    void periodLockAtTheBoundaries()
    {
        QFETCH(QString, store);
        QFETCH(QDate, date);
        QFETCH(bool, closed);
        // S1 has two periods ending 31 January and 29 February 2024, S2 one ending 31 December
        // 2023. The later S1 row decides: 29 February is closed and 1 March is open.
        const QList<std::tuple<QString, QString, QDate, QDate>> rows{
            {"JZ1", "S1", QDate(2024, 1, 1), QDate(2024, 1, 31)},
            {"JZ2", "S1", QDate(2024, 2, 1), QDate(2024, 2, 29)},
            {"JZ3", "S2", QDate(2023, 12, 1), QDate(2023, 12, 31)}};
        for (const auto& [lsh, s, b, e] : rows)
            db::execute("insert into Mat_jzmt(lsh,StoreNo,BeginDate,EndDate,YF,Man,Man_Na,ManDate,HjSL,HjJE) "
                        "values(:l,:s,:b,:e,'','Admin','管理员',getdate(),0,0)",
                        {{"l", lsh}, {"s", s}, {"b", b}, {"e", e}});
        QCOMPARE(CheckMatJz(store, date), closed);
    }
};

QR_TEST_MAIN(TestRights)
#include "tst_rights.moc"
