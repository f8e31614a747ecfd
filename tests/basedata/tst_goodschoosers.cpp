#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "basedata/UfrmBMatDuoQ.h"
#include "core/Pickers.h"
#include "basedata/UfrmBMatsQ.h"
#include "basedata/Choosers.h"
#include "basedata/GoodsChoosers.h"
#include "basedata/Store.h"
#include "core/WindowRegistry.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/ResultGrid.h"
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <functional>
#include <memory>

namespace {

// Categories A > A1 > A1a and B > B1; goods filed at every level, one stopped;
// stock rows in warehouse 01 for G02 (quantity 0) and G04, in 02 for G03.
// op1 holds the top-level category A only.
void seedGoods()
{
    db::execute("insert into baseMats_lb(CodeNo,CodeName,ParentID) values('A','食品',''),('A1','饮料','A'),"
                "('A1a','果汁','A1'),('B','日用',''),('B1','纸品','B')");
    const QList<QStringList> goods{{"G01", "面包", "A", "0"},   {"G02", "可乐", "A1", "0"}, {"G03", "橙汁", "A1a", "0"},
                                   {"G04", "纸巾", "B1", "0"},  {"G05", "旧可乐", "A1", "1"}, {"G06", "牙刷", "B", "0"}};
    for (const QStringList& g : goods)
        db::execute("insert into BaseMats(Matno,Matname,xiaolb,gg,unit,cbprice,price,Status) "
                    "values(:m,:n,:lb,'500ml','瓶',2.5,3.75,:st)",
                    {{"m", g[0]}, {"n", g[1]}, {"lb", g[2]}, {"st", g[3]}});
    db::execute("insert into mat_kc(storeno,matno,num,price,alMoney) values('01','G02',0,0,0),('01','G04',5,1,5),"
                "('02','G03',1,1,1)");
    db::execute("insert into Oper_matlb(syscode,Emp_Code,LbNO) values('1','op1','A')");
}

QStringList codes(const ResultGrid* g)
{
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r) out << db::text(g->value(r, "Matno"));
    return out;
}

QStringList topCategories(QTreeWidget* t)
{
    QStringList out;
    QTreeWidgetItem* root = t->topLevelItem(0);
    for (int i = 0; root && i < root->childCount(); ++i) out << NodeCode(root->child(i));
    return out;
}

std::unique_ptr<TCategoryListChooser> makeChooser(bool multi)
{
    if (multi) return std::make_unique<TfrmBMatDuoQ>();
    return std::make_unique<TfrmBMatsQ>();
}

void typeInto(QLineEdit* e, const QString& text)
{
    e->setFocus();
    qrtest::typeKeys(e, text);
}

}

