/*
 * Runs one set of tests over several record windows, with a table holding what differs between
 * them: messages, key filtering, and the places that keep a record in use. The data functions turn
 * that table into rows, and a test opens its window by class name through a helper that seeds
 * records, presses the tool buttons and counts what is left in the database. A scripted answerer
 * collects the messages shown and supplies the answers; it has to exist before the click that
 * raises a question. Table and field names come from the member entry and the window's own
 * descriptor.
 */
#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "families/record/CategoryRecordForm.h"
#include "platform/ui/ResultGrid.h"
#include "core/WindowRegistry.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>
#include <memory>

// The members of the record window under a category tree (warehouses, suppliers), driven as a
// person would. What a member does beyond the family is tested in its own file.
namespace {

using qrtest::nodeOf;

// What the test needs to know of a member beyond its descriptor.
struct Member {
    // Class name handed to core::createWindow; it also names the data rows and is the key for
    // looking the member up.
    const char* window = "";
    const char* table = "";         // its records
    const char* emptyCode = "";
    const char* emptyName = "";
    // Shown when the category typed on the card is not a known one.
    const char* badCategory = "";
    const char* codeTaken = "";
    const char* inUseMessage = "";
    bool asksBeforeInUse = false;   // the delete question comes before the in-use refusal
    const char* codeKeysGive = "";  // what typing "ab-1'.c" into the code leaves
    QStringList inUseTables;        // "table.column" that keep a record in use
};

// An entry added here joins all the tests below. Its category table then needs a category 01 in
// init(), since the seeded records belong to it, and must have no 09, which stands for an unknown
// one.
const Member kMembers[] = {
    {.window = "TfrmStore",
     .table = "basestore",
     .emptyCode = "仓库编号为空，不能存盘！",
     .emptyName = "仓库名称为空，不能存盘！",
     .badCategory = "仓库类型错误，不能存盘！",
     .codeTaken = "仓库编号重复，不能存盘！",
     .inUseMessage = "  有相关记录存在，不能删除!  ",
     .asksBeforeInUse = true,
     .codeKeysGive = "AB1C",
     .inUseTables = {"mat_kc.storeno", "Mat_RKmt.storeno", "Mat_YKmt.StoreRNo"}},
    {.window = "TfrmBaseSupplier",
     .table = "baseSupplier",
     .emptyCode = "供应商编号为空，不能存盘！",
     .emptyName = "供应商名称为空，不能存盘！",
     .badCategory = "供应商类型为空，不能存盘！",
     .codeTaken = "供应商编号重复，不能存盘！",
     .inUseMessage = "该记录已生效，无法删除！",
     .asksBeforeInUse = false,
     .codeKeysGive = "AB-1C",
     .inUseTables = {"Mat_CGmt.sup_no", "Mat_RKmt.sup_no", "Mat_THmt.sup_no", "sup_imoney.sup_no"}},
};

// The reference points into the static table, so a RecordWindow can keep it for its whole life.
const Member& member(const QString& window)
{
    for (const Member& m : kMembers)
        if (window == QLatin1String(m.window)) return m;
    // An unknown name falls back to the first entry, so a misspelt window would be tested against
    // the warehouse texts.
    return kMembers[0];
}

void addMemberRows()
{
    QTest::addColumn<QString>("window");
    for (const Member& m : kMembers) QTest::newRow(m.window) << QString(m.window);
}

// Owns an open window together with its member entry and a copy of its descriptor, and closes over
// the lookups by object name that the tests share.
struct RecordWindow {
    const Member& m;
    std::unique_ptr<TCategoryRecordForm> w;
    CategoryRecordDesc d;
    explicit RecordWindow(const QString& cls) : m(member(cls))
    {
        // The class must be registered and derive from TCategoryRecordForm, because the descriptor
        // is read from the result straight away.
        w.reset(qobject_cast<TCategoryRecordForm*>(core::createWindow(cls)));
        d = w->desc();
        w->resize(1000, 560);
        w->show();
    }
    ResultGrid* grid() const { return w->findChild<ResultGrid*>("DBGridEh1"); }
    QCheckBox* autoCode() const { return w->findChild<QCheckBox*>("CheckBox1"); }
    void click(const char* name) const { qrtest::clickTool(w.get(), name); }
    void choose(const QString& code) const
    {
        // An empty code stands for the root of the tree; other codes are searched for among its
        // nodes.
        QTreeWidgetItem* n = code.isEmpty() ? w->TreeView1->topLevelItem(0) : nodeOf(w->TreeView1, code);
        QVERIFY2(n, qPrintable(code));
        w->TreeView1->setCurrentItem(n);
    }
    void type(QLineEdit* e, const QString& text) const { qrtest::retype(e, text); }
    // Records (code, name) of category 01, straight into the member's table.
    void rows(const QList<QPair<QString, QString>>& rows) const
    {
        // Table and column names cannot be bound as SQL parameters, so they are put into the text;
        // the values are bound.
        for (const auto& [code, name] : rows)
            db::execute(QString("insert into %1(%2,%3,Lb) values(:c,:n,'01')").arg(m.table, d.codeField, d.nameField),
                        {{"c", code}, {"n", name}});
        // The inserts bypass the window, which has to read its records again to show them.
        w->SpeedButtonRefreshClick();
    }
    // Counts the whole table whatever the category, so a record saved under a wrong one would be
    // noticed too.
    int count() const { return db::scalar(QString("select count(*) from %1").arg(m.table)).toInt(); }
    bool has(const QString& code, const QString& name) const
    {
        return db::exists(QString("select 1 from %1 where %2=:c and %3=:n").arg(m.table, d.codeField, d.nameField),
                          {{"c", code}, {"n", name}});
    }
};

}

