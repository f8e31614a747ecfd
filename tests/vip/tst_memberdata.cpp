/*
 * Tests the upkeep of member data on two levels: the window, through clicks and typed text, and
 * the vip::memberdata functions, called directly with a filled form. The direct tests start from
 * the valid form of formOf() and spoil one thing at a time. Results are read back from
 * Vip_Cardinfo, mostly through row(), which joins a card's columns into one text. init() gives
 * each run a fresh database with the fixture's cards, so a save in one test does not reach
 * another.
 */
#include "tests/common/Shop.h"
#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "vip/MemberData.h"
#include "vip/UFrmVIPcardinfo_Find.h"
#include "vip/UfrmVip_Cardinfo.h"
#include "core/CardPassword.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QRadioButton>

// The member data of the cards in members' hands: the list, the edit with its log row, the find dialog.
namespace {

namespace md = vip::memberdata;

// Category L1 金卡 (discount 95), L2 银卡 (90). Cards: V1 and V2 issued VIP cards, V3 lost with
// V2's mobile, V4 stopped, C1 an issued cash card, M1 made only, R1 replaced.
void fixture()
{
    // V1 to V4 have the mobiles 13800000001 to 13800000004. Their first ten digits agree, which
    // lets one start find the four of them, and a repeated number comes about when a test types
    // it.
    qrtest::Shop()
        .site({.code = "S01", .name = "一店"})
        .cardCategory({.lb = "L1", .name = "金卡", .discount = Fixed(95)})
        .cardCategory({.lb = "L2", .name = "银卡", .discount = Fixed(90)})
        .card({.cardId = "V1", .cdNo = "101", .cdName = "张三", .tel = "13800000001", .balance = Fixed(50),
               .points = Fixed(30), .site = "S01"})
        .card({.cardId = "V2", .cdNo = "102", .cdName = "李四", .tel = "13800000002", .site = "S01"})
        .card({.cardId = "V3", .status = "3", .cdNo = "103", .cdName = "王五", .tel = "13800000003"})
        .card({.cardId = "V4", .status = "4", .cdNo = "104", .cdName = "赵六", .tel = "13800000004"})
        .card({.cardId = "C1", .stype = "3", .cdNo = "105", .balance = Fixed(100)})
        .card({.cardId = "M1", .status = "0"})
        .card({.cardId = "R1", .lb = "L2", .status = "5", .cdNo = "106"});
    // The discount of 88 differs from the 95 of V1's category, so a test can tell whether a box
    // shows the card's own value or the category's.
    db::execute("update Vip_Cardinfo set birthday = :b, sex = '男', Discount = 88 where card_id = 'V1'",
                {{"b", "1980-03-31"}});
}

// The order of the columns matters, as tests pick parts by position: part 3 is the birthday, parts
// 5 and 6 are category and discount. A card that does not exist gives an empty text.
QString row(const QString& card)
{
    return qrtest::rowsText("select cd_name, tel, sex, birthday, stype, Lb, Discount, Pwdflag, Cardvalue, SJjf, static "
                            "from Vip_Cardinfo where card_id = '" + card + "'")
        .value(0);
}

// Keeps the order in which the statement returns the rows, so the comparisons cover the sorting
// too.
QStringList cardsOf(const db::Stmt& s)
{
    QStringList out;
    for (const QSqlRecord& r : db::records(s.sql, s.params)) out << db::text(r.value("card_id"));
    return out;
}

void shot(QWidget* w, const QString& name)
{
    if (!qEnvironmentVariableIsSet("QR_SCREENSHOTS")) return;
    QTest::qWait(50);
    w->grab().save(QDir(qEnvironmentVariable("QR_SCREENSHOTS")).filePath(name + ".png"));
}

// Tests that type into a box need the window to have the focus, hence the activation and the wait.
// The outcome of the wait is dropped on purpose, so a test goes on even if the window was not
// activated in time.
template <class W>
std::unique_ptr<W> open(const char* className)
{
    std::unique_ptr<W> w(qobject_cast<W*>(core::createWindow(QString::fromLatin1(className))));
    w->resize(1200, 700);
    w->show();
    QApplication::setActiveWindow(w.get());
    (void)QTest::qWaitForWindowActive(w.get());
    return w;
}

// A form that passes the checks for the kinds used here. The ord is a placeholder: a test that
// really wants to write V1 has to put the card's own ord in first.
md::Form formOf(const QString& kind)
{
    return {.ord = 1, .cardId = "V1", .cdName = "张三", .kind = kind, .lb = "L1", .lbName = "金卡", .discount = "95",
            .tel = "1", .sex = "男", .birthday = "1980-01-01"};
}

}

