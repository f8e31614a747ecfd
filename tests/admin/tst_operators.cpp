/*
 * Checks who may hand which rights to whom, what saves, deletes and password resets write to the
 * tables, and how stored rights switch buttons and windows on or off. Qt Test runs init() before
 * each test function and each data row, so a test starts from the same three accounts and may
 * change rows freely. mayGrant is handed the granter as an argument, whereas the saves, mayChange
 * and checkDelete go by the operator logged in, so a test acting as someone other than Admin calls
 * loginAs first. Windows are created after that login.
 */
#include "admin/Operators.h"
#include "admin/Rights.h"
#include "basedata/UfrmBaseFy.h"
#include "core/WindowRegistry.h"
#include "core/powerCK.h"
#include "db/schema/MenuTable.h"
#include "families/frame/FrameRights.h"
#include "platform/db/Password.h"
#include "tests/common/WindowDriver.h"
#include <QAction>
#include <QToolButton>
#include <memory>

using namespace qrtest;
namespace ops = admin::operators;
namespace rt = admin::rights;

// Departments D1 (0002, 0003) and D2 (0004); 0002 holds the fee entry without 删除, one goods
// category and no site; 0003 holds an entry 0002 does not.
class TestOperators : public QObject {
    Q_OBJECT

    static QString snOf(const QString& caption)
    {
        return db::text(db::scalar("select SN from Modules where Frm_Name=:c", {{"c", caption}}));
    }
    // The account is active (static '0') and its password is "pw" plus the code, so 0002 has
    // pw0002. It is hashed here because Emp_Pwd holds what pwd::verify reads.
    static void account(const QString& code, const QString& dept)
    {
        db::execute("insert into Dict_Employee(Emp_Code,Emp_Name,Dept_No,Emp_Pwd,static,counterno) "
                    "values(:c,:n,:d,:p,'0','')",
                    {{"c", code}, {"n", "员工" + code}, {"d", dept}, {"p", pwd::hash("pw" + code)}});
    }
    // rights: fifteen characters in the order of PowerColumns().
    static void grant(const QString& emp, const QString& sn, const QString& rights)
    {
        // Each rights character is bound as a parameter of its own, :r0 to :r14, in the order of
        // the columns joined from PowerColumns(). A string shorter than fifteen characters would
        // be indexed past its end.
        db::Params p{{"e", emp}, {"sn", sn}};
        QStringList marks;
        for (int i = 0; i < 15; ++i) {
            marks << ":r" + QString::number(i);
            p.insert("r" + QString::number(i), QString(rights[i]));
        }
        db::execute("insert into Operator(syscode,Emp_Code,SN," + PowerColumns().join(',') + ") values('1',:e,:sn,"
                        + marks.join(',') + ")",
                    p);
    }
    static int count(const QString& table, const QString& emp)
    {
        // The table name is joined into the SQL because a placeholder can stand only for a value.
        // The table must have an Emp_Code column.
        return db::scalar("select count(*) from " + table + " where Emp_Code=:e", {{"e", emp}}).toInt();
    }
    // Reads through loadButtons, as the rights grid's data does, not from the raw columns. Without
    // a row for the entry the result is empty, so index it only for an entry the operator has.
    static QString rightsOf(const QString& emp, const QString& sn)
    {
        for (const rt::ButtonRow& r : rt::loadButtons(emp))
            if (r.sn == sn) return r.rights;
        return {};
    }
    static const QString allButDelete;

private slots:
    void init()
    {
        freshDatabaseAsAdmin();
        for (const char* d : {"D1", "D2"})
            db::execute("insert into baseDept(Dept_no,Dept_Name,Parentid) values(:d,:d,'')", {{"d", QString(d)}});
        account("0002", "D1");
        account("0003", "D1");
        account("0004", "D2");
        grant("0002", snOf("费用维护"), allButDelete);
        // All fifteen rights are on, so losing one would show. 0004 is left without entries, so a
        // refused save can be checked by a count of 0 and a first save has every row to write.
        grant("0003", snOf("备注说明"), QString(15, '1'));
        db::execute("insert into Oper_matlb(syscode,Emp_Code,LbNO) values('1','0002','01')");
    }

