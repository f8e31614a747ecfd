/*
 * Runs the windows that maintain small code-and-name tables through opening, adding, editing,
 * deleting, cancelling and closing, and compares the form, the database and the operation log
 * after each step. A Member holds what differs between the windows, and tests whose _data slot
 * calls members_data run once for each of them; the later tests cover rules of single windows.
 * Window creates the form by class name and works it by tool clicks and keys. Rows are normally
 * inserted before the Window is built, so that its list shows them. A ScriptedAnswerer records the
 * messages and answers the questions, and a question without a queued answer counts as confirmed.
 */
#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "families/codetable/CodeTableForm.h"
#include "platform/office/ExcelExport.h"
#include "platform/ui/ResultGrid.h"
#include <QFileInfo>
#include "basedata/ufrmStore.h"
#include "shell/UFrmMain.h"
#include "core/UMyUtils.h"
#include <QMdiArea>
#include <QMdiSubWindow>
#include "core/WindowRegistry.h"
#include <QCheckBox>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QToolButton>
#include <functional>
#include <memory>

namespace {

// One code-table window and what its behaviour depends on.
struct Member {
    // Class name under which core::createWindow builds the form; it also names the test row.
    QString cls;
    // Expected window title, and also the name under which the log rows of this window are looked
    // up.
    QString caption;
    // These names are joined into SQL text by the helpers below, so they must stay constants from
    // this list; values are bound instead.
    QString table, codeCol, nameCol;
    bool param;                 // parametrised design: Edt_code/Edt_name, p_AutoNewId
    // Message expected when an added row uses a code that is already in the table.
    QString codeTaken;
    QString emptyName;
    QString inUseMessage;       // empty: no in-use check
    // Makes another table refer to the given row. It is empty for the remark window, so test it
    // before calling.
    std::function<void(const QString& code, const QString& name)> use;
};

QList<Member> members()
{
    // Builds a use function for one referring column. byName tells what that column stores:
    // baseSupplier.D_level gets the code 003, while BaseMats_Unit.unit gets the name 用中. The inner
    // lambda outlives this call, so it captures by value; the captured pointers refer to string
    // literals, which last as long as the program.
    auto ref = [](const char* table, const char* column, bool byName) {
        return [=](const QString& code, const QString& name) { qrtest::referTo(table, column, byName ? name : code); };
    };
    return {
        {"TfrmBaseRemark", "备注说明", "baseRemark", "CodeNo", "CodeName", false, "备注编码不能为重复,请输入唯一编码",
         "备注名称不能为空,请输入名称", {}, {}},
        {"TfrmStoreType", "仓库类型", "basestoreLb", "Lb", "Lbname", false, "仓库类型编码不能为重复,请输入唯一编码",
         "仓库类型名称不能为空,请输入名称", "该仓库类型正在使用中不能为删除",
         [](const QString& code, const QString&) {
             // The warehouse is inserted as a complete row of its own, with the type's code in Lb.
             db::execute("insert into basestore(StoreNo,StoreName,Lb) values('W1','一号仓',:lb)", {{"lb", code}});
         }},
        {"TfrmBaseSupplierLevel", "供应商等级", "BaseSupplierLevel", "lev", "levName", false,
         "供应商等级编码不能为重复,请输入唯一编码", "供应商等级名称不能为空,请输入名称", "该供应商等级正在使用中不能为删除",
         ref("baseSupplier", "D_level", false)},
        {"TfrmBaseFy", "费用维护", "basefy", "FyNo", "FyName", false, "编码不能为重复,请输入唯一编码", "名称不能为空,请输入名称",
         "该费用正在使用中不能为删除", ref("sup_Fydt", "fyno", false)},
        {"TfrmBaseJies", "结算方式", "baseJies", "CodeNo", "CodeName", false, "结算方式编码不能为重复,请输入唯一编码",
         "结算方式名称不能为空,请输入名称", "该编码正在被sup_inmoney表使用中不能为删除", ref("sup_imoney", "pay_no", false)},
        {"TfrmBaseCounterLevel", "会员等级", "baseCounterLevel", "lev", "levName", false, "等级编码不能为重复,请输入唯一编码",
         "等级名称不能为空,请输入名称", "该等级正在使用中不能为删除", ref("baseCounter", "D_level", false)},
        {"TfrmBaseUnit", "单位维护", "BaseUnit", "codeno", "codename", true, "编码不能为重复,请输入唯一编码",
         "名称不能为空,请输入名称", "该编码正在使用中不能为删除", ref("BaseMats_Unit", "unit", true)},
        {"TfrmBasePayMent", "付款方式维护", "BasePayMent", "codeno", "codename", true, "编码不能为重复,请输入唯一编码",
         "名称不能为空,请输入名称", "该编码正在使用中不能为删除", ref("baseCounter", "payment", true)},
        {"TfrmBaseDelivery", "送货方式维护", "BaseDelivery", "codeno", "codename", true, "编码不能为重复,请输入唯一编码",
         "名称不能为空,请输入名称", "该编码正在使用中不能为删除", ref("baseCounter", "delivery", true)},
    };
}

// Returns a copy, since the list it searches is a temporary.
Member memberNamed(const QString& cls)
{
    for (const Member& m : members())
        if (m.cls == cls) return m;
    // qFatal ends the program, so an unknown class name stops the run here and no value has to be
    // returned.
    qFatal("no member %s", qPrintable(cls));
}

// Goes straight to the table and past the window, so it leaves no log row. Columns other than code
// and name are left to the table's defaults.
void insertRow(const Member& m, const QString& code, const QString& name)
{
    db::execute("insert into " + m.table + "(" + m.codeCol + "," + m.nameCol + ") values(:c,:n)", {{"c", code}, {"n", name}});
}

// Gives an empty text when no row has the code, which deleteFreeRowWritesOneLogRow uses to see
// that the row is gone.
QString nameOf(const Member& m, const QString& code)
{
    return db::text(db::scalar("select " + m.nameCol + " from " + m.table + " where " + m.codeCol + "=:c", {{"c", code}}));
}

int rowsOf(const Member& m) { return db::scalar("select count(*) from " + m.table).toInt(); }

// Drives one window as a person would.
struct Window {
    Member m;
    // Owns the form, which is destroyed together with this object. Tests that declare their
    // answerer before the Window keep it alive until the form is gone.
    std::unique_ptr<TCodeTableForm> w;
    explicit Window(const Member& member) : m(member)
    {
        // The cast gives null if the class is not a code-table form. The accessors below go
        // through w unchecked, so they need a form that was created.
        w.reset(qobject_cast<TCodeTableForm*>(core::createWindow(m.cls)));
        if (w) {
            // A fixed size and a visible window give the edits focus and the rows a position that
            // a click can hit.
            w->resize(900, 500);
            w->show();
        }
    }
    // The two designs name their edits differently, so each lookup depends on param.
    QLineEdit* code() const { return w->findChild<QLineEdit*>(m.param ? "Edt_code" : "DBEdit1"); }
    QLineEdit* name() const { return w->findChild<QLineEdit*>(m.param ? "Edt_name" : "DBEdit2"); }
    ResultGrid* grid() const { return w->findChild<ResultGrid*>("DBGridEh1"); }
    void click(const QString& button) const
    {
        // The parametrised design names its add button speedbuttonAdd.
        qrtest::clickTool(w.get(), m.param && button == "SpeedButtonAdd" ? QString("speedbuttonAdd") : button);
    }
    // Selects the old content first, so the typed text replaces it; an edit test can therefore
    // type the new name alone.
    void type(QLineEdit* e, const QString& text) const
    {
        e->setFocus();
        e->selectAll();
        qrtest::typeKeys(e, text);
    }
    // Makes the row with this code current, which is the row that edit and delete then act on. If
    // it is missing, the failure is recorded but the calling test goes on.
    void select(const QString& codeValue) const { QVERIFY(grid()->locate(m.codeCol, codeValue)); }
    // Decides whether the next add proposes a code. Set it before clicking the add button.
    void autoCode(bool on) const { w->findChild<QCheckBox*>("CheckBox1")->setChecked(on); }
};

}