class TestCategoryRecords : public QObject {
    Q_OBJECT
private slots:
    // Both category tables get 01 and 02, so the same test steps fit either window.
    void init()
    {
        qrtest::freshDatabaseAsAdmin();
        db::execute("insert into basestoreLb(Lb,Lbname,ParentId) values('01','门店',''),('02','总仓','')");
        db::execute("insert into baseSupplierLb(Lb,Lbname,Parentid) values('01','食品',''),('0101','饮料','01'),"
                    "('02','日用','')");
    }

    // Codes are typed in capitals; what else a code takes is the member's.
    void codeKeys_data() { addMemberRows(); }
    void codeKeys()
    {
        QFETCH(QString, window);
        RecordWindow win(window);
        // Switched off before the add so that the code can be typed by hand.
        win.autoCode()->setChecked(false);
        win.click("SpeedButtonAdd");
        win.type(win.w->DBEdit3, "ab-1'.c");
        // From "ab-1'.c" the warehouse window keeps AB1C, while the supplier window also keeps the
        // hyphen and gives AB-1C; quote and dot are dropped in both.
        QCOMPARE(win.w->DBEdit3->text(), QString(win.m.codeKeysGive));
    }

    void saveRefusals_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("message");
        for (const Member& m : kMembers) {
            const QString w = m.window;
            QTest::newRow(qPrintable(w + " no code")) << w << "" << "店" << "01" << m.emptyCode;
            // The name is a single blank, which has to be refused just like an empty one.
            QTest::newRow(qPrintable(w + " no name")) << w << "X9" << " " << "01" << m.emptyName;
            QTest::newRow(qPrintable(w + " no such category")) << w << "X9" << "店" << "09" << m.badCategory;
            // Typed in small letters against the stored A01: the code field capitalises it, so the
            // two collide.
            QTest::newRow(qPrintable(w + " taken")) << w << "a01" << "店" << "01" << m.codeTaken;
        }
    }
    void saveRefusals()
    {
        QFETCH(QString, window);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, category);
        QFETCH(QString, message);
        qrtest::ScriptedAnswerer a;
        RecordWindow win(window);
        win.rows({{"A01", "老店"}});
        win.autoCode()->setChecked(false);
        win.click("SpeedButtonAdd");
        win.type(win.w->DBEdit3, code);
        win.type(win.w->DBEdit4, name);
        win.w->wwDBLookupCombo1->setEditText(category);
        win.click("SpeedButtonSave");
        // Comparing the whole list also proves that one refusal is shown and no second message
        // follows it.
        QCOMPARE(a.texts(), QStringList{message});
        QCOMPARE(a.shown[0].caption, QString("提示框"));
        // After a refusal the window stays in add mode, so the entry can be corrected; the single
        // record counted next is the seeded one.
        QCOMPARE(win.w->EditMode, QString("增加"));
        QCOMPARE(win.count(), 1);
    }

    // A record that a document names is refused with the member's message, before or after
    // the question as the member has it; nothing is deleted or logged.
    void deleteInUseIsRefused_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("place");
        // One row for each place a record can be referred to from: three for the warehouse window
        // and four for the supplier window, seven in all.
        for (const Member& m : kMembers)
            for (const QString& p : m.inUseTables)
                QTest::newRow(qPrintable(QString(m.window) + " " + p)) << QString(m.window) << p;
    }
    void deleteInUseIsRefused()
    {
        QFETCH(QString, window);
        QFETCH(QString, place);
        qrtest::ScriptedAnswerer a;
        RecordWindow win(window);
        win.rows({{"A01", "老店"}});
        // Splits "Mat_RKmt.storeno" into the table Mat_RKmt and the column storeno, and makes that
        // column name A01.
        qrtest::referTo(place.section('.', 0, 0), place.section('.', 1), "A01");
        win.choose("01");
        win.click("SpeedButtonDelete");
        // The warehouse window shows the question and then the refusal, so two texts are expected
        // and the first caption is that of a question; the supplier window shows the refusal
        // alone.
        QStringList expected{win.m.inUseMessage};
        if (win.m.asksBeforeInUse) expected.prepend(QString("确定删除“A01”%1吗？").arg(win.d.what));
        QCOMPARE(a.texts(), expected);
        QCOMPARE(a.shown[0].caption, QString(win.m.asksBeforeInUse ? "询问框" : "提示框"));
        QCOMPARE(win.count(), 1);
        QCOMPARE(qrtest::allLogRows(), 0);
    }

    // A free record: asked about, kept when the answer is Cancel, else deleted with its log
    // row; the category stays chosen.
    void deleteFreeRecord_data() { addMemberRows(); }
    void deleteFreeRecord()
    {
        QFETCH(QString, window);
        qrtest::ScriptedAnswerer a;
        // Answers the first question only. The second delete finds no scripted answer left and
        // goes through.
        a.answers << ui::Answer::Cancel;
        RecordWindow win(window);
        win.rows({{"A01", "老店"}, {"A02", "新店"}});
        win.choose("01");
        win.click("SpeedButtonDelete");
        QCOMPARE(a.texts(), QStringList{QString("确定删除“A01”%1吗？").arg(win.d.what)});
        QCOMPARE(a.shown[0].caption, QString("询问框"));
        QCOMPARE(win.count(), 2);
        win.click("SpeedButtonDelete");
        QCOMPARE(win.count(), 1);
        QCOMPARE(qrtest::logRows("删除", win.d.caption, "A01"), 1);
        // The count over all log rows shows that the cancelled attempt left none behind.
        QCOMPARE(qrtest::allLogRows(), 1);
        QCOMPARE(win.grid()->rowCount(), 1);
    }

    // Records removed behind the window's back: delete and the save of an edit tell so and
    // write nothing, no log row either.
    void changeOfAGoneRecordIsRefused_data() { addMemberRows(); }
    void changeOfAGoneRecordIsRefused()
    {
        QFETCH(QString, window);
        const QString gone = "该记录已不存在,请刷新后重试！";
        qrtest::ScriptedAnswerer a;
        RecordWindow win(window);
        win.rows({{"A01", "老店"}, {"A02", "新店"}});
        win.choose("01");
        // Emptied after the grid was filled, so the window still shows both records and can try to
        // change them.
        db::execute(QString("delete from %1").arg(win.m.table));
        win.click("SpeedButtonDelete");
        // Just the last text is compared, because a member may ask its delete question before it
        // finds the record gone.
        QCOMPARE(a.lastText(), gone);
        a.clear();
        // The refused delete must leave the old rows in the grid, or there would be no A02 to
        // edit.
        QVERIFY(win.grid()->locate(win.d.codeField, "A02"));
        win.click("SpeedButtonEdit");
        win.type(win.w->DBEdit4, "改名");
        win.click("SpeedButtonSave");
        QCOMPARE(a.texts(), QStringList{gone});
        QCOMPARE(win.count(), 0);
        QCOMPARE(qrtest::allLogRows(), 0);
    }

    void cancelAndClose_data() { addMemberRows(); }
    void cancelAndClose()
    {
        QFETCH(QString, window);
        qrtest::ScriptedAnswerer a;
        // Used up in this order: Yes drops the edit, No keeps the window open at the first close,
        // Yes lets the second close through.
        a.answers << ui::Answer::Yes << ui::Answer::No << ui::Answer::Yes;
        RecordWindow win(window);
        win.rows({{"A01", "老店"}});
        win.choose("01");
        win.click("SpeedButtonEdit");
        win.type(win.w->DBEdit4, "改名");
        win.click("SpeedButtonCancel");
        QCOMPARE(win.w->DBEdit4->text(), QString("老店"));
        QCOMPARE(win.w->EditMode, QString("浏览"));
        win.click("SpeedButtonAdd");
        // QWidget::close() returns false when the window refuses, which is how the No answer shows
        // here.
        QVERIFY(!win.w->close());
        QCOMPARE(a.shown.last().text, QString("您还未保存，确定退出吗？"));
        QCOMPARE(a.shown.last().caption, QString("提示"));
        QVERIFY(win.w->close());
        QCOMPARE(win.count(), 1);
        QVERIFY(win.has("A01", "老店"));
    }

    // A cancelled add goes back to the record that was current.
    void cancelledAddReturnsToTheRecord_data() { addMemberRows(); }
    void cancelledAddReturnsToTheRecord()
    {
        QFETCH(QString, window);
        qrtest::ScriptedAnswerer a;
        RecordWindow win(window);
        win.rows({{"001", "一店"}, {"002", "二店"}, {"003", "三店"}});
        win.choose("01");
        // Starts from the middle record, so that falling back to the first or last row would be
        // noticed.
        QVERIFY(win.grid()->locate(win.d.codeField, "002"));
        win.click("SpeedButtonAdd");
        win.type(win.w->DBEdit4, "不要了");
        win.click("SpeedButtonCancel");
        QCOMPARE(a.texts(), QStringList{"是否确认放弃保存数据"});
        QCOMPARE(win.w->EditMode, QString("浏览"));
        // Rows count from 0, so 002, the second of the three records, is row 1.
        QCOMPARE(win.grid()->currentRow(), 1);
        QCOMPARE(win.w->DBEdit3->text(), QString("002"));
        QCOMPARE(win.w->DBEdit4->text(), QString("二店"));
        QCOMPARE(win.count(), 3);
    }
};

QR_TEST_MAIN(TestCategoryRecords)
#include "tst_categoryrecords.moc"