    // For anyone but Admin a grant needs several conditions at once: the target is someone else,
    // is in the same department and is not Admin, and the granter holds the thing himself. The
    // refusal rows are named after the condition they break.
    void grantingIsLimitedToWhatTheGranterHolds_data()
    {
        QTest::addColumn<QString>("granter");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("allowed");
        const int menu = int(rt::Grant::Menu), button = int(rt::Grant::Button), cat = int(rt::Grant::Category),
                  site = int(rt::Grant::Site), neg = int(rt::Grant::Negative);
        // Entries by caption: the data rows come before the database.
        const QString fee = "费用维护", remark = "备注说明";
        QTest::newRow("Admin to anyone") << "Admin" << "0004" << menu << remark << "" << true;
        // The two spellings differ but both mean Admin, and for him the bar on granting to oneself
        // does not apply.
        QTest::newRow("Admin to himself") << "admin" << "Admin" << menu << fee << "" << true;
        QTest::newRow("held entry, same department") << "0002" << "0003" << menu << fee << "" << true;
        QTest::newRow("entry not held") << "0002" << "0003" << menu << remark << "" << false;
        QTest::newRow("to himself") << "0002" << "0002" << menu << fee << "" << false;
        QTest::newRow("other department") << "0002" << "0004" << menu << fee << "" << false;
        QTest::newRow("to Admin") << "0002" << "ADMIN" << menu << fee << "" << false;
        // The column is AddNo; spelled addno it must still match, so right names are compared
        // without regard to case.
        QTest::newRow("held button right") << "0002" << "0003" << button << fee << "addno" << true;
        // 0002 holds the entry, but character 2 of his rights is 0: holding an entry does not
        // bring every button right with it.
        QTest::newRow("button right not held") << "0002" << "0003" << button << fee << "DelNO" << false;
        QTest::newRow("held category") << "0002" << "0003" << cat << "01" << "" << true;
        QTest::newRow("category not held") << "0002" << "0003" << cat << "02" << "" << false;
        QTest::newRow("site not held") << "0002" << "0003" << site << "S1" << "" << false;
        QTest::newRow("negative entries not held") << "0002" << "0003" << neg << "" << "" << false;
        QTest::newRow("no operator") << "" << "0003" << menu << fee << "" << false;
    }
    void grantingIsLimitedToWhatTheGranterHolds()
    {
        QFETCH(QString, granter);
        QFETCH(QString, target);
        QFETCH(int, kind);
        QFETCH(QString, key);
        QFETCH(QString, right);
        QFETCH(bool, allowed);
        const rt::Grant k = rt::Grant(kind);
        // Menu and button rows carry a caption, which can be turned into an SN only now that
        // init() has filled the database. The other kinds pass their key unchanged.
        const QString code = k == rt::Grant::Menu || k == rt::Grant::Button ? snOf(key) : key;
        QCOMPARE(rt::mayGrant(granter, target, k, code, right), allowed);
    }

    // The saves hold to the same rule: what the granter does not hold is neither given nor
    // taken away.
    void aSaveGivesOnlyWhatTheGranterHolds()
    {
        const QString fee = snOf("费用维护"), remark = snOf("备注说明"), pay = snOf("付款方式");
        loginAs("0002");
        // Of this scope 0002 holds only fee and category 01. The entry pay belongs to neither
        // operator, and remark, which 0003 has, is left out as if it were being withdrawn.
        rt::Scope shown{.menu = {fee, pay}, .categories = {"01", "02"}, .sites = {"S1"}, .days = 9999, .fhlx = "2"};
        QVERIFY(rt::saveScope("0003", shown) > 0);
        const rt::Scope stored = rt::loadScope("0003");
        // fee is added and pay dropped, while remark stays because 0002 does not hold it and so
        // cannot take it away. Sets are compared, as the order does not matter here.
        QCOMPARE(QSet<QString>(stored.menu.begin(), stored.menu.end()), QSet<QString>({remark, fee}));
        QCOMPARE(stored.categories, QStringList{"01"});
        QVERIFY(stored.sites.isEmpty());
        // Neither operator has a row for days, and a missing row counts as 365, so 9999 is cut
        // down to that.
        QCOMPARE(stored.days, 365);
        QCOMPARE(stored.fhlx, QString("1"));
        // The new entry's defaults are cut to the granter's own rights: no 删除.
        QCOMPARE(rightsOf("0003", fee)[2], QChar('0'));
        QCOMPARE(rightsOf("0003", fee)[0], QChar('1'));

        // Button rights: 删除 not held cannot be given; one held can be taken away.
        QList<rt::ButtonRow> rows = rt::loadButtons("0003");
        // Everything is asked for on every entry, then AddNo is taken from fee. For fee this gives
        // AddNo 0, UpdateNO 1 and DelNO 0, the last because 0002 lacks it, hence the 010 below.
        for (rt::ButtonRow& r : rows) r.rights = QString(15, '1');
        for (rt::ButtonRow& r : rows)
            if (r.sn == fee) r.rights[0] = '0';
        rt::saveButtons("0003", rows);
        QCOMPARE(rightsOf("0003", fee).left(3), QString("010"));
        QCOMPARE(rightsOf("0003", remark), QString(15, '1'));

        // Another department and himself are refused whole.
        for (const char* target : {"0004", "0002"}) {
            // The call with an empty list throws too, so the target is checked whether or not
            // there is anything to write.
            QVERIFY_THROWS_EXCEPTION(db::DbError, rt::saveScope(target, shown));
            QVERIFY_THROWS_EXCEPTION(db::DbError, rt::saveButtons(target, {}));
        }
        QCOMPARE(count("Operator", "0004"), 0);
    }