class TestMemberData : public QObject {
    Q_OBJECT
private slots:
    // Runs again before each data row, after which the cards are back as the fixture describes
    // them.
    void init()
    {
        qrtest::freshDatabaseAsAdmin();
        fixture();
    }

    // The window lists the cards in members' hands of a category; an edit saves the holder data
    // and one log row, leaves money and status alone, and asks about a mobile number another
    // issued card has (No keeps everything as it was).
    void editSavesHolderDataAndLogs()
    {
        auto w = open<TfrmVip_Cardinfo>("TfrmVip_Cardinfo");
        qrtest::clickNode(w->TreeView1, "L1");
        QStringList listed;
        for (int r = 0; r < w->findChild<ResultGrid*>("DBGridEh1")->rowCount(); ++r)
            listed << db::text(w->findChild<ResultGrid*>("DBGridEh1")->value(r, "card_id"));
        // M1, only made, and R1, replaced and in another category, are absent. Lost and stopped
        // cards count as being in members' hands and are listed.
        QCOMPARE(listed, QStringList({"C1", "V1", "V2", "V3", "V4"}));
        // Makes V1 the current row, and the boxes beside the list have to follow it.
        w->findChild<ResultGrid*>("DBGridEh1")->locate("card_id", "V1");
        QCOMPARE(w->DBEdt_no->text(), QStringLiteral("V1"));
        QCOMPARE(w->Edt_discount->text(), QStringLiteral("88"));
        QCOMPARE(w->DTP_birthday->date(), QDate(1980, 3, 31));
        shot(w.get(), "member_data");

        // The window must be in its edit state before the boxes are changed.
        qrtest::clickTool(w.get(), "SpeedButtonEdit");
        qrtest::retype(w->Edt_cdname, QStringLiteral("张三丰"));
        // This is V2's number. V2 is an issued card, so the save has to ask.
        qrtest::retype(w->Edt_tel, "13800000002");
        w->Cmb_sex->setCurrentIndex(1);
        const QString before = row("V1");
        {
            qrtest::ScriptedAnswerer a;
            // Holds one answer, used up by the first save. The second save finds no scripted
            // answer left and is expected to go through.
            a.answers << ui::Answer::No;
            qrtest::clickTool(w.get(), "SpeedButtonSave");
            QCOMPARE(a.texts(), QStringList{QStringLiteral("手机号已重复！是否继续保存？？？")});
            // After No both sides must be untouched: the row in the database is the old one, and
            // the window stays in the edit state with the typed text ready for another try.
            QCOMPARE(row("V1"), before);
            QCOMPARE(w->state(), core::EditState::Edit);
            qrtest::clickTool(w.get(), "SpeedButtonSave");
        }
        QCOMPARE(w->state(), core::EditState::Browse);
        // The mobile reads as 13800000002.00 because rowsText() writes number-like values with two
        // decimals. The last three parts, value 50, points 30 and status 2, are those from before
        // the edit.
        QCOMPARE(row("V1"), QStringLiteral("张三丰|13800000002.00|女|1980-03-31|1.00|L1|88.00|0.00|50.00|30.00|2.00"));
        // One row after two clicks on save, so the save that was answered with No left no trace in
        // the log.
        QCOMPARE(qrtest::rowsText("select Oper, Formname, lsh, Emp_code from T_Operlog"),
                 QStringList{QStringLiteral("修改|VIP会员资料|V1|Admin")});
    }

