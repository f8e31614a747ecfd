/*
 * Drives the gift windows with clicks and keystrokes, then checks the database, the grids and the
 * recorded messages for the result. Where a test needs starting rows, it lays them down with
 * categories(), records() or shopWithStock() before it opens a window. The quantities expected by
 * the delete, chooser and stock list tests follow from the documents shopWithStock() posts, so a
 * number changed there changes expectations in several tests. A ScriptedAnswerer replies to
 * message boxes and dialogs, so a special reply has to be queued before the click that leads to
 * it. The database is made anew before a test runs, so no test relies on another.
 */
#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "gifts/Gifts.h"
#include "gifts/UfrmDuoLPinfoQ.h"
#include "gifts/UfrmLPLbQ.h"
#include "gifts/UfrmLP_KC.h"
#include "gifts/UfrmLP_info.h"
#include "gifts/UfrmLP_lb.h"
#include "shell/UFrmMain.h"
#include "core/InUse.h"
#include "core/Pickers.h"
#include "core/WindowRegistry.h"
#include "db/procedures/GiftStock.h"
#include "platform/office/ExcelExport.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/ResultGrid.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>
#include <memory>

// Gift categories, gift records, the gift multi-chooser and the gift stock list, driven as a
// person would over a small shop of gifts, sites and stock.
namespace {

// Writes first-level categories, with '' as the parent. The name is derived from the code, so "01"
// becomes "类01", the text the card tests later expect in the name field beside the code.
void categories(const QStringList& codes)
{
    for (const QString& c : codes)
        db::execute("insert into LP_lb(LB,Lbname,Remark,Parentid) values(:c,:n,'','')", {{"c", c}, {"n", "类" + c}});
}

// One gift for records(). The first three members have no default and must be given, while the
// rest may be left out of the designated initializer. Price and points are decimal strings that go
// through Fixed, so 9.99 never passes through a binary double here.
struct Lp {
    const char *no, *name, *lb;
    const char* dj = "0";
    const char* jf = "0";
    const char* flag = "0";     // 1: fixed asset
};

// Inserts gift records with both quantities at 0 and Static '0'. Stock has to come from the
// posting procedures afterwards, which keeps the figures consistent with the documents.
void records(const QList<Lp>& rows)
{
    for (const Lp& x : rows)
        db::execute("insert into lp_info(lp_no,lp_name,lb,dj,JF,TFnum,synum,Remark,Static,flag) "
                    "values(:no,:name,:lb,:dj,:jf,0,0,'','0',:fl)",
                    {{"no", x.no}, {"name", x.name}, {"lb", x.lb}, {"dj", Fixed::fromString(x.dj).toVariant()},
                     {"jf", Fixed::fromString(x.jf).toVariant()}, {"fl", x.flag}});
}

// Gifts in, to the sites and given away, as the documents post them: the warehouse keeps 6 G1,
// 20 G2 and 1 A1 (a fixed asset); S1 holds 3 G1 and 1 A1, S2 1 G1 and 5 G2; X9, a place without
// a party row, holds 2 G2.
void shopWithStock()
{
    categories({"01", "02"});
    records({{.no = "G1", .name = "保温杯", .lb = "01", .dj = "9.99", .jf = "10"},
             {.no = "G2", .name = "雨伞", .lb = "01", .dj = "25.5", .jf = "30"},
             {.no = "A1", .name = "展架", .lb = "02", .dj = "120", .flag = "1"}});
    // X9 is left out here although gifts are issued to it below: it is the case of stock at a
    // place without a name. M1 is present but receives nothing, so it must not turn up in any list
    // of stock.
    db::execute("insert into BaseCounter(CounterNo,CounterName,Stype,Static) values('S1','一店','1','0'),"
                "('S2','二店','2','0'),('M1','会员','4','0')");
    // Writes document lines only; no stock moves until the procedure that follows is called with
    // the same lsh. The table name goes into the SQL text because a placeholder can stand for a
    // value but not for an identifier. Name, price and points are blank or 0 in the lines, so a
    // test that sees 9.99 must have it from the gift record.
    auto post = [](const char* table, const char* lsh, const QList<QPair<QString, int>>& lines) {
        for (const auto& [lp, num] : lines)
            db::execute(QString("insert into %1(lsh,lp_no,lp_name,dj,jf,num) values(:l,:p,'',0,0,:n)").arg(table),
                        {{"l", lsh}, {"p", lp}, {"n", num}});
    };
    // The gift-in is posted before the issues so that they have stock to draw on. Warehouse G1
    // ends at 10 - 3 - 1 = 6, G2 at 27 - 5 - 2 = 20 and A1 at 2 - 1 = 1.
    post("LP_RKDT", "R1", {{"G1", 10}, {"G2", 27}, {"A1", 2}});
    QCOMPARE(proc::p_LPrk_updatekc("R1", "", "2026-12-01", 1), 1);
    post("LP_FFDT", "F1", {{"G1", 3}, {"A1", 1}});
    QCOMPARE(proc::p_lpff_updatekc("F1", "", "S1", "2026-12-02", 1), 1);
    post("LP_FFDT", "F2", {{"G1", 1}, {"G2", 5}});
    QCOMPARE(proc::p_lpff_updatekc("F2", "", "S2", "2026-12-02", 1), 1);
    post("LP_FFDT", "F3", {{"G2", 2}});
    QCOMPARE(proc::p_lpff_updatekc("F3", "", "X9", "2026-12-02", 1), 1);
}

// First value of a query as text, which is why counts are compared with strings such as "1".
QString one(const QString& sql, const db::Params& p = {}) { return db::text(db::scalar(sql, p)); }

// Creates the window by its registered class name and hands ownership to the caller. The name and
// W must belong together: the cast gives null for any other class, and the window is used straight
// away.
template <class W>
std::unique_ptr<W> open(const char* cls)
{
    std::unique_ptr<W> w(qobject_cast<W*>(core::createWindow(cls)));
    w->resize(1000, 580);
    w->show();
    return w;
}

// Makes a tree node current, as a selection by the user would; an empty code stands for the root
// line. A failing check returns from this helper only, so the calling test may carry on after the
// failure is recorded.
void select(QTreeWidget* t, const QString& code)
{
    QTreeWidgetItem* n = code.isEmpty() ? t->topLevelItem(0) : qrtest::nodeOf(t, code);
    QVERIFY2(n, qPrintable(code));
    t->setCurrentItem(n);
}

// The rows of a result grid as "a|b|c" over the fields, numbers to two places.
QStringList rows(const ResultGrid* g, const QStringList& fields)
{
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r) {
        QStringList cells;
        for (const QString& f : fields) {
            const QVariant v = g->value(r, f);
            // Quantities and prices are normalised through Fixed so that the scale of the database
            // column does not matter: a stored 6.0000 compares as "6". Other fields, jf among
            // them, are taken as plain text.
            cells << (f == "num" || f == "dj" || f == "kynum" ? Fixed::fromVariant(v).format("0.##") : db::text(v));
        }
        out << cells.join('|');
    }
    return out;
}

}