    // The date window is hidden and stored back as loaded: a head of department with fewer days
    // of his own leaves a colleague's days as they are; only a value changed otherwise is held
    // to what he holds (or the colleague had).
    void aColleaguesHiddenDaysStay_data()
    {
        QTest::addColumn<int>("granterDays");   // -1: no row
        QTest::addColumn<int>("storedDays");    // -1: no row (shown as 365)
        QTest::addColumn<int>("shownChange");   // added to what was loaded
        QTest::addColumn<int>("saved");
        QTest::newRow("fewer days of his own") << 30 << 400 << 0 << 400;
        QTest::newRow("colleague without a row") << 30 << -1 << 0 << 365;
        QTest::newRow("more of his own") << 900 << 60 << 0 << 60;
        // 400 + 100 = 500 is above both the granter's 30 and the stored 400, so the larger of the
        // two, 400, is saved.
        QTest::newRow("raised beyond both") << 30 << 400 << 100 << 400;
        // 60 + 100 = 160 is within the granter's 900 and is saved as it stands.
        QTest::newRow("raised within his own") << 900 << 60 << 100 << 160;
        QTest::newRow("lowered") << 30 << 400 << -390 << 10;
    }
    void aColleaguesHiddenDaysStay()
    {
        QFETCH(int, granterDays);
        QFETCH(int, storedDays);
        QFETCH(int, shownChange);
        QFETCH(int, saved);
        if (granterDays >= 0)
            db::execute("insert into Oper_lshDT(syscode,Emp_Code,Days) values('1','0002',:d)", {{"d", granterDays}});
        if (storedDays >= 0)
            db::execute("insert into Oper_lshDT(syscode,Emp_Code,Days) values('1','0003',:d)", {{"d", storedDays}});
        loginAs("0002");
        rt::Scope shown = rt::loadScope("0003");
        shown.categories = {"01"};      // what the head did change
        shown.days += shownChange;
        rt::saveScope("0003", shown);
        QCOMPARE(db::scalar("select Days from Oper_lshDT where syscode='1' and Emp_Code='0003'").toInt(), saved);
        // There is one row afterwards whether or not there was one before: the save replaces the
        // days and never adds a second row.
        QCOMPARE(count("Oper_lshDT", "0003"), 1);
        QCOMPARE(rt::loadScope("0003").categories, QStringList{"01"});
    }

