/*
 * Runs the tree helpers over one small parent/child table and compares the widget trees they build
 * as single strings. Each test starts on the empty database that init() makes, calls table() to
 * seed the rows, fills a QTreeWidget and passes its root to dump(), so structure, order and
 * captions are checked in one comparison. The remaining tests use the same rows for node lookup,
 * code collection, depth counting and check boxes. Expected values depend on the exact codes,
 * parents and insert order in table(), so a changed row there alters results in several tests.
 */
#include "tests/common/TestHarness.h"
#include "db/schema/Schema.h"
#include "families/tree/TreeHelpers.h"
#include <QTreeWidget>
#include <functional>

using Fill = std::function<bool(QTreeWidget*, QTreeWidgetItem*, int maxLevel, QString skip)>;
// Lets a test data column hold a function, so each row can carry its own fill and QFETCH can hand
// it back.
Q_DECLARE_METATYPE(Fill)

namespace {
// "text{child,child}" for a node, children in order; check states as +, ~ or - when asked.
QString dump(const QTreeWidgetItem* n, bool checks = false)
{
    QString s = n->text(0);
    if (checks) s += n->checkState(0) == Qt::Checked ? "+" : n->checkState(0) == Qt::PartiallyChecked ? "~" : "-";
    // A leaf prints its text alone, without empty braces, so "[03]日用" means that nothing was added
    // below it.
    if (n->childCount()) {
        QStringList kids;
        for (int i = 0; i < n->childCount(); ++i) kids << dump(n->child(i), checks);
        s += "{" + kids.join(',') + "}";
    }
    return s;
}
}

class TestTrees : public QObject {
    Q_OBJECT

    // Four levels under 01; 02 has a NULL parent, 01 and 03 an empty one; sortno runs backwards.
    void table()
    {
        db::execute(schema::expand("create table tlb(codeno {TEXT} primary key, codename {TEXT}, parentid {TEXT}, "
                                   "sortno {INT})",
                                   db::engine()));
        // "-" marks the parent that is stored as NULL, while "" is stored as an empty string. Both
        // 02 and 03 must come out as top-level nodes, so the fills have to accept either form as
        // having no parent.
        const QList<QStringList> rows{{"01", "饮料", ""},        {"0101", "果汁", "01"}, {"010101", "橙汁", "0101"},
                                      {"01010101", "鲜橙", "010101"}, {"0102", "茶", "01"}, {"02", "食品", "-"},
                                      {"0201", "饼干", "02"},    {"03", "日用", ""}};
        // The counter drops before each insert: 01 gets 99, 02 gets 94 and 03 gets 92. Ordering by
        // sortno therefore gives 03, 02, 01 at the top, which can't be mistaken for code order.
        int sort = 100;
        for (const QStringList& r : rows)
            db::execute("insert into tlb(codeno,codename,parentid,sortno) values(:c,:n,:p,:s)",
                        {{"c", r[0]}, {"n", r[1]}, {"p", r[2] == "-" ? QVariant() : QVariant(r[2])}, {"s", --sort}});
    }

    // The expected tree at a limit of three levels. 01010101 is missing because it sits on the
    // fourth level, and siblings stand in code order.
    static constexpr const char* threeLevels =
        "【区域】{[01]饮料{[0101]果汁{[010101]橙汁},[0102]茶},[02]食品{[0201]饼干},[03]日用}";

private slots:
    // QTest calls this before each test function and again before each data row, so the "create
    // table" in table() doesn't meet a table left by an earlier run.
    void init() { qrtest::freshDatabase(); }