class TestCodeTables : public QObject {
    Q_OBJECT
private slots:
    // The log stores the operator, so the tests run logged in; editWritesOneLogRow expects Admin
    // there.
    void init() { qrtest::freshDatabaseAsAdmin(); }

    void members_data()
    {
        QTest::addColumn<QString>("cls");
        for (const Member& m : members()) QTest::newRow(qPrintable(m.cls)) << m.cls;
    }

    // Each member opens from the class name the menu table names.
    void opensWithItsCaption_data() { members_data(); }
    void opensWithItsCaption()
    {
        QFETCH(QString, cls);
        const Member m = memberNamed(cls);
        // The window must be registered as an MDI child, which is how the main window opens it
        // from its menu.
        QCOMPARE(core::windowKind(cls), core::WindowKind::Mdi);
        Window win(m);
        QVERIFY(win.w);
        QCOMPARE(win.w->windowTitle(), m.caption);
        QCOMPARE(win.w->EditMode, QString("goBrowse"));
        // With nothing pending there is nothing to save or cancel, so both buttons start disabled.
        for (const char* b : {"SpeedButtonSave", "SpeedButtonCancel"}) QVERIFY(!win.w->findChild<QToolButton*>(b)->isEnabled());
        QVERIFY(win.code()->isReadOnly());
    }