class TestGifts : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function and again before every data row. Checks such
    // as "no log rows at all" depend on it.
    void init() { qrtest::freshDatabaseAsAdmin(); }

    // ---- categories ----

    // The proposal continues from the greatest code; a new category is first-level ('' as
    // parent), adding writes no log row and an edit one; the parent line stays out of sight.
    void categoryCodes_data()
    {
        QTest::addColumn<QStringList>("held");
        QTest::addColumn<QString>("proposed");
        // The proposal is at least three digits wide and grows when the number needs it: 009 gives
        // 010, while 999 gives 1000 and does not wrap or repeat.
        QTest::newRow("empty") << QStringList{} << "001";
        QTest::newRow("after 009") << QStringList{"001", "009"} << "010";
        QTest::newRow("after 999") << QStringList{"998", "999"} << "1000";
    }
    void categoryCodes()
    {
        QFETCH(QStringList, held);
        QFETCH(QString, proposed);
        categories(held);
        qrtest::ScriptedAnswerer a;
        auto w = open<TfrmLP_lb>("TfrmLP_lb");
        // With this box ticked, adding fills in the next code. categoryRefusals() clears it before
        // typing a code of its own.
        w->CheckBox1->setChecked(true);
        QVERIFY(!w->DBEdit1->isVisibleTo(w.get()) && !w->Edit2->isVisibleTo(w.get()));
        QCOMPARE(w->TreeView1->topLevelItem(0)->text(0), QString("【礼品类别】"));
        // An existing category is made current before adding. The new one must still be saved with
        // an empty Parentid, so the selection does not turn it into a child.
        if (!held.isEmpty()) select(w->TreeView1, held.last());
        qrtest::clickTool(w.get(), "SpeedButtonAdd");
        QCOMPARE(w->DBEdit3->text(), proposed);
        qrtest::retype(w->DBEdit4, "文具");
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('|')));
        QCOMPARE(one("select Lbname from LP_lb where LB=:c and Parentid=''", {{"c", proposed}}), QString("文具"));
        // This has to be checked before the edit below, which does write a log row.
        QCOMPARE(qrtest::allLogRows(), 0);
        QTreeWidgetItem* n = qrtest::nodeOf(w->TreeView1, proposed);
        // The node's parent is the root line, which has no parent itself; that places the new
        // category on the first level of the tree.
        QVERIFY(n && !n->parent()->parent());

        select(w->TreeView1, proposed);
        qrtest::clickTool(w.get(), "SpeedButtonEdit");
        QVERIFY(w->DBEdit3->isReadOnly());
        qrtest::retype(w->DBEdit4, "办公文具");
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        QCOMPARE(one("select Lbname from LP_lb where LB=:c", {{"c", proposed}}), QString("办公文具"));
        QCOMPARE(qrtest::logRows("修改", "礼品类别", proposed), 1);
    }

    // The root edits and deletes nothing; a taken code is refused; a category a gift record uses
    // stays, an unused one goes after the question with its log row.
    void categoryRefusals()
    {
        // The two codes play different parts: 01 is used by the gift G1 and must survive, while 02
        // is unused and serves first as the duplicate code and then as the one that can be
        // deleted.
        categories({"01", "02"});
        records({{.no = "G1", .name = "保温杯", .lb = "01"}});
        qrtest::ScriptedAnswerer a;
        auto w = open<TfrmLP_lb>("TfrmLP_lb");
        select(w->TreeView1, "");
        qrtest::clickTool(w.get(), "SpeedButtonEdit");
        QCOMPARE(a.lastText(), QString("没有选中相应的商品类别无法修改信息"));
        qrtest::clickTool(w.get(), "SpeedButtonDelete");
        QCOMPARE(a.lastText(), QString("没有选中相应的商品类别无法删除信息"));

        w->CheckBox1->setChecked(false);
        qrtest::clickTool(w.get(), "SpeedButtonAdd");
        qrtest::retype(w->DBEdit3, "02");
        qrtest::retype(w->DBEdit4, "重");
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        QCOMPARE(a.lastText(), QString("类别编号重复，不能存盘！"));
        // The refused save leaves the window in adding mode with the input kept, so the attempt
        // has to be cancelled before the next step. The Yes is queued ahead of that click because
        // a question would be answered while the click is still being handled.
        QCOMPARE(w->EditMode, QString("增加"));
        a.answers << ui::Answer::Yes;
        qrtest::clickTool(w.get(), "SpeedButtonCancel");

        a.clear();
        select(w->TreeView1, "01");
        qrtest::clickTool(w.get(), "SpeedButtonDelete");
        QVERIFY(a.texts().contains("该商品类别有商品档案在使用不能删除！"));
        QCOMPARE(a.shown.last().caption, QString("警告"));
        QCOMPARE(one("select count(*) from LP_lb where LB='01'"), QString("1"));
        a.clear();
        select(w->TreeView1, "02");
        qrtest::clickTool(w.get(), "SpeedButtonDelete");
        // The comparison is exact: for an unused category the question is the only message. No
        // reply was queued for it, so the answerer's default reply is what lets the delete go
        // through.
        QCOMPARE(a.texts(), QStringList{"确定删除“02”类别吗？"});
        QCOMPARE(one("select count(*) from LP_lb where LB='02'"), QString("0"));
        QCOMPARE(qrtest::logRows("删除", "礼品类别", "02"), 1);
    }

    // The chooser shows the first level under "【类别】"; a double click on a category picks it.
    void categoryChooser()
    {
        categories({"01", "02"});
        TfrmLPLbQ q;
        QCOMPARE(q.TreeDepth, 1);
        // The steps run while the dialog is in its modal loop, and runModal() returns once the
        // double click has closed it. The outcome is therefore read from the dialog object
        // afterwards, which is still alive on the stack.
        qrtest::runModal(&q, [&] {
            QCOMPARE(q.TreeView1->topLevelItem(0)->text(0), QString("【类别】"));
            QCOMPARE(q.TreeView1->topLevelItem(0)->childCount(), 2);
            qrtest::doubleClick(q.TreeView1, q.TreeView1->indexFromItem(qrtest::nodeOf(q.TreeView1, "02")));
        });
        QCOMPARE(q.Picked, quint8(1));
        QCOMPARE(q.Edit1->text(), QString("02"));
    }

    // ---- records ----

    // A new record under the chosen category: the code proposed, price and points as typed to
    // the cent, no stock, no log row; the checks of a save in their order.
    void recordAdd()
    {
        categories({"01", "02"});
        // The only existing gift lies in category 02, while the new one is added under 01. The
        // proposal 010 thus shows that numbering runs over all gifts and not per category.
        records({{.no = "009", .name = "旧礼品", .lb = "02"}});
        qrtest::ScriptedAnswerer a;
        auto w = open<TfrmLP_info>("TfrmLP_info");
        select(w->TreeView1, "01");
        qrtest::clickTool(w.get(), "SpeedButtonAdd");
        QCOMPARE(w->DBEdt_no->text(), QString("010"));
        QCOMPARE(w->DBEdt_LB->text(), QString("01"));
        QCOMPARE(w->Edt_lbna->text(), QString("类01"));
        QVERIFY(!w->Edt_tfnum->isEnabled());

        // Each row has one field at fault and names the message and the input that must receive
        // the focus. A name of one blank counts as empty, and the category 99, which does not
        // exist, is reported like a missing one. The focus is a pointer to member, resolved
        // against the open window in the loop.
        const struct {
            const char *code, *name, *lb, *dj, *jf, *message;
            QLineEdit* TfrmLP_info::*focus;
        } refusals[] = {
            {"", "杯", "01", "", "", "编码为空，不能存盘！", &TfrmLP_info::DBEdt_no},
            {"010", " ", "01", "", "", "名称为空，不能存盘！", &TfrmLP_info::Edt_cdname},
            {"010", "杯", "99", "", "", "类别为空，不能存盘！", &TfrmLP_info::DBEdt_LB},
            {"010", "杯", "01", "-1", "", "单价不能为负数，不能存盘！", &TfrmLP_info::Edt_dj},
            {"010", "杯", "01", "1", "9x", "积分不是有效的数字，不能存盘！", &TfrmLP_info::Edt_JF},
            {"009", "杯", "01", "1", "1", "编码重复，不能存盘！", &TfrmLP_info::DBEdt_no},
        };
        for (const auto& r : refusals) {
            // setText() puts in the string without keystrokes, so values such as "-1" and "9x"
            // reach the checks of the save whatever the fields do while someone types.
            w->DBEdt_no->setText(r.code);
            w->Edt_cdname->setText(r.name);
            w->DBEdt_LB->setText(r.lb);
            w->Edt_dj->setText(r.dj);
            w->Edt_JF->setText(r.jf);
            a.clear();
            qrtest::clickTool(w.get(), "SpeedButtonSave");
            QCOMPARE(a.texts(), QStringList{r.message});
            // focusWidget() gives the window's own focus child even when the window is not the
            // active one, so the check does not depend on the desktop the tests run on.
            QVERIFY2(w->focusWidget() == (w.get()->*r.focus), r.message);
            QCOMPARE(w->EditMode, QString("增加"));
        }
        QCOMPARE(one("select count(*) from lp_info"), QString("1"));

        // The last refusal left 009 in the code field; name and category are still the valid ones
        // from that row, so only the code needs putting right.
        w->DBEdt_no->setText("010");
        // Typed key by key, the third decimal is not taken: 9.999 stays at 9.99 and is not rounded
        // up to 10.00.
        qrtest::retype(w->Edt_dj, "9.999");
        QCOMPARE(w->Edt_dj->text(), QString("9.99"));
        // Points left empty are accepted and stored as zero, unlike the malformed "9x" above.
        w->Edt_JF->clear();
        w->ckb_flag->setChecked(true);
        a.clear();
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('|')));
        QCOMPARE(w->EditMode, QString("浏览"));
        const QSqlRecord r = db::records("select * from lp_info where lp_no='010'").value(0);
        QCOMPARE(Fixed::fromVariant(r.value("dj")).toString(4), QString("9.9900"));
        QVERIFY(Fixed::fromVariant(r.value("JF")).isZero() && Fixed::fromVariant(r.value("TFnum")).isZero());
        // Two columns joined into one text: flag 1 from the ticked box, then Static 0.
        QCOMPARE(db::text(r.value("flag")) + db::text(r.value("Static")), QString("10"));
        QCOMPARE(db::text(w->findChild<ResultGrid*>("DBGridEh1")->value("lp_no")), QString("010"));
        QCOMPARE(qrtest::allLogRows(), 0);

        // The root proposes a code but no category.
        select(w->TreeView1, "");
        qrtest::clickTool(w.get(), "SpeedButtonAdd");
        QVERIFY(w->DBEdt_LB->text().isEmpty());
        // The previous gift was saved with this box ticked, so an unticked box shows that adding
        // clears the card and does not carry values over.
        QVERIFY(!w->ckb_flag->isChecked());
    }

    // An edit keeps the code and writes one log row; the stock figures the procedures moved
    // meanwhile are not overwritten by what the card had loaded.
    void recordEditKeepsTheStock()
    {
        categories({"01"});
        records({{.no = "G1", .name = "保温杯", .lb = "01", .dj = "9.99", .jf = "10"}});
        qrtest::ScriptedAnswerer a;
        auto w = open<TfrmLP_info>("TfrmLP_info");
        select(w->TreeView1, "01");
        QCOMPARE(w->DBEdt_no->text(), QString("G1"));
        QCOMPARE(w->Edt_dj->text(), QString("9.99"));
        qrtest::clickTool(w.get(), "SpeedButtonEdit");
        QVERIFY(w->DBEdt_no->isReadOnly());
        // A gift-in is audited at another desk while the card is open.
        db::execute("insert into LP_RKDT(lsh,lp_no,lp_name,dj,jf,num) values('R1','G1','',0,0,7)");
        // The posting raises TFnum from 0 to 7 while the open card still holds 0. If the save
        // wrote back everything the card had loaded, the 7 would be lost.
        QCOMPARE(proc::p_LPrk_updatekc("R1", "", "2026-12-13", 1), 1);
        qrtest::retype(w->Edt_cdname, "真空保温杯");
        w->ckb_static->setChecked(true);
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('|')));
        const QSqlRecord r = db::records("select * from lp_info where lp_no='G1'").value(0);
        QCOMPARE(db::text(r.value("lp_name")), QString("真空保温杯"));
        QCOMPARE(db::text(r.value("Static")), QString("1"));
        QCOMPARE(Fixed::fromVariant(r.value("TFnum")).toString(0), QString("7"));
        QCOMPARE(qrtest::logRows("修改", "礼品档案", "G1"), 1);
        // The database was checked first; the refresh then makes grid and card read the row again,
        // so the card's quantity changes from the loaded 0 to 7 and the tick for Static appears.
        qrtest::clickTool(w.get(), "SpeedButtonRefresh");
        QCOMPARE(w->findChild<ResultGrid*>("DBGridEh1")->value("Static_na").toString(), QString("√"));
        QCOMPARE(w->Edt_tfnum->text(), QString("7"));
    }

    // A gift still held somewhere is kept; one whose stock is all gone goes, though documents
    // name it, with its log row.
    void recordDelete()
    {
        shopWithStock();
        qrtest::ScriptedAnswerer a;
        auto w = open<TfrmLP_info>("TfrmLP_info");
        select(w->TreeView1, "01");
        // Moving the grid's current row loads the card, and the delete works on that gift. The
        // check of the code guards against deleting a neighbour in the list.
        w->findChild<ResultGrid*>("DBGridEh1")->locate("lp_no", "G1");
        QCOMPARE(w->DBEdt_no->text(), QString("G1"));
        qrtest::clickTool(w.get(), "SpeedButtonDelete");
        // The question comes first and the stock is looked at only after it has been confirmed, so
        // both texts appear in this order.
        QCOMPARE(a.texts(), (QStringList{"确定删除“G1”编码吗？", "该礼品还有库存，不能删除！"}));
        QCOMPARE(a.shown.last().caption, QString("警告"));
        QCOMPARE(one("select count(*) from lp_info where lp_no='G1'"), QString("1"));

        // A1 went back to nothing everywhere: recovered from S1, then written off.
        db::execute("insert into LP_HSDT(lsh,lp_no,num) values('H1','A1',1)");
        // The recovery moves the one A1 at S1 back, which brings the warehouse from 1 to 2; the
        // write-off of -2 then takes it to 0. Both have to be posted, because stock left at either
        // place would block the delete.
        QCOMPARE(proc::p_lphs_updatekc("H1", "", "S1", "2026-12-13", 1), 1);
        db::execute("insert into LP_SYdT(lsh,lp_no,num) values('Y1','A1',-2)");
        QCOMPARE(proc::p_LPsy_updatekc("Y1", "", "2026-12-13", 1), 1);
        select(w->TreeView1, "02");
        QCOMPARE(w->DBEdt_no->text(), QString("A1"));
        a.clear();
        qrtest::clickTool(w.get(), "SpeedButtonDelete");
        QCOMPARE(a.texts(), QStringList{"确定删除“A1”编码吗？"});
        QCOMPARE(one("select count(*) from lp_info where lp_no='A1'"), QString("0"));
        QCOMPARE(qrtest::logRows("删除", "礼品档案", "A1"), 1);

        // Stocked between the question and the delete: the record stays.
        records({{.no = "G5", .name = "新礼品", .lb = "01"}});
        // A false result means that nothing stands against the delete at this moment. It is no
        // promise for later: after the gift-in below, remove() finds the stock by itself and
        // throws, and the row stays.
        QVERIFY(!gifts::records::checkDelete("G5"));
        db::execute("insert into LP_RKDT(lsh,lp_no,num) values('R5','G5',1)");
        QCOMPARE(proc::p_LPrk_updatekc("R5", "", "2026-12-13", 1), 1);
        QVERIFY_THROWS_EXCEPTION(db::DbError, gifts::records::remove("G5"));
        QCOMPARE(one("select count(*) from lp_info where lp_no='G5'"), QString("1"));
    }

    // The card's category: typed codes are looked up, a double click picks from the chooser
    // only while adding or editing.
    void recordCategoryPick()
    {
        categories({"01", "02"});
        qrtest::ScriptedAnswerer a;
        auto w = open<TfrmLP_info>("TfrmLP_info");
        QTest::mouseDClick(w->DBEdt_LB, Qt::LeftButton);
        QVERIFY(a.dialogTitles.isEmpty());
        qrtest::clickTool(w.get(), "SpeedButtonAdd");
        int depth = 0;
        // The handler receives the chooser in place of a person, so it has to show the dialog, act
        // on it and return the result. The depth is carried out and compared later, since QCOMPARE
        // contains a bare return that does not fit a lambda returning int.
        a.dialogs << [&](QDialog* d) {
            auto* c = qobject_cast<TfrmLPLbQ*>(d);
            depth = c->TreeDepth;
            c->show();
            qrtest::doubleClick(c->TreeView1, c->TreeView1->indexFromItem(qrtest::nodeOf(c->TreeView1, "02")));
            return int(QDialog::Accepted);
        };
        QTest::mouseDClick(w->DBEdt_LB, Qt::LeftButton);
        QCOMPARE(depth, 1);
        QCOMPARE(w->DBEdt_LB->text(), QString("02"));
        QCOMPARE(w->Edt_lbna->text(), QString("类02"));
    }

    // ---- the multi-chooser ----

    // Each mode lists what it offers with its quantity: "all" the records with the warehouses'
    // stock, "counter" what a site holds, "lp" without fixed assets, every site's without one.
    void chooserModes_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("site");
        QTest::addColumn<QStringList>("listed");
        // The figures follow from shopWithStock(). For "lp" without a site, G1 is 3 + 1 = 4 and G2
        // is 5 + 2 = 7, so the stock at X9 counts here although the place has no party row. A1 is
        // missing there as a fixed asset, yet "counter" does list it. "LP" with "s1" shows that
        // letter case matters for neither mode nor site.
        QTest::newRow("all") << "all" << "" << QStringList{"A1|1", "G1|6", "G2|20"};
        QTest::newRow("counter S1") << "counter" << "S1" << QStringList{"A1|1", "G1|3"};
        QTest::newRow("counter without site") << "counter" << "" << QStringList{};
        QTest::newRow("lp S1") << "LP" << "s1" << QStringList{"G1|3"};
        QTest::newRow("lp every site") << "lp" << "" << QStringList{"G1|4", "G2|7"};
        QTest::newRow("unknown") << "site" << "S1" << QStringList{};
    }
    void chooserModes()
    {
        QFETCH(QString, mode);
        QFETCH(QString, site);
        QFETCH(QStringList, listed);
        shopWithStock();
        std::unique_ptr<QWidget> w(core::createWindow("TfrmDuoLPinfoQ"));
        auto* q = qobject_cast<TfrmDuoLPinfoQ*>(w.get());
        QVERIFY(q);
        // setProperty() returns true only for a property declared in the class, so this also
        // proves that both can be set by name from outside. They have to be set before the dialog
        // runs, as its lists depend on them.
        QVERIFY(q->setProperty("ChooseMode", mode) && q->setProperty("SiteCode", site));
        QStringList messages;
        qrtest::runModal(q, [&] {
            // The dialog opens with an empty grid and lists only once something is typed. Typing a
            // letter and removing it again leaves an empty filter, which brings up everything the
            // mode offers.
            QCOMPARE(q->grid()->rowCount(), 0);
            qrtest::typeKeysInto(q->Edt_name, "x");
            QTest::keyClick(q->Edt_name, Qt::Key_Backspace);
            QCOMPARE(rows(q->grid(), {"lp_no", "kynum"}), listed);
            QTest::keyClick(q, Qt::Key_Escape);
        }, &messages);
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join('|')));
        QCOMPARE(q->Picked, quint8(0));
    }

    // Picks: a category narrows, typing drops it again; a double click adds, the same gift twice
    // (in any letter case) is refused; Enter adds the current gift and confirms.
    void chooserPicks()
    {
        shopWithStock();
        // A lower-case code without any stock: "all" still offers it because that mode goes by the
        // records.
        records({{.no = "g3", .name = "伞套", .lb = "01", .dj = "1.5"}});
        TfrmDuoLPinfoQ q;
        q.ChooseMode = "all";
        QStringList messages;
        qrtest::runModal(&q, [&] {
            qrtest::clickNode(q.TreeView1, "02");
            QCOMPARE(rows(q.grid(), {"lp_no"}), QStringList{"A1"});
            qrtest::typeKeysInto(q.Edt_Stypeno, "G");
            QCOMPARE(rows(q.grid(), {"lp_no"}), (QStringList{"G1", "G2", "g3"}));
            // Row 2 is g3, the first pick. After the list is narrowed to it, the second double
            // click hits the same gift and yields the one message expected below.
            qrtest::doubleClick(q.grid(), q.grid()->model()->index(2, 1));
            qrtest::typeKeysInto(q.Edt_Stypeno, "3");
            QCOMPARE(rows(q.grid(), {"lp_no"}), QStringList{"g3"});
            qrtest::doubleClick(q.grid(), q.grid()->model()->index(0, 1));
            qrtest::typeKeysInto(q.Edt_name, "雨");
            // Code and name filters apply together: g3 is called 伞套, which does not contain 雨.
            // Clearing the code leaves the name filter alone, G2 (雨伞) becomes the current row, and
            // Enter picks it.
            QCOMPARE(q.grid()->rowCount(), 0);
            q.Edt_Stypeno->clear();
            q.grid()->setFocus();
            QTest::keyClick(q.grid(), Qt::Key_Return);
        }, &messages);
        QCOMPARE(messages, QStringList{"该礼品已选择!"});
        QCOMPARE(q.Picked, quint8(1));
        QCOMPARE(rows(q.grid(), {"lp_no"}), QStringList{"G2"});
        QStringList picked;
        for (const auto& p : q.picks()) picked << p.value("lp_no") + "|" + p.value("lp_name") + "|" + p.value("dj");
        // The picks come in the order they were made, not in code order, with prices at two
        // decimals: the entered 1.5 reads "1.50".
        QCOMPARE(picked, (QStringList{"g3|伞套|1.50", "G2|雨伞|25.50"}));
    }

    // The gifts picker: the chooser in the request's mode, opened on the preset code's matches;
    // the picks as their records hold them; a cancel gives nothing.
    void giftsPicker()
    {
        shopWithStock();
        qrtest::ScriptedAnswerer a;
        QStringList seen;
        a.dialogs << [&](QDialog* d) {
            auto* q = qobject_cast<TfrmDuoLPinfoQ*>(d);
            seen << q->ChooseMode + "/" + q->SiteCode;
            q->show();
            // S1 holds A1 and G1, and the preset "g" keeps only G1, without regard to letter case.
            // The list is already filled when the dialog is shown, whereas without a preset it
            // starts empty.
            seen << rows(q->grid(), {"lp_no"});
            qrtest::doubleClick(q->grid(), q->grid()->model()->index(0, 1));
            QTest::mouseClick(q->findChild<QPushButton*>("Button1"), Qt::LeftButton);
            return q->result();
        };
        const auto p = core::pick(core::GiftsPick{.mode = "counter", .siteCode = "S1", .codeFilter = "g"});
        QCOMPARE(seen, (QStringList{"counter/S1", "G1"}));
        QVERIFY(p && p->size() == 1);
        QCOMPARE(p->at(0).code + "|" + p->at(0).name, QString("G1|保温杯"));
        QCOMPARE(p->at(0).dj, Fixed::fromString("9.99"));
        QCOMPARE(p->at(0).jf, Fixed(10));
        // Esc: nothing picked.
        QVERIFY(!core::pick(core::GiftsPick{}));
    }

    // ---- the stock list ----

    // The views of the stock: the warehouses' rows, the sites' with their names (a place that is
    // no party is left out), or the sums per gift over both; each criterion narrows; a site
    // typed while the warehouses are listed changes nothing.
    void stockViews_data()
    {
        QTest::addColumn<bool>("counter");
        QTest::addColumn<bool>("summed");
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("lp");
        QTest::addColumn<QString>("lb");
        // The index in the kind box: 0 for gifts only, 1 for fixed assets only, 2 for both, which
        // is the choice the window starts with.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("warehouse") << false << false << "" << "" << "" << 2 << QStringList{"A1|1", "G1|6", "G2|20"};
        QTest::newRow("warehouse, a site typed") << false << false << "S1" << "" << "" << 2
                                                 << QStringList{"A1|1", "G1|6", "G2|20"};
        QTest::newRow("sites") << true << false << "" << "" << "" << 2
                               << QStringList{"S1|一店|A1|1", "S1|一店|G1|3", "S2|二店|G1|1", "S2|二店|G2|5"};
        QTest::newRow("one site") << true << false << "s2" << "" << "" << 2
                                  << QStringList{"S2|二店|G1|1", "S2|二店|G2|5"};
        // Sums over warehouse and sites: A1 is 1 + 1, G1 is 6 + 3 + 1 and G2 is 20 + 5 + 2. The
        // last 2 lie at X9, so the sums include a place that the list of sites leaves out.
        QTest::newRow("summed") << false << true << "" << "" << "" << 2 << QStringList{"A1|2", "G1|10", "G2|27"};
        QTest::newRow("summed at one site") << true << true << "S1" << "" << "" << 2 << QStringList{"A1|1", "G1|3"};
        QTest::newRow("gifts only") << false << true << "" << "" << "" << 0 << QStringList{"G1|10", "G2|27"};
        QTest::newRow("fixed assets only") << true << false << "" << "" << "" << 1 << QStringList{"S1|一店|A1|1"};
        // Here the gift code must match as a whole, apart from letter case: "G" finds nothing,
        // while "g1" finds G1. The chooser, by contrast, also lists on part of a code.
        QTest::newRow("one gift, exactly") << false << false << "" << "G" << "" << 2 << QStringList{};
        QTest::newRow("one gift") << true << false << "" << "g1" << "" << 2
                                  << QStringList{"S1|一店|G1|3", "S2|二店|G1|1"};
        QTest::newRow("one category") << false << false << "" << "" << "02" << 2 << QStringList{"A1|1"};
    }
    void stockViews()
    {
        QFETCH(bool, counter);
        QFETCH(bool, summed);
        QFETCH(QString, site);
        QFETCH(QString, lp);
        QFETCH(QString, lb);
        QFETCH(int, kind);
        QFETCH(QStringList, listed);
        shopWithStock();
        auto w = open<TfrmLP_KC>("TfrmLP_KC");
        QVERIFY(w->rbtn1->isChecked());
        QCOMPARE(w->cmbb_flag->currentText(), QString("全部"));
        if (counter) QTest::mouseClick(w->rbtn2, Qt::LeftButton);
        w->ckb_lp->setChecked(summed);
        qrtest::retype(w->EdtDept_no, site);
        qrtest::retype(w->Edtlp_no, lp);
        qrtest::retype(w->Edt_lb, lb);
        w->cmbb_flag->setCurrentIndex(kind);
        qrtest::clickTool(w.get(), "BtnQuery");
        // Site code and name make sense only for unsummed site rows. In the warehouse view and in
        // the sums, the name column has to be hidden.
        const bool sites = counter && !summed;
        QCOMPARE(w->grid()->isColumnHidden(w->grid()->columnOf("Countername")), !sites);
        QCOMPARE(w->grid()->isColumnHidden(w->grid()->columnOf("jf")), true);
        QStringList fields{"lp_no", "num"};
        if (sites) fields = QStringList{"Counterno", "Countername"} + fields;
        QCOMPARE(rows(w->grid(), fields), listed);
    }

    // The site's name is looked up among the operator's own sites; another site shows no name,
    // yet the list still runs for its code. "清空" empties the codes and keeps the choices.
    void stockSiteScopeAndClear()
    {
        shopWithStock();
        // op1 is given S1 only. The login comes before the window is created, so the window works
        // for this operator from the start.
        db::execute("insert into Oper_Counter(syscode,Emp_Code,CounterNO) values('1','op1','S1')");
        qrtest::loginAs("op1");
        auto w = std::make_unique<TfrmLP_KC>();
        w->show();
        QCOMPARE(w->Lbl_countername ? w->Lbl_countername->text() : QString(), QString("收银台："));
        QCOMPARE(w->grid()->column(w->grid()->columnOf("Countername")).title, QString("收银台名称"));
        qrtest::retype(w->EdtDept_no, "S1");
        QCOMPARE(w->EdtDept_name->text(), QString("一店"));
        qrtest::retype(w->EdtDept_no, "S2");
        QCOMPARE(w->EdtDept_name->text(), QString());
        QTest::mouseClick(w->rbtn2, Qt::LeftButton);
        qrtest::clickTool(w.get(), "BtnQuery");
        // S2 is outside op1's own sites and showed no name above, yet its stock is listed: the
        // assignment limits the name lookup, not the query.
        QCOMPARE(rows(w->grid(), {"Counterno", "lp_no", "num"}), (QStringList{"S2|G1|1", "S2|G2|5"}));

        qrtest::retype(w->Edt_lb, "01");
        QCOMPARE(w->Edt_lbna->text(), QString("类01"));
        w->ckb_lp->setChecked(true);
        w->cmbb_flag->setCurrentIndex(0);
        qrtest::clickTool(w.get(), "BtnClear");
        for (QLineEdit* e : {w->EdtDept_no, w->EdtDept_name, w->Edtlp_no, w->Edt_lb, w->Edt_lbna})
            QVERIFY2(e->text().isEmpty(), qPrintable(e->objectName()));
        // Clearing empties the text fields only; the chosen view, the summing and the kind stay,
        // so a new query starts from the same choices.
        QVERIFY(w->rbtn2->isChecked() && w->ckb_lp->isChecked());
        QCOMPARE(w->cmbb_flag->currentIndex(), 0);
    }

    // "导出" writes what the list shows, once it has been queried.
    void stockExport()
    {
        shopWithStock();
        QStringList opened;
        // The hook receives the path in place of a program that would show the file. It refers to
        // a local list, so it has to be taken out again before this function ends.
        office::setOpenHook([&](const QString& path) {
            opened << path;
            return true;
        });
        qrtest::ScriptedAnswerer a;
        const QString path = qrtest::programDir() + "/giftstock.xlsx";
        a.files << path;
        auto w = open<TfrmLP_KC>("TfrmLP_KC");
        qrtest::clickTool(w.get(), "BtnExport");
        // Nothing has been queried yet, so the first export must not produce a file to open.
        QVERIFY(opened.isEmpty());
        qrtest::clickTool(w.get(), "BtnQuery");
        qrtest::clickTool(w.get(), "BtnExport");
        office::setOpenHook({});
        QCOMPARE(opened, QStringList{path});
        QVERIFY(QFileInfo(path).size() > 0);
        // The save dialog proposed a name after the list's title; the file itself went to the path
        // queued as the answer.
        QVERIFY(a.dialogDirs.value(0).endsWith("/礼品库存.xlsx"));
    }

    // ---- the menu ----

    // The menu captions open the windows as children of the main window; the record window's
    // "维护" opens the categories.
    void opensFromTheMenu()
    {
        TFrmMain main;
        main.resize(1200, 760);
        main.show();
        const QList<QPair<QString, QString>> entries{{"礼品类别", "礼品类别"}, {"礼品档案", "礼品档案"}, {"礼品库存", "礼品库存"}};
        for (const auto& [caption, title] : entries) {
            main.OpenModule(caption, "礼品管理");
            QVERIFY2(main.mdiArea()->activeSubWindow(), qPrintable(caption));
            QCOMPARE(main.mdiArea()->activeSubWindow()->windowTitle(), title);
        }
        auto* info = main.mdiArea()->findChild<TfrmLP_info*>();
        QVERIFY(info);
        // The stock window was opened last and is active, so the record window is brought to the
        // front before its action is triggered. QMdiArea wraps a window in a QMdiSubWindow, which
        // is therefore its parent widget.
        main.mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(info->parentWidget()));
        info->findChild<QAction*>("N1")->trigger();
        QCOMPARE(main.mdiArea()->activeSubWindow()->windowTitle(), QString("礼品类别"));
        // The categories window was already open from the loop. The count staying at three shows
        // that it was brought forward and not opened a second time.
        QCOMPARE(main.mdiArea()->subWindowList().size(), entries.size());
    }

    // The list of places that use a category must not be empty, or the "unused" result below would
    // prove nothing. usedIn() gives an empty text for an unused code and otherwise the table that
    // holds it, here lp_info.
    void inUseList()
    {
        QVERIFY(!inuse::refs(inuse::Kind::GiftCategory).isEmpty());
        categories({"01"});
        QCOMPARE(inuse::usedIn(inuse::Kind::GiftCategory, "01"), QString());
        records({{.no = "G1", .name = "杯", .lb = "01"}});
        QCOMPARE(inuse::usedIn(inuse::Kind::GiftCategory, "01"), QString("lp_info"));
    }

    // Saves pictures only when QR_SCREENSHOTS is set; its value is the folder they go to. The
    // short waits let the event loop finish painting before a window is grabbed.
    void screenshots()
    {
        if (!qEnvironmentVariableIsSet("QR_SCREENSHOTS")) QSKIP("screenshots on request");
        const QDir dir(qEnvironmentVariable("QR_SCREENSHOTS"));
        shopWithStock();
        auto w = open<TfrmLP_info>("TfrmLP_info");
        w->resize(1100, 620);
        select(w->TreeView1, "01");
        QTest::qWait(50);
        w->grab().save(dir.filePath("TfrmLP_info.png"));
        auto kc = open<TfrmLP_KC>("TfrmLP_KC");
        kc->resize(1100, 620);
        QTest::mouseClick(kc->rbtn2, Qt::LeftButton);
        qrtest::clickTool(kc.get(), "BtnQuery");
        QTest::qWait(50);
        kc->grab().save(dir.filePath("TfrmLP_KC.png"));
        auto lb = open<TfrmLP_lb>("TfrmLP_lb");
        select(lb->TreeView1, "01");
        QTest::qWait(50);
        lb->grab().save(dir.filePath("TfrmLP_lb.png"));
        TfrmDuoLPinfoQ q;
        q.ChooseMode = "all";
        qrtest::runModal(&q, [&] {
            qrtest::clickNode(q.TreeView1, "01");
            // Row 1 of category 01 is G2; picking it makes the picture show the chooser with a
            // gift already chosen. Escape then ends the modal loop.
            qrtest::doubleClick(q.grid(), q.grid()->model()->index(1, 1));
            QTest::qWait(50);
            q.grab().save(dir.filePath("TfrmDuoLPinfoQ.png"));
            QTest::keyClick(&q, Qt::Key_Escape);
        });
    }
};

// A Q_OBJECT class defined in a .cpp file needs its generated moc code included after the class,
// which is why an include stands at the very end.
QR_TEST_MAIN(TestGifts)
#include "tst_gifts.moc"
