#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "families/chooser/ListChooser.h"
#include "families/chooser/CategoryListChooser.h"
#include "families/find/PartyFindForm.h"
#include "basedata/UfrmBRemarkQ.h"
#include "basedata/ufrmBstoreQ.h"
#include "parties/Sites.h"
#include "parties/UfrmBaseCustomer_Gz.h"
#include "parties/UfrmBaseCustomer_cd.h"
#include "parties/UfrmBaseCustomer_cdday.h"
#include "parties/UfrmXM_infoDuoQ.h"
#include "families/record/PartyChildGrids.h"
#include "pos/CheckoutEntry.h"
#include "core/UMyUtils.h"
#include "platform/db/Paths.h"
#include "platform/db/PlainIni.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ResultGrid.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QTreeWidget>

// Sites with their warehouse and the prices of their items, the day's list of the marked
// sites, and the on-account customers with their find dialog and chooser.
namespace {

int count(const QString& sql, const db::Params& p = {}) { return db::scalar(sql, p).toInt(); }
QString text(const QString& sql, const db::Params& p = {}) { return db::text(db::scalar(sql, p)); }
Fixed number(const QString& sql, const db::Params& p = {}) { return Fixed::fromVariant(db::scalar(sql, p)); }

void fixture()
{
    // The start-up settings (money shown with its cents), which the Admin login reset.
    core::applyStartupSettings();
    db::execute("insert into basequyu(CodeNo, CodeName, ParentID) values('01', '城区', '')");
    db::execute("insert into basecounterlb(lb, lbname, ParentID) values('L1', '门店', '')");
    db::execute("insert into baseCounterLevel(lev, levName) values('V1', '一级')");
    db::execute("insert into basestore(StoreNo, StoreName) values('W1', '总仓'), ('W2', '分仓')");
    core::session().Switches.CashDeskName = QStringLiteral("收银台");
    core::session().Switches.DayXmVisible = false;
}

void storedSite(const QString& code, const QString& stype = "1", int mark = 0, const QString& store = "W1")
{
    db::execute("insert into BaseCounter(CounterNo, CounterName, Quyu, Lb, D_Level, Stype, mark, qd_no, flag, Static) "
                "values(:c, :n, '01', 'L1', 'V1', :s, :m, :w, '0', '0')",
                {{"c", code}, {"n", QStringLiteral("店") + code}, {"s", stype}, {"m", mark}, {"w", store}});
}

void item(const QString& site, const QString& xm, const QVariant& price, int istj = 0, const QVariant& dj = 0,
          int flag = 0, int sort = 0)
{
    db::execute("insert into xm_info(xm_no, xm_name, dj) values(:x, :n, :p) on conflict do nothing",
                {{"x", xm}, {"n", QStringLiteral("项目") + xm}, {"p", price.isNull() ? QVariant(0) : price}});
    db::execute("insert into basecounter_xm(counterno, XM_no, XM_name, price, istj, dj, zk, flag, sort) "
                "values(:c, :x, :n, :p, :t, :d, 100, :f, :s)",
                {{"c", site}, {"x", xm}, {"n", QStringLiteral("项目") + xm}, {"p", price}, {"t", istj}, {"d", dj},
                 {"f", flag}, {"s", sort}});
}

template <class W>
std::unique_ptr<W> open(const char* className)
{
    std::unique_ptr<W> w(qobject_cast<W*>(core::createWindow(QString::fromLatin1(className))));
    w->resize(1200, 760);
    w->show();
    return w;
}

void showCode(TPartyRecordForm* w, const QString& table, const QString& code)
{
    w->ShowMember(db::scalar("select ord from " + table + " where CounterNo = :c", {{"c", code}}));
}

// The warehouse chooser as a person leaves it: the code picked.
std::function<int(QDialog*)> picksStore(const QString& code)
{
    return [code](QDialog* d) {
        auto* q = qobject_cast<TfrmBstoreQ*>(d);
        if (!q) return 0;
        q->Edit1->setText(code);
        q->Picked = 1;
        return int(QDialog::Accepted);
    };
}

// Types into a cell of the daily-items grid as a person does there, where F2 turns the Enter
// direction: the first key opens the editor, Enter commits.
void typeDayCell(LineGrid* g, int line, const QString& field, const QString& text)
{
    if (QLineEdit* open = qrtest::gridEditor(g)) QTest::keyClick(open, Qt::Key_Escape);
    g->setFocus();
    g->setCurrent(line, field);
    qrtest::typeKeys(g, text.left(1));
    QLineEdit* e = qrtest::gridEditor(g);
    QVERIFY2(e, qPrintable("no editor in " + field));
    e->selectAll();
    qrtest::typeKeys(e, text);
    QTest::keyClick(e, Qt::Key_Return);
    qrtest::settle();
}

void shoot(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("QR_SCREENSHOTS");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    qrtest::settle();
    w->grab().save(dir + "/" + name + ".png");
}

}

