/*
 * Opens the base-data choosers on a fresh database, works them with keys and mouse, and checks
 * what a caller reads afterwards: Picked, Edit1 and, for some, further columns through value().
 * The two generic tests run over the table built by members(), and the tests after them cover what
 * a single chooser does differently. Each test inserts its rows and sets the chooser's options
 * first, then hands the dialog and a script to runChooser. The script acts while ui::execDialog is
 * running, and the checks on the outcome follow once it has returned.
 */
#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "basedata/UFrmBaseFyQ.h"
#include "basedata/UFrmBseasonQ.h"
#include "basedata/UfrmBHHQ.h"
#include "basedata/UfrmBPartQ.h"
#include "basedata/UfrmBRemarkQ.h"
#include "basedata/UfrmBSghQ.h"
#include "basedata/UfrmBUnitMbQ.h"
#include "basedata/ufrmBstoreQ.h"
#include "basedata/ufrmBsupplierQ.h"
#include "platform/ui/ResultGrid.h"
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <functional>
#include <memory>

namespace {

// Shows the chooser as its caller would, lets the script act on it, and returns the result;
// the texts of the message boxes it showed go to messages.
int runChooser(QDialog* d, const std::function<void(QDialog*)>& act, QStringList* messages = nullptr)
{
    // The script has to be queued before execDialog is called. It captures act by reference, which
    // is sound because execDialog returns before this function does.
    qrtest::ScriptedAnswerer a;
    a.dialogs << [&](QDialog* dlg) {
        // Focus, visibility and clicks at item positions need a window that is on screen, so the
        // dialog is shown before the script acts on it.
        dlg->show();
        act(dlg);
        return dlg->result();
    };
    const int result = ui::execDialog(d);
    // The texts are copied out here because the answerer is gone once this function returns. A
    // caller that passes no list simply does without them.
    if (messages) *messages = a.texts();
    return result;
}

void clickButton(QDialog* d, const char* name)
{
    auto* b = d->findChild<QPushButton*>(name);
    // QVERIFY2 leaves only this helper when it fails. The failure is recorded and the click on a
    // null pointer is avoided, but the calling script carries on.
    QVERIFY2(b, name);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Sends real key events, so the filter reacts as it does to a person. Text already in the edit is
// not removed here; a test that wants to start over clears the edit first.
void typeInto(QLineEdit* e, const QString& text)
{
    e->setFocus();
    qrtest::typeKeys(e, text);
}

// Reads one field from top to bottom as the list stands, so a comparison with the result checks
// the order of the rows as well as their content.
QStringList column(const ResultGrid* g, const QString& field)
{
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r) out << db::text(g->value(r, field));
    return out;
}

// A member of the list-chooser family as its caller sets it up, over two rows of its table.
struct Member {
    QString caption;
    // Builds a new chooser on each call and hands its ownership to the test.
    std::function<std::unique_ptr<TListChooser>()> make;
    // Runs before the chooser is made. It has to leave exactly two lines in the list, of which
    // typed matches one, because the generic test checks for 2 and then 1.
    std::function<void()> seed;
    // Object name for findChild, which compares case: Edtcode, Edt_code and edtItem are three
    // different names.
    QString filter;     // a filter edit
    QString typed;      // narrows the list to one row
    QString picked;     // what Edit1 returns for that row
};

// Fits choosers that need no setup. One that must be told its table first, such as TfrmBPartQ,
// supplies its own lambda instead.
template <class T>
std::unique_ptr<TListChooser> make()
{
    return std::make_unique<T>();
}

// Keyed by class name. QMap keeps its keys sorted, so the test rows run in the order of the names,
// not in the order written here.
QMap<QString, Member> members()
{
    return {
        {"TfrmBRemarkQ",
         {.caption = "备注选择",
          .make = make<TfrmBRemarkQ>,
          .seed = [] { db::execute("insert into baseRemark(CodeNo,CodeName) values('01','加急'),('10','轻放')"); },
          .filter = "Edtcode",
          .typed = "10",
          .picked = "轻放"}},
        {"TfrmBHHQ",
         {.caption = "货号选择",
          .make = make<TfrmBHHQ>,
          .seed = [] { db::execute("insert into basesizes(group_id,static) values('H100','0'),('H200','0')"); },
          .filter = "Edtcode",
          .typed = "200",
          .picked = "H200"}},
        {"TfrmBSghQ",
         {.caption = "生管号选择",
          .make = make<TfrmBSghQ>,
          .seed =
              [] {
                  // Yesterday's date keeps both rows inside the period the chooser opens on, which
                  // begins 14 days back; flag '1' matters as well, since rows with '0' are not
                  // listed.
                  db::execute("insert into basesghmt(sgh,hh,orderdate,hjsl,flag) values('S1','H1',:d,10,'1'),"
                              "('S2','H2',:d,20,'1')",
                              {{"d", db::serverNow().date().addDays(-1)}});
              },
          .filter = "Edthh",
          .typed = "H2",
          .picked = "S2"}},
        {"TFrmBaseFyQ",
         {.caption = "费用查询",
          .make = make<TFrmBaseFyQ>,
          .seed = [] { db::execute("insert into basefy(FyNo,FyName) values('01','运费'),('101','杂费')"); },
          .filter = "edtItem",
          .typed = "10",
          .picked = "101"}},
        {"TfrmBPartQ",
         {.caption = "单位选择",
          .make =
              [] {
                  // This chooser gets its title, table and columns from the caller, and all of
                  // them must be set before it is shown.
                  auto q = std::make_unique<TfrmBPartQ>();
                  q->ChooseTitle = "单位选择";
                  q->TableName = "BaseUnit";
                  q->CodeField = "codeno";
                  q->NameField = "codename";
                  return std::unique_ptr<TListChooser>(std::move(q));
              },
          .seed = [] { db::execute("insert into BaseUnit(codeno,codename,status) values('001','个','0'),('002','箱','0')"); },
          .filter = "Edtname",
          .typed = "箱",
          .picked = "002"}},
        {"TfrmBUnitMbQ",
         {.caption = "单位组模板选择",
          .make = make<TfrmBUnitMbQ>,
          .seed =
              [] {
                  // Three rows but two templates: 001 has one row for 瓶 and one for 箱 of 24. The
                  // list is expected to show 2 lines, so it gives one line per Mbno.
                  db::execute("insert into BaseUnitMb(Mbno,Mbname,status,unit,hsl,isBase) values"
                              "('001','饮料','0','瓶',1,'1'),('001','饮料','0','箱',24,'0'),('002','称重','0','kg',1,'1')");
              },
          .filter = "Edtcode",
          .typed = "2",
          .picked = "002"}},
        {"TfrmBstoreQ",
         {.caption = "仓库选择",
          .make = make<TfrmBstoreQ>,
          .seed =
              [] {
                  // Both warehouses have an empty type and different flags. With no ChooseMode set
                  // the list opens on both of them.
                  db::execute("insert into basestore(StoreNo,StoreName,Lb,flag,static) values('C1','门店仓','','1','0'),"
                              "('M1','原料仓','','2','0')");
              },
          .filter = "Edtname",
          .typed = "原料",
          .picked = "M1"}},
        {"TfrmBsupplierQ",
         {.caption = "供应商选择",
          .make = make<TfrmBsupplierQ>,
          .seed =
              [] {
                  // The typed 2 stands at the end of 0002, so this filter has to match inside the
                  // code and not just at its start.
                  db::execute("insert into baseSupplier(SupplierNo,SupplierName,Lb,static) values('0001','甲食品','','0'),"
                              "('0002','乙日用','','0')");
              },
          .filter = "Edt_code",
          .typed = "2",
          .picked = "0002"}},
    };
}

}