    // A new category brings its discount; a lost card's mobile is no repeat; a cash card needs
    // neither name nor mobile.
    void categoryDiscountAndMobileRule()
    {
        auto w = open<TfrmVip_Cardinfo>("TfrmVip_Cardinfo");
        // ShowItem() takes the ord of a card and not its number, hence the lookup.
        w->ShowItem(db::scalar("select ord from Vip_Cardinfo where card_id = 'V1'").toInt());
        qrtest::clickTool(w.get(), "SpeedButtonEdit");
        // Typing the category replaces the discount of 88 in the box by the 90 of L2, and the save
        // then writes both.
        qrtest::retype(w->DBEdt_LB, "L2");
        QCOMPARE(w->Edt_lbna->text(), QStringLiteral("银卡"));
        QCOMPARE(w->Edt_discount->text(), QStringLiteral("90"));
        // The number of V3, which is lost. The answerer set up next must have recorded no question
        // after the save.
        qrtest::retype(w->Edt_tel, "13800000003");
        qrtest::ScriptedAnswerer a;
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        QCOMPARE(a.texts(), QStringList());
        QCOMPARE(row("V1").section('|', 5, 6), QStringLiteral("L2|90.00"));

        w->ShowItem(db::scalar("select ord from Vip_Cardinfo where card_id = 'C1'").toInt());
        QVERIFY(w->RadioButton3->isChecked());
        qrtest::clickTool(w.get(), "SpeedButtonEdit");
        // The birthday is required of a cash card too, so the save would be refused without it.
        w->DTP_birthday->setDate(QDate(1990, 2, 28));
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        QCOMPARE(a.texts(), QStringList());
        QCOMPARE(row("C1"), QStringLiteral("||女|1990-02-28|3.00|L1|100.00|0.00|100.00|0.00|2.00"));
    }

