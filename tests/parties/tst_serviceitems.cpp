#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "parties/UfrmXM_Lb.h"
#include "parties/UfrmXM_LbDuoQ.h"
#include "parties/UfrmXM_LbQ.h"
#include "parties/UfrmXM_info.h"
#include "parties/UfrmXM_infoDuoQ.h"
#include "parties/UfrmXM_infoQ.h"
#include "core/InUse.h"
#include "core/WindowRegistry.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/ResultGrid.h"
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <memory>

// Service-item categories and items driven as a person would, and the item choosers in each
// mode over a small fixture of sites and their items.
namespace {

void categories(const QStringList& codes)
{
    for (const QString& c : codes)
        db::execute("insert into XM_Lb(Lb,Lbname,Remark,ParentID) values(:c,:n,'','')", {{"c", c}, {"n", "类" + c}});
}

struct Xm {
    const char *no, *name, *lb;
    const char* dj = "0";
    const char* stat = "0";
    const char* flag = "0";
};

void items(const QList<Xm>& rows)
{
    for (const Xm& x : rows)
        db::execute("insert into xm_info(xm_no,xm_name,lb,dj,JF,TFnum,synum,gg,unit,Remark,Static,flag) "
                    "values(:no,:name,:lb,:dj,2,5,1,'大','次','',:st,:fl)",
                    {{"no", x.no}, {"name", x.name}, {"lb", x.lb}, {"dj", Fixed::fromString(x.dj).toVariant()},
                     {"st", x.stat}, {"fl", x.flag}});
}

// Two sites: S1 sells from a daily list (mark 1) where only 001 is on today's list, at a special
// price; S2 (mark 0) offers all its items. A member row M1 with the mark shows that only the
// site's own rows count.
void sitesWithItems()
{
    categories({"01", "02"});
    items({{.no = "001", .name = "洗车", .lb = "01", .dj = "10"},
           {.no = "002", .name = "打蜡", .lb = "01", .dj = "20"},
           {.no = "003", .name = "旧项", .lb = "02", .dj = "30", .stat = "1"}});
    db::execute("insert into BaseCounter(CounterNo,CounterName,Stype,mark) values('S1','一店','1',1),('S2','二店','1',0)");
    struct Line {
        const char *site, *no;
        const char *price, *dj;
        int flag, sort;
    };
    const Line lines[] = {{"S1", "001", "12", "9", 1, 2}, {"S1", "002", "22", "22", 0, 1},
                          {"S2", "003", "33", "33", 0, 2}, {"S2", "001", "15", "15", 0, 1}};
    for (const Line& l : lines)
        db::execute("insert into basecounter_xm(counterno,XM_no,XM_name,GG,Unit,price,istj,zk,dj,flag,sort,JF) "
                    "values(:s,:no,:name,'大','次',:p,0,100,:dj,:f,:sort,0)",
                    {{"s", l.site}, {"no", l.no}, {"name", "名" + QString(l.no)},
                     {"p", Fixed::fromString(l.price).toVariant()}, {"dj", Fixed::fromString(l.dj).toVariant()},
                     {"f", l.flag}, {"sort", l.sort}});
}

QStringList column(const ResultGrid* g, const QString& field)
{
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r) out << Fixed::fromVariant(g->value(r, field)).format("0.##");
    return out;
}

QStringList codes(const ResultGrid* g) { return qrtest::columnTexts(g, "xm_no"); }

using qrtest::typeKeysInto;

QString one(const QString& sql, const db::Params& p = {}) { return db::text(db::scalar(sql, p)); }

template <class W>
std::unique_ptr<W> open(const char* cls)
{
    std::unique_ptr<W> w(qobject_cast<W*>(core::createWindow(cls)));
    w->resize(980, 560);
    w->show();
    return w;
}

void select(QTreeWidget* t, const QString& code)
{
    QTreeWidgetItem* n = code.isEmpty() ? t->topLevelItem(0) : qrtest::nodeOf(t, code);
    QVERIFY2(n, qPrintable(code));
    t->setCurrentItem(n);
}