    void everyFillShowsTheSameTree_data()
    {
        QTest::addColumn<Fill>("fill");
        // The rows adapt helpers with different parameter lists to the one Fill signature. This
        // one takes its result from the level limit and not from FillTree, so at limit 0 the
        // "false:" prefix comes from the adapter and the real check is that no child was added.
        QTest::newRow("FillTree") << Fill([](QTreeWidget* t, QTreeWidgetItem* r, int m, QString skip) {
            FillTree(t, r, "", "codeno", "codename", "parentid", "tlb", m, skip);
            return m > 0;
        });
        QTest::newRow("FillTreeView") << Fill([](QTreeWidget* t, QTreeWidgetItem* r, int m, QString skip) {
            return FillTreeView(t, r, "", "codeno", "codename", "parentid", "tlb", m, skip);
        });
        QTest::newRow("FillTreeChildren") << Fill([](QTreeWidget*, QTreeWidgetItem* r, int m, QString skip) {
            return FillTreeChildren(r, "", "codeno", "codename", "parentid", "tlb", {}, m, skip, 0);
        });
        QTest::newRow("FillTreeLevels") << Fill([](QTreeWidget*, QTreeWidgetItem* r, int m, QString skip) {
            return FillTreeLevels(r, "", "codeno", "codename", "parentid", "tlb", "", {}, m, skip, 0);
        });
        // The order column is a single blank here and empty in the row above. The same expected
        // string applies to both, so a blank must act as no order column and leave the code order.
        QTest::newRow("FillTreeNode") << Fill([](QTreeWidget*, QTreeWidgetItem* r, int m, QString skip) {
            return FillTreeNode(r, "", "codeno", "codename", "parentid", "tlb", " ", {}, m, skip, 0);
        });
        QTest::newRow("FillFcTree") << Fill([](QTreeWidget* t, QTreeWidgetItem* r, int m, QString skip) {
            if (!skip.isEmpty()) return false;   // the check-box fill skips nothing
            FillFcTree(t, r, "", "codeno", "codename", "parentid", "tlb", "codeno", m);
            return m > 0;
        });
    }

    void everyFillShowsTheSameTree()
    {
        QFETCH(Fill, fill);
        table();
        // Every call builds its own tree, so no nodes carry over between limits. A false result is
        // written in front of the dump, which lets one comparison cover both the return value and
        // the nodes. The text is taken before the local tree goes and deletes root with it.
        const auto filled = [&](int maxLevel, const QString& skip) {
            QTreeWidget tree;
            auto* root = new QTreeWidgetItem(&tree, {"【区域】"});
            const bool ok = fill(&tree, root, maxLevel, skip);
            return (ok ? "" : "false:") + dump(root);
        };
        QCOMPARE(filled(3, ""), QString(threeLevels));
        QCOMPARE(filled(1, ""), QString("【区域】{[01]饮料,[02]食品,[03]日用}"));
        QCOMPARE(filled(0, ""), QString("false:【区域】"));
        if (QString(QTest::currentDataTag()) == "FillFcTree") return;   // it skips nothing
        // Skipping a code drops its whole branch: without 0101 its child 010101 is gone too, while
        // its sibling 0102 stays.
        QCOMPARE(filled(3, "0101"), QString("【区域】{[01]饮料{[0102]茶},[02]食品{[0201]饼干},[03]日用}"));
        QCOMPARE(filled(2, "02"), QString("【区域】{[01]饮料{[0101]果汁,[0102]茶},[03]日用}"));
    }

