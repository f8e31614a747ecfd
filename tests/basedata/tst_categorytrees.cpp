/*
 * Opens the category tree windows and tree choosers by class name, works them through button
 * clicks, key presses and direct calls of their handlers, and compares fields, tree nodes, table
 * rows, log rows and messages with what is expected. TreeWindow wraps one window together with its
 * descriptor, so that one test body serves windows with different tables, columns, depths and
 * texts. A ScriptedAnswerer created before the window collects the messages shown and supplies
 * queued answers, file names and dialog handlers. Rows are written to the database behind the
 * window, so the tree has to be reloaded before a test can find them.
 */
#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "tests/common/Kills.h"
#include "families/chooser/Pick.h"
#include "families/chooser/TreeChooser.h"
#include "families/tree/CategoryTreeForm.h"
#include "platform/office/ExcelExport.h"
#include "families/tree/TreeHelpers.h"
#include "core/UMyUtils.h"
#include "core/WindowRegistry.h"
#include <QCheckBox>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <memory>

// The four members of the category tree window and the tree choosers, driven as a person would.
namespace {

// What the test needs to know of a member beyond its descriptor.
struct Member {
    // Serves both as the class name for createWindow() and as the data row's tag.
    const char* window = "";
    // Table and column through which deleteRules makes a category count as in use.
    const char* useTable = "";
    const char* useColumn = "";
};

// The first entry is also what member() falls back on.
const Member kMembers[] = {
    {.window = "TfrmArea", .useTable = "baseCounter", .useColumn = "quyu"},
    {.window = "TFrmBaseCounterLb", .useTable = "baseCounter", .useColumn = "Lb"},
    {.window = "TfrmBaseMats_lb", .useTable = "baseMats", .useColumn = "xiaolb"},
    {.window = "TfrmBaseSupplierLb", .useTable = "baseSupplier", .useColumn = "lb"},
};

// Shared by the tests that need the window name and nothing else; each of them fetches it as
// "window".
void addMemberRows()
{
    QTest::addColumn<QString>("window");
    for (const Member& m : kMembers) QTest::newRow(m.window) << QString(m.window);
}

// Looks up by exact, case-sensitive window name. The result refers into kMembers, so it stays
// valid for the whole run.
const Member& member(const QString& window)
{
    for (const Member& m : kMembers)
        if (window == QLatin1String(m.window)) return m;
    // An unlisted name such as "TfrmBaseDept" ends here and gets the TfrmArea entry with no
    // failure, so call this with names from kMembers.
    return kMembers[0];
}

using qrtest::nodeOf;

// Owns the window for the length of one test and closes over its descriptor: the helpers build
// their SQL from d, which keeps them free of member names. The window is destroyed with this
// object.
struct TreeWindow {
    std::unique_ptr<TCategoryTreeForm> w;
    cattree::TreeDesc d;
    // cls has to name a window derived from TCategoryTreeForm, as the cast gives null for other
    // classes.
    explicit TreeWindow(const QString& cls)
    {
        w.reset(qobject_cast<TCategoryTreeForm*>(core::createWindow(cls)));
        // A copy taken once at opening; the tests read expected messages, limits and column names
        // from it.
        d = w->desc();
        // Tests that expect a proposed code after 增加 run with this box ticked; saveRefusals and
        // codeKeys untick it before they type a code of their own.
        w->CheckBox1->setChecked(true);
        w->resize(900, 520);
        w->show();
    }
    // Presses a tool button by its object name with a real mouse event.
    void click(const char* name) const
    {
        QToolButton* b = w->button(name);
        // A missing or disabled button fails here under its name. The macro returns from this
        // helper alone, so the calling test runs on after the failure is recorded.
        QVERIFY2(b && b->isEnabled(), name);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Makes a node current without clicking it. An empty code stands for the root, which is a tree
    // item but not a table row.
    void select(const QString& code) const
    {
        QTreeWidgetItem* n = code.isEmpty() ? w->TreeView1->topLevelItem(0) : nodeOf(w->TreeView1, code);
        QVERIFY2(n, qPrintable(code));
        w->TreeView1->setCurrentItem(n);
    }
    void type(QLineEdit* e, const QString& text) const { qrtest::retype(e, text); }
    // Inserts rows (code, parent) straight into the member's table.
    void rows(const QList<QPair<QString, QString>>& rows)
    {
        // Names are "名" plus the code, so row B is expected as "名B" later. Table and column names
        // cannot be bound as parameters and are joined into the text; the values are bound. Going
        // past the window also leaves the log untouched, which the log counts rely on.
        for (const auto& [code, parent] : rows)
            db::execute("insert into " + d.tree.table + "(" + d.tree.codeCol + "," + d.tree.nameCol + ",Remark,"
                            + d.tree.parentCol + ") values(:c,:n,'',:p)",
                        {{"c", code}, {"n", "名" + code}, {"p", parent}});
        // The window read the table when it opened, so without a reload nodeOf() would not find
        // the new rows.
        w->LoadTree();
    }
    // Asks the table rather than the tree, so it shows what was really stored. A first-level row
    // has an empty parent.
    QString parentOf(const QString& code) const
    {
        return db::text(db::scalar(
            "select " + d.tree.parentCol + " from " + d.tree.table + " where " + d.tree.codeCol + "=:c", {{"c", code}}));
    }
    // Counts the whole table, which works because init() gives each test an empty one.
    int count() const { return db::scalar("select count(*) from " + d.tree.table).toInt(); }
};

}

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table for the
// slot of the same name. The body then runs once per row and reads its values with QFETCH.
class TestCategoryTrees : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function and again before every data row, so no rows or
    // log entries carry over from one member to the next.
    void init()
    {
        qrtest::freshDatabase();
        qrtest::loginAs("Admin", QStringLiteral("系统管理员"));
    }