    void addProposesNextCode_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("proposed");
        for (const Member& m : members()) {
            QTest::newRow(qPrintable(m.cls + " empty")) << m.cls << QStringList() << "001";
            // Counts on from 009 and keeps the width of three: 010. The longer code 12345 must be
            // ignored, or the proposal would be 12346.
            QTest::newRow(qPrintable(m.cls + " 009")) << m.cls << QStringList{"001", "009", "12345"} << "010";
        }
        // Codes of two digits count in the remark window, and the step from 99 to 100 may add a
        // digit.
        QTest::newRow("remark 99") << "TfrmBaseRemark" << QStringList{"98", "99"} << "100";
    }
    void addProposesNextCode()
    {
        QFETCH(QString, cls);
        QFETCH(QStringList, existing);
        QFETCH(QString, proposed);
        const Member m = memberNamed(cls);
        for (const QString& c : existing) insertRow(m, c, "名" + c);
        Window win(m);
        win.autoCode(true);
        win.click("SpeedButtonAdd");
        QCOMPARE(win.w->EditMode, QString("goInsert"));
        QCOMPARE(win.code()->text(), proposed);
        // With a code proposed the cursor goes straight to the name, yet the code stays open for
        // changes, as the next line checks.
        QVERIFY(win.w->focusWidget() == win.name());
        QVERIFY(!win.code()->isReadOnly());
    }

    void addWithoutAutoCodeLeavesCodeEmpty_data() { members_data(); }
    void addWithoutAutoCodeLeavesCodeEmpty()
    {
        QFETCH(QString, cls);
        const Member m = memberNamed(cls);
        // With this row in place a proposal would be 002, so an empty code shows that the checkbox
        // was respected.
        insertRow(m, "001", "一");
        Window win(m);
        win.autoCode(false);
        win.click("SpeedButtonAdd");
        QVERIFY(win.code()->text().isEmpty());
        QVERIFY(win.w->focusWidget() == win.code());
    }

    void saveWritesTheRow_data() { members_data(); }
    void saveWritesTheRow()
    {
        QFETCH(QString, cls);
        const Member m = memberNamed(cls);
        qrtest::ScriptedAnswerer a;
        Window win(m);
        win.autoCode(true);
        win.click("SpeedButtonAdd");
        // The blanks around the name are there to be trimmed; the table must hold 新名称 without
        // them.
        win.type(win.name(), "  新名称 ");
        win.click("SpeedButtonSave");
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('|')));
        QCOMPARE(nameOf(m, "001"), QString("新名称"));
        QCOMPARE(win.w->EditMode, QString("goBrowse"));
        QCOMPARE(win.grid()->rowCount(), 1);
        // After the save the list is reloaded with the new row as the current one.
        QCOMPARE(db::text(win.grid()->value(m.codeCol)), QString("001"));
        QVERIFY(win.code()->isReadOnly());
        QCOMPARE(qrtest::allLogRows(), 0);   // adding writes no log row
        // The parametrised tables have two more columns, which an add must fill: status '0' and an
        // empty parentid.
        if (m.param)
            QVERIFY(db::exists("select 1 from " + m.table + " where codeno='001' and status='0' and parentid=''"));
    }

    void saveRefusesEmptyAndDuplicate_data() { members_data(); }
    void saveRefusesEmptyAndDuplicate()
    {
        QFETCH(QString, cls);
        const Member m = memberNamed(cls);
        insertRow(m, "007", "旧");
        qrtest::ScriptedAnswerer a;
        Window win(m);
        win.autoCode(false);
        win.click("SpeedButtonAdd");
        // The code is taken and the name still empty, so two rules are broken at once. The empty
        // name is reported first, and the duplicate only once a name is there.
        win.type(win.code(), "007");
        win.click("SpeedButtonSave");
        QCOMPARE(a.lastText(), m.emptyName);
        QVERIFY(win.w->focusWidget() == win.name());
        win.type(win.name(), "新");
        win.click("SpeedButtonSave");
        QCOMPARE(a.lastText(), m.codeTaken);
        QCOMPARE(a.shown.last().caption, QString("提示框"));
        QVERIFY(win.w->focusWidget() == win.code());
        // A refused save leaves the add open for correction, and the count and name below show
        // that the stored row was not touched.
        QCOMPARE(win.w->EditMode, QString("goInsert"));
        QCOMPARE(rowsOf(m), 1);
        QCOMPARE(nameOf(m, "007"), QString("旧"));
    }

    void editWritesOneLogRow_data() { members_data(); }
    void editWritesOneLogRow()
    {
        QFETCH(QString, cls);
        const Member m = memberNamed(cls);
        insertRow(m, "001", "一");
        insertRow(m, "002", "二");
        qrtest::ScriptedAnswerer a;
        Window win(m);
        // The second row is edited, so an update that missed its key or hit the first row would
        // show in the name of 001.
        win.select("002");
        win.click("SpeedButtonEdit");
        QCOMPARE(win.w->EditMode, QString("goEditor"));
        // The code is the key of the row and stays locked during an edit; only an add opens it.
        QVERIFY(win.code()->isReadOnly());
        win.type(win.name(), "贰");
        win.click("SpeedButtonSave");
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('|')));
        QCOMPARE(nameOf(m, "002"), QString("贰"));
        QCOMPARE(nameOf(m, "001"), QString("一"));
        QCOMPARE(qrtest::allLogRows(), 1);
        // Together with the total of 1 above, this shows that the single log row carries the right
        // action, window caption and code.
        QCOMPARE(qrtest::logRows("修改", m.caption, "002"), 1);
        QCOMPARE(db::text(db::scalar("select Emp_code from T_Operlog")), QString("Admin"));
        // Saving must not send the list back to its first row.
        QCOMPARE(db::text(win.grid()->value(m.codeCol)), QString("002"));
    }

    // Rows removed behind the window's back (another desk, a restore): a delete or a save of
    // an edit tells so and writes nothing, no log row either.
    void changeOfAGoneRowIsRefused_data() { members_data(); }
    void changeOfAGoneRowIsRefused()
    {
        QFETCH(QString, cls);
        const Member m = memberNamed(cls);
        insertRow(m, "001", "一");
        insertRow(m, "002", "二");
        qrtest::ScriptedAnswerer a;
        Window win(m);
        // Deletes by SQL while the window is open, so its list still shows a row that the table no
        // longer has.
        auto removeBehind = [&](const QString& code) {
            db::execute("delete from " + m.table + " where " + m.codeCol + "=:c", {{"c", code}});
        };
        const QString gone = "该记录已不存在,请刷新后重试！";

        win.select("002");
        removeBehind("002");
        win.click("SpeedButtonDelete");
        // The question comes first and is confirmed by default. Only the delete itself finds that
        // the row is missing.
        QCOMPARE(a.texts(), (QStringList{"是否确认删除该数据", gone}));

        // Drops the texts recorded so far, so the comparison below sees those of the save alone.
        a.clear();
        win.select("001");
        removeBehind("001");
        win.click("SpeedButtonEdit");
        win.type(win.name(), "改");
        win.click("SpeedButtonSave");
        QCOMPARE(a.texts(), QStringList{gone});
        // The refused save keeps the window in edit mode, with the edit still pending.
        QCOMPARE(win.w->EditMode, QString("goEditor"));
        QCOMPARE(rowsOf(m), 0);
        QCOMPARE(qrtest::allLogRows(), 0);
    }

    void deleteInUseIsRefused_data() { members_data(); }
    void deleteInUseIsRefused()
    {
        QFETCH(QString, cls);
        const Member m = memberNamed(cls);
        if (m.inUseMessage.isEmpty()) QSKIP("remark texts are copied, never referred to");
        insertRow(m, "003", "用中");
        // Gets both code and name, because some tables refer by one and some by the other.
        m.use("003", "用中");
        qrtest::ScriptedAnswerer a;
        Window win(m);
        win.select("003");
        win.click("SpeedButtonDelete");
        QCOMPARE(a.texts(), QStringList{m.inUseMessage});   // refused before the question
        QCOMPARE(rowsOf(m), 1);
        QCOMPARE(qrtest::allLogRows(), 0);
    }

    void deleteFreeRowWritesOneLogRow_data() { members_data(); }
    void deleteFreeRowWritesOneLogRow()
    {
        QFETCH(QString, cls);
        const Member m = memberNamed(cls);
        insertRow(m, "001", "一");
        insertRow(m, "002", "二");
        // The remark window has no use function, and calling an empty std::function would throw.
        if (m.use) m.use("001", "一");   // another row in use does not stop this one
        qrtest::ScriptedAnswerer a;
        // One answer for two deletes: the first click gets No and changes nothing, the second
        // finds the queue empty and goes through.
        a.answers << ui::Answer::No;
        Window win(m);
        win.select("002");
        win.click("SpeedButtonDelete");
        QCOMPARE(a.texts(), QStringList{"是否确认删除该数据"});
        QCOMPARE(rowsOf(m), 2);
        win.click("SpeedButtonDelete");
        QCOMPARE(rowsOf(m), 1);
        QVERIFY(nameOf(m, "002").isEmpty());
        QCOMPARE(qrtest::allLogRows(), 1);
        QCOMPARE(qrtest::logRows("删除", m.caption, "002"), 1);
        // The list must drop the deleted row as well, without being reopened.
        QCOMPARE(win.grid()->rowCount(), 1);
    }

    void cancelRestoresTheRow_data() { members_data(); }
    void cancelRestoresTheRow()
    {
        QFETCH(QString, cls);
        const Member m = memberNamed(cls);
        insertRow(m, "001", "一");
        insertRow(m, "002", "二");
        qrtest::ScriptedAnswerer a;
        // The first cancel is answered No, the second is confirmed by default.
        a.answers << ui::Answer::No;
        Window win(m);
        win.select("002");
        win.click("SpeedButtonEdit");
        win.type(win.name(), "改了");
        win.click("SpeedButtonCancel");
        QCOMPARE(a.texts(), QStringList{"是否确认放弃保存数据"});
        QCOMPARE(win.w->EditMode, QString("goEditor"));   // No keeps everything
        win.click("SpeedButtonCancel");
        QCOMPARE(win.w->EditMode, QString("goBrowse"));
        QCOMPARE(win.name()->text(), QString("二"));
        QCOMPARE(db::text(win.grid()->value(m.codeCol)), QString("002"));
        // The typed name never reached the table; cancelling reloads 二 into the edit.
        QCOMPARE(nameOf(m, "002"), QString("二"));
        // A cancelled add leaves no row behind, neither in the list nor in the table.
        win.click("SpeedButtonAdd");
        win.click("SpeedButtonCancel");
        QCOMPARE(win.grid()->rowCount(), 2);
        // Together with the list count above: two rows before the add, two after its cancel.
        QCOMPARE(rowsOf(m), 2);
        QCOMPARE(qrtest::allLogRows(), 0);
    }

    // A cancelled add goes back to the row that was current, not to the first one.
    void cancelledAddReturnsToTheRow_data() { members_data(); }
    void cancelledAddReturnsToTheRow()
    {
        QFETCH(QString, cls);
        const Member m = memberNamed(cls);
        insertRow(m, "001", "一");
        insertRow(m, "002", "二");
        insertRow(m, "003", "三");
        qrtest::ScriptedAnswerer a;
        Window win(m);
        // The middle of three rows, so a return to the first or to the last one would be noticed.
        win.select("002");
        win.click("SpeedButtonAdd");
        win.type(win.name(), "不要了");
        win.click("SpeedButtonCancel");
        QCOMPARE(a.texts(), QStringList{"是否确认放弃保存数据"});
        QCOMPARE(win.w->EditMode, QString("goBrowse"));
        QCOMPARE(win.grid()->rowCount(), 3);
        // Rows count from 0, so 002 is at index 1. The edits are checked too, since they have to
        // follow the list back.
        QCOMPARE(win.grid()->currentRow(), 1);
        QCOMPARE(db::text(win.grid()->value(m.codeCol)), QString("002"));
        QCOMPARE(win.code()->text(), QString("002"));
        QCOMPARE(win.name()->text(), QString("二"));
        QCOMPARE(rowsOf(m), 3);
    }

    void closingWhileEditingAsks_data() { members_data(); }
    void closingWhileEditingAsks()
    {
        QFETCH(QString, cls);
        const Member m = memberNamed(cls);
        qrtest::ScriptedAnswerer a;
        // One answer for each attempt to close: No keeps the window open, Yes lets it go and drops
        // the pending row.
        a.answers << ui::Answer::No << ui::Answer::Yes;
        Window win(m);
        win.click("SpeedButtonAdd");
        win.type(win.name(), "未存");
        // QWidget::close() returns false when the window ignores the close event, which is how the
        // answer No shows here.
        QVERIFY(!win.w->close());
        QCOMPARE(a.shown.size(), 1);
        QCOMPARE(a.shown[0].text, QString("您还未保存，确定退出吗？"));
        QCOMPARE(a.shown[0].caption, QString("提示"));
        QCOMPARE(a.shown[0].buttons, ui::Buttons::YesNo);
        QCOMPARE(win.name()->text(), QString("未存"));   // No keeps the pending row
        QVERIFY(win.w->close());
        QCOMPARE(rowsOf(m), 0);
        // Browsing closes without a question.
        Window again(m);
        QVERIFY(again.w->close());
        // Still the two questions of the first window; closing the second one added none.
        QCOMPARE(a.shown.size(), 2);
    }

    // A refusal of the database itself (a reference the in-use list does not know): the
    // delete and its log row are undone together.
    void databaseRefusalUndoesTheLogRow()
    {
        // The foreign key makes the database itself refuse the delete. The type placeholder is
        // expanded for the engine in use, so the statement is not tied to one of them.
        db::execute(schema::expand("create table t_payref (pay {TEXT} references baseJies(CodeNo))", db::engine()));
        db::execute("insert into baseJies(CodeNo,CodeName) values('01','现金')");
        db::execute("insert into t_payref(pay) values('01')");
        qrtest::ScriptedAnswerer a;
        Window win(memberNamed("TfrmBaseJies"));
        win.click("SpeedButtonDelete");
        // The in-use check finds nothing, so the question is asked; the refusal follows from the
        // delete. The text is compared with its leading and trailing blanks.
        QCOMPARE(a.texts(), (QStringList{"是否确认删除该数据", "  有相关记录存在，不能更改!  "}));
        QVERIFY(db::exists("select 1 from baseJies where CodeNo='01'"));
        QCOMPARE(qrtest::allLogRows(), 0);
    }

    void settlementInUseNamesTheTable()
    {
        db::execute("insert into baseJies(CodeNo,CodeName) values('02','转账')");
        // A second referring table besides the sup_imoney used in the member list; the message has
        // to name the table in which the reference was found.
        qrtest::referTo("cust_imoney", "pay_no", "02");
        qrtest::ScriptedAnswerer a;
        Window win(memberNamed("TfrmBaseJies"));
        win.click("SpeedButtonDelete");
        QCOMPARE(a.texts(), QStringList{"该编码正在被cust_imoney表使用中不能为删除"});
    }

    void settlementKeepsBankFields()
    {
        qrtest::ScriptedAnswerer a;
        Window win(memberNamed("TfrmBaseJies"));
        win.click("SpeedButtonAdd");
        win.type(win.name(), "银行转账");
        // DBEdit3, DBEdit4 and DBEdit5 stand for Bank, BankCard and Remark, as the query below
        // shows. The blank inside the card number must survive the save.
        win.type(win.w->findChild<QLineEdit*>("DBEdit3"), "工商银行");
        win.type(win.w->findChild<QLineEdit*>("DBEdit4"), "6222 0001");
        win.type(win.w->findChild<QLineEdit*>("DBEdit5"), "对公");
        win.click("SpeedButtonSave");
        // The checkbox is not touched in this test, so the expected code 001 relies on it being
        // ticked when the window opens.
        QVERIFY(db::exists("select 1 from baseJies where CodeNo='001' and Bank='工商银行' and BankCard='6222 0001' "
                           "and Remark='对公'"));
    }

    void remarkCodeLength_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // Both sides of the limit: 15 characters are saved, 16 are refused. Three blanks count as
        // no code at all. An empty message means that the save must succeed.
        QTest::newRow("15") << "ABCDE1234567890" << QString();
        QTest::newRow("16") << "ABCDE12345678901" << "该备注编码长度不能超过15,请输入编码";
        QTest::newRow("blank") << "   " << "备注编码不能为空,请输入编码";
    }
    void remarkCodeLength()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        qrtest::ScriptedAnswerer a;
        Window win(memberNamed("TfrmBaseRemark"));
        win.autoCode(false);
        win.click("SpeedButtonAdd");
        win.type(win.code(), typed);
        win.type(win.name(), "说明");
        win.click("SpeedButtonSave");
        if (message.isEmpty()) {
            QVERIFY(a.shown.isEmpty());
            QCOMPARE(nameOf(memberNamed("TfrmBaseRemark"), typed), QString("说明"));
        } else {
            QCOMPARE(a.lastText(), message);
            // A refused save must not leave a row behind.
            QCOMPARE(db::scalar("select count(*) from baseRemark").toInt(), 0);
        }
    }

    // The code edits of the remark and level windows take codes only; the quote never passes.
    void codeKeyFilter()
    {
        Window win(memberNamed("TfrmBaseCounterLevel"));
        win.autoCode(false);
        win.click("SpeedButtonAdd");
        // Typed keys are filtered one at a time: the hyphen, the quote and the dot vanish, while
        // letters, digits and the blank stay, giving ab1 2.
        win.type(win.code(), "-a'b.1 2");
        QCOMPARE(win.code()->text(), QString("ab1 2"));
        qrtest::typeKeys(win.code(), "级");
        QCOMPARE(win.code()->text(), QString("ab1 2"));
        // Pasted and input-method text is taken whole or refused aloud: dropping what the box
        // cannot take would join the rest into another code.
        qrtest::ScriptedAnswerer a;
        // Holds allowed characters among refused ones. Keeping just the allowed ones would add c
        // and 3 to the code, so the edit must stay as it was.
        QGuiApplication::clipboard()->setText("'c.级-3_");
        QTest::keyClick(win.code(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(win.code()->text(), QString("ab1 2"));
        QGuiApplication::clipboard()->setText("c-3");
        QTest::keyClick(win.code(), Qt::Key_V, Qt::ControlModifier);
        // Acceptable text goes in at the cursor, behind what is already there. A hyphen inside
        // pasted text is allowed.
        QCOMPARE(win.code()->text(), QString("ab1 2c-3"));
        win.code()->clear();
        // Input methods deliver finished text in an event of its own and not as key presses, so
        // this path is tested apart from typing and pasting.
        QInputMethodEvent commit;
        commit.setCommitString("-一级d'4");
        QApplication::sendEvent(win.code(), &commit);
        QCOMPARE(win.code()->text(), QString());
        QInputMethodEvent clean;
        clean.setCommitString("d4");
        QApplication::sendEvent(win.code(), &clean);
        QCOMPARE(win.code()->text(), QString("d4"));
        // One message for each refused text, quoting it in full. The two accepted texts gave none.
        QCOMPARE(a.texts(), (QStringList{"\"'c.级-3_\" 含有该项不能输入的字符,请重新输入！",
                                         "\"-一级d'4\" 含有该项不能输入的字符,请重新输入！"}));
        // Enter moves on to the next field.
        QTest::keyClick(win.code(), Qt::Key_Return);
        QVERIFY(win.w->focusWidget() == win.name());
    }

    // The wholesale price levels stay, whatever their case; other levels go as usual.
    void reservedLevels_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("reserved");
        QTest::newRow("A") << "A" << true;
        // Lower case counts as reserved too, while AB further down does not: the whole code is
        // compared, not its first letter.
        QTest::newRow("b") << "b" << true;
        QTest::newRow("C") << "C" << true;
        QTest::newRow("D") << "D" << false;
        QTest::newRow("AB") << "AB" << false;
    }
    void reservedLevels()
    {
        QFETCH(QString, code);
        QFETCH(bool, reserved);
        const Member m = memberNamed("TfrmBaseCounterLevel");
        insertRow(m, code, "级" + code);
        qrtest::ScriptedAnswerer a;
        Window win(m);
        win.click("SpeedButtonDelete");
        if (reserved) {
            // The refusal comes in place of the question, so nothing is asked before it.
            QCOMPARE(a.texts(), QStringList{"等级A/B/C 为系统预留等级（对应批发价1/2/3），不能删除！"});
            QCOMPARE(rowsOf(m), 1);
            // Its name may still change.
            win.click("SpeedButtonEdit");
            win.type(win.name(), "批发价");
            win.click("SpeedButtonSave");
            QCOMPARE(nameOf(m, code), QString("批发价"));
        } else {
            QCOMPARE(a.texts(), QStringList{"是否确认删除该数据"});
            QCOMPARE(rowsOf(m), 0);
        }
    }

    void unitNamesAreUnique()
    {
        const Member unit = memberNamed("TfrmBaseUnit");
        insertRow(unit, "001", "个");
        insertRow(unit, "002", "箱");
        qrtest::ScriptedAnswerer a;
        Window win(unit);
        win.click("SpeedButtonAdd");
        win.type(win.name(), "个");
        win.click("SpeedButtonSave");
        QCOMPARE(a.lastText(), QString("名称不能为重复,请输入唯一名称"));
        QVERIFY(win.w->focusWidget() == win.name());
        // The pending add has to be given up first, so that another row can be selected and
        // edited.
        win.click("SpeedButtonCancel");
        win.select("002");
        win.click("SpeedButtonEdit");
        win.click("SpeedButtonSave");   // its own name is no clash
        QCOMPARE(win.w->EditMode, QString("goBrowse"));
        win.click("SpeedButtonEdit");
        win.type(win.name(), "个");
        win.click("SpeedButtonSave");
        QCOMPARE(a.lastText(), QString("名称不能为重复,请输入唯一名称"));
        // The refused edit must leave the stored name alone.
        QCOMPARE(nameOf(unit, "002"), QString("箱"));

        // Payment methods may share a name.
        const Member pay = memberNamed("TfrmBasePayMent");
        insertRow(pay, "001", "月结");
        a.clear();
        Window p(pay);
        p.click("SpeedButtonAdd");
        p.type(p.name(), "月结");
        p.click("SpeedButtonSave");
        QVERIFY(a.shown.isEmpty());
        QCOMPARE(rowsOf(pay), 2);
    }

    // An edit writes back the status it loaded: a disabled row stays disabled.
    void editKeepsTheStatus()
    {
        // Status '1' differs from the '0' that an add writes, so an edit that wrote the add's
        // value would be noticed.
        db::execute("insert into BaseDelivery(codeno,codename,status) values('001','自提','1')");
        Window win(memberNamed("TfrmBaseDelivery"));
        win.click("SpeedButtonEdit");
        win.type(win.name(), "上门自提");
        win.click("SpeedButtonSave");
        QVERIFY(db::exists("select 1 from BaseDelivery where codeno='001' and codename='上门自提' and status='1'"));
    }

    // Values are bound: a quote in a name is stored as typed.
    void quotesAreData()
    {
        Window win(memberNamed("TfrmBasePayMent"));
        win.click("SpeedButtonAdd");
        // Joined into the SQL text, this name would close the string and empty the table. Two rows
        // at the end and the name read back unchanged show that it was bound.
        win.type(win.name(), "x'); delete from BasePayMent; --");
        win.click("SpeedButtonSave");
        win.click("SpeedButtonAdd");
        win.type(win.name(), "二");
        win.click("SpeedButtonSave");
        QCOMPARE(db::scalar("select count(*) from BasePayMent").toInt(), 2);
        QCOMPARE(nameOf(memberNamed("TfrmBasePayMent"), "001"), QString("x'); delete from BasePayMent; --"));
    }

    // Follows the position through 03, 02, 01 and 02. Deleting 02 then leaves the cursor at the
    // same place in the list, where 03 has moved up.
    void navigationAndDeletePosition()
    {
        const Member m = memberNamed("TfrmStoreType");
        for (const char* c : {"01", "02", "03"}) insertRow(m, c, c);
        qrtest::ScriptedAnswerer a;
        Window win(m);
        win.click("SpeedButtonLast");
        QCOMPARE(win.code()->text(), QString("03"));
        win.click("SpeedButtonUp");
        QCOMPARE(win.code()->text(), QString("02"));
        win.click("SpeedButtonFirst");
        win.click("SpeedButtonNext");
        QCOMPARE(win.code()->text(), QString("02"));
        win.click("SpeedButtonDelete");
        QCOMPARE(win.code()->text(), QString("03"));   // the flat list keeps its place
    }

    // The fee items and the parametrised tables let several rows be selected (Ctrl and Shift
    // with a click, Shift adding the run up to the row); the other lists one. The edits show
    // the row clicked last either way.
    void severalRowsSelectable_data() { members_data(); }
    void severalRowsSelectable()
    {
        QFETCH(QString, cls);
        const Member m = memberNamed(cls);
        const bool several = m.param || cls == "TfrmBaseFy";
        for (const char* c : {"71", "72", "73", "74"}) insertRow(m, c, QStringLiteral("名") + c);
        qrtest::ScriptedAnswerer a;
        Window win(m);
        ResultGrid* g = win.grid();
        // Looks the row up by its code, so the test does not depend on the sort order, and clicks
        // into column 1 of that row.
        const auto click = [&](const QString& code, Qt::KeyboardModifiers mods) {
            int row = -1;
            for (int r = 0; r < g->rowCount(); ++r)
                if (db::text(g->value(r, m.codeCol)) == code) row = r;
            QVERIFY2(row >= 0, qPrintable(code));
            QTest::mouseClick(g->viewport(), Qt::LeftButton, mods, g->visualRect(g->model()->index(row, 1)).center());
        };
        click("71", {});
        click("73", Qt::ControlModifier);
        // Ctrl adds 73 to 71, which makes 2 rows. In a list for single rows the click simply moves
        // the selection, so 1 remains.
        QCOMPARE(g->selectionModel()->selectedRows().size(), several ? 2 : 1);
        QCOMPARE(win.code()->text(), QString("73"));
        click("74", Qt::ShiftModifier);
        // Shift adds the run from 73 to 74 and keeps 71, which makes 3 rows; 72 lies outside that
        // run.
        QCOMPARE(g->selectionModel()->selectedRows().size(), several ? 3 : 1);
        QCOMPARE(win.code()->text(), QString("74"));
        // A plain click ends the multiple selection and leaves this row alone.
        click("72", {});
        QCOMPARE(g->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(win.name()->text(), QStringLiteral("名72"));
        QVERIFY(a.shown.isEmpty());
    }

    // The menu captions open the members as children of the main window; "送货方式" and
    // "包装方式" share one window; the warehouse window's "维护" opens the warehouse types.
    void opensFromTheMenuAndPopups()
    {
        ResetUnitStart();
        qrtest::loginAs("Admin");   // menu windows open only for an operator who holds them
        TFrmMain main;
        main.resize(1200, 760);
        main.show();
        // Reads the open child windows anew on each call, so it can be used before and after
        // opening one.
        auto titles = [&] {
            QStringList out;
            for (QMdiSubWindow* s : main.mdiArea()->subWindowList()) out << s->windowTitle();
            return out;
        };
        // Menu caption and expected window title; for 付款方式 and 送货方式 the two differ.
        const QList<QPair<QString, QString>> entries{{"备注说明", "备注说明"},     {"费用维护", "费用维护"},
                                                     {"结算方式", "结算方式"},     {"付款方式", "付款方式维护"},
                                                     {"送货方式", "送货方式维护"}, {"仓库维护", "仓库维护"}};
        for (const auto& [caption, title] : entries) {
            main.OpenModule(caption, "档案管理");
            QVERIFY2(main.mdiArea()->activeSubWindow(), qPrintable(caption));
            QCOMPARE(main.mdiArea()->activeSubWindow()->windowTitle(), title);
        }
        main.OpenModule("包装方式", "档案管理");
        QCOMPARE(main.mdiArea()->activeSubWindow()->windowTitle(), QString("送货方式维护"));
        // The shared window is already open from the loop, so it must be brought to the front and
        // not opened a second time.
        QCOMPARE(titles().count("送货方式维护"), 1);
        auto* store = main.mdiArea()->findChild<TfrmStore*>();
        QVERIFY(store);
        store->findChild<QAction*>("N_StoreType")->trigger();
        QCOMPARE(main.mdiArea()->activeSubWindow()->windowTitle(), QString("仓库类型"));
        // The six entries and the warehouse types make 7 windows; 包装方式 added none.
        QCOMPARE(titles().size(), entries.size() + 1);
    }

    // The export writes the list (an empty one too) and opens the file.
    void exportOpensTheList_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("empty") << 0;
        QTest::newRow("two") << 2;
    }
    void exportOpensTheList()
    {
        QFETCH(int, rows);
        const Member m = memberNamed("TfrmBaseRemark");
        for (int i = 1; i <= rows; ++i) insertRow(m, QString("00%1").arg(i), "备注");
        QStringList opened;
        // Receives the path that would be opened and reports success, so the test can see the
        // request itself.
        office::setOpenHook([&](const QString& path) {
            opened << path;
            return true;
        });
        qrtest::ScriptedAnswerer a;
        const QString path = qrtest::programDir() + "/remarks.xlsx";
        // Queued as the answer to the file dialog; the export must write to exactly this path.
        a.files << path;
        Window win(m);
        win.click("SpeedButtonExcel");
        // The hook refers to a local list, so it has to be removed before the test ends. That
        // happens ahead of the checks because a failing one returns at once.
        office::setOpenHook({});
        QCOMPARE(a.dialogDirs.size(), 1);
        // The file name proposed in the dialog is the window's caption.
        QVERIFY(a.dialogDirs[0].endsWith("/备注说明.xlsx"));
        QCOMPARE(a.texts(), QStringList{"已导出到: " + path});
        QCOMPARE(opened, QStringList{path});
        // Holds for the empty list as well, which must still give a real file.
        QVERIFY(QFileInfo(path).size() > 0);
    }

    void screenshot()
    {
        // The variable does double duty: its presence turns this test on, and its value is the
        // directory the picture is saved in.
        if (!qEnvironmentVariableIsSet("QR_SCREENSHOTS")) QSKIP("screenshots on request");
        db::execute("insert into baseJies(CodeNo,CodeName,Bank,BankCard,Remark) values('001','现金','','','')");
        db::execute("insert into baseJies(CodeNo,CodeName,Bank,BankCard,Remark) values('002','银行转账','工商银行','6222 0202 0000 1234','对公账户')");
        db::execute("insert into baseJies(CodeNo,CodeName,Bank,BankCard,Remark) values('003','支票','建设银行','4367 4200 1111','')");
        Window win(memberNamed("TfrmBaseJies"));
        win.w->resize(1000, 560);
        win.select("002");
        // Lets pending layout and paint events run before the window is captured.
        QTest::qWait(50);
        win.w->grab().save(qEnvironmentVariable("QR_SCREENSHOTS") + "/TfrmBaseJies.png");
    }
};

QR_TEST_MAIN(TestCodeTables)
#include "tst_codetables.moc"