class TestChoosers : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls init() before each data row too, so no row sees what an earlier one inserted
    // and the seeds can reuse their codes.
    void init() { qrtest::freshDatabase(); }

    // QtTest does not run slots ending in _data as tests. This one is called by the _data slots of
    // the generic tests, and its column name must equal the variable named in QFETCH.
    void members_data()
    {
        QTest::addColumn<QString>("cls");
        for (const QString& cls : members().keys()) QTest::newRow(qPrintable(cls)) << cls;
    }

    // Every member opens on all its rows under its caption; typing narrows the list, and Enter
    // on the list returns the current row.
    void typingNarrowsAndEnterPicks_data() { members_data(); }
    void typingNarrowsAndEnterPicks()
    {
        QFETCH(QString, cls);
        // members() returns a temporary map, so the entry is copied out to stay alive for the
        // whole test.
        const Member m = members().value(cls);
        m.seed();
        std::unique_ptr<TListChooser> q = m.make();
        QStringList messages;
        // A check that fails in here leaves only the lambda. runChooser still returns, and the
        // checks below it still run.
        const int result = runChooser(q.get(), [&](QDialog* d) {
            QCOMPARE(d->windowTitle(), m.caption);
            QCOMPARE(q->grid()->rowCount(), 2);
            QVERIFY(d->focusWidget() == q->grid());
            typeInto(d->findChild<QLineEdit*>(m.filter), m.typed);
            // Checked straight after the keys with no waiting, so the list must be refreshed by
            // the time the last key has been handled.
            QCOMPARE(q->grid()->rowCount(), 1);
            QTest::keyClick(q->grid(), Qt::Key_Return);
        }, &messages);
        QCOMPARE(result, int(QDialog::Accepted));
        // QCOMPARE wants the same type on both sides, hence the cast of the literal to the type of
        // Picked.
        QCOMPARE(q->Picked, quint8(1));
        QCOMPARE(q->Edit1->text(), m.picked);
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join('|')));
    }

    // Escape leaves Picked at 0; a quote typed into a filter is data: no row, no error.
    void quoteListsNothingAndEscapeCancels_data() { members_data(); }
    void quoteListsNothingAndEscapeCancels()
    {
        QFETCH(QString, cls);
        const Member m = members().value(cls);
        m.seed();
        std::unique_ptr<TListChooser> q = m.make();
        QStringList messages;
        const int result = runChooser(q.get(), [&](QDialog* d) {
            typeInto(d->findChild<QLineEdit*>(m.filter), "x'");
            QCOMPARE(q->grid()->rowCount(), 0);
            QTest::keyClick(d, Qt::Key_Escape);
        }, &messages);
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(q->Picked, quint8(0));
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join('|')));
    }

    // Both filters apply at once. 轻放 leaves 02 and 10, and the 1 typed as code then leaves 10
    // alone; by itself that 1 would match 01 as well.
    void remarkChooserReturnsTheText()
    {
        db::execute("insert into baseRemark(CodeNo,CodeName) values('01','加急'),('02','轻放'),('10','加急轻放')");
        TfrmBRemarkQ q;
        runChooser(&q, [&](QDialog*) {
            QCOMPARE(column(q.grid(), "codeno"), (QStringList{"01", "02", "10"}));
            typeInto(q.Edtname, "轻放");
            QCOMPARE(column(q.grid(), "codeno"), (QStringList{"02", "10"}));
            typeInto(q.Edtcode, "1");
            QCOMPARE(column(q.grid(), "codeno"), QStringList{"10"});
            QTest::keyClick(q.grid(), Qt::Key_Return);
        });
        QCOMPARE(q.Picked, quint8(1));
        QCOMPARE(q.Edit1->text(), QString("加急轻放"));
    }

    // Confirming an empty list sets Picked with an empty Edit1, which callers treat as no pick;
    // cancelling leaves Picked at 0.
    void emptyListAndCancel()
    {
        TfrmBRemarkQ q;
        runChooser(&q, [](QDialog* d) { clickButton(d, "BitBtn5"); });
        QCOMPARE(q.Picked, quint8(1));
        QVERIFY(q.Edit1->text().isEmpty());

        // With a row in the list, the empty Edit1 checked below comes from cancelling and not from
        // having nothing to choose.
        db::execute("insert into baseRemark(CodeNo,CodeName) values('01','加急')");
        TfrmBRemarkQ q2;
        runChooser(&q2, [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
        QCOMPARE(q2.Picked, quint8(0));
        QVERIFY(q2.Edit1->text().isEmpty());
    }

    void itemChooserInUseOnly_data()
    {
        QTest::addColumn<bool>("inUseOnly");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("all") << false << QStringList{"H100", "H200", "K100"};
        QTest::newRow("in use") << true << QStringList{"H100", "K100"};
    }
    void itemChooserInUseOnly()
    {
        QFETCH(bool, inUseOnly);
        QFETCH(QStringList, items);
        // H100 is stored twice but expected once in the list. H200 has static '1', so it drops out
        // when InUseOnly is set.
        db::execute("insert into basesizes(group_id,static) values('H100','0'),('H100','0'),('H200','1'),('K100','0')");
        TfrmBHHQ q;
        q.InUseOnly = inUseOnly;
        runChooser(&q, [&](QDialog* d) {
            QCOMPARE(column(q.grid(), "item"), items);
            // 100 matches H100 and K100 but not H200, so the last row is K100 in both data rows
            // and one expected result serves them both.
            typeInto(q.Edtcode, "100");
            q.grid()->setCurrentRow(q.grid()->rowCount() - 1);
            clickButton(d, "BitBtn5");
        });
        QCOMPARE(q.Edit1->text(), QString("K100"));
        QVERIFY(!q.Edtname->isVisible());
    }

    // It opens on the numbers taken since the server's date minus 14 days; callers also read hh.
    void productionNumbersOfTheLastTwoWeeks()
    {
        const QDate today = db::serverNow().date();
        // The dates sit on either side of the limit: 15 days back is out, 14 days back is still
        // in. S4 is recent but has flag '0', so it stays out whatever the date.
        db::Params p{{"old", today.addDays(-15)}, {"edge", today.addDays(-14)}, {"new", today.addDays(-1)}};
        db::execute("insert into basesghmt(sgh,hh,orderdate,hjsl,flag) values('S1','H1',:old,10,'1'),"
                    "('S2','H2',:edge,20,'1'),('S3','H3',:new,30,'1'),('S4','H4',:new,40,'0')",
                    p);
        TfrmBSghQ q;
        runChooser(&q, [&](QDialog* d) {
            QCOMPARE(q.DTPOrderDate->date(), today.addDays(-14));
            QCOMPARE(column(q.grid(), "sgh"), (QStringList{"S2", "S3"}));
            // Moving the date back must refresh the list by itself; S1 then joins S2 and S3.
            q.DTPOrderDate->setDate(today.addDays(-30));
            QCOMPARE(column(q.grid(), "sgh"), (QStringList{"S1", "S2", "S3"}));
            typeInto(q.Edthh, "3");
            clickButton(d, "BitBtn5");
        });
        QCOMPARE(q.Picked, quint8(1));
        QCOMPARE(q.Edit1->text(), QString("S3"));
        // Read after the dialog has closed, so the chooser must keep its current row until the
        // caller is done with it.
        QCOMPARE(db::text(q.value("hh")), QString("H3"));
    }

    // Typing lists the fee items whose code begins with the text.
    void feeChooserMatchesTheStart()
    {
        // 101 contains 01 but does not begin with it, so it tells a match at the start from a
        // match anywhere.
        db::execute("insert into basefy(FyNo,FyName) values('01','运费'),('011','装卸费'),('101','杂费')");
        TFrmBaseFyQ q;
        runChooser(&q, [&](QDialog* d) {
            QCOMPARE(q.grid()->rowCount(), 3);
            typeInto(q.edtItem, "01");
            QCOMPARE(column(q.grid(), "FyNo"), (QStringList{"01", "011"}));
            q.grid()->setCurrentRow(1);
            QCOMPARE(q.Edit1->text(), QString("011"));   // follows the current row
            clickButton(d, "Button1");
        });
        QCOMPARE(q.Picked, quint8(1));
        QCOMPARE(q.Edit1->text(), QString("011"));

        // Here confirming an empty list leaves Picked at 0, whereas the remark chooser sets it to
        // 1 in the same situation.
        TFrmBaseFyQ none;
        runChooser(&none, [&](QDialog* d) {
            typeInto(none.edtItem, "9");
            clickButton(d, "Button1");
        });
        QCOMPARE(none.Picked, quint8(0));
    }

    // The result follows the order of the rows, not of the clicks: ticking row 2 and then row 0
    // gives '春季','秋季'. A second double click on a row takes its tick away, so {1, 1} ends empty.
    void seasonsAsQuotedList_data()
    {
        QTest::addColumn<QList<int>>("ticked");
        QTest::addColumn<QString>("result");
        QTest::newRow("none") << QList<int>{} << QString();
        QTest::newRow("spring autumn") << QList<int>{2, 0} << "'春季','秋季'";
        QTest::newRow("all") << QList<int>{3, 1, 0, 2} << "'春季','夏季','秋季','冬季'";
        QTest::newRow("toggled off") << QList<int>{1, 1} << QString();
    }
    void seasonsAsQuotedList()
    {
        QFETCH(QList<int>, ticked);
        QFETCH(QString, result);
        TFrmBseasonQ q;
        runChooser(&q, [&](QDialog* d) {
            for (int row : ticked) qrtest::doubleClick(q.StringGrid2, q.StringGrid2->model()->index(row, 1));
            clickButton(d, "BitBtn1");
        });
        QCOMPARE(q.Edit1->text(), result);
    }

    void partChooserOnUnits()
    {
        // 旧箱 contains 箱 too, but its status '1' fails the ExtraWhere condition, so only 002
        // remains under the name filter.
        db::execute("insert into BaseUnit(codeno,codename,status) values('001','个','0'),('002','箱','0'),"
                    "('003','旧箱','1'),('004','盒','0')");
        TfrmBPartQ q;
        // The blanks around the title are deliberate; the window must show it trimmed.
        q.ChooseTitle = " 单位选择 ";
        q.TableName = "BaseUnit";
        q.CodeField = "codeno";
        q.NameField = "codename";
        // The fragment carries its own bound value, which has to reach the query together with the
        // values of the filter edits.
        q.ExtraWhere = SqlFragment("status = :st", {{"st", "0"}});
        // Text placed in a filter before the dialog is shown already narrows the list it opens
        // with.
        q.Edtname->setText("箱");
        runChooser(&q, [&](QDialog* d) {
            QCOMPARE(d->windowTitle(), QString("单位选择"));
            QCOMPARE(column(q.grid(), "codeno"), QStringList{"002"});
            q.Edtname->clear();
            QCOMPARE(column(q.grid(), "codeno"), (QStringList{"001", "002", "004"}));
            typeInto(q.Edtcode, "0'4");   // a quote is data, not SQL
            QCOMPARE(q.grid()->rowCount(), 0);
            clickButton(d, "BitBtn5");    // nothing to pick: stays open
            QVERIFY(d->isVisible());
            // typeInto adds to what is there, so without this the edit would hold 0'44 and still
            // match nothing.
            q.Edtcode->clear();
            typeInto(q.Edtcode, "4");
            qrtest::doubleClick(q.grid(), q.grid()->model()->index(0, 0));
        });
        QCOMPARE(q.Picked, quint8(1));
        QCOMPARE(q.Edit1->text(), QString("004"));
        QCOMPARE(db::text(q.value("codename")), QString("盒"));
    }

    // NameField is left unset. The chooser must then open with an empty list and no message, and
    // without a ChooseTitle it falls back to its own caption.
    void partChooserWithoutNamesListsNothing()
    {
        TfrmBPartQ q;
        q.TableName = "BaseUnit";
        q.CodeField = "codeno";
        qrtest::ScriptedAnswerer a;
        a.dialogs << [&](QDialog* d) {
            d->show();
            QTest::keyClick(d, Qt::Key_Escape);
            return d->result();
        };
        ui::execDialog(&q);
        QCOMPARE(q.grid()->rowCount(), 0);
        QVERIFY(a.shown.isEmpty());
        QCOMPARE(q.Picked, quint8(0));
        QCOMPARE(q.windowTitle(), QString("选择"));
    }

    // Modes are compared with case: ck keeps flag '1', mat keeps flag '2', and Mat restricts
    // nothing. Input drops C2, whose static is '1', while input has no effect.
    void storeChooserModes_data()
    {
        QTest::addColumn<QString>("chooseMode");
        QTest::addColumn<QString>("inputMode");
        QTest::addColumn<QStringList>("stores");
        QTest::newRow("all") << "" << "" << QStringList{"C1", "C2", "M1", "X1"};
        QTest::newRow("ck") << "ck" << "" << QStringList{"C1", "C2", "X1"};
        QTest::newRow("mat") << "mat" << "" << QStringList{"M1"};
        QTest::newRow("Mat keeps both") << "Mat" << "" << QStringList{"C1", "C2", "M1", "X1"};
        QTest::newRow("ck Input") << "ck" << "Input" << QStringList{"C1", "X1"};
        QTest::newRow("input lower case") << "" << "input" << QStringList{"C1", "C2", "M1", "X1"};
    }
    void storeChooserModes()
    {
        QFETCH(QString, chooseMode);
        QFETCH(QString, inputMode);
        QFETCH(QStringList, stores);
        db::execute("insert into basestoreLb(Lb,Lbname) values('01','门店'),('02','总仓')");
        db::execute("insert into basestore(StoreNo,StoreName,Lb,flag,static) values('C1','门店仓','01','1','0'),"
                    "('C2','旧门店仓','01','1','1'),('M1','原料仓','02','2','0'),('X1','无类仓','','1','0')");
        TfrmBstoreQ q;
        q.ChooseMode = chooseMode;
        q.InputMode = inputMode;
        runChooser(&q, [&](QDialog* d) {
            QStringList shown = column(q.grid(), "storeno");
            // The expected lists are written in code order, so sorting makes this check
            // independent of the order on screen.
            shown.sort();
            QCOMPARE(shown, stores);
            // The tree's root lists the warehouses without a type; a type its own.
            QTreeWidgetItem* root = q.TreeView1->topLevelItem(0);
            QCOMPARE(root->text(0), QString("【仓库类别】"));
            QCOMPARE(root->childCount(), 2);
            // visualItemRect gives viewport coordinates, so the click goes to the viewport and not
            // to the tree itself.
            QTest::mouseClick(q.TreeView1->viewport(), Qt::LeftButton, {}, q.TreeView1->visualItemRect(root).center());
            QCOMPARE(q.TreeView1->currentItem(), root);
            // X1 is the only warehouse without a type. In mat mode its flag '1' excludes it, and
            // the list under the root is empty.
            QCOMPARE(column(q.grid(), "storeno"), stores.contains("X1") ? QStringList{"X1"} : QStringList());
            QTest::mouseClick(q.TreeView1->viewport(), Qt::LeftButton, {},
                              q.TreeView1->visualItemRect(root->child(0)).center());
            QVERIFY(!column(q.grid(), "storeno").contains("M1"));
            typeInto(q.Edtname, "原料");   // typing drops the type
            // M1 belongs to type 02 and shows up although another node was clicked, so the type no
            // longer applies. The mode still does: under ck the flag '2' of M1 keeps the list
            // empty.
            QCOMPARE(column(q.grid(), "storeno"), chooseMode == "ck" ? QStringList() : QStringList{"M1"});
            clickButton(d, "BitBtn5");
        });
        QCOMPARE(q.Picked, quint8(1));
        // Under ck the list was empty when confirmed, which gives Picked 1 with no text, as in
        // emptyListAndCancel.
        QCOMPARE(q.Edit1->text(), chooseMode == "ck" ? QString() : QString("M1"));
    }
};

// The Q_OBJECT class is defined in a .cpp, so its moc output has to be included here, after the
// class.
QR_TEST_MAIN(TestChoosers)
#include "tst_choosers.moc"