    // 增加 while the server is away, in every member of the family: the lost link is said and
    // the window stays as it was; with the server back 增加 works.
    void addWithoutTheServer_data()
    {
        QTest::addColumn<QString>("window");
        for (const Member& m : kMembers) QTest::newRow(m.window) << QString(m.window);
        // These three windows have no entry in kMembers, so member() must not be asked about them.
        for (const char* w : {"TfrmBaseDept", "TfrmLP_lb", "TfrmXM_Lb"}) QTest::newRow(w) << QString(w);
    }
    void addWithoutTheServer()
    {
        QFETCH(QString, window);
        qrtest::ScriptedAnswerer a;
        // Opened while the server can still be reached, so that the add is the first thing to meet
        // the lost link.
        TreeWindow win(window);
        qrtest::serverGoesAway();
        // A failing check returns from the function at once; the guard then still brings the
        // server back for the tests that follow.
        const auto back = qScopeGuard([] { db::fault::setServerAway(false); });
        win.click("SpeedButtonAdd");
        // The message may be one of several or part of a longer text, so the joined texts are
        // searched rather than compared.
        QVERIFY2(a.texts().join('|').contains(QStringLiteral("与数据库的连接已断开")), qPrintable(a.texts().join('|')));
        QCOMPARE(win.w->EditMode, QString("浏览"));
        QVERIFY(win.w->TreeView1->isEnabled());
        // The second half needs the server now, before the guard runs; setting the flag a second
        // time at the end changes nothing.
        db::fault::setServerAway(false);
        // Drops the message about the lost link, so the last check sees what the second add says
        // and nothing older.
        a.clear();
        win.click("SpeedButtonAdd");
        QCOMPARE(win.w->EditMode, QString("增加"));
        QCOMPARE(a.texts(), QStringList{});
    }

    void opensEmpty_data() { addMemberRows(); }
    void opensEmpty()
    {
        QFETCH(QString, window);
        TreeWindow win(window);
        QCOMPARE(win.w->EditMode, QString("浏览"));
        // Even an empty table gives one item, the root, whose text comes from the descriptor.
        QCOMPARE(win.w->TreeView1->topLevelItemCount(), 1);
        QCOMPARE(win.w->TreeView1->topLevelItem(0)->text(0), win.d.rootText);
        QCOMPARE(win.w->TreeView1->topLevelItem(0)->childCount(), 0);
        QVERIFY(!win.w->button("SpeedButtonSave")->isEnabled());
        QVERIFY(win.w->DBEdit3->isReadOnly());
        // Nothing to export in an empty tree.
        int opened = 0;
        // The comma expression counts the call and then returns true. A count of zero shows that
        // no file was handed over for opening.
        office::setOpenHook([&](const QString&) { return ++opened, true; });
        win.click("SpeedButtonExcel");
        QCOMPARE(opened, 0);
        // The hook holds a reference to the local counter, so it must not outlive this function.
        office::setOpenHook({});
    }