class TestGoodsChoosers : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qrtest::freshDatabaseAsAdmin();
        seedGoods();
    }

    // The goods multi-picker asks a warehouse for its stock only when it is given one: a stock
    // mode without a warehouse lists the goods of the mode's categories, never nothing.
    void pickerAsksStockOfAGivenWarehouseOnly_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("store");
        QTest::addColumn<QStringList>("listed");
        const QStringList all{"G01", "G02", "G03", "G04", "G06"};
        QTest::newRow("Kc_matlb, no warehouse") << "Kc_matlb" << "" << all;
        QTest::newRow("Kc, no warehouse") << "Kc" << " " << all;
        QTest::newRow("Kc_matlb 01") << "Kc_matlb" << "01" << QStringList{"G02", "G04"};
        QTest::newRow("Kc 02") << "Kc" << "02" << QStringList{"G03"};
        QTest::newRow("matlb") << "matlb" << "" << all;
    }
    void pickerAsksStockOfAGivenWarehouseOnly()
    {
        QFETCH(QString, mode);
        QFETCH(QString, store);
        QFETCH(QStringList, listed);
        qrtest::ScriptedAnswerer a;
        QStringList got;
        a.dialogs << [&got](QDialog* d) {
            d->show();
            qrtest::settle();
            if (auto* list = d->findChild<ResultGrid*>()) got = codes(list);
            return int(QDialog::Rejected);
        };
        core::pick(core::GoodsMultiPick{.mode = mode, .storeNo = store, .text = "G"}, nullptr);
        QCOMPARE(a.dialogTitles, QStringList{QStringLiteral("商品多选查询")});
        QCOMPARE(got, listed);
    }

    // Every mode of both choosers for the super user and for an operator who holds only
    // category A: stopped goods never listed, the warehouse modes only goods with a stock row
    // (whatever its quantity), the "matlb" modes only the operator's categories.
    void modes_data()
    {
        QTest::addColumn<bool>("multi");
        QTest::addColumn<QString>("oper");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("store");
        QTest::addColumn<QStringList>("listed");
        const QStringList all{"G01", "G02", "G03", "G04", "G06"};
        for (bool multi : {false, true}) {
            const char* c = multi ? "multi " : "single ";
            QTest::addRow("%sall", c) << multi << "Admin" << "all" << "" << all;
            QTest::addRow("%sempty mode", c) << multi << "Admin" << "" << "" << all;
            QTest::addRow("%sall op1", c) << multi << "op1" << "all" << "" << all;
            QTest::addRow("%smatlb", c) << multi << "Admin" << "matlb" << "" << all;
            QTest::addRow("%sMATLB op1", c) << multi << "op1" << "MATLB" << "" << QStringList{"G01", "G02", "G03"};
            QTest::addRow("%sKc 01", c) << multi << "Admin" << "Kc" << "01" << QStringList{"G02", "G04"};
            QTest::addRow("%skc 02 op1", c) << multi << "op1" << "kc" << "02" << QStringList{"G03"};
            QTest::addRow("%sKc_matlb 01 op1", c) << multi << "op1" << "Kc_matlb" << "01" << QStringList{"G02"};
            QTest::addRow("%sKc no store", c) << multi << "Admin" << "Kc" << "" << QStringList{};
        }
    }
    void modes()
    {
        QFETCH(bool, multi);
        QFETCH(QString, oper);
        QFETCH(QString, mode);
        QFETCH(QString, store);
        QFETCH(QStringList, listed);
        qrtest::loginAs(oper);
        // As callers in other subsystems reach it: by name, fields through properties.
        std::unique_ptr<QWidget> w(core::createWindow(multi ? "TfrmBMatDuoQ" : "TfrmBMatsQ"));
        auto* q = qobject_cast<TCategoryListChooser*>(w.get());
        QVERIFY(q);
        QVERIFY(q->setProperty("ChooseMode", mode));
        QVERIFY(q->setProperty("KcStoreNo", store));
        qrtest::runModal(q, [&] {
            QCOMPARE(q->grid()->rowCount(), 0);   // nothing until something is typed
            typeInto(q->findChild<QLineEdit*>("Edt_Matno"), "g0");
            QCOMPARE(codes(q->grid()), listed);
            // A stopped item stays out even when its code is typed in full.
            q->findChild<QLineEdit*>("Edt_Matno")->setText("G05");
            QCOMPARE(q->grid()->rowCount(), 0);
            QTest::keyClick(q, Qt::Key_Escape);
        });
    }

    // "%", "_" and "\" typed into a chooser are characters, as in the query windows, on both
    // engines: the goods chooser typed into, and the statements of the other base-data choosers.
    void wildcardCharactersAreLiteral_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("goods");
        QTest::addColumn<QStringList>("byCode");   // the other choosers, the text typed as a code
        QTest::addColumn<QStringList>("byName");   // and as a name
        const QStringList all{"P%1", "PX4", "P\\3", "P_2"};   // in the order sort() gives
        QTest::newRow("percent") << "%" << QStringList{"P%1"} << QStringList{"P%1"} << QStringList{"P%1"};
        QTest::newRow("underscore") << "_" << QStringList{"P_2"} << QStringList{"P_2"} << QStringList{"P_2"};
        QTest::newRow("backslash") << "\\" << QStringList{"P\\3"} << QStringList{"P\\3"} << QStringList{"P\\3"};
        QTest::newRow("underscore after a letter") << "P_" << QStringList{"P_2"} << QStringList{"P_2"} << QStringList{};
        QTest::newRow("percent in a name") << QStringLiteral("9.99%") << QStringList{"P%1"} << QStringList{}
                                           << QStringList{"P%1"};
        QTest::newRow("plain part") << "p" << all << all << QStringList{};
    }
    void wildcardCharactersAreLiteral()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, goods);
        QFETCH(QStringList, byCode);
        QFETCH(QStringList, byName);
        const QList<QStringList> rows{{"P%1", QStringLiteral("折扣9.99%")}, {"P_2", QStringLiteral("A_B")},
                                      {"P\\3", QStringLiteral("路径\\甲")}, {"PX4", QStringLiteral("普通")}};
        for (const QStringList& r : rows) {
            db::execute("insert into BaseMats(Matno,Matname,xiaolb,unit,Status) values(:m,:n,'A','瓶','0')",
                        {{"m", r[0]}, {"n", r[1]}});
            db::execute("insert into basestore(storeno,storename,flag) values(:m,:n,'1')", {{"m", r[0]}, {"n", r[1]}});
            db::execute("insert into baseremark(codeno,codename) values(:m,:n)", {{"m", r[0]}, {"n", r[1]}});
        }
        TfrmBMatsQ q;
        q.ChooseMode = "all";
        qrtest::runModal(&q, [&] {
            typeInto(q.Edt_Matno, typed);
            QStringList listed = codes(q.grid());
            listed.sort();   // the engines order these characters apart
            QCOMPARE(listed, goods);
            QTest::keyClick(&q, Qt::Key_Escape);
        });
        const auto listed = [](const db::Stmt& s) {
            QStringList out;
            for (const QSqlRecord& r : db::records(s.sql, s.params)) out << db::text(r.value(0));
            out.sort();
            return out;
        };
        QCOMPARE(listed(basedata::store::chooserStatement(typed, "", "", "")), byCode);
        QCOMPARE(listed(basedata::store::chooserStatement("", typed, "", "")), byName);
        QCOMPARE(listed(basedata::choosers::remarks(typed, "")), byCode);
        QCOMPARE(listed(basedata::choosers::remarks("", typed)), byName);
    }

    // The tree of either chooser leaves out the categories outside the operator's scope, in
    // every mode; the super user sees all of them.
    void treeScope_data()
    {
        QTest::addColumn<bool>("multi");
        QTest::addColumn<QString>("oper");
        QTest::addColumn<QStringList>("top");
        QTest::newRow("single Admin") << false << "Admin" << QStringList{"A", "B"};
        QTest::newRow("single op1") << false << "op1" << QStringList{"A"};
        QTest::newRow("multi admin") << true << "admin" << QStringList{"A", "B"};
        QTest::newRow("multi op1") << true << "op1" << QStringList{"A"};
    }
    void treeScope()
    {
        QFETCH(bool, multi);
        QFETCH(QString, oper);
        QFETCH(QStringList, top);
        qrtest::loginAs(oper);
        std::unique_ptr<TCategoryListChooser> q = makeChooser(multi);
        QCOMPARE(q->TreeView1->topLevelItem(0)->text(0), QString("【商品类别】"));
        QCOMPARE(topCategories(q->TreeView1), top);
        QTreeWidgetItem* leaf = qrtest::nodeOf(q->TreeView1, "A1a");   // three levels
        QVERIFY(leaf);
        QVERIFY(!leaf->data(0, Qt::CheckStateRole).isValid());        // a plain tree
        QCOMPARE(q->TreeView1->topLevelItem(0)->child(0)->text(0), QString("[A]食品"));
    }

    // The goods chooser lists only the goods filed directly under a clicked category, the
    // multi-chooser those of its whole subtree; typing drops the category, the root changes
    // nothing.
    void categoryClick_data()
    {
        QTest::addColumn<bool>("multi");
        QTest::addColumn<QString>("node");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("single A") << false << "A" << QStringList{"G01"};
        QTest::newRow("single A1") << false << "A1" << QStringList{"G02"};
        QTest::newRow("single B holds only a sub-category") << false << "B1" << QStringList{"G04"};
        QTest::newRow("multi A") << true << "A" << QStringList{"G01", "G02", "G03"};
        QTest::newRow("multi A1") << true << "A1" << QStringList{"G02", "G03"};
        QTest::newRow("multi leaf A1a") << true << "A1a" << QStringList{"G03"};
    }
    void categoryClick()
    {
        QFETCH(bool, multi);
        QFETCH(QString, node);
        QFETCH(QStringList, listed);
        std::unique_ptr<TCategoryListChooser> q = makeChooser(multi);
        qrtest::runModal(q.get(), [&] {
            q->TreeView1->expandAll();
            qrtest::clickNode(q->TreeView1, node);
            QCOMPARE(codes(q->grid()), listed);
            qrtest::clickNode(q->TreeView1, QString());   // the root: nothing changes
            QCOMPARE(codes(q->grid()), listed);
            qrtest::clickNode(q->TreeView1, node);
            typeInto(q->findChild<QLineEdit*>("Edt_Matno"), "可");
            QCOMPARE(codes(q->grid()), QStringList{"G02"});   // over all categories again
            QTest::keyClick(q.get(), Qt::Key_Escape);
        });
    }

    // Characters typed while the list has the focus go to the search field and narrow the
    // list; Backspace takes them back. Only Enter or a double-click confirm, and they return
    // code, name, specification and unit of the current row.
    void singleChooserTypingSearchesEnterConfirms()
    {
        TfrmBMatsQ q;
        q.ChooseMode = "all";
        q.Edt_Matno->setText("G");   // preset by the caller: listed at once
        QStringList messages;
        qrtest::runModal(&q, [&] {
            QCOMPARE(q.grid()->rowCount(), 5);
            QVERIFY(q.focusWidget() == q.grid());
            qrtest::typeKeys(q.grid(), "03");
            QVERIFY(q.isVisible());
            QCOMPARE(q.Picked, quint8(0));
            QCOMPARE(q.Edt_Matno->text(), QString("G03"));
            QCOMPARE(codes(q.grid()), QStringList{"G03"});
            QVERIFY(q.focusWidget() == q.grid());
            for (int i = 0; i < 3; ++i) QTest::keyClick(q.grid(), Qt::Key_Backspace);
            QCOMPARE(q.grid()->rowCount(), 5);
            qrtest::typeKeys(q.grid(), "可乐");   // as an input method delivers it
            QCOMPARE(codes(q.grid()), QStringList{"G02"});
            QTest::keyClick(q.grid(), Qt::Key_Return);
        }, &messages);
        QCOMPARE(q.Picked, quint8(1));
        QCOMPARE(q.Edit1->text(), QString("G02"));
        QCOMPARE(q.Edit2->text(), QString("可乐"));
        QCOMPARE(q.Edit3->text(), QString("500ml"));
        QCOMPARE(q.Edit4->text(), QString("瓶"));
        QVERIFY(messages.isEmpty());

        TfrmBMatsQ dbl;
        qrtest::runModal(&dbl, [&] {
            typeInto(dbl.Edt_Matno, "G0");
            qrtest::doubleClick(dbl.grid(), dbl.grid()->model()->index(3, 1));
        });
        QCOMPARE(dbl.Picked, quint8(1));
        QCOMPARE(dbl.Edit1->text(), QString("G04"));
    }

    // "确认[&A]" on an empty list sets Picked and leaves the results empty; Esc cancels also
    // while the list has the focus; ExtraWhere narrows with its own bound values; a quote typed
    // is data.
    void singleChooserEmptyCancelExtraWhere()
    {
        TfrmBMatsQ empty;
        qrtest::runModal(&empty, [&] { QTest::mouseClick(empty.findChild<QPushButton*>("Button1"), Qt::LeftButton); });
        QCOMPARE(empty.Picked, quint8(1));
        QVERIFY(empty.Edit1->text().isEmpty() && empty.Edit4->text().isEmpty());

        TfrmBMatsQ cancelled;
        qrtest::runModal(&cancelled, [&] {
            typeInto(cancelled.Edt_Matno, "G");
            cancelled.grid()->setFocus();
            QTest::keyClick(cancelled.grid(), Qt::Key_Escape);
        });
        QCOMPARE(cancelled.Picked, quint8(0));
        QVERIFY(cancelled.Edit1->text().isEmpty());

        TfrmBMatsQ extra;
        extra.ExtraWhere = SqlFragment("a.price >= :t_min and a.Matname <> :t_not", {{"t_min", 3}, {"t_not", "纸巾"}});
        QStringList messages;
        qrtest::runModal(&extra, [&] {
            typeInto(extra.Edt_Matno, "G");
            QCOMPARE(codes(extra.grid()), (QStringList{"G01", "G02", "G03", "G06"}));
            typeInto(extra.Edt_Matno, "'");
            QCOMPARE(extra.grid()->rowCount(), 0);
            QTest::keyClick(&extra, Qt::Key_Escape);
        }, &messages);
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join('|')));
    }

    // A double-click adds an item to the pick list once ("该商品已选择!" the second time);
    // Enter adds the current item (quietly when listed already) and confirms; a double-click on
    // a pick row takes it out, the only row is emptied instead.
    void multiChooserPickList()
    {
        TfrmBMatDuoQ q;
        q.ChooseMode = "all";
        QStringList messages;
        qrtest::runModal(&q, [&] {
            QCOMPARE(q.StringGrid2->lineCount(), 1);
            typeInto(q.Edt_Matno, "G0");
            QAbstractItemModel* m = q.grid()->model();
            qrtest::doubleClick(q.grid(), m->index(1, 0));      // G02
            qrtest::doubleClick(q.grid(), m->index(1, 0));      // again
            qrtest::doubleClick(q.grid(), m->index(3, 0));      // G04
            QCOMPARE(q.StringGrid2->lineCount(), 2);
            qrtest::doubleClick(q.StringGrid2, q.StringGrid2->model()->index(0, 1));   // G02 out
            QCOMPARE(q.StringGrid2->lineCount(), 1);
            QCOMPARE(q.StringGrid2->text(0, "Matno"), QString("G04"));
            qrtest::doubleClick(q.StringGrid2, q.StringGrid2->model()->index(0, 1));   // the only row
            QCOMPARE(q.StringGrid2->lineCount(), 1);
            QVERIFY(q.StringGrid2->lineIsEmpty(0));
            qrtest::doubleClick(q.grid(), m->index(0, 0));      // G01
            qrtest::doubleClick(q.grid(), m->index(2, 0));      // G03
            q.grid()->setCurrentRow(0);
            q.grid()->setFocus();
            QTest::keyClick(q.grid(), Qt::Key_Return);          // G01 is there: confirmed, not added
        }, &messages);
        QCOMPARE(messages, QStringList{"该商品已选择!"});
        QCOMPARE(q.Picked, quint8(1));
        const auto picks = q.picks();
        QCOMPARE(picks.size(), 2);
        QCOMPARE(picks[0].value("Matno"), QString("G01"));
        QCOMPARE(picks[1].value("Matno"), QString("G03"));
        QCOMPARE(picks[1].value("Matname"), QString("橙汁"));
        QCOMPARE(picks[1].value("unit"), QString("瓶"));
        QCOMPARE(Fixed::fromString(picks[1].value("hsl")), Fixed::fromDouble(1));
        QCOMPARE(Fixed::fromString(picks[1].value("cgprice")), Fixed::fromDouble(2.5));
        QCOMPARE(Fixed::fromString(picks[1].value("xsprice")), Fixed::fromDouble(3.75));
    }

    // Enter on a row not yet picked adds it and confirms; Enter on an empty list and Esc close
    // without Picked; the confirm button confirms the pick list as it stands.
    void multiChooserEnterAndButtons()
    {
        TfrmBMatDuoQ enter;
        qrtest::runModal(&enter, [&] {
            typeInto(enter.Edt_Matno, "纸");
            enter.grid()->setFocus();
            QTest::keyClick(enter.grid(), Qt::Key_Return);
        });
        QCOMPARE(enter.Picked, quint8(1));
        QCOMPARE(enter.picks().size(), 1);
        QCOMPARE(enter.picks()[0].value("Matno"), QString("G04"));

        TfrmBMatDuoQ none;
        qrtest::runModal(&none, [&] {
            none.grid()->setFocus();
            QTest::keyClick(none.grid(), Qt::Key_Return);
        });
        QCOMPARE(none.Picked, quint8(0));

        TfrmBMatDuoQ esc;
        qrtest::runModal(&esc, [&] {
            typeInto(esc.Edt_Matno, "G");
            qrtest::doubleClick(esc.grid(), esc.grid()->model()->index(0, 0));
            QTest::keyClick(&esc, Qt::Key_Escape);
        });
        QCOMPARE(esc.Picked, quint8(0));

        TfrmBMatDuoQ button;
        qrtest::runModal(&button, [&] { QTest::mouseClick(button.findChild<QPushButton*>("Button1"), Qt::LeftButton); });
        QCOMPARE(button.Picked, quint8(1));
        QVERIFY(button.picks().isEmpty());
    }

    // CustWhere narrows the list only while "客户二次筛选" is ticked; a click on it runs the
    // list again without the category.
    void multiChooserCustomerFilter()
    {
        TfrmBMatDuoQ q;
        q.CustWhere = SqlFragment("a.Matno in (:t_a, :t_b)", {{"t_a", "G02"}, {"t_b", "G06"}});
        q.ckb1->setVisible(true);
        qrtest::runModal(&q, [&] {
            q.TreeView1->expandAll();
            qrtest::clickNode(q.TreeView1, "A");
            QCOMPARE(codes(q.grid()), (QStringList{"G01", "G02", "G03"}));
            QTest::mouseClick(q.ckb1, Qt::LeftButton, {}, QPoint(5, q.ckb1->height() / 2));
            QVERIFY(q.ckb1->isChecked());
            QCOMPARE(codes(q.grid()), (QStringList{"G02", "G06"}));
            qrtest::clickNode(q.TreeView1, "B");
            QCOMPARE(codes(q.grid()), QStringList{"G06"});
            QTest::keyClick(&q, Qt::Key_Escape);
        });
        TfrmBMatDuoQ fresh;
        QVERIFY(fresh.ckb1->isHidden());
    }

    // The specification columns follow GgVisible.
    void specificationFollowsGgVisible_data()
    {
        QTest::addColumn<bool>("gg");
        QTest::newRow("off") << false;
        QTest::newRow("on") << true;
    }
    void specificationFollowsGgVisible()
    {
        QFETCH(bool, gg);
        core::session().Switches.GgVisible = gg;
        TfrmBMatsQ single;
        TfrmBMatDuoQ multi;
        QCOMPARE(single.grid()->isColumnVisible(single.grid()->columnOf("gg")), gg);
        QCOMPARE(multi.grid()->isColumnVisible(multi.grid()->columnOf("gg")), gg);
        QCOMPARE(!multi.StringGrid2->isColumnHidden(multi.StringGrid2->columnOf("gg")), gg);
        QVERIFY(multi.StringGrid2->isColumnHidden(multi.StringGrid2->columnOf("hsl")));
    }

    // A long list comes a page at a time: the next page when the list is moved to its last
    // row or scrolled to its end, in code order, none twice.
    void longListComesPageByPage()
    {
        db::execute("with recursive n(i) as (select 1 union all select i + 1 from n where i < 250) "
                    "insert into BaseMats(Matno,Matname,xiaolb,unit,Status) "
                    "select 'P' || (1000 + i), '批量' || i, 'B1', '个', '0' from n");
        TfrmBMatsQ q;
        qrtest::runModal(&q, [&] {
            typeInto(q.Edt_Matno, "P");
            QCOMPARE(q.grid()->rowCount(), 100);
            // "记录数" counts every match from the first page on.
            QCOMPARE(q.grid()->footerText(0), QString("记录数:250"));
            q.grid()->setCurrentRow(99);
            QCOMPARE(q.grid()->rowCount(), 200);
            QCOMPARE(q.grid()->footerText(0), QString("记录数:250"));
            QCOMPARE(q.grid()->currentRow(), 99);
            q.grid()->verticalScrollBar()->setValue(q.grid()->verticalScrollBar()->maximum());
            QCOMPARE(q.grid()->rowCount(), 250);
            q.grid()->setCurrentRow(249);
            QCOMPARE(q.grid()->rowCount(), 250);
            QStringList expected;
            for (int i = 1; i <= 250; ++i) expected << "P" + QString::number(1000 + i);
            QCOMPARE(codes(q.grid()), expected);
            QCOMPARE(q.grid()->footerText(0), QString("记录数:250"));
            typeInto(q.Edt_Matno, "1");   // a new filter starts again at its first page
            QCOMPARE(q.grid()->rowCount(), 100);
            QCOMPARE(q.grid()->footerText(0), QString("记录数:250"));   // "P1"
            q.Edt_Matno->clear();
            typeInto(q.Edt_Matno, "P10");  // a short list is counted as it stands
            QCOMPARE(q.grid()->footerText(0), QString("记录数:99"));
            QTest::keyClick(&q, Qt::Key_Escape);
        });
    }

    // For a look by eye: QR_SCREENSHOTS names a folder.
    void screenshot()
    {
        if (!qEnvironmentVariableIsSet("QR_SCREENSHOTS")) QSKIP("screenshots on request");
        core::session().Switches.GgVisible = true;
        TfrmBMatDuoQ q;
        qrtest::runModal(&q, [&] {
            typeInto(q.Edt_Matno, "G0");
            for (int r : {0, 2, 3}) qrtest::doubleClick(q.grid(), q.grid()->model()->index(r, 0));
            q.TreeView1->expandAll();
            QCoreApplication::processEvents();
            const QString file = QDir(qEnvironmentVariable("QR_SCREENSHOTS")).filePath("TfrmBMatDuoQ.png");
            QVERIFY(q.grab().save(file));
            QTest::keyClick(&q, Qt::Key_Escape);
        });
    }
};

QR_TEST_MAIN(TestGoodsChoosers)
#include "tst_goodschoosers.moc"