    // The return values count the rows written, which shows that a save compares with the stored
    // state and touches only the difference. It runs as Admin, so nothing is cut to a granter's
    // rights.
    void reSavingKeepsKeysAndButtonRights()
    {
        const QString a = snOf("费用维护"), b = snOf("备注说明"), c = snOf("付款方式");
        rt::Scope s = rt::loadScope("0004");
        s.menu = {a, b};
        QCOMPARE(rt::saveScope("0004", s), 2 + 2);   // two entries, days and negative level
        QList<rt::ButtonRow> rows = rt::loadButtons("0004");
        QCOMPARE(rows.size(), 2);
        // Taking DelNO away makes this entry differ from the defaults. If a later save deleted the
        // row and inserted it again, this 0 would be lost.
        rows[0].rights[2] = '0';
        QCOMPARE(rt::saveButtons("0004", rows), 1);
        QCOMPARE(rt::saveButtons("0004", rows), 0);   // nothing changed: nothing written

        QCOMPARE(rt::saveScope("0004", s), 0);
        s.menu = {a, c};
        // One entry goes and one comes, which makes two writes; the entry that stays is not
        // written.
        QCOMPARE(rt::saveScope("0004", s), 2);
        const QList<rt::ButtonRow> after = rt::loadButtons("0004");
        QCOMPARE(after.size(), 2);
        QCOMPARE(after[0].ord, rows[0].ord);          // the entry that stayed kept its key
        QCOMPARE(after[0].rights[2], QChar('0'));     // and its rights
        QCOMPARE(after[1].sn, c);
        QCOMPARE(after[1].rights, rt::defaultRights(core::session().SwitchStr));

        // An open button-rights window still holding the withdrawn entry saves the rest.
        rows[1].rights = QString(15, '0');
        rows[0].rights[0] = '0';
        // rows[1] is the withdrawn entry and is passed over, so the count covers rows[0] alone.
        QCOMPARE(rt::saveButtons("0004", rows), 1);
        QCOMPARE(rt::loadButtons("0004")[0].rights[0], QChar('0'));
    }

    void defaultsFollowTheSwitchString()
    {
        // AddNo UpdateNO DelNO CheckNO NoCheckNo PrintNo GaiDanNo ReadNO AQueryNo ADeptNo TallyNo APriceNo ...
        QCOMPARE(rt::defaultRights(core::session().SwitchStr), QString("111111001001000"));
        // Even with seventeen switches on, character 7, ReadNO, stays 0: that right does not
        // follow the switches.
        QCOMPARE(rt::defaultRights(QString(17, '1')), QString("111111101111111"));
        // An empty switch string still gives fifteen characters, which code that indexes the
        // rights by position depends on.
        QCOMPARE(rt::defaultRights(QString()), QString(15, '0'));
    }

    void deletingAnOperatorLeavesNoRowsOfHis()
    {
        // Every table checked below needs a row beforehand, or its count of 0 would prove nothing.
        // A new table of per-operator rows needs both a row here and a place in the list.
        db::execute("insert into Oper_Counter(syscode,Emp_Code,CounterNO) values('1','0002','S1')");
        db::execute("insert into Oper_lshDT(syscode,Emp_Code,Days) values('1','0002',30)");
        db::execute("insert into Oper_Fhlx(syscode,Emp_Code,Fhlx) values('1','0002','2')");
        db::execute("insert into Oper_Brand(syscode,Emp_Code,Brand) values('1','0002','B')");
        QVERIFY(!ops::checkDelete("0002"));
        ops::remove("0002");
        for (const char* t : {"Dict_Employee", "Operator", "Oper_matlb", "Oper_Counter", "Oper_lshDT", "Oper_Fhlx", "Oper_Brand"})
            QVERIFY2(count(t, "0002") == 0, t);
        QCOMPARE(logRows("删除", "操作员维护", "0002"), 1);
        QCOMPARE(count("Operator", "0003"), 1);       // the others keep theirs

        // An operator who made a carry-over stays, with his rights.
        db::execute("insert into Mat_jzmt(lsh,StoreNo,EndDate,Man) values('J1','01','2026-01-31','0003')");
        // The carry-over refers to the operator through Man. checkDelete returns a refusal with
        // its message, or nothing if the delete may go ahead.
        const auto refusal = ops::checkDelete("0003");
        QVERIFY(refusal);
        QCOMPARE(refusal->message, QString("该记录已生效，无法删除！"));

        // remove() keeps Admin by itself in each of these spellings and raises no error, so this
        // does not depend on calling checkDelete first.
        for (const char* admin : {"Admin", "ADMIN", "admin"}) {
            ops::remove(admin);
            QCOMPARE(count("Dict_Employee", "Admin"), 1);
        }
    }