    // A birthday typed into the empty box, as eight digits or with dashes, is kept and saved.
    void birthdayTyped_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::newRow("digits") << "19900228";
        QTest::newRow("dashes") << "1990-2-28";
    }
    void birthdayTyped()
    {
        QFETCH(QString, keys);
        // Makes sure that the card has no date, so the box opens blank and the typed keys do not
        // mix with an earlier value.
        db::execute("update Vip_Cardinfo set birthday = null where card_id = 'C1'");
        auto w = open<TfrmVip_Cardinfo>("TfrmVip_Cardinfo");
        w->ShowItem(db::scalar("select ord from Vip_Cardinfo where card_id = 'C1'").toInt());
        qrtest::clickTool(w.get(), "SpeedButtonEdit");
        QCOMPARE(w->DTP_birthday->text().trimmed(), QString());
        qrtest::ScriptedAnswerer a;
        w->DTP_birthday->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(w->DTP_birthday, keys);
        // Leaving the box completes the entry. Both spellings must come out as 1990-02-28, with
        // the month padded to two digits.
        QTest::keyClick(w->DTP_birthday, Qt::Key_Tab);
        QCOMPARE(w->DTP_birthday->text(), QStringLiteral("1990-02-28"));
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        QCOMPARE(a.texts(), QStringList());
        QCOMPARE(row("C1").section('|', 3, 3), QStringLiteral("1990-02-28"));
    }

    // The save's refusals, in the window's order.
    void saveRefusals_data()
    {
        // The keyword tells saveRefusals() which part of a valid form to spoil; message and field
        // are what the check has to report for it.
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("field");
        QTest::newRow("no card") << "card" << "卡号为空，不能存盘！" << int(md::FCard);
        QTest::newRow("no category") << "lb" << "类别为空，不能存盘！" << int(md::FCategory);
        QTest::newRow("VIP without name") << "name" << "会员名称为空，不能存盘！" << int(md::FName);
        QTest::newRow("VIP without mobile") << "tel" << "手机为空，不能存盘！" << int(md::FTel);
        QTest::newRow("no birthday") << "birthday" << "生日为空，不能存盘！" << int(md::FBirthday);
        QTest::newRow("password used, none") << "pwd" << "启用密码，则使用密码为空，不能存盘！" << int(md::FPassword);
        QTest::newRow("password not digits") << "pwdtext" << "密码只能是数字！" << int(md::FPassword);
        QTest::newRow("discount over 100") << "zk" << "折扣%:0-100" << int(md::FDiscount);
    }
    void saveRefusals()
    {
        QFETCH(QString, what);
        QFETCH(QString, message);
        QFETCH(int, field);
        md::Form f = formOf("1");
        // A blank counts as no card number, so the check must not be satisfied by a text that
        // merely has a length.
        if (what == "card") f.cardId = " ";
        // Just the category's name is cleared and its code L1 stays. The refusal is therefore
        // decided by the name.
        if (what == "lb") f.lbName.clear();
        if (what == "name") f.cdName.clear();
        if (what == "tel") f.tel.clear();
        if (what == "birthday") f.birthday.clear();
        if (what == "pwd") f.withPassword = true;
        if (what == "pwdtext") f.password = "12a";
        if (what == "zk") f.discount = "150";
        // A result that holds something is a refusal with its message and field; an empty one
        // means that the form may be saved.
        const auto r = md::check(f);
        QVERIFY(r);
        QCOMPARE(r->message, message);
        QCOMPARE(r->field, field);
        const QString before = row("V1");
        // save() has to refuse with the same message when it is called directly, and the
        // comparison after it shows that nothing was written.
        QCOMPARE(md::save(f, "VIP会员资料")->message, message);
        QCOMPARE(row("V1"), before);
        // A voucher card needs no name or mobile; an empty discount is 100.
        f = formOf("2");
        f.cdName.clear();
        f.tel.clear();
        f.discount.clear();
        QVERIFY(!md::check(f));
    }

    // A stored password is a hash: an empty box keeps it, a typed one replaces it; unchecking
    // turns the password off and keeps the hash.
    void passwordKeptOrReplaced()
    {
        // The update must hit V1's own row, so the real ord replaces the placeholder of formOf().
        const int ord = db::scalar("select ord from Vip_Cardinfo where card_id = 'V1'").toInt();
        md::Form f = formOf("1");
        f.ord = ord;
        f.withPassword = true;
        f.password = "1234";
        QVERIFY(!md::save(f, "VIP会员资料"));
        QVERIFY(core::cardpwd::check("V1", "1234"));
        const QString stored = db::text(db::scalar("select Card_pwd from Vip_Cardinfo where card_id = 'V1'"));
        f.password.clear();
        // Tells the check that a password exists. With the box empty and this left unset, the form
        // would be refused for a password in use but not given.
        f.hasStoredPassword = true;
        QVERIFY(!md::save(f, "VIP会员资料"));
        QCOMPARE(db::text(db::scalar("select Card_pwd from Vip_Cardinfo where card_id = 'V1'")), stored);
        f.withPassword = false;
        QVERIFY(!md::save(f, "VIP会员资料"));
        // Joins the flag and the hash into one text, so a single comparison shows that the flag
        // went to 0 and the hash stayed.
        QCOMPARE(db::text(db::scalar("select Pwdflag || Card_pwd from Vip_Cardinfo where card_id = 'V1'")), "0" + stored);
        // A card that left the members' hands is not written.
        db::execute("update Vip_Cardinfo set static = '5' where card_id = 'V1'");
        // The new name is a marker: if the save went through in spite of the changed status, the
        // row would no longer begin with the old name.
        f.cdName = "x";
        QCOMPARE(md::save(f, "VIP会员资料")->message, QStringLiteral("该卡状态已被改变，未做任何操作！"));
        QVERIFY(row("V1").startsWith(QStringLiteral("张三|")));
    }

    // The find dialog's criteria over the cards in members' hands.
    void findCriteria_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QStringList>("cards");
        // Both ends of the range belong to it, so V1 and V3 are in the list and V4 just misses it.
        QTest::newRow("range both included") << "range" << QStringList({"V1", "V2", "V3"});
        QTest::newRow("mobile start") << "tel" << QStringList({"V1", "V2", "V3", "V4"});
        // The range and mobile rows can return V3 or V4 without this switch, so it narrows the
        // list to stopped cards and is not needed to let them in.
        QTest::newRow("stopped") << "stop" << QStringList({"V4"});
        QTest::newRow("birthday") << "birthday" << QStringList({"V1"});
        QTest::newRow("cash cards") << "kind" << QStringList({"C1"});
        // No card of the fixture is given a password, so the list is empty.
        QTest::newRow("password used") << "pwd" << QStringList();
    }
    void findCriteria()
    {
        QFETCH(QString, what);
        QFETCH(QStringList, cards);
        md::Find f;
        if (what == "range") f = {.first = "V1", .last = "V3"};
        if (what == "tel") f.tel = "1380000000";
        if (what == "stop") f.stopped = true;
        if (what == "birthday") f.birthday = QDate(1980, 3, 31);
        if (what == "kind") f.kind = 3;
        if (what == "pwd") f.password = 2;
        // The criteria pass through two steps, findFilter() and then found(), and the statement
        // that comes out is run by cardsOf(). The test covers the two together.
        QCOMPARE(cardsOf(md::found(md::findFilter(f))), cards);
    }

};

QR_TEST_MAIN(TestMemberData)
#include "tst_memberdata.moc"