    void deepTreesAndTextForms()
    {
        table();
        QTreeWidget tree;
        auto* root = new QTreeWidgetItem(&tree, {"【类型】"});
        // Four levels and more go one query per node, without the three-level limit.
        QVERIFY(FillTreeLevels(root, "", "codeno", "codename", "parentid", "tlb", "", {}, 9, "", 0));
        QVERIFY(dump(root).contains("[010101]橙汁{[01010101]鲜橙}"));
        // A limit of one level succeeds on a bare root in the test above. This node already holds
        // 0101 and 0102 from the first fill, and the call must return false.
        QVERIFY(!FillTreeLevels(root->child(0), "", "codeno", "codename", "parentid", "tlb", "", {}, 1, "", 0));
        QVERIFY(!FillTreeNode(nullptr, "", "codeno", "codename", "parentid", "tlb", "", {}, 3, "", 0));
        QTreeWidget other;
        // root belongs to tree, not to other, and a node from a different widget must be refused.
        QVERIFY(!FillTreeView(&other, root, "", "codeno", "codename", "parentid", "tlb", 3, ""));

        // The number picks the caption form: 1 to 3 differ in brackets and spacing, the unlisted 7
        // falls back to the square brackets of form 0, and -1 shows the name alone.
        const QList<std::pair<int, QString>> forms{{1, "(01)饮料"}, {2, "01 饮料"}, {3, "01  饮料"}, {7, "[01]饮料"},
                                                   {-1, "饮料"}};
        for (const auto& [form, text] : forms) {
            QTreeWidget t;
            auto* r = new QTreeWidgetItem(&t, {"root"});
            // Starting from code 01 puts its children directly under r, without a node for 01
            // itself, so the two counted are 0101 and 0102.
            QVERIFY(FillTreeChildren(r, "01", "codeno", "codename", "parentid", "tlb", {}, 2, "", form));
            QCOMPARE(r->childCount(), 2);
            t.clear();
            // clear() has deleted the old root, so r must point to a new item before it is used
            // again.
            r = new QTreeWidgetItem(&t, {"root"});
            QVERIFY(FillTreeNode(r, "", "codeno", "codename", "parentid", "tlb", "", {}, 1, "", form));
            QCOMPARE(r->child(0)->text(0), text);
            // The code comes back as 01 for all five forms, including -1, whose caption doesn't
            // contain it. Callers can thus change the form without losing the code.
            QCOMPARE(NodeCode(r->child(0)), QString("01"));
        }

        // The order column and a filter that carries its own value (at every level).
        tree.clear();
        root = new QTreeWidgetItem(&tree, {"【类型】"});
        // 茶 is on the second level, so its absence below shows that both the condition and its
        // bound value reach the queries under the top level.
        const SqlFragment notTea{"codename <> :tea", {{"tea", "茶"}}};
        QVERIFY(FillTreeLevels(root, "", "codeno", "codename", "parentid", "tlb", "sortno", notTea, 3, "", 0));
        QCOMPARE(dump(root), QString("【类型】{[03]日用,[02]食品{[0201]饼干},[01]饮料{[0101]果汁{[010101]橙汁}}}"));
        tree.clear();
        root = new QTreeWidgetItem(&tree, {"【类型】"});
        QVERIFY(FillTreeNode(root, "", "codeno", "codename", "parentid", "tlb", "sortno", notTea, 3, "", 0));
        QCOMPARE(dump(root), QString("【类型】{[03]日用,[02]食品{[0201]饼干},[01]饮料{[0101]果汁{[010101]橙汁}}}"));

        // A table name can't be bound as a parameter, so it has to be checked as a name. Text that
        // holds a second statement must end in an exception.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 FillTree(&tree, root, "", "codeno", "codename", "parentid", "tlb;drop table tlb", 3, ""));
    }

    void findLevelsAndCodes()
    {
        table();
        QTreeWidget tree;
        auto* root = new QTreeWidgetItem(&tree, {"【区域】"});
        FillTree(&tree, root, "", "codeno", "codename", "parentid", "tlb", 9, "");
        // This node is added at the top level and has no parent, so the parent check below can
        // only succeed if the search returns the node under 01.
        new QTreeWidgetItem(&tree, {"[0101]果汁"});   // a later node with the same text

        QTreeWidgetItem* juice = FindNode(&tree, "[0101]果汁");
        QVERIFY(juice);
        QCOMPARE(juice->parent()->text(0), QString("[01]饮料"));   // the first in item order
        QCOMPARE(FindNode(&tree, "[010101]橙汁")->text(0), QString("[010101]橙汁"));
        QVERIFY(!FindNode(&tree, "[9]无"));
        QVERIFY(!FindNode(nullptr, "x"));

        // The level is the number of ancestors: 0 for the root item, 1 for 01 and 2 for 0101.
        QCOMPARE(GetNodeLevel(root), 0);
        QCOMPARE(GetNodeLevel(juice), 2);
        QCOMPARE(GetNodeLevel(FindNode(&tree, "[01010101]鲜橙")), 4);

        QStringList codes;
        // Codes are gathered depth first, beginning with the node itself. A last argument of 0
        // collects codes, and 1 collects the captions as shown.
        QVERIFY(GetNodeCodes(juice, codes, 0));
        QCOMPARE(codes, (QStringList{"0101", "010101", "01010101"}));
        codes.clear();
        GetNodeCodes(root->child(2), codes, 0);
        QCOMPARE(codes, QStringList{"03"});
        // The list is appended to, not cleared, so the "x" put in beforehand must still be first.
        // Callers who want only the new codes have to clear it themselves.
        codes = QStringList{"x"};
        GetNodeCodes(root, codes, 0);   // the title node has no code
        QCOMPARE(codes.mid(0, 3), (QStringList{"x", "", "01"}));
        codes.clear();
        GetNodeCodes(root->child(1), codes, 1);
        QCOMPARE(codes, (QStringList{"[02]食品", "[0201]饼干"}));
        QCOMPARE(SqlFragment::inList("codeno", codes).params.size(), 2);
    }