class TestSites : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qrtest::freshDatabaseAsAdmin();
        fixture();
    }

    // A new site: code "001", the sole type and level taken, refused until a warehouse is
    // chosen; saved with it, kind "1", mark 0, seven weekday rows and the caption in the logs.
    void siteSavedWithItsWarehouse()
    {
        auto w = open<TfrmBaseCustomer_cd>("TfrmBaseCustomer_cd");
        QCOMPARE(w->windowTitle(), QString("收银台维护"));
        qrtest::clickTool(w.get(), "SpeedButtonAdd");
        QCOMPARE(w->DBEdt_no->text(), QString("001"));
        QCOMPARE(w->DBEdt_Lb->text(), QString("L1"));
        QCOMPARE(w->Edt_lbname->text(), QString("门店"));
        QCOMPARE(w->Edt_dlevna->text(), QString("一级"));
        qrtest::retype(w->DBEdt_name, QStringLiteral("一号店"));
        qrtest::retype(w->DBEdt_quyu, "01");
        {
            qrtest::ScriptedAnswerer a;
            qrtest::clickTool(w.get(), "SpeedButtonSave");
            QCOMPARE(a.texts(), QStringList{"供应渠道为空，不能存盘！"});
        }
        QCOMPARE(count("select count(*) from BaseCounter"), 0);
        QVERIFY(w->DBEdt_qdno->isReadOnly());
        qrtest::ScriptedAnswerer a;
        a.dialogs << picksStore("W2");
        QTest::mouseDClick(w->DBEdt_qdno, Qt::LeftButton);
        QCOMPARE(a.dialogTitles.size(), 1);
        QCOMPARE(w->DBEdt_qdno->text(), QString("W2"));
        QCOMPARE(w->Edt_qdname->text(), QString("分仓"));
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        QCOMPARE(a.lastText(), QString("增加成功"));
        const QSqlRecord r = db::records("select * from BaseCounter where CounterNo = '001'").value(0);
        QCOMPARE(db::text(r.value("qd_no")), QString("W2"));
        QCOMPARE(db::text(r.value("Stype")), QString("1"));
        QCOMPARE(r.value("mark").toInt(), 0);
        QCOMPARE(db::text(r.value("flag")), QString("0"));
        // The dates a new party gets, though the site never shows them.
        QCOMPARE(db::toDate(r.value("BDate")), db::serverNow().date());
        QCOMPARE(db::toDate(r.value("Cldate")), db::serverNow().date());
        QCOMPARE(db::toDate(r.value("Edate")), QDate(2099, 12, 31));
        QCOMPARE(count("select count(*) from basecounter_psDate where counterno = '001'"), 7);
        QCOMPARE(count("select count(*) from baseCounterLog where CounterNo = '001' and Formname = '收银台维护'"), 1);

        // Listed with the warehouse's name; a site whose warehouse is gone with an empty one.
        storedSite("002", "1", 0, "W9");
        w->TabSet1->setCurrentIndex(0);
        qrtest::clickNode(w->TreeView1, "01");
        auto* list = w->findChild<ResultGrid*>("DBGridEh1");
        QCOMPARE(qrtest::columnTexts(list, "CounterNo"), (QStringList{"001", "002"}));
        QCOMPARE(qrtest::columnTexts(list, "Qd_na"), (QStringList{"分仓", ""}));
        // Such a site cannot be saved until another warehouse is chosen.
        list->setCurrentRow(1);
        w->TabSet1->setCurrentIndex(1);
        QCOMPARE(w->DBEdt_no->text(), QString("002"));
        QCOMPARE(w->Edt_qdname->text(), QString());
        qrtest::clickTool(w.get(), "SpeedButtonEdit");
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        QCOMPARE(a.lastText(), QString("供应渠道为空，不能存盘！"));
        QCOMPARE(text("select qd_no from BaseCounter where CounterNo = '002'"), QString("W9"));
    }

    // A new shop gives a new site two service items on its page 项目营运: a code typed (any
    // case) or picked from the catalogue fills the item; saved at the catalogue's amount, the
    // checkout desk offers both as tiles at that amount.
    void siteGetsItsServiceItems()
    {
        db::execute("insert into xm_info(xm_no, xm_name, dj, unit) values('X1', '洗车', 9.99, '次'), "
                    "('X2', '打蜡', 25.5, '次'), ('X3', '停用', 1, '次')");
        auto w = open<TfrmBaseCustomer_cd>("TfrmBaseCustomer_cd");
        LineGrid* g = w->PageControl1->AdvGrid_XM;
        QVERIFY(w->PageControl1->isVisible());
        QCOMPARE(w->PageControl1->tabText(w->PageControl1->currentIndex()), QString("项目营运"));
        qrtest::ScriptedAnswerer a;
        qrtest::clickTool(w.get(), "SpeedButtonAdd");
        qrtest::retype(w->DBEdt_name, QStringLiteral("一号店"));
        qrtest::retype(w->DBEdt_quyu, "01");
        a.dialogs << picksStore("W1");
        QTest::mouseDClick(w->DBEdt_qdno, Qt::LeftButton);
        typeDayCell(g, 0, "XM_no", "x1");
        QCOMPARE(g->text(0, "XM_no"), QString("X1"));
        QCOMPARE(g->text(0, "XM_name"), QString("洗车"));
        QCOMPARE(g->text(0, "price"), QString("9.99"));
        // The chooser's pick goes on the next line.
        a.dialogs << [](QDialog* d) {
            auto* q = qobject_cast<TfrmXM_infoDuoQ*>(d);
            if (!q) return 0;
            q->show();
            q->Edt_Stypeno->setText("X2");
            ResultGrid* list = q->grid();
            if (!list->locate("xm_no", "X2") || !q->addCurrent(true)) return 0;
            q->Picked = 1;
            return int(QDialog::Accepted);
        };
        g->setCurrent(0, "XM_no");
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->currentIndex()).center());
        QCOMPARE(a.dialogTitles.size(), 2);
        QCOMPARE(g->text(1, "XM_name"), QString("打蜡"));
        QCOMPARE(g->text(1, "price"), QString("25.50"));
        // The same item twice is said and emptied.
        g->setLineCount(3);
        typeDayCell(g, 2, "XM_no", "X1");
        QCOMPARE(a.lastText(), QString("该 项目 已存在,请输入下一条数据"));
        QCOMPARE(g->text(2, "XM_no"), QString());
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        QCOMPARE(a.lastText(), QString("增加成功"));
        const QString site = w->DBEdt_no->text();
        QCOMPARE(count("select count(*) from basecounter_xm where counterno = :c", {{"c", site}}), 2);
        QCOMPARE(number("select dj from basecounter_xm where counterno = :c and XM_no = 'X1'", {{"c", site}}).format("0.##"),
                 QString("9.99"));
        const QList<pos::checkout::Tile> tiles = pos::checkout::siteTiles(site);
        QCOMPARE(tiles.size(), 2);
        QCOMPARE(tiles[0].xmName, QString("洗车"));
        QCOMPARE(tiles[0].dj.format("0.00"), QString("9.99"));
        QCOMPARE(tiles[1].dj.format("0.00"), QString("25.50"));
        // Shown again with the site; an edit changes a price, which the desk then charges.
        QCOMPARE(g->text(1, "XM_no"), QString("X2"));
        qrtest::clickTool(w.get(), "SpeedButtonEdit");
        typeDayCell(g, 1, "price", "30");
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        QCOMPARE(a.lastText(), QString("修改成功"));
        QCOMPARE(pos::checkout::siteTiles(site).value(1).dj.format("0.00"), QString("30.00"));
        if (qEnvironmentVariableIsEmpty("QR_SCREENSHOTS")) return;
        // For a look by eye: the site with its items, and a cashier of the site at the checkout desk.
        shoot(w.get(), "site-items");
        db::execute("insert into dict_employee(Emp_code, Emp_name) values('C1', '收银员')");
        db::execute("insert into Oper_Counter(Emp_Code, CounterNO) values('C1', :c)", {{"c", site}});
        db::execute("insert into Operator(syscode, Emp_Code, SN) select '1', 'C1', SN from Modules "
                    "where Frm_ID = 'TfrmVip_jzPos'");
        qrtest::loginAs("C1", QStringLiteral("收银员"));
        std::unique_ptr<QWidget> desk(core::createWindow("TfrmVip_jzPos"));
        QVERIFY(desk);
        desk->resize(1366, 768);
        desk->show();
        shoot(desk.get(), "checkout-desk");
    }

    // What the item page refuses: an unknown item, and a price that is no number the program can
    // hold or is below zero; nothing is written.
    void siteItemRefusals_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown item") << "NOPE" << "" << "第1行 项目不存在，不能存盘！";
        QTest::newRow("22 digits") << "X1" << QString(22, '9') << "第1行 标准金额不是有效的数字，不能存盘！";
        QTest::newRow("below zero") << "X1" << "-5" << "第1行 标准金额不能为负数，不能存盘！";
    }
    void siteItemRefusals()
    {
        QFETCH(QString, code);
        QFETCH(QString, price);
        QFETCH(QString, message);
        db::execute("insert into xm_info(xm_no, xm_name, dj) values('X1', '洗车', 9.99)");
        storedSite("001");
        auto w = open<TfrmBaseCustomer_cd>("TfrmBaseCustomer_cd");
        showCode(w.get(), "BaseCounter", "001");
        LineGrid* g = w->PageControl1->AdvGrid_XM;
        qrtest::ScriptedAnswerer a;
        qrtest::clickTool(w.get(), "SpeedButtonEdit");
        typeDayCell(g, 0, "XM_no", code);
        if (!price.isEmpty()) g->setText(0, "price", price);
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        QCOMPARE(a.lastText(), message);
        QCOMPARE(count("select count(*) from basecounter_xm"), 0);
        QVERIFY(w->button("SpeedButtonSave")->isEnabled());
    }

    // The day's list never stores a negative special price or one past what the program keeps,
    // whoever types it (Admin here): the save says which line and writes nothing.
    void dayListRefusesNegativePrices()
    {
        storedSite("001", "1", 1);
        item("001", "X1", 10, 0, 10, 1);
        core::session().Switches.DayXmVisible = true;
        auto w = open<TfrmBaseCustomer_cdday>("TfrmBaseCustomer_cdday");
        showCode(w.get(), "BaseCounter", "001");
        qrtest::ScriptedAnswerer a;
        qrtest::clickTool(w.get(), "SpeedButtonEdit");
        LineGrid* g = w->AdvGrid_DayXM;
        g->setText(0, "istj", "1");
        for (const auto& [typed, message] :
             {std::pair{QStringLiteral("-5"), QStringLiteral("第1行 折扣金额不能为负数，不能存盘！")},
              {QString(21, '9'), QStringLiteral("第1行 折扣金额不是有效的数字，不能存盘！")}}) {
            g->setText(0, "dj", typed);
            qrtest::clickTool(w.get(), "SpeedButtonSave");
            QCOMPARE(a.lastText(), message);
            QCOMPARE(number("select dj from basecounter_xm where XM_no = 'X1'").format("0.##"), QString("10"));
            QCOMPARE(count("select count(*) from basecounter_xm where istj = 1"), 0);
        }
        g->setText(0, "dj", "7.5");
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        QCOMPARE(a.lastText(), QString("修改成功"));
        QCOMPARE(number("select dj from basecounter_xm where XM_no = 'X1'").format("0.##"), QString("7.5"));
    }

    // Codes go on counting past the width; only sites count, but a code any party holds is
    // skipped.
    void siteCodeProposal_data()
    {
        QTest::addColumn<QStringList>("stored");    // code:kind
        QTest::addColumn<QString>("proposed");
        QTest::newRow("first") << QStringList{} << "001";
        QTest::newRow("after 009") << QStringList{"009:1"} << "010";
        QTest::newRow("after 999") << QStringList{"999:1"} << "1000";
        QTest::newRow("after 1000") << QStringList{"999:1", "1000:1"} << "1001";
        QTest::newRow("members do not count") << QStringList{"500:4"} << "001";
        QTest::newRow("a member's code is skipped") << QStringList{"001:1", "002:4"} << "003";
    }
    void siteCodeProposal()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, proposed);
        for (const QString& s : stored) storedSite(s.section(':', 0, 0), s.section(':', 1));
        auto w = open<TfrmBaseCustomer_cd>("TfrmBaseCustomer_cd");
        qrtest::clickTool(w.get(), "SpeedButtonAdd");
        QCOMPARE(w->DBEdt_no->text(), proposed);
    }

    // Every save of a site puts its items' prices right: without special price the price, 100%;
    // with one the special price kept and its percentage to one decimal, 0 for a price of 0; an
    // empty price counts 0 and an item row without a code goes.
    void siteSaveRewritesItemPrices()
    {
        struct Case {
            const char* xm;
            QVariant price;
            int istj;
            QVariant dj;
            QString zk, djAfter;
        };
        const QList<Case> cases{
            {.xm = "A", .price = 10, .istj = 1, .dj = 8, .zk = "80", .djAfter = "8"},
            {.xm = "B", .price = 0, .istj = 1, .dj = 8, .zk = "0", .djAfter = "8"},
            {.xm = "C", .price = 10, .istj = 0, .dj = 9, .zk = "100", .djAfter = "10"},
            {.xm = "D", .price = 3, .istj = 1, .dj = 1, .zk = "33.3", .djAfter = "1"},
            {.xm = "E", .price = 7, .istj = 1, .dj = QString("2.35"), .zk = "33.6", .djAfter = "2.35"},
            {.xm = "F", .price = QString("12.5"), .istj = 0, .dj = 0, .zk = "100", .djAfter = "12.5"},
            {.xm = "G", .price = QVariant(), .istj = 0, .dj = 5, .zk = "100", .djAfter = "0"},
        };
        storedSite("001");
        for (const Case& c : cases) item("001", c.xm, c.price, c.istj, c.dj);
        db::execute("insert into basecounter_xm(counterno, XM_no) values('001', '')");
        item("002", "A", 10, 0, 3);     // another site's row stays as it is
        storedSite("002");

        auto w = open<TfrmBaseCustomer_cd>("TfrmBaseCustomer_cd");
        showCode(w.get(), "BaseCounter", "001");
        qrtest::ScriptedAnswerer a;
        qrtest::clickTool(w.get(), "SpeedButtonEdit");
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        QCOMPARE(a.lastText(), QString("修改成功"));
        for (const Case& c : cases) {
            const db::Params p{{"x", QString::fromLatin1(c.xm)}};
            QCOMPARE(number("select zk from basecounter_xm where counterno = '001' and XM_no = :x", p).format("0.####"),
                     c.zk);
            QCOMPARE(number("select dj from basecounter_xm where counterno = '001' and XM_no = :x", p).format("0.####"),
                     c.djAfter);
        }
        QCOMPARE(count("select count(*) from basecounter_xm where counterno = '001'"), int(cases.size()));
        QCOMPARE(text("select price from basecounter_xm where counterno = '001' and XM_no = 'G'"), QString("0"));
        QCOMPARE(number("select dj from basecounter_xm where counterno = '002'").format("0.##"), QString("3"));
    }

    // A site that a card, a bill, a slip or a business-day row names stays; the others go with
    // their items.
    void siteInUseIsKept_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::newRow("card placed there") << "Vip_Cardinfo" << "counterno";
        QTest::newRow("checkout bill") << "vip_jzmt" << "Counterno";
        QTest::newRow("retail bill") << "mat_xchumt" << "custno";
        QTest::newRow("site slip") << "basecounter_zzd" << "counterno";
        QTest::newRow("posted business day") << "basecounter_jzday" << "counterno";
        QTest::newRow("recharge taken there") << "Vip_Cz" << "OperCounterno";
    }
    void siteInUseIsKept()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        storedSite("001");
        storedSite("002");
        item("001", "A", 10);
        item("002", "A", 10);
        qrtest::referTo(table, column, "001");
        auto w = open<TfrmBaseCustomer_cd>("TfrmBaseCustomer_cd");
        qrtest::ScriptedAnswerer a;
        showCode(w.get(), "BaseCounter", "001");
        qrtest::clickTool(w.get(), "SpeedButtonDelete");
        QCOMPARE(a.lastText(), QString("该记录已生效，无法删除！"));
        QCOMPARE(count("select count(*) from BaseCounter where CounterNo = '001'"), 1);
        QCOMPARE(count("select count(*) from basecounter_xm where counterno = '001'"), 1);
        showCode(w.get(), "BaseCounter", "002");
        qrtest::clickTool(w.get(), "SpeedButtonDelete");
        QCOMPARE(a.lastText(), QString("删除成功"));
        QCOMPARE(count("select count(*) from BaseCounter where CounterNo = '002'"), 0);
        QCOMPARE(count("select count(*) from basecounter_xm where counterno = '002'"), 0);
    }

    // DayXmVisible from the installation's settings; off, the site window shows no 每日项目 (nor
    // its find criterion) and keeps the stored mark; on, a site can be given the mark.
    void dayItemsSetting()
    {
        ini::PlainIni ini(paths::inBin(core::session().UserPath.SysDataIni));
        ini.write("INPUTPORT", "DayXmVisible", "1");
        ini.save();
        ReadSysDataIni();
        QVERIFY(core::session().Switches.DayXmVisible);
        ini.write("INPUTPORT", "DayXmVisible", "0");
        ini.save();
        ReadSysDataIni();
        QVERIFY(!core::session().Switches.DayXmVisible);

        storedSite("001", "1", 1);
        {
            auto w = open<TfrmBaseCustomer_cd>("TfrmBaseCustomer_cd");
            QVERIFY(!w->Ckb_DayXM->isVisibleTo(w.get()));
            showCode(w.get(), "BaseCounter", "001");
            qrtest::ScriptedAnswerer a;
            QString seen;
            a.dialogs << [&seen](QDialog* d) {
                auto* f = qobject_cast<TPartyFindDialog*>(d);
                if (!f) return 0;
                // The site's find: its title, the warehouse criterion shown, 每日项目 not.
                seen = f->windowTitle() + QString("|%1|%2").arg(f->Edt_Qdno->isVisibleTo(f)).arg(f->Cmbb_DayXM->isVisibleTo(f));
                f->Edt_Qdno->setText("W1");
                f->BitBtn1Click();
                return f->result();
            };
            qrtest::clickTool(w.get(), "SpeedButtonSearch");
            QCOMPARE(seen, QString("收银台查找|1|0"));
            QCOMPARE(w->findChild<ResultGrid*>("DBGridEh1")->rowCount(), 1);
            qrtest::clickTool(w.get(), "SpeedButtonEdit");
            qrtest::clickTool(w.get(), "SpeedButtonSave");
            QCOMPARE(count("select mark from BaseCounter where CounterNo = '001'"), 1);
        }
        core::session().Switches.DayXmVisible = true;
        storedSite("002");
        auto w = open<TfrmBaseCustomer_cd>("TfrmBaseCustomer_cd");
        QVERIFY(w->Ckb_DayXM->isVisibleTo(w.get()));
        showCode(w.get(), "BaseCounter", "002");
        qrtest::ScriptedAnswerer a;
        qrtest::clickTool(w.get(), "SpeedButtonEdit");
        w->Ckb_DayXM->click();
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        QCOMPARE(count("select mark from BaseCounter where CounterNo = '002'"), 1);
        shoot(w.get(), "site-window");
    }

    // The grid's arithmetic and the stored prices of a day's line, to the cent and the tenth of
    // a percent.
    void dayPriceArithmetic_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("rateBack");
        QTest::newRow("75% of 20") << "20" << "75" << "15" << "75";
        QTest::newRow("half a cent up") << "0.5" << "75" << "0.38" << "76";
        QTest::newRow("price 0") << "0" << "80" << "0" << "0";
        QTest::newRow("a third") << "3" << "33.33" << "1" << "33.33";
    }
    void dayPriceArithmetic()
    {
        QFETCH(QString, price);
        QFETCH(QString, rate);
        QFETCH(QString, amount);
        QFETCH(QString, rateBack);
        const Fixed p = Fixed::fromString(price);
        const Fixed a = sites::amountOfRate(p, Fixed::fromString(rate));
        QCOMPARE(a.format("0.##"), amount);
        QCOMPARE(sites::rateOfAmount(p, a).format("0.##"), rateBack);
    }

    // The daily-items window: only marked sites of kind 1; a typed code takes the site's item,
    // 特价 gives 75% and the amount its percentage; a repeated code is refused; the save puts the
    // lines on the day's list with their special prices, order and remark, the other items off
    // it; the "counter_day" chooser reads it back; 删除 empties it with one log row.
    void dailyItemsSavedAndReadBack()
    {
        storedSite("S1", "1", 1);
        storedSite("S2", "1", 0);
        storedSite("M1", "4", 1);
        item("S1", "001", 10);
        item("S1", "002", 20);
        item("S1", "003", 30, 1, 25, 1, 7);     // on the list before: taken off by the save
        item("S2", "001", 10, 0, 10, 1);
        item("M1", "001", 10, 0, 10, 1);

        auto w = open<TfrmBaseCustomer_cdday>("TfrmBaseCustomer_cdday");
        QCOMPARE(w->windowTitle(), QString("每日项目"));
        QVERIFY(!w->button("SpeedButtonAdd")->isVisibleTo(w.get()));
        qrtest::clickNode(w->TreeView1, "01");
        auto* list = w->findChild<ResultGrid*>("DBGridEh1");
        QCOMPARE(qrtest::columnTexts(list, "CounterNo"), QStringList{"S1"});
        LineGrid* g = w->AdvGrid_DayXM;
        QCOMPARE(g->text(0, "XM_no"), QString("003"));

        qrtest::ScriptedAnswerer a;
        qrtest::clickTool(w.get(), "SpeedButtonEdit");
        QCOMPARE(int(w->state()), int(core::EditState::Edit));
        QVERIFY(!list->isEnabled());
        g->setLineCount(1);
        g->setOrd(0, QVariant());
        for (const char* f : {"XM_no", "XM_name", "price", "zk", "dj", "sort", "istj"}) g->setText(0, f, QString());
        typeDayCell(g, 0, "XM_no", "002");
        QCOMPARE(g->text(0, "XM_name"), QString("项目002"));
        QCOMPARE(g->text(0, "price"), QString("20"));
        QCOMPARE(g->text(0, "zk"), QString("100"));
        QCOMPARE(g->text(0, "dj"), QString("20"));
        g->setText(0, "istj", "1");
        QCOMPARE(g->text(0, "zk"), QString("75"));
        QCOMPARE(g->text(0, "dj"), QString("15"));
        typeDayCell(g, 0, "dj", "12.35");
        QCOMPARE(g->text(0, "zk"), QString("61.75"));
        typeDayCell(g, 0, "Remark", QStringLiteral("周末"));

        g->setLineCount(3);
        typeDayCell(g, 1, "XM_no", "002");
        QCOMPARE(a.lastText(), QString("该 项目 已存在,请输入下一条数据"));
        QCOMPARE(g->text(1, "XM_no"), QString());
        typeDayCell(g, 1, "XM_no", "001");
        typeDayCell(g, 1, "sort", "5");
        typeDayCell(g, 2, "XM_no", "009");     // not the site's: an empty line, nothing saved
        QCOMPARE(g->text(2, "XM_name"), QString());

        qrtest::clickTool(w.get(), "SpeedButtonSave");
        QCOMPARE(a.lastText(), QString("修改成功"));
        QCOMPARE(int(w->state()), int(core::EditState::Browse));
        const QString row = "select flag || '|' || istj || '|' || sort || '|' || coalesce(Remark, '') "
                            "from basecounter_xm where counterno = 'S1' and XM_no = :x";
        QCOMPARE(text(row, {{"x", "002"}}), QString("1|1|0|周末"));
        QCOMPARE(number("select dj from basecounter_xm where counterno = 'S1' and XM_no = '002'").format("0.####"),
                 QString("12.35"));
        QCOMPARE(number("select zk from basecounter_xm where counterno = 'S1' and XM_no = '002'").format("0.####"),
                 QString("61.8"));
        QCOMPARE(text(row, {{"x", "001"}}), QString("1|0|5|"));
        QCOMPARE(number("select dj from basecounter_xm where counterno = 'S1' and XM_no = '001'").format("0.##"),
                 QString("10"));
        QCOMPARE(count("select flag from basecounter_xm where counterno = 'S1' and XM_no = '003'"), 0);
        QCOMPARE(number("select dj from basecounter_xm where counterno = 'S1' and XM_no = '003'").format("0.##"),
                 QString("30"));
        QCOMPARE(count("select count(*) from basecounter_xm where counterno = 'S1'"), 3);
        QCOMPARE(count("select count(*) from basecounter_xm where counterno = 'S2' and flag = 1"), 1);
        // Shown again as saved, in their order.
        QCOMPARE(g->text(0, "XM_no") + "," + g->text(1, "XM_no"), QString("002,001"));
        shoot(w.get(), "daily-items-window");

        // The point of sale's chooser offers the day's list at the price charged.
        {
            TfrmXM_infoDuoQ q;
            q.ChooseMode = "counter_day";
            q.SiteCode = "S1";
            q.Edt_Stypeno->setText("0");
            qrtest::runModal(&q, [&] {
                QCOMPARE(qrtest::columnTexts(q.grid(), "xm_no"), (QStringList{"002", "001"}));
                QCOMPARE(qrtest::columnTexts(q.grid(), "dj"), (QStringList{"12.35", "10"}));
                QTest::keyClick(&q, Qt::Key_Escape);
            });
        }
        ui::setAnswerer(&a);

        const int logs = qrtest::allLogRows();
        qrtest::clickTool(w.get(), "SpeedButtonDelete");
        QCOMPARE(a.shown.at(a.shown.size() - 2).text, QString("确定删除“店S1”会员的每日项目 吗？"));
        QCOMPARE(a.lastText(), QString("删除成功"));
        QCOMPARE(count("select count(*) from basecounter_xm where counterno = 'S1' and flag = 1"), 0);
        QCOMPARE(count("select count(*) from basecounter_xm where counterno = 'S1'"), 3);
        QCOMPARE(qrtest::allLogRows(), logs + 1);
        QCOMPARE(qrtest::logRows("删除", "每日项目", "S1"), 1);
    }

    // Picking in the daily-items window: the chooser offers the site's items not on the day's
    // list as stored; the picks fill the grid from the current line with the site's prices; a
    // code already in the grid stops the transfer there.
    void dailyItemsPicked()
    {
        storedSite("S1", "1", 1);
        item("S1", "001", 10);
        item("S1", "002", 20);
        item("S1", "003", 30, 0, 30, 1);
        auto w = open<TfrmBaseCustomer_cdday>("TfrmBaseCustomer_cdday");
        db::execute("insert into baseremark(codeno, codename) values('R1', '加急')");
        qrtest::clickNode(w->TreeView1, "01");
        LineGrid* g = w->AdvGrid_DayXM;
        qrtest::ScriptedAnswerer a;
        qrtest::clickTool(w.get(), "SpeedButtonEdit");
        // A remark code stands for its text; the chooser gives the text picked.
        typeDayCell(g, 0, "Remark", "R1");
        QCOMPARE(g->text(0, "Remark"), QString("加急"));
        a.dialogs << [](QDialog* d) {
            auto* q = qobject_cast<TfrmBRemarkQ*>(d);
            if (!q) return 0;
            q->Edit1->setText(QStringLiteral("周末"));
            q->Picked = 1;
            return int(QDialog::Accepted);
        };
        qrtest::doubleClick(g, g->model()->index(0, g->columnOf("Remark")));
        QCOMPARE(g->text(0, "Remark"), QString("周末"));
        QStringList offered;
        auto pick = [&](QDialog* d) {
            auto* q = qobject_cast<TfrmXM_infoDuoQ*>(d);
            if (!q) return 0;
            d->show();
            qrtest::typeKeysInto(q->Edt_Stypeno, "0");
            offered = qrtest::columnTexts(q->grid(), "xm_no");
            for (int row = 0; row < q->grid()->rowCount(); ++row)
                qrtest::doubleClick(q->grid(), q->grid()->model()->index(row, 1));
            q->grid()->setFocus();
            QTest::keyClick(q->grid(), Qt::Key_Return);
            return d->result();
        };
        a.dialogs << pick;
        g->setLineCount(2);
        qrtest::doubleClick(g, g->model()->index(1, g->columnOf("XM_name")));
        QCOMPARE(offered, (QStringList{"001", "002"}));
        QCOMPARE(g->lineCount(), 3);
        QCOMPARE(g->text(0, "XM_no") + "|" + g->text(1, "XM_no") + "|" + g->text(1, "dj") + "|" + g->text(2, "XM_no")
                     + "|" + g->text(2, "price"),
                 QString("003|001|10|002|20"));
        // Again from the last line: 001 is there already, so nothing more comes over.
        a.dialogs << pick;
        g->setCurrent(2, "XM_no");
        qrtest::doubleClick(g, g->model()->index(2, g->columnOf("XM_no")));
        QCOMPARE(a.lastText(), QString("项目001-项目001与第2行重复"));
        QCOMPARE(g->currentLine(), 1);
        QCOMPARE(g->lineCount(), 3);
        QCOMPARE(g->text(2, "XM_no"), QString("002"));
    }

    // An on-account customer: added with the proposed code into its own table (a code only a
    // party of BaseCounter holds is free), one log copy and no operation log; found with its
    // dialog; an edit writes one operation log and one copy and keeps what the window does not
    // show; picked in its chooser in the customer modes that take kind 5.
    void onAccountCustomer()
    {
        storedSite("00001", "5");
        auto w = open<TfrmBaseCustomer_Gz>("TfrmBaseCustomer_Gz");
        QCOMPARE(w->windowTitle(), QString("挂单客户维护"));
        QVERIFY(!w->button("ToolButton1")->isVisibleTo(w.get()));
        qrtest::ScriptedAnswerer a;
        qrtest::clickTool(w.get(), "SpeedButtonAdd");
        QCOMPARE(w->DBEdt_no->text(), QString("00001"));
        qrtest::retype(w->DBEdt_name, QStringLiteral("王记饭庄"));
        qrtest::retype(w->DBEdt_quyu, "01");
        qrtest::retype(w->DBEdt_Tel, "5551");
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        QCOMPARE(a.lastText(), QString("增加成功"));
        QCOMPARE(count("select count(*) from baseCounter_gz where CounterNo = '00001' and Stype = '5'"), 1);
        QCOMPARE(count("select count(*) from baseCounter_GzLog where CounterNo = '00001' and Oper = '修改'"), 1);
        QCOMPARE(count("select count(*) from baseCounterLog"), 0);
        QCOMPARE(qrtest::allLogRows(), 0);
        QCOMPARE(count("select count(*) from basecounter_psDate"), 0);
        QVERIFY(db::scalar("select Cldate from baseCounter_gz").isValid());
        QCOMPARE(text("select Edate from baseCounter_gz").left(10), QString("2099-12-31"));

        // Values another program keeps in the row.
        db::execute("update baseCounter_gz set psDate = '星期一', setMealHjsl = 3, setMealHjje = 99.5");
        storedSite("00002", "1");
        db::execute("insert into baseCounter_gz(CounterNo, CounterName, Quyu, Lb, D_Level, Stype, Static) "
                    "values('00002', '李记', '01', 'L1', 'V1', '5', '0')");
        a.dialogs << [](QDialog* d) {
            auto* f = qobject_cast<TPartyFindDialog*>(d);
            if (!f) return 0;
            f->Edt_name->setText(QStringLiteral("王记"));
            f->BitBtn1Click();
            return f->result();
        };
        qrtest::clickTool(w.get(), "SpeedButtonSearch");
        QCOMPARE(a.dialogTitles.value(0), QString("挂单客户查找"));
        auto* list = w->findChild<ResultGrid*>("DBGridEh1");
        QCOMPARE(qrtest::columnTexts(list, "CounterNo"), QStringList{"00001"});
        QCOMPARE(w->DBEdt_no->text(), QString("00001"));

        w->TabSet1->setCurrentIndex(1);
        qrtest::clickTool(w.get(), "SpeedButtonEdit");
        qrtest::retype(w->DBEdt_Tel, "5552");
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        QCOMPARE(a.lastText(), QString("修改成功"));
        const QSqlRecord r = db::records("select * from baseCounter_gz where CounterNo = '00001'").value(0);
        QCOMPARE(db::text(r.value("Tel")), QString("5552"));
        QCOMPARE(db::text(r.value("psDate")), QString("星期一"));
        QCOMPARE(Fixed::fromVariant(r.value("setMealHjsl")).format("0.##"), QString("3"));
        QCOMPARE(Fixed::fromVariant(r.value("setMealHjje")).format("0.##"), QString("99.5"));
        QCOMPARE(count("select count(*) from baseCounter_GzLog where CounterNo = '00001'"), 2);
        QCOMPARE(qrtest::logRows("修改", "挂单客户维护", "00001"), 1);
        QCOMPARE(count("select count(*) from basecounter_psDate"), 0);
        shoot(w.get(), "on-account-customer-window");

        // Picked in the chooser.
        for (const auto& [mode, listed] : {std::pair{QString("customer_Fkkh"), true}, {QString("customer_Fk"), true},
                                           {QString("customer"), false}}) {
            std::unique_ptr<QWidget> cw(core::createWindow("TfrmBCounterQ_Gz"));
            auto* q = qobject_cast<TCategoryListChooser*>(cw.get());
            QVERIFY(q);
            QVERIFY(q->setProperty("ChooseMode", mode));
            qrtest::runModal(q, [&] {
                qrtest::typeKeysInto(q->Edt_code, "00001");
                QCOMPARE(q->grid()->rowCount(), listed ? 1 : 0);
                if (listed) {
                    q->grid()->setFocus();
                    QTest::keyClick(q->grid(), Qt::Key_Return);
                } else {
                    QTest::keyClick(q->Edt_code, Qt::Key_Escape);
                }
            });
            ui::setAnswerer(&a);
            QCOMPARE(q->Picked == 1 && q->Edit1->text() == QLatin1String("00001"), listed);
        }
    }

    // A customer that a bill on account names stays; another goes, alone, with its log row.
    void onAccountCustomerDelete()
    {
        for (const char* c : {"00001", "00002"})
            db::execute("insert into baseCounter_gz(CounterNo, CounterName, Quyu, Lb, D_Level, Stype, Static) "
                        "values(:c, '客', '01', 'L1', 'V1', '5', '0')",
                        {{"c", QString::fromLatin1(c)}});
        storedSite("00002", "4");
        qrtest::referTo("vip_jzmt", "gzNo", "00001");
        auto w = open<TfrmBaseCustomer_Gz>("TfrmBaseCustomer_Gz");
        qrtest::ScriptedAnswerer a;
        showCode(w.get(), "baseCounter_gz", "00001");
        qrtest::clickTool(w.get(), "SpeedButtonDelete");
        QCOMPARE(a.lastText(), QString("该记录已生效，无法删除！"));
        showCode(w.get(), "baseCounter_gz", "00002");
        qrtest::clickTool(w.get(), "SpeedButtonDelete");
        QCOMPARE(a.lastText(), QString("删除成功"));
        QCOMPARE(count("select count(*) from baseCounter_gz"), 1);
        QCOMPARE(count("select count(*) from BaseCounter where CounterNo = '00002'"), 1);
        QCOMPARE(count("select count(*) from baseCounter_GzLog where Oper = '删除' and counterno = '00002'"), 1);
    }
};

QR_TEST_MAIN(TestSites)
#include "tst_sites.moc"