    // Each level with the proposed code: the root gives a first-level row, a node above the
    // last level a child, a node at the last level a sibling.
    void addAtEachLevel_data() { addMemberRows(); }
    void addAtEachLevel()
    {
        QFETCH(QString, window);
        qrtest::ScriptedAnswerer a;
        TreeWindow win(window);
        const int max = win.d.maxLevel;
        // Entry i is the parent expected for code i + 1. With maxLevel 3 the list becomes "",
        // "001", "002" and then "002" once more, so 004 is a sibling of 003. With maxLevel 2 it is
        // "", "001", "001".
        QStringList expectedParents{""};
        for (int level = 2; level <= max; ++level) expectedParents << QString("%1").arg(level - 1, 3, 10, QChar('0'));
        expectedParents << expectedParents.value(max - 1);   // below the last level: a sibling
        QString select;
        // Runs one step more than there are levels; each step adds from the node the step before
        // has saved, beginning at the root.
        for (int i = 0; i < expectedParents.size(); ++i) {
            const QString code = QString("%1").arg(i + 1, 3, 10, QChar('0'));
            win.select(select);
            win.click("SpeedButtonAdd");
            QCOMPARE(win.w->EditMode, QString("增加"));
            // The tree is locked during an add, so the current node cannot change under the
            // half-filled row.
            QVERIFY(!win.w->TreeView1->isEnabled());
            // The proposal counts through the whole table and not per parent: 001, 002, 003,
            // whatever the level.
            QCOMPARE(win.w->DBEdit3->text(), code);
            QCOMPARE(win.w->DBEdit1->text(), expectedParents[i]);
            win.type(win.w->DBEdit4, "类" + code);
            win.click("SpeedButtonSave");
            // A save that succeeds says nothing, so any message at all is a failure and is
            // printed.
            QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('|')));
            QCOMPARE(win.w->EditMode, QString("浏览"));
            QCOMPARE(win.parentOf(code), expectedParents[i]);
            // Looked up after the save, because the node did not exist before it.
            QTreeWidgetItem* n = nodeOf(win.w->TreeView1, code);
            QVERIFY(n);
            QCOMPARE(n->text(0), "[" + code + "]类" + code);
            select = code;
        }
        // The last row added has code maxLevel + 1 but sits on level maxLevel: with three levels,
        // 004 is on level 3. The root therefore counts as level 0.
        QCOMPARE(GetNodeLevel(nodeOf(win.w->TreeView1, QString("%1").arg(max + 1, 3, 10, QChar('0')))), max);
        // Adding is expected to leave no log row, unlike the edits and deletes tested below.
        QCOMPARE(qrtest::allLogRows(), 0);
    }

    void saveRefusals_data() { addMemberRows(); }
    void saveRefusals()
    {
        QFETCH(QString, window);
        qrtest::ScriptedAnswerer a;
        TreeWindow win(window);
        win.rows({{"A01", ""}});
        // With the box unticked the code field starts the test's own codes, including the empty
        // one.
        win.w->CheckBox1->setChecked(false);
        const struct {
            QString code, name;
            QString message;
        } cases[] = {{"", "x", win.d.emptyCode}, {"B1", " ", win.d.emptyName}, {"A01", "x", win.d.codeTaken}};
        for (const auto& c : cases) {
            a.clear();
            win.select("");
            win.click("SpeedButtonAdd");
            win.type(win.w->DBEdit3, c.code);
            win.type(win.w->DBEdit4, c.name);
            win.click("SpeedButtonSave");
            // Comparing the whole list also proves that one refusal gives one message.
            QCOMPARE(a.texts(), QStringList{c.message});
            QCOMPARE(a.shown[0].caption, QString("提示框"));
            // A refused save stays in the add, so the loop has to cancel before the next case can
            // press 增加.
            QCOMPARE(win.w->EditMode, QString("增加"));
            // Queued just for members whose cancel asks; elsewhere the answer would be left over
            // for some later question.
            if (win.d.cancelAsks) a.answers << ui::Answer::Yes;
            win.click("SpeedButtonCancel");
            QCOMPARE(win.w->EditMode, QString("浏览"));
        }
        // The seeded row alone is left, so none of the three refusals stored anything.
        QCOMPARE(win.count(), 1);
    }

    // A cancelled add goes back to the node that was current.
    void cancelledAddReturnsToTheNode_data() { addMemberRows(); }
    void cancelledAddReturnsToTheNode()
    {
        QFETCH(QString, window);
        qrtest::ScriptedAnswerer a;
        TreeWindow win(window);
        win.rows({{"A", ""}, {"B", ""}, {"C", ""}});
        win.select("B");
        win.click("SpeedButtonAdd");
        // Gives the add something to lose, so the fields must really be put back to row B.
        win.type(win.w->DBEdit4, "不要了");
        if (win.d.cancelAsks) a.answers << ui::Answer::Yes;
        win.click("SpeedButtonCancel");
        QCOMPARE(win.w->EditMode, QString("浏览"));
        // nodeOf() is called after the cancel, so the check holds whether or not the tree was
        // rebuilt in between.
        QCOMPARE(win.w->TreeView1->currentItem(), nodeOf(win.w->TreeView1, "B"));
        QCOMPARE(win.w->DBEdit3->text(), QString("B"));
        QCOMPARE(win.w->DBEdit4->text(), QString("名B"));
        QCOMPARE(win.count(), 3);
    }

    void codeKeys_data() { addMemberRows(); }
    void codeKeys()
    {
        QFETCH(QString, window);
        TreeWindow win(window);
        win.w->CheckBox1->setChecked(false);
        win.click("SpeedButtonAdd");
        win.type(win.w->DBEdit3, "a-01. x");
        // Letters are raised, the dot and the blank are dropped, and the hyphen stays just where
        // the descriptor allows it: "a-01. x" ends as "A-01X" or "A01X".
        QCOMPARE(win.w->DBEdit3->text(), win.d.codeExtraChars.contains('-') ? QString("A-01X") : QString("A01X"));
    }

    // A code pasted longer than the fifteen characters the code keeps is refused aloud, the
    // proposal kept; the save stores the code shown, never a cut paste.
    void codePasteBeyondTheLength_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<bool>("refused");
        for (const Member& m : kMembers) {
            // Far beyond the limit, while the next two rows sit on either side of it, at sixteen
            // and fifteen characters.
            QTest::newRow(qPrintable(QString(m.window) + " 10 000 digits")) << QString(m.window) << QString(10000, u'9')
                                                                           << true;
            QTest::newRow(qPrintable(QString(m.window) + " sixteen")) << QString(m.window) << "A234567890123456" << true;
            // The small first letter shows that a paste is raised to capitals just as typed keys
            // are.
            QTest::newRow(qPrintable(QString(m.window) + " fifteen")) << QString(m.window) << "a23456789012345" << false;
        }
    }
    void codePasteBeyondTheLength()
    {
        QFETCH(QString, window);
        QFETCH(QString, pasted);
        QFETCH(bool, refused);
        qrtest::ScriptedAnswerer a;
        TreeWindow win(window);
        win.click("SpeedButtonAdd");
        const QString proposed = win.w->DBEdit3->text();
        win.w->DBEdit3->setFocus();
        // With the whole proposal selected the paste replaces it, so the length judged is that of
        // the pasted text alone.
        win.w->DBEdit3->selectAll();
        QApplication::clipboard()->setText(pasted);
        // Pasting by Ctrl+V sends the text through the field's own key handling, which setText()
        // would pass by.
        QTest::keyClick(win.w->DBEdit3, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(a.texts(), refused ? QStringList{"粘贴的内容超过了该项的长度(15个字符),请重新输入！"} : QStringList{});
        // A refused paste leaves the proposal; an accepted one is stored in capitals,
        // "a23456789012345" as "A23456789012345".
        const QString kept = refused ? proposed : pasted.toUpper();
        QCOMPARE(win.w->DBEdit3->text(), kept);
        win.type(win.w->DBEdit4, QStringLiteral("新类"));
        win.click("SpeedButtonSave");
        QCOMPARE(win.w->EditMode, QString("浏览"));
        // Checks the code as shown in the field; together with the total below it rules out a
        // second row under a shortened code.
        QCOMPARE(db::scalar("select count(*) from " + win.d.tree.table + " where " + win.d.tree.codeCol + " = :c",
                            {{"c", kept}})
                     .toInt(),
                 1);
        QCOMPARE(win.count(), 1);
    }

    // Only the member-type window takes a typed parent; elsewhere Backspace empties the field
    // and other keys are refused aloud. A typed code that names no row is refused at the save.
    void parentFieldKeys_data() { addMemberRows(); }
    void parentFieldKeys()
    {
        QFETCH(QString, window);
        qrtest::ScriptedAnswerer a;
        TreeWindow win(window);
        win.rows({{"A", ""}});
        win.select("A");
        win.click("SpeedButtonAdd");
        QCOMPARE(win.w->DBEdit1->text(), QString("A"));
        win.w->DBEdit1->setFocus();
        // The cursor goes behind the "A", so Backspace has a character to delete.
        win.w->DBEdit1->end(false);
        QTest::keyClick(win.w->DBEdit1, Qt::Key_Backspace);
        QTest::keyClicks(win.w->DBEdit1, "ZZ");
        QCOMPARE(win.w->DBEdit1->text(), win.d.parentTyping ? QString("ZZ") : QString());
        if (!win.d.parentTyping) {
            // One message for each of the two Z keys and none for Backspace.
            QCOMPARE(a.shown.size(), 2);
            for (const QString& said : a.texts()) QVERIFY2(said.startsWith(QStringLiteral("所属上级")) && said.endsWith(QStringLiteral("不能输入！")), qPrintable(said));
            a.clear();
        }
        // Edit2 shows the parent's name, which must go when the code no longer names a row.
        QCOMPARE(win.w->Edit2->text(), QString());
        win.type(win.w->DBEdit4, "name");
        win.click("SpeedButtonSave");
        if (win.d.parentTyping) {
            QCOMPARE(a.texts(), QStringList{win.d.badParent});
            // The seeded row A is still the only one, so the add with parent "ZZ" was not stored.
            QCOMPARE(win.count(), 1);
        } else {
            QVERIFY(a.shown.isEmpty());
            // With the parent emptied by Backspace the row is saved as a first-level one.
            QCOMPARE(win.parentOf(win.w->DBEdit3->text()), QString());
        }
    }

    // A parent that is the row itself, one of its descendants, a node at the last level, or one
    // that pushes the row's subtree below the last level is never saved, whatever way it came in.
    void parentRefusals_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("edited");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("message");
        for (const Member& m : kMembers) {
            const QString w = m.window;
            // This member has two levels and the others three, so the last-level node is B or C.
            const bool two = w == "TFrmBaseCounterLb";
            const QString last = two ? "B" : "C";
            // The message differs by member and is known once the window is open, so it is left
            // empty here and filled in by the test.
            QTest::newRow(qPrintable(w + " itself")) << w << "A" << "A" << QString();
            QTest::newRow(qPrintable(w + " cycle")) << w << "A" << last << "所属上级不能是其子孙节点";
            QTest::newRow(qPrintable(w + " below the last level")) << w << "X" << last << "所属上级不能是最后一层节点";
            // With three levels, B brings its child C: under Y on level 2 they would land on
            // levels 3 and 4. With two levels, A brings B: under Y on level 1 they would land on 2
            // and 3.
            QTest::newRow(qPrintable(w + " subtree too deep")) << w << (two ? "A" : "B") << "Y" << "超出限制的层数,请重新输入";
        }
    }
    void parentRefusals()
    {
        QFETCH(QString, window);
        QFETCH(QString, edited);
        QFETCH(QString, parent);
        QFETCH(QString, message);
        qrtest::ScriptedAnswerer a;
        TreeWindow win(window);
        // Both trees hold a chain down to the last level, a bare first-level X and a node Y, which
        // is one level above the last.
        if (win.d.maxLevel == 2) win.rows({{"A", ""}, {"B", "A"}, {"X", ""}, {"Y", ""}});
        else win.rows({{"A", ""}, {"B", "A"}, {"C", "B"}, {"X", ""}, {"Y", "X"}});
        if (message.isEmpty()) message = win.d.selfParent;
        // Read before the edit, because a refused save may leave this parent in place.
        const QString before = win.parentOf(edited);
        win.select(edited);
        win.click("SpeedButtonEdit");
        QCOMPARE(win.w->EditMode, QString("修改"));
        // Set in code, so the value gets in even where the field refuses typed keys, and the save
        // has to judge it.
        win.w->DBEdit1->setText(parent);
        win.click("SpeedButtonSave");
        // Searches the list, since a member may speak both when the field changes and at the save.
        QVERIFY2(a.texts().contains(message), qPrintable(a.texts().join('|')));
        // Members that check at once empty the field; the save then keeps the row where it was
        // or makes it first-level. The refused parent is never stored.
        QVERIFY(win.parentOf(edited) == before || win.parentOf(edited).isEmpty());
        QVERIFY(win.parentOf(edited) != parent);
    }

    // The parent chooser hides the row's subtree and the levels it could not take.
    void parentChooserDepth_data() { addMemberRows(); }
    void parentChooserDepth()
    {
        QFETCH(QString, window);
        qrtest::ScriptedAnswerer a;
        TreeWindow win(window);
        win.rows({{"A", ""}, {"B", "A"}, {"X", ""}});
        // Not a depth a chooser would be given, so the test fails if the dialog did not open.
        int depth = -1;
        QString skip;
        QStringList shown;
        // Runs when the window opens its chooser, during the double-click below. It captures by
        // reference, which is fine as the locals are still in scope then.
        a.dialogs << [&](QDialog* d) {
            auto* c = qobject_cast<TTreeChooser*>(d);
            depth = c->TreeDepth;
            skip = c->SkipCode;
            c->show();
            // Walks every item, the root included, and keeps the codes for the checks after the
            // dialog is closed.
            for (QTreeWidgetItemIterator it(c->TreeView1); *it; ++it) shown << NodeCode(*it);
            // In a two-level member X is not in the tree, so the dialog is confirmed with nothing
            // picked.
            if (QTreeWidgetItem* x = nodeOf(c->TreeView1, "X")) {
                c->TreeView1->setCurrentItem(x);
                c->TreeView1Click(x);
            }
            c->BitBtn5Click();
            return int(QDialog::Accepted);
        };
        win.select("A");
        win.click("SpeedButtonEdit");
        QTest::mouseDClick(win.w->DBEdit1, Qt::LeftButton);
        // A and its child B take up two levels, so three levels leave a depth of 1, where X can be
        // the parent, and two levels leave 0, which shows the root alone.
        QCOMPARE(depth, win.d.maxLevel - 2);
        QCOMPARE(skip, QString("A"));
        QVERIFY(!shown.contains("A") && !shown.contains("B"));
        QCOMPARE(shown.contains("X"), win.d.maxLevel == 3);
        if (win.d.maxLevel == 3) {
            QCOMPARE(win.w->DBEdit1->text(), QString("X"));
            // Picking fills the parent's name next to its code.
            QCOMPARE(win.w->Edit2->text(), QString("名X"));
            win.click("SpeedButtonSave");
            QCOMPARE(win.parentOf("A"), QString("X"));
            QCOMPARE(qrtest::logRows("修改", win.d.caption, "A"), 1);
        }
    }

    void editWritesOneLogRow_data() { addMemberRows(); }
    void editWritesOneLogRow()
    {
        QFETCH(QString, window);
        qrtest::ScriptedAnswerer a;
        TreeWindow win(window);
        win.rows({{"A", ""}});
        win.select("A");
        win.click("SpeedButtonEdit");
        // The code is the key that child rows and other tables refer to, so an edit may not change
        // it.
        QVERIFY(win.w->DBEdit3->isReadOnly());
        win.type(win.w->DBEdit4, "新名");
        win.click("SpeedButtonSave");
        QVERIFY(a.shown.isEmpty());
        // Needs no condition, as the table holds a single row.
        QCOMPARE(db::text(db::scalar("select " + win.d.tree.nameCol + " from " + win.d.tree.table)), QString("新名"));
        // The total together with the matching count shows that the one log row is the right one
        // and nothing else was logged.
        QCOMPARE(qrtest::allLogRows(), 1);
        QCOMPARE(qrtest::logRows("修改", win.d.caption, "A"), 1);
    }

    // A node with children or in use is refused with the member's message before the
    // question; a free leaf is asked about and deleted with its log row.
    void deleteRules_data() { addMemberRows(); }
    void deleteRules()
    {
        QFETCH(QString, window);
        const Member& m = member(window);
        qrtest::ScriptedAnswerer a;
        TreeWindow win(window);
        // One node for each rule: A has a child, U is in use, and F is a free leaf.
        win.rows({{"A", ""}, {"B", "A"}, {"U", ""}, {"F", ""}});
        qrtest::referTo(m.useTable, m.useColumn, "U");

        win.select("A");
        win.click("SpeedButtonDelete");
        // The list holds the refusal alone, which shows that the question was not asked first.
        QCOMPARE(a.texts(), QStringList{win.d.hasChildren});
        QCOMPARE(a.shown[0].caption, QString("警告"));
        a.clear();
        win.select("U");
        win.click("SpeedButtonDelete");
        QCOMPARE(a.texts(), QStringList{win.d.inUseMessage});
        QCOMPARE(win.count(), 4);
        QCOMPARE(qrtest::allLogRows(), 0);

        a.clear();
        a.answers << ui::Answer::Cancel;
        win.select("F");
        win.click("SpeedButtonDelete");
        // Some members name the node by code and name in the question, others by code alone.
        const QString named = win.d.questionNamesNode ? "[F]名F" : "F";
        QCOMPARE(a.texts(), QStringList{win.d.deleteQuestion.arg(named)});
        QCOMPARE(a.shown[0].caption, QString("询问框"));
        QCOMPARE(win.count(), 4);
        // The queued Cancel is used up; with no answer waiting the answerer lets the delete go
        // ahead.
        win.click("SpeedButtonDelete");
        QCOMPARE(win.count(), 3);
        QVERIFY(!db::exists("select 1 from " + win.d.tree.table + " where " + win.d.tree.codeCol + "='F'"));
        QCOMPARE(qrtest::logRows("删除", win.d.caption, "F"), 1);
        // The node must leave the tree as well as the row the table.
        QVERIFY(!nodeOf(win.w->TreeView1, "F"));
    }

    // Rows removed behind the window's back (another desk, a restore): delete, save of an
    // edit and a drag tell so and write nothing, no log row either.
    void changeOfAGoneRowIsRefused_data() { addMemberRows(); }
    void changeOfAGoneRowIsRefused()
    {
        QFETCH(QString, window);
        const QString gone = "该记录已不存在,请刷新后重试！";
        qrtest::ScriptedAnswerer a;
        TreeWindow win(window);
        win.rows({{"A", ""}, {"B", ""}, {"C", ""}, {"D", ""}});
        // Deletes without LoadTree(), so the window still shows a node whose row is gone.
        auto removeBehind = [&](const QString& code) {
            db::execute("delete from " + win.d.tree.table + " where " + win.d.tree.codeCol + "=:c", {{"c", code}});
        };

        win.select("A");
        removeBehind("A");
        win.click("SpeedButtonDelete");
        QCOMPARE(a.texts().size(), 2);   // the question, then the refusal
        QCOMPARE(a.lastText(), gone);

        a.clear();
        win.select("B");
        removeBehind("B");
        // The edit still opens on the stale node; it is the save that has to notice.
        win.click("SpeedButtonEdit");
        win.type(win.w->DBEdit4, "新名");
        win.click("SpeedButtonSave");
        QCOMPARE(a.texts(), QStringList{gone});

        removeBehind("C");
        // N1 is null in a member without dragging, so this part is passed over there.
        if (win.w->N1) {
            a.clear();
            // The refused save left the window editing B; that has to end before drag mode can
            // begin.
            win.click("SpeedButtonCancel");
            win.w->N1->trigger();
            QVERIFY(win.w->TreeView1StartDrag(nodeOf(win.w->TreeView1, "C")));
            win.w->TreeView1DragDrop(nodeOf(win.w->TreeView1, "D"));
            QCOMPARE(a.lastText(), gone);
        }
        // A, B and C were removed by the test itself, so D alone is left.
        QCOMPARE(win.count(), 1);
        QCOMPARE(qrtest::allLogRows(), 0);
    }

    void dragReparents_data()
    {
        QTest::addColumn<QString>("window");
        for (const Member& m : kMembers)
            if (QString(m.window) != "TFrmBaseCounterLb") QTest::newRow(m.window) << QString(m.window);
    }
    void dragReparents()
    {
        QFETCH(QString, window);
        qrtest::ScriptedAnswerer a;
        TreeWindow win(window);
        // Levels are A 1, B 2, D 1, E 2 and G 3, which gives a leaf to move, a full chain and a
        // last-level target.
        win.rows({{"A", ""}, {"B", "A"}, {"D", ""}, {"E", "D"}, {"G", "E"}});
        TCategoryTreeForm* w = win.w.get();
        QVERIFY(w->N1);
        w->N1->trigger();
        QVERIFY(w->DragMode);
        QCOMPARE(w->statusText(1), QString("拖动"));
        // Adding is switched off while dragging is on, and comes back when it ends.
        QVERIFY(!w->button("SpeedButtonAdd")->isEnabled());

        // A leaf onto another first-level node.
        QVERIFY(w->TreeView1StartDrag(nodeOf(w->TreeView1, "B")));
        QVERIFY(w->TreeView1DragOver(nodeOf(w->TreeView1, "D")));
        w->TreeView1DragDrop(nodeOf(w->TreeView1, "D"));
        // No answer was queued, so the answerer's default confirms the move.
        QCOMPARE(a.texts(), QStringList{"是否确认保存此拖动"});
        QCOMPARE(win.parentOf("B"), QString("D"));
        QCOMPARE(nodeOf(w->TreeView1, "B")->parent(), nodeOf(w->TreeView1, "D"));
        QCOMPARE(qrtest::logRows("修改", win.d.caption, "B"), 1);

        // Onto the root: a first-level row.
        QVERIFY(w->TreeView1StartDrag(nodeOf(w->TreeView1, "B")));
        w->TreeView1DragDrop(w->TreeView1->topLevelItem(0));
        QCOMPARE(win.parentOf("B"), QString(""));
        // The log count adds up over the test: this is the second move of B.
        QCOMPARE(qrtest::logRows("修改", win.d.caption, "B"), 2);

        // Refused drops: onto itself, its own parent, its descendants, a last-level node, and
        // a node with children onto the second level.
        QVERIFY(w->TreeView1StartDrag(nodeOf(w->TreeView1, "D")));
        for (const char* t : {"D", "E", "G"}) QVERIFY2(!w->TreeView1DragOver(nodeOf(w->TreeView1, t)), t);
        // D is a first-level row already, so the root is its present parent and the drop would
        // change nothing.
        QVERIFY(!w->TreeView1DragOver(w->TreeView1->topLevelItem(0)));
        // B has moved away, so A is a leaf here and the depth of the target alone decides: under G
        // it would be on level 4.
        QVERIFY(w->TreeView1StartDrag(nodeOf(w->TreeView1, "A")));
        QVERIFY(!w->TreeView1DragOver(nodeOf(w->TreeView1, "G")));
        // Gives A a child again, so that the height of the dragged subtree comes into play.
        db::execute("insert into " + win.d.tree.table + "(" + win.d.tree.codeCol + "," + win.d.tree.nameCol + ",Remark,"
                    + win.d.tree.parentCol + ") values('H','名H','','A')");
        w->LoadTree();
        QVERIFY(w->TreeView1StartDrag(nodeOf(w->TreeView1, "A")));
        // Under E, A would be on level 3 and its child H on level 4, one too deep. Under D they
        // take levels 2 and 3, which just fits.
        QVERIFY(!w->TreeView1DragOver(nodeOf(w->TreeView1, "E")));
        QVERIFY(w->TreeView1DragOver(nodeOf(w->TreeView1, "D")));

        // Answered No: nothing moves.
        a.answers << ui::Answer::No;
        w->TreeView1DragDrop(nodeOf(w->TreeView1, "D"));
        QCOMPARE(win.parentOf("A"), QString(""));
        // The two moves of B are still the only logged changes.
        QCOMPARE(qrtest::allLogRows(), 2);

        w->N2->trigger();
        QVERIFY(!w->DragMode);
        QCOMPARE(w->statusText(1), QString("停止"));
        QVERIFY(w->button("SpeedButtonAdd")->isEnabled());
    }

    void memberTypeHasNoDrag()
    {
        TreeWindow win("TFrmBaseCounterLb");
        // A null N1 is how the other tests recognise a member without dragging.
        QVERIFY(!win.w->N1);
        QVERIFY(!win.w->TreeView1StartDrag(win.w->TreeView1->topLevelItem(0)));
        QCOMPARE(win.w->statusText(2), QString());
    }

    void exportWritesTheTree()
    {
        QString path;
        // Stores the path handed over for opening and reports success.
        office::setOpenHook([&](const QString& p) { return path = p, true; });
        qrtest::ScriptedAnswerer a;
        // Answers the window's request for a file name, so no real file dialog is needed.
        a.files << qrtest::programDir() + "/tree.xlsx";
        TreeWindow win("TfrmBaseMats_lb");
        win.rows({{"A", ""}, {"B", "A"}});
        win.click("SpeedButtonExcel");
        office::setOpenHook({});
        QCOMPARE(path, qrtest::programDir() + "/tree.xlsx");
        QVERIFY(QFile::exists(path));
    }

    void closeAsksWhileEditing()
    {
        qrtest::ScriptedAnswerer a;
        // Used in this order, one for each close() below.
        a.answers << ui::Answer::No << ui::Answer::Yes;
        TreeWindow win("TfrmArea");
        win.click("SpeedButtonAdd");
        // close() returns false when the window turns the request down, here because of the No.
        QVERIFY(!win.w->close());
        QCOMPARE(a.shown.last().text, QString("您还未保存，确定退出吗？"));
        QCOMPARE(win.w->EditMode, QString("增加"));
        // The Yes lets the window go although the add was not saved.
        QVERIFY(win.w->close());
    }

    // The tree choosers return one code: a click and "确定", or a double-click.
    void treeChooserPicksOne_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("root");
        QTest::addColumn<bool>("leafOnly");
        QTest::addColumn<bool>("escCancels");
        // leafOnly means that a node with children cannot be picked; escCancels tells whether
        // Escape closes the chooser.
        for (auto [cls, table, root, leafOnly, esc] :
             {std::tuple{"TfrmAreachoose", "basequyu", "【区域】", false, false},
              std::tuple{"TfrmCounterLbQ", "basecounterlb", "【类型】", true, false},
              std::tuple{"TfrmbaseMatsLbQ", "baseMats_lb", "【商品类别】", false, true},
              std::tuple{"TfrmBSLchoose", "baseSupplierLb", "【供应商类别】", false, true}})
            QTest::newRow(cls) << QString(cls) << QString(table) << QString::fromUtf8(root) << leafOnly << esc;
    }
    void treeChooserPicksOne()
    {
        QFETCH(QString, cls);
        QFETCH(QString, table);
        QFETCH(QString, root);
        QFETCH(bool, leafOnly);
        QFETCH(bool, escCancels);
        // Two of the tables use other names for code and name. The comparison is case-sensitive,
        // so the table names must be spelled as in the data rows.
        const QStringList cols = table == "basecounterlb" || table == "baseSupplierLb"
                                     ? QStringList{"lb", "lbname", "Parentid"}
                                     : QStringList{"codeno", "codename", "Parentid"};
        // Two small branches: 01 with 0101 to pick from, and 02 with 0201 to be hidden.
        for (auto [c, p] : {std::pair{"01", ""}, std::pair{"0101", "01"}, std::pair{"02", ""}, std::pair{"0201", "02"}})
            db::execute("insert into " + table + "(" + cols.join(',') + ") values(:c,:n,:p)",
                        {{"c", c}, {"n", QString("名") + c}, {"p", p}});
        std::unique_ptr<TTreeChooser> ch(qobject_cast<TTreeChooser*>(core::createWindow(cls)));
        QVERIFY(ch);
        // Set before the chooser is shown, so the first tree already lacks 02 and, with it, its
        // child 0201.
        ch->SkipCode = "02";
        ch->show();
        QTreeWidgetItem* top = ch->TreeView1->topLevelItem(0);
        QCOMPARE(top->text(0), root);
        QVERIFY(nodeOf(ch->TreeView1, "0101"));
        QVERIFY(!nodeOf(ch->TreeView1, "02") && !nodeOf(ch->TreeView1, "0201"));
        // Picked is a byte, and QCOMPARE wants both sides to have the same type.
        QCOMPARE(ch->Picked, quint8(0));

        // The root gives nothing.
        ch->TreeView1->setCurrentItem(top);
        // Calls the handler directly with the item, after making it current, as a mouse click
        // would do both.
        ch->TreeView1Click(top);
        ch->BitBtn5Click();
        QCOMPARE(ch->Picked, quint8(0));
        QCOMPARE(ch->Edit1->text(), QString());

        // A node with children.
        ch->TreeView1->setCurrentItem(nodeOf(ch->TreeView1, "01"));
        ch->TreeView1Click(nodeOf(ch->TreeView1, "01"));
        // A chooser that takes leaves alone keeps the field empty for 01, which has the child
        // 0101.
        QCOMPARE(ch->Edit1->text(), leafOnly ? QString() : QString("01"));

        ch->TreeView1->setCurrentItem(nodeOf(ch->TreeView1, "0101"));
        ch->TreeView1Click(nodeOf(ch->TreeView1, "0101"));
        ch->BitBtn5Click();
        QCOMPARE(ch->Picked, quint8(1));
        QCOMPARE(ch->Edit1->text(), QString("0101"));

        // Depth 1 shows the first level only; depth 0 only the root.
        ch->TreeDepth = 1;
        // A changed depth shows up after a reload, so each new value is followed by LoadTree().
        ch->LoadTree();
        QVERIFY(nodeOf(ch->TreeView1, "01") && !nodeOf(ch->TreeView1, "0101"));
        ch->TreeDepth = 0;
        ch->LoadTree();
        QCOMPARE(ch->TreeView1->topLevelItem(0)->childCount(), 0);

        // A second chooser, as the first one has already been confirmed.
        std::unique_ptr<QWidget> again(core::createWindow(cls));
        again->show();
        QTest::keyClick(again.get(), Qt::Key_Escape);
        QCOMPARE(again->isVisible(), !escCancels);
    }

    // The multi-pick choosers return the quoted list, each code once; callers bind it.
    void multiChooserQuotedList_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("message");
        QTest::newRow("areas") << "TfrmBquyuDuoQ" << "basequyu" << "该区域已选择!";
        QTest::newRow("member types") << "TfrmCounterLbDuoQ" << "basecounterlb" << "该类型已选择!";
        QTest::newRow("goods categories") << "TfrmbmatLbDuoQ" << "baseMats_lb" << "该类别已选择!";
    }
    void multiChooserQuotedList()
    {
        QFETCH(QString, cls);
        QFETCH(QString, table);
        QFETCH(QString, message);
        const QStringList cols = table == "basecounterlb" ? QStringList{"lb", "lbname", "Parentid"}
                                                          : QStringList{"codeno", "codename", "Parentid"};
        // 001, 002 and 003 form a chain of three levels and 004 is a leaf on the first, so a depth
        // of 2 cuts off 003.
        for (auto [c, p] : {std::pair{"001", ""}, std::pair{"002", "001"}, std::pair{"003", "002"},
                            std::pair{"004", ""}})
            db::execute("insert into " + table + "(" + cols.join(',') + ") values(:c,:n,:p)",
                        {{"c", c}, {"n", QString("名") + c}, {"p", p}});
        qrtest::ScriptedAnswerer a;
        std::unique_ptr<TMultiTreeChooser> ch(qobject_cast<TMultiTreeChooser*>(core::createWindow(cls)));
        QVERIFY(ch);
        // Has to be set before show(), as the checks below read the tree straight afterwards.
        ch->TreeDepth = 2;
        ch->show();
        QVERIFY(!nodeOf(ch->TreeView1, "003"));                 // below TreeDepth
        QVERIFY(!nodeOf(ch->TreeView1, "001")->isExpanded());    // the first level closed
        ch->TreeView1DblClick(nodeOf(ch->TreeView1, "001"));     // has a child: nothing
        ch->TreeView1DblClick(nodeOf(ch->TreeView1, "002"));     // a leaf at depth 2
        ch->TreeView1DblClick(nodeOf(ch->TreeView1, "004"));
        // The second pick of 002 brings the message and leaves the list as it was.
        ch->TreeView1DblClick(nodeOf(ch->TreeView1, "002"));
        QCOMPARE(a.texts(), QStringList{message});
        QCOMPARE(a.shown[0].caption, QString("提示信息"));
        // The outer parentheses keep the comma inside the braces from splitting the macro's
        // arguments. The codes come in the order they were picked.
        QCOMPARE(ch->codes(), (QStringList{"002", "004"}));
        QCOMPARE(ch->StrGrid1->item(0, 1)->text(), QString("名002"));
        ch->BitBtn5Click();
        QCOMPARE(ch->Picked, quint8(1));
        QCOMPARE(ch->Edit1->text(), QString("'002','004'"));

        // The caller takes the pick list's codes and names, never Edit1's text.
        core::Picked picked;
        pickers::treePicks(*ch, picked);
        QCOMPARE(picked.codes, (QStringList{"002", "004"}));
        QCOMPARE(picked.names, (QStringList{"名002", "名004"}));

        // Removing rows: the last one is emptied, not removed; an empty list gives an empty Edit1.
        ch->StrGrid1DblClick(0);
        ch->StrGrid1DblClick(0);
        // One blank row stays in the grid, so codes() has to leave it out instead of counting
        // rows.
        QCOMPARE(ch->StrGrid1->rowCount(), 1);
        QVERIFY(ch->codes().isEmpty());
        ch->BitBtn5Click();
        QCOMPARE(ch->Edit1->text(), QString());
    }

    void screenshot()
    {
        // The variable both switches this on and names the folder the picture goes to.
        if (!qEnvironmentVariableIsSet("QR_SCREENSHOTS")) QSKIP("screenshots on request");
        TreeWindow win("TfrmBaseMats_lb");
        db::execute("insert into baseMats_lb(codeno,codename,Remark,Parentid) values"
                    "('01','食品','',''),('0101','饮料','',''),('010101','碳酸饮料','','0101'),"
                    "('010102','果汁','','0101'),('0102','休闲食品','','01'),('02','日用品','',''),"
                    "('0201','洗护用品','','02'),('03','生鲜','','')");
        // 0101 went in without a parent; this puts it under 01, so that 010101 and 010102 lie on
        // the third level.
        db::execute("update baseMats_lb set Parentid='01' where codeno='0101'");
        win.w->LoadTree();
        win.select("010102");
        // Lets pending layout and paint events run before the window is grabbed.
        QTest::qWait(50);
        win.w->grab().save(qEnvironmentVariable("QR_SCREENSHOTS") + "/TfrmBaseMats_lb.png");
    }
};

// The class uses Q_OBJECT inside a .cpp file, so its moc output has to be included at the end of
// this same file.
QR_TEST_MAIN(TestCategoryTrees)
#include "tst_categorytrees.moc"