    void maxLevelAndCycles()
    {
        table();
        // The result is the number of levels below the start code: from the empty code 01, 0101,
        // 010101 and 01010101 make 4.
        QCOMPARE(GetMaxLevel("", "codeno", "parentid", "tlb", 0), 4);
        QCOMPARE(GetMaxLevel("01", "codeno", "parentid", "tlb", 0), 3);
        QCOMPARE(GetMaxLevel("02", "codeno", "parentid", "tlb", 0), 1);
        QCOMPARE(GetMaxLevel("0102", "codeno", "parentid", "tlb", 0), 0);
        // The last argument is a level to count from. A leaf returns it unchanged, and from 1 the
        // two levels under 0101 give 3.
        QCOMPARE(GetMaxLevel("0102", "codeno", "parentid", "tlb", 2), 2);
        QCOMPARE(GetMaxLevel("0101", "codeno", "parentid", "tlb", 1), 3);

        // X and Y are each other's parent, S its own, Z hangs below X: every walk ends.
        for (const auto& [c, p] : QList<std::pair<QString, QString>>{{"X", "Y"}, {"Y", "x"}, {"Z", "X"}, {"S", "S"}})
            db::execute("insert into tlb(codeno,codename,parentid) values(:c,:c,:p)", {{"c", c}, {"p", p}});
        // Y and Z hang directly below X. Y leads back to X, which was already visited, so the
        // depth stays 1.
        QCOMPARE(GetMaxLevel("X", "codeno", "parentid", "tlb", 0), 1);
        QCOMPARE(GetMaxLevel("S", "codeno", "parentid", "tlb", 0), 0);

        QTreeWidget tree;
        auto* root = new QTreeWidgetItem(&tree, {"root"});
        // Y names its parent as lowercase "x" and must still be found under X. The limit of 50
        // leaves room for a loop to repeat itself, so the short result shows that the walk stops
        // at a code already on its path.
        QVERIFY(FillTreeNode(root, "X", "codeno", "codename", "parentid", "tlb", "", {}, 50, "", 0));
        QCOMPARE(dump(root), QString("root{[Y]Y,[Z]Z}"));
        tree.clear();
        root = new QTreeWidgetItem(&tree, {"root"});
        FillTree(&tree, root, "Y", "codeno", "codename", "parentid", "tlb", 50, "");
        QCOMPARE(dump(root), QString("root{[X]X{[Z]Z}}"));
        tree.clear();
        root = new QTreeWidgetItem(&tree, {"root"});
        FillFcTree(&tree, root, "S", "codeno", "codename", "parentid", "tlb", "", 50);
        QCOMPARE(root->childCount(), 0);
    }

    void categoryCodesForInLists()
    {
        table();
        QStringList codes;
        QVERIFY(GetLbCodes(codes, "", "codeno", "codename", "parentid", "tlb", {}));
        // The start code comes first, even when empty, followed by three levels below it. 01010101
        // is on the fourth level and is left out.
        QCOMPARE(codes, (QStringList{"", "01", "0101", "010101", "0102", "02", "0201", "03"}));
        codes.clear();
        // The blanks around the code are trimmed. Counted from 01, 01010101 is only three levels
        // down, so this time it is included.
        GetLbCodes(codes, " 01 ", "codeno", "codename", "parentid", "tlb", {});
        QCOMPARE(codes, (QStringList{"01", "0101", "010101", "01010101", "0102"}));
        codes.clear();
        // The exclusion limits the first level only.
        const SqlFragment excl{"codeno <> :a and codeno <> :b", {{"a", "01"}, {"b", "0201"}}};
        GetLbCodes(codes, "", "codeno", "codename", "parentid", "tlb", excl);
        // 01 goes together with everything below it, while 0201 stays although the condition names
        // it, because it is on the second level.
        QCOMPARE(codes, (QStringList{"", "02", "0201", "03"}));
    }