    void onlyOwnDepartmentAccountsAreChanged()
    {
        loginAs("0002");
        QVERIFY(ops::mayChange("0003"));
        QVERIFY(!ops::mayChange("0004"));
        QVERIFY(!ops::mayChange("Admin"));
        QVERIFY(ops::checkDelete("0004"));
        loginAs("Admin");
        // The same account was refused a few lines up; the answer changes with the login alone.
        QVERIFY(ops::mayChange("0004"));
    }

    void passwordsAreStoredAsHashes()
    {
        db::execute("insert into BaseEmployee(Emp_code,Emp_name,Dept_no,static) values('0005','新人','D1','0')");
        // The blanks around the code have to be trimmed before it is stored, since the queries
        // below look for plain 0005.
        ops::OperatorEdit e{.code = " 0005 ", .name = "新人", .dept = "D1", .password = "secret"};
        QVERIFY(!ops::checkSave(core::EditState::Insert, e));
        ops::save(core::EditState::Insert, e);
        const auto stored = [] {
            return db::text(db::scalar("select Emp_Pwd from Dict_Employee where Emp_Code='0005'"));
        };
        // The first half shows that the password was not stored as typed, the second that the
        // stored value still matches it.
        QVERIFY(stored() != "secret" && pwd::verify(stored(), "secret"));

        e.password.clear();   // an empty box keeps the password
        e.stopped = true;
        ops::save(core::EditState::Edit, e);
        QVERIFY(pwd::verify(stored(), "secret"));
        QCOMPARE(db::text(db::scalar("select static from Dict_Employee where Emp_Code='0005'")), QString("1"));
        QCOMPARE(logRows("修改", "操作员维护", "0005"), 1);

        ops::resetPasswordOf("0005");
        QVERIFY(pwd::verify(stored(), "123"));
        // While set, the variable replaces the default reset password. It is cleared before the
        // check because a failing QVERIFY leaves the function, and a leftover value would reach
        // later tests.
        qputenv("QR_RESET_PASSWORD", "8642");
        ops::resetPasswordOf("0005");
        qunsetenv("QR_RESET_PASSWORD");
        QVERIFY(pwd::verify(stored(), "8642"));
        QCOMPARE(logRows("初始密码", "操作员维护", "0005"), 2);
    }

