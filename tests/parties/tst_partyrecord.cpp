#include "tests/common/TestHarness.h"
#include "tests/common/DateKeys.h"
#include "tests/common/WindowDriver.h"
#include "families/find/PartyFindForm.h"
#include "families/record/PartyChildGrids.h"
#include "families/record/PartyRecord.h"
#include "admin/UfrmBUserQ.h"
#include "parties/UfrmBCounterQ.h"
#include "parties/UfrmBaseCustomer.h"
#include "parties/UfrmBaseCustomer_Fk.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/ResultGrid.h"
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QScopeGuard>
#include <QFileInfo>
#include "platform/office/ExcelExport.h"
#include <QHeaderView>
#include <QMenu>
#include <QToolButton>
#include "core/WindowHost.h"
#include <QTableWidget>
#include <functional>

// The party record windows, members and settlement customers alike: add with the proposed code
// and every refusal of a save, the rows a save and a delete write, the weekday rows, the
// delivery text kept, the find, and the set-meal arithmetic.
namespace {

using partyrecord::Line;

struct Member {
    const char* className;
    QString stype;
    QString firstCode;
    QString caption;
};

const Member kMember{"TfrmBaseCustomer", "4", "0000001", "客户维护"};
const Member kSettlement{"TfrmBaseCustomer_Fk", "5", "00001", "结算客户维护"};
const Member kSite{.className = "TfrmBaseCustomer_cd", .stype = "1", .firstCode = "001", .caption = "收银台维护"};
const Member kOnAccount{.className = "TfrmBaseCustomer_Gz", .stype = "5", .firstCode = "00001", .caption = "挂单客户维护"};

void fixture()
{
    // The start-up settings (money shown with its cents), which the Admin login reset.
    core::applyStartupSettings();
    db::execute("insert into basequyu(CodeNo, CodeName, ParentID) values('01', '城区', ''), ('0101', '东城', '01')");
    db::execute("insert into basecounterlb(lb, lbname, ParentID) values('L1', '家庭', '')");
    db::execute("insert into baseCounterLevel(lev, levName) values('V1', '金卡')");
    db::execute("insert into BaseEmployee(Emp_code, Emp_name, static) values('E1', '在职', '0'), ('E2', '离职', '1')");
    core::session().Switches.CustName = QStringLiteral("客户");
    core::session().Switches.CashDeskName = QStringLiteral("收银台");
}

int count(const QString& sql, const db::Params& p = {}) { return db::scalar(sql, p).toInt(); }

// A stored party of the kind, with a row in every child table.
void storedParty(const QString& code, const QString& stype, const QString& name = QStringLiteral("老王"))
{
    db::execute("insert into BaseCounter(CounterNo, CounterName, Quyu, Lb, D_Level, Stype, BDate, Edate) "
                "values(:c, :n, '01', 'L1', 'V1', :s, '2024-01-01', '2099-12-31')",
                {{"c", code}, {"n", name}, {"s", stype}});
}

void childRows(const QString& code)
{
    const db::Params p{{"c", code}};
    db::execute("insert into basecounter_SetMeal(counterno, matno, num, almoney) values(:c, 'G1', 2, 18)", p);
    db::execute("insert into basecounter_psDate(counterno, psDay, psIs) values(:c, 2, 1)", p);
    db::execute("insert into basecounter_lxfs(counterno, LxMan) values(:c, '小李')", p);
    db::execute("insert into basecounter_xm(counterno, XM_no, XM_name) values(:c, 'X1', '保洁')", p);
    db::execute("insert into basecounter_ht(counterno) values(:c)", p);
}

int childCount(const QString& code)
{
    int n = 0;
    for (const char* t : {"basecounter_SetMeal", "basecounter_psDate", "basecounter_lxfs", "basecounter_xm",
                          "basecounter_ht", "basecounter_psDateSQ"})
        n += count("select count(*) from " + QString::fromLatin1(t) + " where counterno = :c", {{"c", code}});
    return n;
}

struct Window {
    std::unique_ptr<TPartyRecordForm> w;
    explicit Window(const Member& m)
    {
        w.reset(qobject_cast<TPartyRecordForm*>(core::createWindow(QString::fromLatin1(m.className))));
        w->resize(1200, 760);
        w->show();
    }
    void click(const char* name) const { qrtest::clickTool(w.get(), name); }
    // Clicks 增加 and fills a card that saves.
    void addValid(const QString& name = QStringLiteral("张三")) const
    {
        click("SpeedButtonAdd");
        qrtest::retype(w->DBEdt_name, name);
        qrtest::retype(w->DBEdt_quyu, "01");
        qrtest::retype(w->DBEdt_Lb, "L1");
        w->DBLKCB_Dlev->setCurrentIndex(w->DBLKCB_Dlev->findData("V1"));
    }
    void show(const QString& code) const
    {
        w->ShowMember(db::scalar("select ord from BaseCounter where CounterNo = :c", {{"c", code}}));
    }
};

using Breaker = std::function<void(TPartyRecordForm*)>;

// A main window that only records which windows it was asked for.
struct RecordingHost : core::WindowHost {
    QStringList asked;
    QWidget* showMdiForm(const QString& className) override
    {
        asked << className;
        return nullptr;
    }
    QWidget* setChildForm(const QString&) override { return nullptr; }
    bool childFound() const override { return false; }
    void childClosing(QWidget*) override {}
    void refreshBorder() override {}
    void setRedraw(bool) override {}
    void closeBusinessWindows() override {}
};

}

Q_DECLARE_METATYPE(Member)
Q_DECLARE_METATYPE(Breaker)