    void checkBoxesPropagate()
    {
        table();
        QTreeWidget tree;
        auto* root = new QTreeWidgetItem(&tree, {"【全部】"});
        root->setFlags(root->flags() | Qt::ItemIsUserCheckable);
        root->setCheckState(0, Qt::Unchecked);
        FillFcTree2(&tree, root, "", "codeno", "codename", "parentid", "tlb", "codeno", 3);
        QCOMPARE(dump(root, true),
                 QString("【全部】-{(01)饮料-{(0101)果汁-{(010101)橙汁-},(0102)茶-},(02)食品-{(0201)饼干-},(03)日用-}"));

        // As the rights window does: a toggled box sets its subtree, then repairs the ancestors.
        int handled = 0;
        // Connected only after the fill, so changes made while building the tree don't reach the
        // counter. Children are set before the ancestors, whose state is worked out from the boxes
        // below them.
        QObject::connect(&tree, &QTreeWidget::itemChanged, [&](QTreeWidgetItem* item, int) {
            ++handled;
            SetChildChecked(item, IsNodeChecked(item));
            SetParentChecked(item);
        });
        QTreeWidgetItem* drinks = FindNode(&tree, "(01)饮料");
        drinks->setCheckState(0, Qt::Checked);
        // One toggle changes five boxes: 01, its three descendants and the root. The handler still
        // runs once, so changes made by the helpers must not come back as itemChanged, or the
        // handler would call itself again.
        QCOMPARE(handled, 1);
        QCOMPARE(dump(root, true),
                 QString("【全部】~{(01)饮料+{(0101)果汁+{(010101)橙汁+},(0102)茶+},(02)食品-{(0201)饼干-},(03)日用-}"));

        FindNode(&tree, "(0102)茶")->setCheckState(0, Qt::Unchecked);
        QCOMPARE(dump(root, true),
                 QString("【全部】~{(01)饮料~{(0101)果汁+{(010101)橙汁+},(0102)茶-},(02)食品-{(0201)饼干-},(03)日用-}"));
        FindNode(&tree, "(0101)果汁")->setCheckState(0, Qt::Unchecked);
        QCOMPARE(dump(root, true),
                 QString("【全部】-{(01)饮料-{(0101)果汁-{(010101)橙汁-},(0102)茶-},(02)食品-{(0201)饼干-},(03)日用-}"));

        // The only child checked makes its parent fully checked; one of two makes it grey.
        FindNode(&tree, "(0201)饼干")->setCheckState(0, Qt::Checked);
        QCOMPARE(FindNode(&tree, "(02)食品")->checkState(0), Qt::Checked);
        QCOMPARE(root->checkState(0), Qt::PartiallyChecked);
        FindNode(&tree, "(010101)橙汁")->setCheckState(0, Qt::Checked);
        QCOMPARE(dump(root, true),
                 QString("【全部】~{(01)饮料~{(0101)果汁+{(010101)橙汁+},(0102)茶-},(02)食品+{(0201)饼干+},(03)日用-}"));
        FindNode(&tree, "(0201)饼干")->setCheckState(0, Qt::Unchecked);
        QCOMPARE(FindNode(&tree, "(02)食品")->checkState(0), Qt::Unchecked);

        SetFcNodeChecked(root, true);
        // All eight nodes, the root included, are now checked.
        QCOMPARE(dump(root, true).count('+'), 8);
        // The count equals the six setCheckState calls made on nodes since the connection, so
        // SetFcNodeChecked must not raise itemChanged either.
        QCOMPARE(handled, 6);
    }
};

QR_TEST_MAIN(TestTrees)
#include "tst_trees.moc"