    void saveRefusals_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        const int add = int(core::EditState::Insert);
        // Two blanks count as an empty code.
        QTest::newRow("empty code") << add << "  " << "x" << "编码不能为空,请输入编码";
        QTest::newRow("16 characters") << add << QString(16, '1') << "x" << "该编码长度不能超过15,请输入编码";
        QTest::newRow("empty name") << add << "0009" << " " << "名称不能为空,请输入名称";
        QTest::newRow("taken") << add << "0003" << "x" << "编码不能为重复,请输入唯一编码";
        // Fifteen is still allowed, and the empty message stands for no refusal. The record has no
        // password or department either, and checkSave does not object.
        QTest::newRow("15 characters") << add << QString(15, '1') << "x" << "";
    }
    void saveRefusals()
    {
        QFETCH(int, state);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, message);
        ops::OperatorEdit e{.code = code, .name = name};
        const auto r = ops::checkSave(core::EditState(state), e);
        QCOMPARE(r ? r->message : QString(), message);
    }

    // Button rights through a real member of the code-table family.
    void aWindowDisablesWhatIsNotGranted()
    {
        loginAs("0002");
        std::unique_ptr<QWidget> w(core::createWindow("TfrmBaseFy"));
        QVERIFY(w);
        w->show();
        auto* del = w->findChild<QToolButton*>("SpeedButtonDelete");
        auto* add = w->findChild<QToolButton*>("SpeedButtonAdd");
        QVERIFY(!del->isEnabled());
        QVERIFY(add->isEnabled());
        // The states of the window do not bring it back.
        clickTool(w.get(), "SpeedButtonAdd");
        ScriptedAnswerer a;
        // Cancel asks before dropping the new record, so the answer has to be queued before the
        // click.
        a.answers << ui::Answer::Yes;
        clickTool(w.get(), "SpeedButtonCancel");
        QVERIFY(add->isEnabled());
        QVERIFY(!del->isEnabled());
        QTest::keyClick(w.get(), Qt::Key_Delete);
        QVERIFY(!del->isEnabled());

        // Granted afterwards: the next window has it.
        db::execute("update Operator set DelNO='1' where Emp_Code='0002'");
        // There is no new login in between, so a window takes its rights from the table and not
        // from what was read at login.
        std::unique_ptr<QWidget> again(core::createWindow("TfrmBaseFy"));
        again->show();
        QVERIFY(again->findChild<QToolButton*>("SpeedButtonDelete")->isEnabled());

        loginAs("Admin");
        std::unique_ptr<QWidget> admin(core::createWindow("TfrmBaseFy"));
        admin->show();
        QVERIFY(admin->findChild<QToolButton*>("SpeedButtonDelete")->isEnabled());
    }

    // Every family keeps the rights: a category-record window, the maintenance window it opens
    // (under the opener's key), and a tree window's pop-up entries.
    void rightsReachEveryFamily()
    {
        grant("0002", snOf("仓库维护"), "100111111111111");   // no 修改, no 删除
        loginAs("0002");
        // A button that is not found counts as not enabled, which saves a null test at each call.
        const auto enabled = [](QWidget* w, const char* name) {
            auto* b = w->findChild<QToolButton*>(name);
            return b && b->isEnabled();
        };
        std::unique_ptr<QWidget> store(core::createWindow("TfrmStore"));
        QVERIFY(store);
        store->show();
        QVERIFY(enabled(store.get(), "SpeedButtonAdd"));
        QVERIFY(!enabled(store.get(), "SpeedButtonEdit"));
        QVERIFY(!enabled(store.get(), "SpeedButtonDelete"));

        // A window without a menu entry works under its opener's rights, however it is opened:
        // on its own, and handed them by the opener.
        std::unique_ptr<QWidget> types(core::createWindow("TfrmStoreType"));
        types->show();
        QVERIFY(enabled(types.get(), "SpeedButtonAdd"));
        QVERIFY(!enabled(types.get(), "SpeedButtonDelete"));
        // The key is the opener's class name without its leading T. Handing the rights over must
        // give the same result as the window found on its own.
        inheritRights(types.get(), "frmStore");
        QVERIFY(enabled(types.get(), "SpeedButtonAdd"));
        QVERIFY(!enabled(types.get(), "SpeedButtonDelete"));

        std::unique_ptr<QWidget> tree(core::createWindow("TfrmBaseMats_lb"));
        tree->show();
        inheritRights(tree.get(), "frmStore");
        auto* drag = tree->findChild<QAction*>("N1");
        QVERIFY(drag);
        QVERIFY(!drag->isEnabled());
        drag->setEnabled(true);   // whatever enables it later
        // The entry has to be switched off again as soon as it is enabled, not just when the
        // window is shown.
        QVERIFY(!drag->isEnabled());
    }

    // However a window is reached, a menu window not granted opens nothing.
    void windowsNotGrantedDoNotOpen()
    {
        loginAs("0002");
        QVERIFY(WindowGranted("0002", "TfrmBaseFy"));
        QVERIFY(!WindowGranted("0002", "TfrmBaseRemark"));
        // A refused window comes back as null, so callers have to test the result.
        QVERIFY(!core::createWindow("TfrmBaseRemark"));
        std::unique_ptr<QWidget> chooser(core::createWindow("TfrmBMatsQ"));   // no menu entry: a chooser
        QVERIFY(chooser);
        loginAs("ADMIN");
        std::unique_ptr<QWidget> w(core::createWindow("TfrmBaseRemark"));
        QVERIFY(w);
        // Rights are looked up under a key made from the class name. TfrmBaseFy only loses its T,
        // but TfrmBemployeeQ maps to frmBaseEmployee and so shares the rights stored there.
        QCOMPARE(WindowRightsId("TfrmBaseFy"), QString("frmBaseFy"));
        QCOMPARE(WindowRightsId("TfrmBemployeeQ"), QString("frmBaseEmployee"));
    }
};

// Character 2, counted from 0, is DelNO; the other fourteen are on.
const QString TestOperators::allButDelete = QStringLiteral("110111111111111");

// The .moc include has to follow the class, because a Q_OBJECT class defined in a .cpp file needs
// its meta-object code in the same file.
QR_TEST_MAIN(TestOperators)
#include "tst_operators.moc"