class TestPartyRecord : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qrtest::freshDatabaseAsAdmin();
        fixture();
    }

    void members_data()
    {
        QTest::addColumn<Member>("m");
        QTest::newRow("member") << kMember;
        QTest::newRow("settlement customer") << kSettlement;
    }

    // Every member of the family, the sites and on-account customers among them.
    void allMembers_data()
    {
        members_data();
        QTest::newRow("site") << kSite;
        QTest::newRow("on-account customer") << kOnAccount;
    }

    // Widths a clerk saved with Alt+S on a child grid come back when the window is opened again,
    // without Alt+R.
    void childGridWidthsComeBack_data() { allMembers_data(); }
    void childGridWidthsComeBack()
    {
        QFETCH(Member, m);
        qrtest::ScriptedAnswerer a;
        QHash<QString, int> saved;
        {
            Window win(m);
            int width = 121;
            for (LineGrid* g : win.w->PageControl1->findChildren<LineGrid*>()) {
                int c = 1;
                while (g->isColumnHidden(c)) ++c;
                g->horizontalHeader()->resizeSection(c, width);   // as a drag of the title's edge leaves it
                QTest::keyClick(g, Qt::Key_S, Qt::AltModifier);
                saved.insert(g->objectName(), width++);
            }
        }
        QCOMPARE(a.texts(), QStringList(saved.size(), QStringLiteral("设置配置成功！")));
        Window again(m);
        for (LineGrid* g : again.w->PageControl1->findChildren<LineGrid*>()) {
            int c = 1;
            while (g->isColumnHidden(c)) ++c;
            QCOMPARE(g->columnWidth(c), saved.value(g->objectName()));
        }
    }

    // The window opens on an empty card in browse state with its caption.
    void opensEmpty_data() { allMembers_data(); }
    void opensEmpty()
    {
        QFETCH(Member, m);
        Window win(m);
        QCOMPARE(win.w->windowTitle(), m.caption);
        QCOMPARE(win.w->EditMode, QString("浏览"));
        QCOMPARE(win.w->TabSet1->currentIndex(), 1);
        QVERIFY(win.w->DBEdt_no->text().isEmpty());
        QVERIFY(!win.w->button("SpeedButtonSave")->isEnabled());
        // F2 turns the direction of Enter, and says so.
        QTest::keyClick(win.w->DBEdt_name, Qt::Key_F2);
        QCOMPARE(win.w->Label11->text(), QString("注：F2切换回车方向,当前方向为：向下"));
        QTest::keyClick(win.w->DBEdt_name, Qt::Key_F2);
        QCOMPARE(win.w->Label11->text(), QString("注：F2切换回车方向,当前方向为：向右"));
    }

    // Adding proposes the first code of the kind and the next one after it; the save writes the
    // row of the kind, its seven weekday rows and one change-log copy, and no operation-log row.
    void addWritesTheRowWeekdaysAndOneLogCopy_data() { members_data(); }
    void addWritesTheRowWeekdaysAndOneLogCopy()
    {
        QFETCH(Member, m);
        Window win(m);
        qrtest::ScriptedAnswerer a;
        win.addValid();
        QCOMPARE(win.w->DBEdt_no->text(), m.firstCode);
        QCOMPARE(win.w->Edt_code->text(), QString("ZS"));
        // Enter moves on to the next field.
        win.w->DBEdt_name->setFocus();
        QTest::keyClick(win.w->DBEdt_name, Qt::Key_Return);
        QCOMPARE(win.w->focusWidget(), win.w->Edt_code);
        win.click("SpeedButtonSave");
        QCOMPARE(a.lastText(), QString("增加成功"));
        QCOMPARE(win.w->EditMode, QString("浏览"));
        const QSqlRecord r = db::records("select * from BaseCounter where CounterNo = :c", {{"c", m.firstCode}}).value(0);
        QCOMPARE(db::text(r.value("CounterName")), QString("张三"));
        QCOMPARE(db::text(r.value("Stype")), m.stype);
        QCOMPARE(db::text(r.value("flag")), QString("0"));
        QCOMPARE(db::text(r.value("Static")), QString("0"));
        QCOMPARE(r.value("discount").toDouble(), 1.0);
        QCOMPARE(count("select count(*) from basecounter_psDate where counterno = :c and psIs = 0", {{"c", m.firstCode}}), 7);
        QCOMPARE(count("select count(*) from basecounter_psDate where counterno = :c", {{"c", m.firstCode}}), 7);
        QCOMPARE(count("select count(*) from baseCounterLog where CounterNo = :c and Oper = '修改' and Formname = :f "
                       "and CounterName = '张三' and Emp_code = 'Admin'",
                       {{"c", m.firstCode}, {"f", m.caption}}),
                 1);
        QCOMPARE(qrtest::allLogRows(), 0);
        // Every new party gets its dates: founded and starting today, ending 2099-12-31.
        QCOMPARE(db::toDate(r.value("BDate")), db::serverNow().date());
        QCOMPARE(db::toDate(r.value("Cldate")), db::serverNow().date());
        QCOMPARE(db::toDate(r.value("Edate")), QDate(2099, 12, 31));

        win.click("SpeedButtonAdd");
        const QString second = m.firstCode.left(m.firstCode.size() - 1) + "2";
        QCOMPARE(win.w->DBEdt_no->text(), second);
    }

    // The record's dates as a clerk enters them into the filled boxes the member shows: a whole
    // date typed after a click right of the shown one, then a digit of its day deleted and typed
    // again; a date pasted with its line end into the next.
    // (the settlement customer shows none).
    void recordDatesTypedAndPasted_data()
    {
        QTest::addColumn<Member>("m");
        QTest::newRow("member") << kMember;
    }
    void recordDatesTypedAndPasted()
    {
        QFETCH(Member, m);
        Window win(m);
        win.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(win.w.get()));
        qrtest::ScriptedAnswerer a;
        win.addValid();
        QList<std::pair<QDateEdit*, QString>> shown;
        for (const auto& [box, column] : {std::pair{win.w->DBDTP_BDate, "BDate"}, std::pair{win.w->DBDTP_EDate, "Edate"},
                                          std::pair{win.w->DBDTP_cldate, "Cldate"}})
            if (box->isVisibleTo(win.w.get())) shown << std::pair{box, QString(column)};
        QVERIFY(!shown.isEmpty());
        QVERIFY(qrtest::clickIntoDate(shown[0].first));
        qrtest::typeIntoDate("20261231\t");
        QVERIFY(qrtest::clickIntoDate(shown[0].first, 8));
        qrtest::typeIntoDate("\x7f" "1\t");
        if (shown.size() > 1) {
            QVERIFY(qrtest::clickIntoDate(shown[1].first));
            qrtest::pasteIntoDate("2027-02-28\r\n");
        }
        win.click("SpeedButtonSave");
        QCOMPARE(a.texts(), QStringList{"增加成功"});
        const QSqlRecord r = db::records("select * from BaseCounter where CounterNo = :c", {{"c", m.firstCode}}).value(0);
        QCOMPARE(db::toDate(r.value(shown[0].second)), QDate(2026, 12, 11));
        if (shown.size() > 1) QCOMPARE(db::toDate(r.value(shown[1].second)), QDate(2027, 2, 28));
    }

    // 限额 takes a decimal comma as its point, typed or pasted, and refuses aloud what is no
    // number or a minus; the code refuses a paste longer than it keeps instead of cutting it.
    // Every member of the family, each saved and read back.
    void numbersAndCodesAsTyped_data()
    {
        QTest::addColumn<Member>("m");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("paste");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");      // the box where the entry ends (Tab)
        QTest::addColumn<QString>("message");    // part of the message shown at entry; "" for none
        for (const Member& m : {kMember, kSettlement}) {
            const QString n = QString::fromLatin1(m.className) + " ";
            QTest::newRow(qPrintable(n + "quota typed with a comma")) << m << "DBEdt_quota" << false << "1,5" << "1.5" << "";
            QTest::newRow(qPrintable(n + "quota pasted with a comma")) << m << "DBEdt_quota" << true << "12,50" << "12.50"
                                                                        << "";
            QTest::newRow(qPrintable(n + "quota pasted no number")) << m << "DBEdt_quota" << true << "1.2x5" << ""
                                                                     << QStringLiteral("不是有效的数字");
            QTest::newRow(qPrintable(n + "quota typed minus")) << m << "DBEdt_quota" << false << "-3" << ""
                                                                << QStringLiteral("不能输入负数！");
            QTest::newRow(qPrintable(n + "quota typed in a Chinese input mode"))
                << m << "DBEdt_quota" << false << QStringLiteral("８００。5") << "800.5" << "";
            QTest::newRow(qPrintable(n + "quota typed with thousands")) << m << "DBEdt_quota" << false << "1,234.50"
                                                                         << "1234.50" << "";
            QTest::newRow(qPrintable(n + "quota pasted with thousands")) << m << "DBEdt_quota" << true << "1,234"
                                                                          << "1234" << "";
            QTest::newRow(qPrintable(n + "code pasted too long")) << m << "DBEdt_no" << true << QString(10000, u'1')
                                                                   << m.firstCode
                                                                   << QStringLiteral("粘贴的内容超过了该项的长度(15个字符)");
        }
    }
    void numbersAndCodesAsTyped()
    {
        QFETCH(Member, m);
        QFETCH(QString, field);
        QFETCH(bool, paste);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        Window win(m);
        qrtest::ScriptedAnswerer a;
        win.addValid();
        auto* box = win.w->findChild<QLineEdit*>(field);
        QVERIFY(box);
        box->setFocus();
        box->end(false);
        if (paste) {
            QApplication::clipboard()->setText(text);
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        } else {
            qrtest::typeKeys(box, text);
        }
        // The entry ends as the clerk leaves the box.
        QTest::keyClick(box, Qt::Key_Tab);
        QCOMPARE(box->text(), shown);
        QCOMPARE(a.shown.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty()) QVERIFY2(a.lastText().contains(message), qPrintable(a.lastText().left(60)));
        win.click("SpeedButtonSave");
        QCOMPARE(a.lastText(), QString("增加成功"));
        const QSqlRecord r = db::records("select * from BaseCounter where CounterNo = :c", {{"c", m.firstCode}}).value(0);
        QVERIFY(!r.isEmpty());
        if (field == "DBEdt_quota") QCOMPARE(Fixed::fromVariant(r.value("quota")), Fixed::fromString(shown));
    }

    // The proposal continues its kind's series past its width and skips a code another kind holds.
    void proposalFollowsTheSeries_data()
    {
        QTest::addColumn<Member>("m");
        QTest::addColumn<QStringList>("stored");     // code:kind
        QTest::addColumn<QString>("proposed");
        QTest::newRow("settlement after 00009") << kSettlement << QStringList{"00009:5"} << "00010";
        QTest::newRow("settlement after 99999") << kSettlement << QStringList{"99999:5"} << "100000";
        QTest::newRow("member after a site's code") << kMember << QStringList{"0000001:4", "0000002:1"} << "0000003";
    }
    void proposalFollowsTheSeries()
    {
        QFETCH(Member, m);
        QFETCH(QStringList, stored);
        QFETCH(QString, proposed);
        for (const QString& s : stored) storedParty(s.section(':', 0, 0), s.section(':', 1, 1));
        Window win(m);
        win.click("SpeedButtonAdd");
        QCOMPARE(win.w->DBEdt_no->text(), proposed);
    }

    // Every refusal of a save, in its order: its message, nothing written, the state kept.
    void saveChecks_data()
    {
        QTest::addColumn<Member>("m");
        QTest::addColumn<Breaker>("breakIt");
        QTest::addColumn<QString>("message");
        using F = std::function<void(TPartyRecordForm*)>;
        const QDate none(1900, 1, 1);
        // Which members a check reaches: m member, s settlement customer, c site, g on-account
        // customer (a site asks for its warehouse before the code checks; an on-account
        // customer's code is checked only in its own table).
        const QList<std::tuple<const char*, F, QString, const char*>> checks{
            {"code empty", [](TPartyRecordForm* w) { w->DBEdt_no->clear(); }, "编码为空，不能存盘！", "mscg"},
            {"name empty", [](TPartyRecordForm* w) { w->DBEdt_name->setText("  "); }, "名称为空，不能存盘！", "mscg"},
            {"area unknown", [](TPartyRecordForm* w) { w->DBEdt_quyu->setText("99"); }, "区域为空，不能存盘！", "mscg"},
            {"type unknown", [](TPartyRecordForm* w) { w->DBEdt_Lb->setText("L9"); }, "类型为空，不能存盘！", "mscg"},
            {"no level", [](TPartyRecordForm* w) { w->DBLKCB_Dlev->setCurrentIndex(0); }, "等级为空，不能存盘！", "mscg"},
            {"no start date", [none](TPartyRecordForm* w) { w->DBDTP_BDate->setDate(none); }, "起始日期为空，不能存盘！", "mscg"},
            {"no end date", [none](TPartyRecordForm* w) { w->DBDTP_EDate->setDate(none); }, "结束日期为空，不能存盘！", "mscg"},
            {"follow-up person left", [](TPartyRecordForm* w) { w->DBEdt_gdno->setText("E2"); }, "跟单人为 不存在，不能存盘！", "mscg"},
            {"delivery person unknown", [](TPartyRecordForm* w) { w->DBEdt_shno->setText("E9"); }, "送货人为 不存在，不能存盘！", "mscg"},
            {"settlement customer unknown", [](TPartyRecordForm* w) { w->DBEdt_FKNo->setText("0000001"); },
             "结算客户为 不存在，不能存盘！", "m"},
            {"no warehouse", [](TPartyRecordForm*) {}, "供应渠道为空，不能存盘！", "c"},
            {"reserved code", [](TPartyRecordForm* w) { w->DBEdt_no->setText("CKLS"); },
             "编码不能为ckls(为仓库零售而预备的编码)", "msg"},
            {"code of a site", [](TPartyRecordForm* w) { w->DBEdt_no->setText("S1"); }, "编码重复，不能存盘！", "ms"}};
        const QList<std::tuple<char, const char*, Member>> kinds{
            {'m', "member: ", kMember}, {'s', "settlement: ", kSettlement}, {'c', "site: ", kSite},
            {'g', "on-account: ", kOnAccount}};
        for (const auto& [name, f, message, reaches] : checks)
            for (const auto& [letter, prefix, m] : kinds)
                if (QByteArray(reaches).contains(letter))
                    QTest::newRow(qPrintable(QString(prefix) + name)) << m << f << message;
    }
    void saveChecks()
    {
        QFETCH(Member, m);
        QFETCH(Breaker, breakIt);
        QFETCH(QString, message);
        storedParty("0000001", "4");
        storedParty("S1", "1");
        Window win(m);
        qrtest::ScriptedAnswerer a;
        win.addValid();
        win.w->DBEdt_gdno->setText("E1");
        QCOMPARE(win.w->Edt_gdname->text(), QString("在职"));
        breakIt(win.w.get());
        win.click("SpeedButtonSave");
        QCOMPARE(a.texts(), QStringList{message});
        QCOMPARE(win.w->EditMode, QString("增加"));
        QCOMPARE(count("select count(*) from BaseCounter"), 2);
        QCOMPARE(count("select count(*) from baseCounterLog"), 0);
    }

    // An edit writes the update, exactly one operation-log row and one change-log copy holding
    // the values after the edit; the weekday rows are updated by their keys.
    void editWritesOneOperationLogAndOneCopy_data() { members_data(); }
    void editWritesOneOperationLogAndOneCopy()
    {
        QFETCH(Member, m);
        storedParty("P1", m.stype);
        childRows("P1");
        Window win(m);
        qrtest::ScriptedAnswerer a;
        win.show("P1");
        QCOMPARE(win.w->Edt_qyname->text(), QString("城区"));
        win.click("SpeedButtonEdit");
        QVERIFY(win.w->DBEdt_no->isReadOnly());
        qrtest::retype(win.w->DBEdt_Tel, "010-8888");
        win.click("SpeedButtonSave");
        QCOMPARE(a.lastText(), QString("修改成功"));
        QCOMPARE(db::text(db::scalar("select Tel from BaseCounter where CounterNo = 'P1'")), QString("010-8888"));
        QCOMPARE(qrtest::logRows("修改", m.caption, "P1"), 1);
        QCOMPARE(qrtest::allLogRows(), 1);
        QCOMPARE(count("select count(*) from baseCounterLog where CounterNo = 'P1' and Tel = '010-8888'"), 1);
        QCOMPARE(count("select count(*) from baseCounterLog"), 1);
        // The one stored weekday (Monday, ticked) kept its row; the other six were added.
        QCOMPARE(count("select count(*) from basecounter_psDate where counterno = 'P1'"), 7);
        QCOMPARE(count("select count(*) from basecounter_psDate where counterno = 'P1' and psIs = 1 and psDay = 2"), 1);
        QCOMPARE(db::text(db::scalar("select psDate from BaseCounter where CounterNo = 'P1'")), QString("星期一"));
        // The carried lines are written back as they were.
        QCOMPARE(count("select count(*) from basecounter_SetMeal where counterno = 'P1' and almoney = 18"), 1);
        QCOMPARE(count("select count(*) from basecounter_lxfs where counterno = 'P1'"), 1);
        QCOMPARE(count("select count(*) from basecounter_xm where counterno = 'P1'"), 1);
    }

    // A party in use (a document, or a pause request) is refused by the in-use check: nothing
    // changes, no log row either.
    void deleteRefusedChangesNothing_data()
    {
        QTest::addColumn<Member>("m");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::newRow("member on a sales note") << kMember << "mat_xchumt" << "custno";
        QTest::newRow("member with a pause request") << kMember << "basecounter_psDateSQ" << "counterno";
        QTest::newRow("settlement customer on a receipt") << kSettlement << "cust_imoney" << "cust_no";
    }
    void deleteRefusedChangesNothing()
    {
        QFETCH(Member, m);
        QFETCH(QString, table);
        QFETCH(QString, column);
        storedParty("P1", m.stype);
        childRows("P1");
        qrtest::referTo(table, column, "P1");
        const int children = childCount("P1");
        Window win(m);
        qrtest::ScriptedAnswerer a;
        win.show("P1");
        win.click("SpeedButtonDelete");
        QCOMPARE(a.texts(), (QStringList{"确定删除“老王”会员吗？", "该记录已生效，无法删除！"}));
        QCOMPARE(count("select count(*) from BaseCounter where CounterNo = 'P1'"), 1);
        QCOMPARE(childCount("P1"), children);
        QCOMPARE(count("select count(*) from baseCounterLog"), 0);
        QCOMPARE(qrtest::allLogRows(), 0);
    }

    // A delete removes the party and every row of it, writes the two log rows and shows the next
    // party of the kind (none after the last: an empty card).
    void deleteRemovesPartyAndEveryChild_data() { members_data(); }
    void deleteRemovesPartyAndEveryChild()
    {
        QFETCH(Member, m);
        storedParty("P1", m.stype);
        storedParty("P2", m.stype, QStringLiteral("小赵"));
        childRows("P1");
        childRows("P2");
        Window win(m);
        qrtest::ScriptedAnswerer a;
        win.show("P1");
        win.click("SpeedButtonDelete");
        QCOMPARE(a.lastText(), QString("删除成功"));
        QCOMPARE(count("select count(*) from BaseCounter where CounterNo = 'P1'"), 0);
        QCOMPARE(childCount("P1"), 0);
        QCOMPARE(childCount("P2"), 5);
        QCOMPARE(count("select count(*) from baseCounterLog where counterno = 'P1' and Oper = '删除' and CounterName is null"), 1);
        QCOMPARE(qrtest::logRows("删除", m.caption, "P1"), 1);
        QCOMPARE(win.w->DBEdt_no->text(), QString("P2"));
        win.click("SpeedButtonDelete");
        QVERIFY(win.w->DBEdt_no->text().isEmpty());
        QVERIFY(win.w->DBEdt_ord->text().isEmpty());
    }

    // A chosen area lists its own parties of the kind and shows the first; the moves show the
    // row they reach; a cancelled add shows again the party shown before it.
    void listMovesAndCancel_data() { members_data(); }
    void listMovesAndCancel()
    {
        QFETCH(Member, m);
        storedParty("P1", m.stype);
        storedParty("P2", m.stype, QStringLiteral("小赵"));
        storedParty("P3", m.stype == "4" ? "5" : "4", QStringLiteral("别的"));
        storedParty("P4", m.stype, QStringLiteral("下级"));
        db::execute("update BaseCounter set Quyu = '0101' where CounterNo = 'P4'");
        Window win(m);
        qrtest::ScriptedAnswerer a;
        win.w->TreeView1->expandAll();
        qrtest::clickNode(win.w->TreeView1, "01");
        QCOMPARE(win.w->findChild<ResultGrid*>("DBGridEh1")->rowCount(), 2);
        QCOMPARE(win.w->DBEdt_no->text(), QString("P1"));
        win.click("SpeedButtonNext");
        QCOMPARE(win.w->DBEdt_no->text(), QString("P2"));
        win.click("SpeedButtonNext");
        QCOMPARE(win.w->DBEdt_no->text(), QString("P2"));
        win.click("SpeedButtonFirst");
        QCOMPARE(win.w->DBEdt_name->text(), QString("老王"));
        win.click("SpeedButtonAdd");
        QVERIFY(win.w->DBEdt_name->text().isEmpty());
        QVERIFY(!win.w->TreeView1->isEnabled());
        win.click("SpeedButtonCancel");
        QCOMPARE(a.texts(), QStringList{"是否确认放弃保存数据"});
        QCOMPARE(win.w->EditMode, QString("浏览"));
        QCOMPARE(win.w->DBEdt_no->text(), QString("P1"));
        QCOMPARE(count("select count(*) from BaseCounter"), 4);
        // Closing during an add asks; No keeps the add open.
        win.click("SpeedButtonAdd");
        a.clear();
        a.answers << ui::Answer::No;
        QVERIFY(!win.w->close());
        QCOMPARE(a.texts(), QStringList{"您还未保存，确定退出吗？"});
        QCOMPARE(win.w->EditMode, QString("增加"));
    }

    // 修改 edits the party on the card, and the list's row follows the card: after an add and
    // its save, a delete, a refresh and a move.
    void editTakesThePartyShown_data()
    {
        members_data();
        QTest::newRow("site") << kSite;
    }
    void editTakesThePartyShown()
    {
        QFETCH(Member, m);
        for (const char* c : {"P1", "P2", "P3"}) storedParty(c, m.stype, QStringLiteral("名") + c);
        db::execute("update BaseCounter set qd_no = 'W1'");
        db::execute("insert into basestore(StoreNo, StoreName) values('W1', '总仓')");
        Window win(m);
        qrtest::ScriptedAnswerer a;
        qrtest::clickNode(win.w->TreeView1, "01");
        auto* list = win.w->findChild<ResultGrid*>("DBGridEh1");
        QCOMPARE(list->rowCount(), 3);
        auto editShows = [&](const QString& code) {
            win.click("SpeedButtonEdit");
            QCOMPARE(win.w->EditMode, QString("修改"));
            QCOMPARE(win.w->DBEdt_no->text(), code);
            qrtest::retype(win.w->DBEdt_Remark, "改" + code);
            win.click("SpeedButtonSave");
            QCOMPARE(a.lastText(), QString("修改成功"));
            QCOMPARE(count("select count(*) from BaseCounter where Remark = :r and CounterNo = :c",
                           {{"r", "改" + code}, {"c", code}}),
                     1);
        };
        // A new party, saved: 修改 edits it, not the list's first row.
        win.addValid();
        if (m.stype == "1") win.w->DBEdt_qdno->setText("W1");
        win.click("SpeedButtonSave");
        QCOMPARE(a.lastText(), QString("增加成功"));
        const QString added = win.w->DBEdt_no->text();
        editShows(added);
        // A move from the party shown goes to its neighbour in the list.
        win.show("P2");
        QCOMPARE(db::text(list->value("CounterNo")), QString("P2"));
        win.click("SpeedButtonNext");
        QCOMPARE(win.w->DBEdt_no->text(), QString("P3"));
        editShows("P3");
        // A delete shows the next party; the list's row is that party's.
        win.show("P1");
        win.click("SpeedButtonDelete");
        QCOMPARE(a.lastText(), QString("删除成功"));
        QCOMPARE(win.w->DBEdt_no->text(), QString("P2"));
        QCOMPARE(db::text(list->value("CounterNo")), QString("P2"));
        editShows("P2");
        // 刷新 keeps the card's party.
        win.click("SpeedButtonRefresh");
        QCOMPARE(win.w->DBEdt_no->text(), QString("P2"));
        editShows("P2");
    }

    // A stored level whose code is in the level table in another letter case, or was added
    // after the window opened, is kept by a save; one no level has is refused, never emptied.
    void levelKeptWhenNotInTheListExactly_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("message");
        QTest::newRow("other case") << "v1" << "V1" << "修改成功";
        QTest::newRow("added later") << "V2" << "V2" << "修改成功";
        QTest::newRow("no such level") << "V9" << "V9" << "等级为空，不能存盘！";
    }
    void levelKeptWhenNotInTheListExactly()
    {
        QFETCH(QString, stored);
        QFETCH(QString, saved);
        QFETCH(QString, message);
        storedParty("P1", "4");
        Window win(kMember);
        db::execute("insert into baseCounterLevel(lev, levName) values('V2', '银卡')");
        db::execute("update BaseCounter set D_Level = :l", {{"l", stored}});
        qrtest::ScriptedAnswerer a;
        win.show("P1");
        win.click("SpeedButtonEdit");
        win.click("SpeedButtonSave");
        QCOMPARE(a.lastText(), message);
        QCOMPARE(db::text(db::scalar("select D_Level from BaseCounter where CounterNo = 'P1'")), saved);
    }

    // A double click on a code box while editing opens its chooser; the pick fills the box and
    // the look-up its name. In browse state nothing opens.
    void choosersFillCodes_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QStringList>("chooser");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("nameBox");
        QTest::addColumn<QString>("name");
        QTest::newRow("area") << "DBEdt_quyu" << QStringList{"TfrmAreachoose"} << "0101" << "Edt_qyname" << "东城";
        QTest::newRow("type") << "DBEdt_Lb" << QStringList{"TfrmCounterLbQ"} << "L1" << "Edt_lbname" << "家庭";
        QTest::newRow("follow-up person") << "DBEdt_gdno" << QStringList{"TfrmBUserQ", "employee"} << "E1" << "Edt_gdname" << "在职";
        QTest::newRow("settlement customer") << "DBEdt_FKNo" << QStringList{"TfrmBCounterQ", "customer_Fkkh"} << "00001" << "Edt_FKname" << "城东结算";
    }
    void choosersFillCodes()
    {
        QFETCH(QString, box);
        QFETCH(QStringList, chooser);
        QFETCH(QString, code);
        QFETCH(QString, nameBox);
        QFETCH(QString, name);
        storedParty("00001", "5", QStringLiteral("城东结算"));
        Window win(kMember);
        qrtest::ScriptedAnswerer a;
        QStringList opened;
        auto pick = [&](QDialog* d) {
            opened << d->metaObject()->className();
            // The mode the chooser was given, as its own member holds it.
            if (auto* u = qobject_cast<TfrmBUserQ*>(d)) opened << u->ChooseMode;
            if (auto* c = qobject_cast<TfrmBCounterQ*>(d)) opened << c->CustMode;
            d->findChild<QLineEdit*>("Edit1")->setText(code);
            return int(QDialog::Accepted);
        };
        a.dialogs << pick << pick;
        auto* edit = win.w->findChild<QLineEdit*>(box);
        QVERIFY(edit);
        QTest::mouseDClick(edit, Qt::LeftButton);
        QVERIFY(opened.isEmpty());
        win.click("SpeedButtonAdd");
        QTest::mouseDClick(edit, Qt::LeftButton);
        QCOMPARE(opened, chooser);
        QCOMPARE(edit->text(), code);
        QCOMPARE(win.w->findChild<QLineEdit*>(nameBox)->text(), name);
    }

    // Delivery days stored only as text (an import) survive a save as ticked weekday rows.
    void deliveryTextWithoutRowsIsKept()
    {
        storedParty("P1", "4");
        db::execute("update BaseCounter set psDate = '周一,周三' where CounterNo = 'P1'");
        Window win(kMember);
        qrtest::ScriptedAnswerer a;
        win.show("P1");
        QCOMPARE(win.w->PageControl1->DBEdt_psDate->text(), QString("星期一,星期三"));
        win.click("SpeedButtonEdit");
        win.click("SpeedButtonSave");
        QCOMPARE(a.lastText(), QString("修改成功"));
        QCOMPARE(count("select count(*) from basecounter_psDate where counterno = 'P1'"), 7);
        QCOMPARE(count("select count(*) from basecounter_psDate where counterno = 'P1' and psIs = 1 and psDay in (2, 4)"), 2);
        QCOMPARE(db::text(db::scalar("select psDate from BaseCounter where CounterNo = 'P1'")), QString("星期一,星期三"));
    }

    // The list of an area, then 查找: the dialog's condition, its values bound (a quote in a name
    // finds the name), replaces the list; only the window's own kind is listed; the export
    // writes what the list holds.
    void findReplacesTheList()
    {
        storedParty("P1", "4", QStringLiteral("O'Brien"));
        storedParty("P2", "4", QStringLiteral("张三"));
        storedParty("P3", "5", QStringLiteral("O'Brien"));
        Window win(kMember);
        win.w->TabSet1->setCurrentIndex(0);
        qrtest::clickNode(win.w->TreeView1, "01");
        auto* list = win.w->findChild<ResultGrid*>("DBGridEh1");
        QCOMPARE(list->rowCount(), 2);
        qrtest::ScriptedAnswerer a;
        a.dialogs << [](QDialog* d) {
            auto* f = qobject_cast<TPartyFindDialog*>(d);
            if (!f) return 0;
            f->Edt_name->setText("O'Brien");
            f->BitBtn1Click();
            return f->result();
        };
        win.click("SpeedButtonSearch");
        QCOMPARE(a.dialogTitles.value(0), QString("客户查找"));
        QCOMPARE(list->rowCount(), 1);
        QCOMPARE(db::text(list->value(0, "CounterNo")), QString("P1"));
        QCOMPARE(win.w->DBEdt_no->text(), QString("P1"));

        // " 导出 " writes the list where the operator chooses.
        QString opened;
        office::setOpenHook([&](const QString& p) { return opened = p, true; });
        a.files << qrtest::programDir() + "/parties.xlsx";
        win.click("SpeedButtonExcel");
        office::setOpenHook({});
        QCOMPARE(opened, qrtest::programDir() + "/parties.xlsx");
        QVERIFY(QFileInfo(opened).size() > 0);
    }

    // Line arithmetic to the cent; a zero divisor leaves the price alone.
    void setMealArithmetic_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("num");
        QTest::addColumn<QString>("amount");
        QTest::newRow("2 at 10, 90%") << "10" << "90" << "2" << "18.00";
        QTest::newRow("half cent up") << "0.125" << "100" << "1" << "0.13";
        QTest::newRow("three at 3.3333, 85%") << "3.3333" << "85" << "3" << "8.50";
        QTest::newRow("no discount given counts as 0") << "5" << "" << "2" << "0.00";
        // 0.00495 rounded once, as the documents and desks round it (not 0.0050, then 0.01).
        QTest::newRow("0.1 at 0.33, 15%") << "0.33" << "15" << "0.1" << "0.00";
        QTest::newRow("-0.1 at 0.33, 15%") << "0.33" << "15" << "-0.1" << "0.00";
    }
    void setMealArithmetic()
    {
        QFETCH(QString, price);
        QFETCH(QString, discount);
        QFETCH(QString, num);
        QFETCH(QString, amount);
        using namespace partyrecord;
        QCOMPARE(lineAmount(cellNumber(price), cellNumber(discount), cellNumber(num)).toString(2), amount);
    }

    void priceFromAmountRefusesZero()
    {
        using namespace partyrecord;
        QCOMPARE(priceForAmount(Fixed(18), Fixed(90), Fixed(2))->toString(4), QString("10.0000"));
        QVERIFY(!priceForAmount(Fixed(18), Fixed(0), Fixed(2)));
        QVERIFY(!priceForAmount(Fixed(18), Fixed(90), Fixed(0)));
        QVERIFY(!quantityForRate(Fixed(12), Fixed(0)));
        QCOMPARE(quantityForRate(Fixed(12), Fixed(6))->toString(0), QString("2"));
    }

    // The totals add the lines with a goods code, their amounts as stored (to the cent); the
    // save stores the lines to the cent and the header's totals equal the sums of the stored lines.
    void setMealTotalsAreSumsOfStoredLines()
    {
        auto line = [](const char* matno, const char* num, const char* hsnum, const char* amount) {
            return Line{.cells = {{"matno", matno}, {"num", num}, {"hsnum", hsnum}, {"zkmoney", amount}, {"almoney", amount}}};
        };
        const QList<Line> lines{line("G1", "2", "2", "0.335"), line("G2", "1.5", "3", "10.004"), line("", "9", "9", "99")};
        const partyrecord::SetMealTotals t = partyrecord::setMealTotals(lines);
        QCOMPARE(t.almoney.toString(2), QString("10.34"));     // 0.34 + 10.00, not 10.339
        QCOMPARE(t.hsnum.toString(0), QString("5"));
        QCOMPARE(t.num.toString(1), QString("3.5"));

        storedParty("P1", "4");
        Window win(kMember);
        qrtest::ScriptedAnswerer a;
        win.show("P1");
        win.click("SpeedButtonEdit");
        LineGrid* g = win.w->PageControl1->AdvGrid_setMeal;
        g->setLineCount(2);
        for (int i = 0; i < 2; ++i) {
            g->setText(i, "matno", lines[i].cell("matno"));
            g->setText(i, "num", lines[i].cell("num"));
            g->setText(i, "hsl", "1");
            g->setText(i, "price", i == 0 ? "0.1675" : "6.6693");
            g->setText(i, "discount", "100");
        }
        QCOMPARE(g->text(0, "almoney"), QString("0.34"));
        QCOMPARE(g->text(1, "almoney"), QString("10.00"));
        win.click("SpeedButtonSave");
        QCOMPARE(a.lastText(), QString("修改成功"));
        QCOMPARE(count("select count(*) from basecounter_SetMeal where counterno = 'P1' and flag = 0"), 2);
        const double stored = db::scalar("select sum(almoney) from basecounter_SetMeal where counterno = 'P1'").toDouble();
        QCOMPARE(stored, 10.34);
        QCOMPARE(db::scalar("select setMealHjje from BaseCounter where CounterNo = 'P1'").toDouble(), stored);
        QCOMPARE(db::scalar("select setMealHjsl from BaseCounter where CounterNo = 'P1'").toDouble(), 3.5);
    }

    // A party saved without touching its set meal keeps every stored number of it, whatever
    // the display formats show (a discount with a half, amounts and prices beyond the places
    // shown); the header's totals are those of the stored lines.
    void setMealStoredNumbersKept_data()
    {
        QTest::addColumn<QString>("moneyFmt");
        QTest::addColumn<int>("moneyDec");
        QTest::newRow("start-up formats") << QString() << -1;
        QTest::newRow("money to the jiao") << "0.#" << 1;
    }
    void setMealStoredNumbersKept()
    {
        QFETCH(QString, moneyFmt);
        QFETCH(int, moneyDec);
        if (moneyDec >= 0) {
            core::session().SysSet.MoneyFmt = moneyFmt;
            core::session().SysSet.MoneyDec = moneyDec;
        }
        storedParty("P1", "4");
        db::execute("insert into basecounter_SetMeal(counterno, matno, matname, unit, hsl, price, discount, num, hsnum, "
                    "zkmoney, almoney, cbprice, flag) values('P1', 'G1', '牛奶', '盒', 1, 12.6316, 95.5, 1.5, 1.5, "
                    "18.95, 18.95, 2.3457, 0)");
        auto stored = [] {
            const QSqlRecord r = db::records("select hsl, price, discount, num, hsnum, zkmoney, almoney, cbprice "
                                             "from basecounter_SetMeal where counterno = 'P1'")
                                     .value(0);
            QStringList f;
            for (int i = 0; i < r.count(); ++i) f << Fixed::fromVariant(r.value(i)).format("0.####");
            return f.join(' ');
        };
        QCOMPARE(stored(), QString("1 12.6316 95.5 1.5 1.5 18.95 18.95 2.3457"));
        Window win(kMember);
        qrtest::ScriptedAnswerer a;
        win.show("P1");
        win.click("SpeedButtonEdit");
        qrtest::retype(win.w->DBEdt_Tel, "010-8888");
        win.click("SpeedButtonSave");
        QCOMPARE(a.lastText(), QString("修改成功"));
        QCOMPARE(stored(), QString("1 12.6316 95.5 1.5 1.5 18.95 18.95 2.3457"));
        QCOMPARE(Fixed::fromVariant(db::scalar("select setMealHjje from BaseCounter where CounterNo = 'P1'")),
                 Fixed::fromString("18.95"));

        // A new quantity: the amount computed to the cent is stored, not the text shown.
        win.click("SpeedButtonEdit");
        win.w->PageControl1->AdvGrid_setMeal->setText(0, "num", "1");   // 12.6316 × 95.5% = 12.0632
        win.click("SpeedButtonSave");
        QCOMPARE(a.lastText(), QString("修改成功"));
        QCOMPARE(stored(), QString("1 12.6316 95.5 1 1 12.06 12.06 2.3457"));
        QCOMPARE(Fixed::fromVariant(db::scalar("select setMealHjje from BaseCounter where CounterNo = 'P1'")),
                 Fixed::fromString("12.06"));
    }

    // CollectDeliveryDays in week order, and the days a delivery text names.
    void deliveryDays()
    {
        using namespace partyrecord;
        QCOMPARE(deliveryDaysText(emptyDays({4, 1})), QString("星期日,星期三"));
        QCOMPARE(deliveryDaysText(emptyDays()), QString());
        QCOMPARE(daysOfText("星期一,星期三"), (QSet<int>{2, 4}));
        QCOMPARE(daysOfText("周六、周日"), (QSet<int>{7, 1}));
        QCOMPARE(daysOfText("明天"), QSet<int>());
    }

    // "维护" opens the area, type and level windows; "日志" the change-log window, and only on the
    // settlement customer's window.
    void openedWindows()
    {
        RecordingHost host;
        core::session().host = &host;
        {
            Window member(kMember);
            auto* menu = member.w->button("SpeedButtonForm")->menu();
            QStringList texts;
            QAction* import = nullptr;
            for (QAction* a : menu->actions()) {
                if (!a->isVisible()) {
                    import = a;
                    continue;
                }
                texts << a->text();
                a->trigger();
            }
            QCOMPARE(texts, (QStringList{"区域维护", "类别维护", "等级维护"}));
            QCOMPARE(host.asked, (QStringList{"TfrmArea", "TFrmBaseCounterLb", "TfrmBaseCounterLevel"}));
            // The hidden "Excel导入" starts the member import; a cancelled one imports nothing.
            QVERIFY(import);
            QCOMPARE(import->text(), QString("Excel导入"));
            {
                qrtest::ScriptedAnswerer answers;
                import->trigger();
                QCOMPARE(answers.dialogTitles, QStringList{"Excel导入"});
            }
            QCOMPARE(count("select count(*) from BaseCounter"), 0);
            QVERIFY(!member.w->button("ToolButton1")->isVisibleTo(member.w.get()));
            Window fk(kSettlement);
            QVERIFY(fk.w->button("ToolButton1")->isVisibleTo(fk.w.get()));
            host.asked.clear();
            fk.click("ToolButton1");
            QCOMPARE(host.asked, core::isRegistered("TfrmBaseCustomerLog") ? QStringList{"TfrmBaseCustomerLog"} : QStringList{});
        }
        core::session().host = nullptr;
    }

    // At 1366 × 768 the member window fits the main window's work area (right of the menu panel,
    // below its title and location rows, inside an MDI frame): nothing of its tool bar or bottom
    // bar is cut.
    void memberWindowFitsTheScreen()
    {
        // The program's own font, whose Chinese glyphs are taller than the default's.
        const QFont before = QApplication::font();
        QFont f = before;
        f.setFamilies({QStringLiteral("Noto Sans CJK SC"), f.family()});
        QApplication::setFont(f);
        const auto restore = qScopeGuard([&] { QApplication::setFont(before); });
        Window win(kMember);
        const QSize least = win.w->minimumSizeHint().expandedTo(win.w->minimumSize());
        if (const QString dir = qEnvironmentVariable("QR_SCREENSHOTS"); !dir.isEmpty()) {
            win.w->resize(1366 - 40, 768 - 140);
            QDir().mkpath(dir);
            qrtest::settle();
            win.w->grab().save(dir + "/TfrmBaseCustomer_1366.png");
        }
        QVERIFY2(least.width() <= 1366 - 250 && least.height() <= 768 - 148,
                 qPrintable(QString("%1 x %2").arg(least.width()).arg(least.height())));
    }

    // For a look by eye: the member card with its child pages shown, and the find dialog.
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("QR_SCREENSHOTS");
        if (dir.isEmpty()) QSKIP("screenshots on request");
        storedParty("0000001", "4");
        childRows("0000001");
        db::execute("insert into basecounter_psDateSQ(Lsh, counterno, BeginDT, EndDT, SqDay, Flag, man_na) "
                    "values('SQ01', '0000001', '2024-03-01', '2024-03-05', 5, 1, '张三')");
        Window win(kMember);
        win.show("0000001");
        win.w->PageControl1->show();
        for (int i = 0; i < win.w->PageControl1->count(); ++i) win.w->PageControl1->setTabVisible(i, true);
        win.w->PageControl1->setCurrentIndex(0);
        QVERIFY(QTest::qWaitForWindowExposed(win.w.get()));
        QDir().mkpath(dir);
        QVERIFY(win.w->grab().save(dir + "/TfrmBaseCustomer_card.png"));
        win.w->PageControl1->setCurrentIndex(1);
        QVERIFY(win.w->grab().save(dir + "/TfrmBaseCustomer_days.png"));
        qrtest::clickNode(win.w->TreeView1, "01");
        win.w->TabSet1->setCurrentIndex(0);
        QVERIFY(win.w->grab().save(dir + "/TfrmBaseCustomer_list.png"));
        storedParty("00001", "5", QStringLiteral("城东结算"));
        Window fk(kSettlement);
        fk.show("00001");
        QVERIFY(fk.w->grab().save(dir + "/TfrmBaseCustomer_Fk.png"));
        std::unique_ptr<QWidget> find(core::createWindow("TFrmBcustomer_Fk_Find"));
        find->show();
        QVERIFY(QTest::qWaitForWindowExposed(find.get()));
        QVERIFY(find->grab().save(dir + "/TFrmBcustomer_Fk_Find.png"));
    }
};

QR_TEST_MAIN(TestPartyRecord)
#include "tst_partyrecord.moc"