// The item window where another desk gives the item to site S2 just after the in-use check,
// before the delete runs.
class RacedItemWindow : public TCardRecordOf<parties::serviceitems::Item> {
public:
    RacedItemWindow() : TCardRecordOf(raced(), nullptr)
    {
        DBGridEh1->setColumns({{.field = "xm_no", .title = QStringLiteral("编码")},
                               {.field = "xm_name", .title = QStringLiteral("项目名称")},
                               {.field = "ord", .title = "ord", .visible = false}});
        finish();
    }

private:
    static CardRecordDesc<parties::serviceitems::Item> raced()
    {
        CardRecordDesc<parties::serviceitems::Item> d = TfrmXM_info::descriptor();
        d.record.checkDelete = [](const QString& code) {
            auto refused = parties::serviceitems::checkDelete(code);
            if (!refused) db::execute("insert into basecounter_xm(counterno,XM_no) values('S2',:c)", {{"c", code}});
            return refused;
        };
        return d;
    }
};

}

class TestServiceItems : public QObject {
    Q_OBJECT
private slots:
    void init() { qrtest::freshDatabaseAsAdmin(); }

    // ---- categories ----

    // The proposal continues from the greatest code: "001" first, "010" after "009", "1000"
    // after "999"; a new category is first-level ('' as parent), adding writes no log row and an
    // edit one; the parent line stays out of sight.
    void categoryCodes_data()
    {
        QTest::addColumn<QStringList>("held");
        QTest::addColumn<QString>("proposed");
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
        auto w = open<TfrmXM_Lb>("TfrmXM_Lb");
        w->CheckBox1->setChecked(true);
        QVERIFY(!w->DBEdit1->isVisibleTo(w.get()) && !w->Edit2->isVisibleTo(w.get()));
        QCOMPARE(w->TreeView1->topLevelItem(0)->text(0), QString("【项目类别】"));
        if (!held.isEmpty()) select(w->TreeView1, held.last());
        qrtest::clickTool(w.get(), "SpeedButtonAdd");
        QCOMPARE(w->DBEdit3->text(), proposed);
        qrtest::retype(w->DBEdit4, "美容");
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('|')));
        QCOMPARE(one("select Lbname from XM_Lb where Lb=:c and ParentID=''", {{"c", proposed}}), QString("美容"));
        QCOMPARE(qrtest::allLogRows(), 0);
        QTreeWidgetItem* n = qrtest::nodeOf(w->TreeView1, proposed);
        QVERIFY(n && !n->parent()->parent());

        select(w->TreeView1, proposed);
        qrtest::clickTool(w.get(), "SpeedButtonEdit");
        QVERIFY(w->DBEdit3->isReadOnly());
        qrtest::retype(w->DBEdit4, "美容护理");
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        QCOMPARE(one("select Lbname from XM_Lb where Lb=:c", {{"c", proposed}}), QString("美容护理"));
        QCOMPARE(qrtest::logRows("修改", "项目类别", proposed), 1);
    }

    // A taken code, and the deletes: a category an item uses stays, an unused one goes with its
    // log row.
    void categoryRefusals()
    {
        categories({"01", "02"});
        items({{.no = "001", .name = "洗车", .lb = "01"}});
        qrtest::ScriptedAnswerer a;
        auto w = open<TfrmXM_Lb>("TfrmXM_Lb");
        w->CheckBox1->setChecked(false);
        qrtest::clickTool(w.get(), "SpeedButtonAdd");
        QVERIFY(w->DBEdit3->text().isEmpty());
        qrtest::retype(w->DBEdit3, "02");
        qrtest::retype(w->DBEdit4, "重");
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        QCOMPARE(a.lastText(), QString("类别编号重复，不能存盘！"));
        QCOMPARE(w->EditMode, QString("增加"));
        a.answers << ui::Answer::Yes;
        qrtest::clickTool(w.get(), "SpeedButtonCancel");

        select(w->TreeView1, "01");
        qrtest::clickTool(w.get(), "SpeedButtonDelete");
        QCOMPARE(a.lastText(), QString("该类别有项目档案在使用不能删除！"));
        QCOMPARE(one("select count(*) from XM_Lb where Lb='01'"), QString("1"));
        select(w->TreeView1, "02");
        a.clear();
        qrtest::clickTool(w.get(), "SpeedButtonDelete");
        QCOMPARE(a.lastText(), QString("确定删除“02”类别吗？"));
        QCOMPARE(one("select count(*) from XM_Lb where Lb='02'"), QString("0"));
        QCOMPARE(qrtest::logRows("删除", "项目类别", "02"), 1);
    }

    // A refusal of the database itself is shown with its own text, on a save and on a delete;
    // the save keeps its state, nothing is written or logged.
    void categoryDatabaseRefusalsShowTheirText()
    {
        categories({"01"});
        db::execute(schema::expand("create table t_lbref (lb {TEXT} references XM_Lb(Lb))", db::engine()));
        db::execute("insert into t_lbref(lb) values('01')");
        // Every update of a category is refused by the database.
        if (db::engine() == db::Engine::PostgreSQL) {
            db::execute("create function t_no_update() returns trigger language plpgsql as "
                        "$$ begin raise exception 'category rows are frozen'; end $$");
            db::execute("create trigger t_no_update before update on XM_Lb for each row execute function t_no_update()");
        } else {
            db::execute("create trigger t_no_update before update on XM_Lb "
                        "begin select raise(abort, 'category rows are frozen'); end");
        }
        qrtest::ScriptedAnswerer a;
        auto w = open<TfrmXM_Lb>("TfrmXM_Lb");
        select(w->TreeView1, "01");
        qrtest::clickTool(w.get(), "SpeedButtonEdit");
        qrtest::retype(w->DBEdit4, "改名");
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        QCOMPARE(a.shown.size(), 1);
        QVERIFY2(a.lastText().contains("category rows are frozen"), qPrintable(a.lastText()));
        QCOMPARE(a.shown[0].caption, QString("提示框"));
        QCOMPARE(w->EditMode, QString("修改"));
        a.answers << ui::Answer::Yes;
        qrtest::clickTool(w.get(), "SpeedButtonCancel");

        a.clear();
        select(w->TreeView1, "01");
        qrtest::clickTool(w.get(), "SpeedButtonDelete");
        QCOMPARE(a.shown.size(), 2);
        QVERIFY2(a.lastText().contains("foreign key", Qt::CaseInsensitive), qPrintable(a.lastText()));
        QCOMPARE(one("select count(*) from XM_Lb where Lb='01'"), QString("1"));
        QCOMPARE(qrtest::allLogRows(), 0);
    }

    // One level only: in drag mode no node, the root included, takes a dragged category.
    void categoryDragFindsNoTarget()
    {
        categories({"01", "02"});
        auto w = open<TfrmXM_Lb>("TfrmXM_Lb");
        w->N1Click();
        QVERIFY(!w->button("SpeedButtonAdd")->isEnabled());
        QVERIFY(w->TreeView1StartDrag(qrtest::nodeOf(w->TreeView1, "02")));
        QVERIFY(!w->TreeView1DragOver(qrtest::nodeOf(w->TreeView1, "01")));
        QVERIFY(!w->TreeView1DragOver(w->TreeView1->topLevelItem(0)));
        w->N2Click();
        QVERIFY(w->button("SpeedButtonAdd")->isEnabled());
        QCOMPARE(one("select ParentID from XM_Lb where Lb='02'"), QString());
    }

    // The category choosers: one leaf by double-click, several as a quoted list.
    void categoryChoosers()
    {
        categories({"01", "02"});
        TfrmXM_LbQ one;
        one.TreeDepth = 1;
        qrtest::runModal(&one, [&] {
            QCOMPARE(one.TreeView1->topLevelItem(0)->text(0), QString("【类别】"));
            QTreeWidgetItem* n = qrtest::nodeOf(one.TreeView1, "02");
            qrtest::doubleClick(one.TreeView1, one.TreeView1->indexFromItem(n));
        });
        QCOMPARE(one.Picked, quint8(1));
        QCOMPARE(one.Edit1->text(), QString("02"));

        TfrmXM_LbDuoQ many;
        many.TreeDepth = 2;
        QStringList messages;
        qrtest::runModal(&many, [&] {
            QCOMPARE(many.TreeView1->topLevelItem(0)->text(0), QString("【项目类别】"));
            for (const char* c : {"02", "01", "02"}) many.TreeView1DblClick(qrtest::nodeOf(many.TreeView1, c));
            many.BitBtn5Click();
        }, &messages);
        QCOMPARE(messages, QStringList{"该类别已选择!"});
        QCOMPARE(many.Edit1->text(), QString("'02','01'"));
    }

    // ---- items ----

    // Under a category the code continues from the greatest of all items; "999" -> "1000" and,
    // with "1000" there too, on to "1001". The root proposes neither code nor category.
    void itemCodes_data()
    {
        QTest::addColumn<QStringList>("held");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("empty") << QStringList{} << "001";
        QTest::newRow("other category") << QStringList{"009"} << "010";
        QTest::newRow("after 999") << QStringList{"999"} << "1000";
        QTest::newRow("999 and 1000") << QStringList{"999", "1000"} << "1001";
    }
    void itemCodes()
    {
        QFETCH(QStringList, held);
        QFETCH(QString, proposed);
        categories({"01", "02"});
        for (const QString& c : held) items({{.no = qPrintable(c), .name = "旧", .lb = "02"}});
        qrtest::ScriptedAnswerer a;
        auto w = open<TfrmXM_info>("TfrmXM_info");
        select(w->TreeView1, "01");
        qrtest::clickTool(w.get(), "SpeedButtonAdd");
        QCOMPARE(w->Edt_xmno->text(), proposed);
        QCOMPARE(w->Edt_lb->text(), QString("01"));
        QCOMPARE(w->Edt_lbna->text(), QString("类01"));
        qrtest::retype(w->Edt_xmname, "O'洗车");
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        QCOMPARE(a.texts(), QStringList{"增加成功"});
        QCOMPARE(w->EditMode, QString("浏览"));
        // Empty amounts are stored as 0; the name exactly as typed; the list shows the new item.
        const QSqlRecord r = db::records("select * from xm_info where xm_no=:c", {{"c", proposed}}).value(0);
        QCOMPARE(db::text(r.value("xm_name")), QString("O'洗车"));
        QCOMPARE(db::text(r.value("lb")), QString("01"));
        for (const char* f : {"dj", "JF", "TFnum"}) QVERIFY2(Fixed::fromVariant(r.value(f)).isZero(), f);
        QCOMPARE(db::text(r.value("Static")) + db::text(r.value("flag")), QString("00"));
        QCOMPARE(db::text(w->findChild<ResultGrid*>("DBGridEh1")->value("xm_no")), proposed);
        QCOMPARE(qrtest::allLogRows(), 0);

        select(w->TreeView1, "");
        qrtest::clickTool(w.get(), "SpeedButtonAdd");
        QVERIFY(w->Edt_xmno->text().isEmpty() && w->Edt_lb->text().isEmpty());
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        QCOMPARE(a.lastText(), QString("编码为空，不能存盘！"));
    }

    // The checks of a save in their order, and an edit: the code stays, amounts and marks are
    // written, one log row.
    void itemSaveAndEdit()
    {
        categories({"01"});
        items({{.no = "001", .name = "洗车", .lb = "01", .dj = "10"}});
        qrtest::ScriptedAnswerer a;
        auto w = open<TfrmXM_info>("TfrmXM_info");
        select(w->TreeView1, "01");
        QCOMPARE(w->Edt_xmno->text(), QString("001"));
        QCOMPARE(w->Edt_dj->text(), QString("10"));

        qrtest::clickTool(w.get(), "SpeedButtonAdd");
        qrtest::retype(w->Edt_xmno, "001");
        qrtest::retype(w->Edt_xmname, "重");
        qrtest::retype(w->Edt_lb, "99");
        QVERIFY(w->Edt_lbna->text().isEmpty());
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        QCOMPARE(a.lastText(), QString("类别为空，不能存盘！"));
        QVERIFY(w->focusWidget() == w->Edt_lb);
        qrtest::retype(w->Edt_lb, "01");
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        QCOMPARE(a.lastText(), QString("编码重复，不能存盘！"));
        a.answers << ui::Answer::Yes;
        qrtest::clickTool(w.get(), "SpeedButtonCancel");
        QCOMPARE(one("select count(*) from xm_info"), QString("1"));

        select(w->TreeView1, "01");
        qrtest::clickTool(w.get(), "SpeedButtonEdit");
        QVERIFY(w->Edt_xmno->isReadOnly());
        qrtest::retype(w->Edt_dj, "12.5x");
        QCOMPARE(w->Edt_dj->text(), QString("12.5"));
        qrtest::retype(w->Edt_remark, "周末");
        w->ckb_static->setChecked(true);
        a.clear();
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        QCOMPARE(a.texts(), QStringList{"修改成功"});
        const QSqlRecord r = db::records("select * from xm_info where xm_no='001'").value(0);
        QCOMPARE(Fixed::fromVariant(r.value("dj")).format("0.##"), QString("12.5"));
        QCOMPARE(db::text(r.value("Remark")), QString("周末"));
        QCOMPARE(db::text(r.value("Static")), QString("1"));
        QCOMPARE(qrtest::logRows("修改", "项目维护", "001"), 1);
        QCOMPARE(w->findChild<ResultGrid*>("DBGridEh1")->value("Static_na").toString(), QString("√"));
    }

    // 标准额 of a minus and 22 digits is no amount the program keeps: refused, not added as 0.
    void amountBeyondRangeRefused()
    {
        categories({"01"});
        qrtest::ScriptedAnswerer a;
        auto w = open<TfrmXM_info>("TfrmXM_info");
        qrtest::clickTool(w.get(), "SpeedButtonAdd");
        qrtest::retype(w->Edt_xmno, "009");
        qrtest::retype(w->Edt_xmname, "洗车");
        qrtest::retype(w->Edt_lb, "01");
        w->Edt_dj->setText("-" + QString(22, '9'));
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        QCOMPARE(a.texts(), QStringList{"标准额不是有效的数字，不能存盘！"});
        QVERIFY(w->focusWidget() == w->Edt_dj);
        QCOMPARE(one("select count(*) from xm_info"), QString("0"));
    }

    // A new item starts with every field empty, the hidden ones too: nothing of the item shown
    // before (its fixed-asset mark, points, quantity, stop) reaches the new row.
    void newItemCarriesNothingOver()
    {
        categories({"01"});
        items({{.no = "001", .name = "洗车", .lb = "01", .dj = "10", .stat = "1", .flag = "1"}});
        qrtest::ScriptedAnswerer a;
        auto w = open<TfrmXM_info>("TfrmXM_info");
        select(w->TreeView1, "01");
        QVERIFY(w->ckb_flag->isChecked() && w->ckb_static->isChecked());
        QCOMPARE(w->Edt_jf->text(), QString("2"));
        qrtest::clickTool(w.get(), "SpeedButtonAdd");
        for (QLineEdit* e : {w->Edt_xmname, w->Edt_dj, w->Edt_jf, w->Edt_tfnum, w->Edt_remark, w->Edt_ord})
            QVERIFY2(e->text().isEmpty(), qPrintable(e->objectName()));
        QVERIFY(!w->ckb_flag->isChecked() && !w->ckb_static->isChecked());
        qrtest::retype(w->Edt_xmname, "打蜡");
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        const QSqlRecord r = db::records("select * from xm_info where xm_no='002'").value(0);
        QCOMPARE(db::text(r.value("flag")) + db::text(r.value("Static")), QString("00"));
        QVERIFY(Fixed::fromVariant(r.value("JF")).isZero() && Fixed::fromVariant(r.value("TFnum")).isZero());
    }

    // An item a site offers cannot be deleted; an unused one goes after the question, with its
    // log row, and the card moves on.
    void itemInUse()
    {
        sitesWithItems();
        items({{.no = "004", .name = "空闲", .lb = "01"}});
        qrtest::ScriptedAnswerer a;
        auto w = open<TfrmXM_info>("TfrmXM_info");
        select(w->TreeView1, "02");
        QCOMPARE(w->Edt_xmno->text(), QString("003"));
        qrtest::clickTool(w.get(), "SpeedButtonDelete");
        QCOMPARE(a.texts(), (QStringList{"确定删除“003”编码吗？", "该项目 在使用不能删除！"}));
        QCOMPARE(a.shown.last().caption, QString("警告"));
        QCOMPARE(one("select count(*) from xm_info where xm_no='003'"), QString("1"));

        select(w->TreeView1, "01");
        w->findChild<ResultGrid*>("DBGridEh1")->locate("xm_no", "004");
        QCOMPARE(w->Edt_xmno->text(), QString("004"));
        a.clear();
        qrtest::clickTool(w.get(), "SpeedButtonDelete");
        QCOMPARE(a.texts(), QStringList{"确定删除“004”编码吗？"});
        QCOMPARE(one("select count(*) from xm_info where xm_no='004'"), QString("0"));
        QCOMPARE(qrtest::logRows("删除", "项目维护", "004"), 1);

        // Given to a site between the question and the delete: the database keeps it.
        items({{.no = "005", .name = "新项", .lb = "01"}});
        QVERIFY(!parties::serviceitems::checkDelete("005"));
        db::execute("insert into basecounter_xm(counterno,XM_no) values('S2','005')");
        QVERIFY_THROWS_EXCEPTION(db::DbError, parties::serviceitems::remove("005"));
        QCOMPARE(one("select count(*) from xm_info where xm_no='005'"), QString("1"));
    }

    // Taken into use between the check and the delete: the refusal is the item's own, and the
    // item stays without a log row.
    void itemTakenIntoUseDuringTheDelete()
    {
        sitesWithItems();
        items({{.no = "005", .name = "新项", .lb = "01"}});
        qrtest::ScriptedAnswerer a;
        RacedItemWindow w;
        w.resize(980, 560);
        w.show();
        select(w.TreeView1, "01");
        w.findChild<ResultGrid*>("DBGridEh1")->locate("xm_no", "005");
        QCOMPARE(qrtest::find<QLineEdit>(&w, "Edt_xmno")->text(), QString("005"));
        qrtest::clickTool(&w, "SpeedButtonDelete");
        QCOMPARE(a.texts(), (QStringList{"确定删除“005”编码吗？", "该项目 在使用不能删除！"}));
        QCOMPARE(one("select count(*) from xm_info where xm_no='005'"), QString("1"));
        QCOMPARE(qrtest::logRows("删除", "项目维护", "005"), 0);
    }

    // ---- choosers ----

    // The one-item chooser: empty until something is typed, stopped items never, a category
    // lists exactly its items; arrow keys move, Enter confirms the current row.
    void singleChooser()
    {
        sitesWithItems();
        TfrmXM_infoQ q;
        q.ChooseMode = "all";
        qrtest::runModal(&q, [&] {
            QCOMPARE(q.grid()->rowCount(), 0);
            typeKeysInto(q.Edt_code, "0");
            QCOMPARE(codes(q.grid()), (QStringList{"001", "002"}));
            qrtest::clickNode(q.TreeView1, "02");
            QCOMPARE(q.grid()->rowCount(), 0);
            qrtest::clickNode(q.TreeView1, "01");
            QCOMPARE(codes(q.grid()), (QStringList{"001", "002"}));
            q.grid()->setFocus();
            QTest::keyClick(q.grid(), Qt::Key_Down);
            QCOMPARE(q.grid()->currentRow(), 1);
            QTest::keyClick(q.grid(), Qt::Key_Up);
            QTest::keyClick(q.grid(), Qt::Key_Down);
            QTest::keyClick(q.grid(), Qt::Key_Return);
        });
        QCOMPARE(q.Picked, quint8(1));
        QCOMPARE(q.Edit1->text(), QString("002"));

        // A double click confirms; a preset code lists at once; a name part narrows.
        TfrmXM_infoQ dbl;
        dbl.ChooseMode = "all";
        dbl.Edt_code->setText("00");
        qrtest::runModal(&dbl, [&] {
            QCOMPARE(codes(dbl.grid()), (QStringList{"001", "002"}));
            typeKeysInto(dbl.Edtname, "蜡");
            QCOMPARE(codes(dbl.grid()), QStringList{"002"});
            qrtest::doubleClick(dbl.grid(), dbl.grid()->model()->index(0, 1));
        });
        QCOMPARE(dbl.Edit1->text(), QString("002"));

        // Confirmed on an empty list: Picked, no code. An unknown mode lists nothing.
        TfrmXM_infoQ none;
        none.ChooseMode = "counter";
        qrtest::runModal(&none, [&] {
            typeKeysInto(none.Edt_code, "0");
            QCOMPARE(none.grid()->rowCount(), 0);
            QTest::mouseClick(none.findChild<QPushButton*>("BitBtn5"), Qt::LeftButton);
        });
        QCOMPARE(none.Picked, quint8(1));
        QVERIFY(none.Edit1->text().isEmpty());
    }

    // The multi-item chooser in each mode: the items and the price each returns. S1 has the
    // daily mark, so "counter_day" offers only today's list at the special price; S2 has not,
    // so all its items at their price; stopped items are offered by this chooser.
    void multiChooserModes_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("site");
        QTest::addColumn<bool>("extra");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("prices");
        QTest::newRow("all") << "all" << "" << false << QStringList{"001", "002", "003"} << QStringList{"10", "20", "30"};
        QTest::newRow("counter S1") << "counter" << "S1" << false << QStringList{"002", "001"} << QStringList{"22", "12"};
        QTest::newRow("counter S2") << "Counter" << "S2" << false << QStringList{"001", "003"} << QStringList{"15", "33"};
        QTest::newRow("counter_day marked") << "counter_day" << "S1" << false << QStringList{"001"} << QStringList{"9"};
        QTest::newRow("counter_day unmarked") << "COUNTER_DAY" << "S2" << false << QStringList{"001", "003"}
                                              << QStringList{"15", "33"};
        QTest::newRow("counter_day no site") << "counter_day" << "S9" << false << QStringList{} << QStringList{};
        QTest::newRow("counter, not on today's list") << "counter" << "S1" << true << QStringList{"002"}
                                                      << QStringList{"22"};
        QTest::newRow("unknown") << "day" << "S1" << false << QStringList{} << QStringList{};
    }
    void multiChooserModes()
    {
        QFETCH(QString, mode);
        QFETCH(QString, site);
        QFETCH(bool, extra);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, prices);
        sitesWithItems();
        std::unique_ptr<QWidget> w(core::createWindow("TfrmXM_infoDuoQ"));
        auto* q = qobject_cast<TfrmXM_infoDuoQ*>(w.get());
        QVERIFY(q);
        QVERIFY(q->setProperty("ChooseMode", mode) && q->setProperty("SiteCode", site));
        // The daily-items window's condition: the site's items not yet on today's list.
        if (extra) {
            const QVariantMap params{{"xs", site}};
            QVERIFY(QMetaObject::invokeMethod(q, "setExtraWhere",
                Q_ARG(QString, "not exists(select 1 from basecounter_xm x where x.XM_no = b.xm_no and x.flag = 1 "
                               "and x.counterno = :xs)"),
                Q_ARG(QVariantMap, params)));
        }
        q->Edt_Stypeno->setText("0");
        QStringList messages;
        qrtest::runModal(q, [&] {
            QCOMPARE(codes(q->grid()), listed);
            QCOMPARE(column(q->grid(), "dj"), prices);
            QTest::keyClick(q, Qt::Key_Escape);
        }, &messages);
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join('|')));
        QCOMPARE(q->Picked, quint8(0));
    }

    // Picks: a double click adds a row with the mode's price, the same item twice is refused,
    // Enter adds the current row and confirms; a category narrows; a double click on a pick
    // takes it out.
    void multiChooserPicks()
    {
        sitesWithItems();
        TfrmXM_infoDuoQ q;
        q.ChooseMode = "counter";
        q.SiteCode = "S1";
        QStringList messages;
        qrtest::runModal(&q, [&] {
            QCOMPARE(q.grid()->rowCount(), 0);
            qrtest::clickNode(q.TreeView1, "01");
            QCOMPARE(codes(q.grid()), (QStringList{"002", "001"}));
            qrtest::doubleClick(q.grid(), q.grid()->model()->index(0, 1));
            qrtest::doubleClick(q.grid(), q.grid()->model()->index(0, 1));
            q.grid()->setFocus();
            QTest::keyClick(q.grid(), Qt::Key_Down);
            QTest::keyClick(q.grid(), Qt::Key_Return);
        }, &messages);
        QCOMPARE(messages, QStringList{"该项目已选择!"});
        QCOMPARE(q.Picked, quint8(1));
        const auto picks = q.picks();
        QCOMPARE(picks.size(), 2);
        QCOMPARE(picks[0].value("xm_no") + "|" + picks[0].value("dj") + "|" + picks[0].value("unit"), QString("002|22|次"));
        QCOMPARE(picks[1].value("xm_no") + "|" + picks[1].value("dj") + "|" + picks[1].value("gg"), QString("001|12|大"));

        TfrmXM_infoDuoQ none;
        none.ChooseMode = "all";
        qrtest::runModal(&none, [&] {
            typeKeysInto(none.Edt_Stypeno, "00");
            qrtest::doubleClick(none.grid(), none.grid()->model()->index(0, 1));
            qrtest::doubleClick(none.StringGrid2, none.StringGrid2->model()->index(0, 1));
            QTest::mouseClick(none.findChild<QPushButton*>("BitBtn5"), Qt::LeftButton);
        });
        QCOMPARE(none.Picked, quint8(1));
        QVERIFY(none.picks().isEmpty());
    }

    // The in-use lists of items and categories: real columns of this schema, found by code.
    void inUseLists()
    {
        for (inuse::Kind k : {inuse::Kind::ServiceItem, inuse::Kind::ServiceCategory})
            QVERIFY(!inuse::refs(k).isEmpty());
        QCOMPARE(inuse::usedIn(inuse::Kind::ServiceItem, "001"), QString());
        sitesWithItems();
        QCOMPARE(inuse::usedIn(inuse::Kind::ServiceItem, "002"), QString("basecounter_xm"));
        QCOMPARE(inuse::usedIn(inuse::Kind::ServiceCategory, "02"), QString("xm_info"));
    }

    void screenshots()
    {
        if (!qEnvironmentVariableIsSet("QR_SCREENSHOTS")) QSKIP("screenshots on request");
        const QDir dir(qEnvironmentVariable("QR_SCREENSHOTS"));
        sitesWithItems();
        items({{.no = "004", .name = "精洗", .lb = "01", .dj = "58"}, {.no = "005", .name = "抛光", .lb = "01", .dj = "120"}});
        auto w = open<TfrmXM_info>("TfrmXM_info");
        select(w->TreeView1, "01");
        QTest::qWait(50);
        w->grab().save(dir.filePath("TfrmXM_info.png"));
        auto lb = open<TfrmXM_Lb>("TfrmXM_Lb");
        select(lb->TreeView1, "01");
        QTest::qWait(50);
        lb->grab().save(dir.filePath("TfrmXM_Lb.png"));
        TfrmXM_infoDuoQ q;
        q.ChooseMode = "all";
        qrtest::runModal(&q, [&] {
            qrtest::clickNode(q.TreeView1, "01");
            qrtest::doubleClick(q.grid(), q.grid()->model()->index(1, 1));
            QTest::qWait(50);
            q.grab().save(dir.filePath("TfrmXM_infoDuoQ.png"));
            QTest::keyClick(&q, Qt::Key_Escape);
        });
    }
};

QR_TEST_MAIN(TestServiceItems)

#include "tst_serviceitems.moc"
