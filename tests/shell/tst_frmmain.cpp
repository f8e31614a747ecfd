#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "tests/common/Kills.h"
#include "platform/db/Paths.h"
#include "admin/Backup.h"
#include "db/schema/MenuTable.h"
#include "shell/UFrmMain.h"
#include "core/UMyUtils.h"
#include "shell/UfrmLock.h"
#include "core/WindowRegistry.h"
#include "platform/ui/LineGrid.h"
#include "platform/db/LockWait.h"
#include "platform/db/Transaction.h"
#include <QElapsedTimer>
#include <QCloseEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QScopeGuard>
#include <QSettings>
#include <QThread>
#include <QTimer>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidgetItemIterator>

using qrtest::ScriptedAnswerer;

// Stand-ins for two business windows, registered under the names the menu opens.
namespace {
int g_made = 0;
}
// The real deposit slip is linked in too: this stand-in takes its name over in init().
namespace {
// Two menu captions, 转账单 and 存款单, lead to this one class. The title stays 转账单 whichever was used,
// and oneInstancePerWindowClass() relies on that.
class TfrmBaseCounter_zzd : public QWidget {
public:
    explicit TfrmBaseCounter_zzd(QWidget* p) : QWidget(p)
    {
        ++g_made;
        setWindowTitle(QStringLiteral("转账单"));
        resize(420, 260);
    }
};
}
// The real retail, goods receipt and requisition windows are linked in too: the stand-ins keep to this file
// and take the names over in init(), after the static registrations.
namespace {
// The unnamed namespace gives this class internal linkage. Without it, two different classes of
// the same name in one program would break C++'s one-definition rule.
class TfrmMat_RK : public QWidget {
public:
    explicit TfrmMat_RK(QWidget* p) : QWidget(p)
    {
        ++g_made;
        setWindowTitle(QStringLiteral("商品入库单"));
        // businessWindowsOpenMaximised() expects exactly this size once the window is restored, so
        // the two must change together.
        resize(420, 260);
    }
};
// A QDialog rather than a plain widget, because it is registered as Modal and the scripted dialog
// callbacks receive a QDialog pointer.
class TfrmMat_XchuPos : public QDialog {
public:
    explicit TfrmMat_XchuPos(QWidget* p) : QDialog(p)
    {
        ++g_made;
        setWindowTitle(QStringLiteral("Pos零售"));
    }
};
// Leaves g_made alone. Its title 领料单 is shorter than the menu caption 商品领料单, so tests open it by
// the long name and look for the short one.
class TfrmMat_LL : public QWidget {
public:
    explicit TfrmMat_LL(QWidget* p) : QWidget(p) { setWindowTitle(QStringLiteral("领料单")); }
};
}
// A window with a close button of its own, as a person's click on it closes the window
// itself rather than its frame; it may refuse, as a window with unsaved rows does.
class TfrmSelfClose : public QWidget {
public:
    // Static, so a test can set it before the window exists. It outlives each window, so it has to
    // be set back to false afterwards.
    static inline bool refuse = false;
    explicit TfrmSelfClose(QWidget* p) : QWidget(p)
    {
        setWindowTitle(QStringLiteral("自关窗体"));
        auto* b = new QToolButton(this);
        // Tests find the button by this object name, the same one they use in the operation log
        // window.
        b->setObjectName("BtnClose");
        b->setText(QStringLiteral("关闭"));
        // close() sends a close event first, so closeEvent() below decides. This class does not
        // ask for deletion on close, and an accepted close on such a widget merely hides it.
        connect(b, &QToolButton::clicked, this, &QWidget::close);
    }
protected:
    // An event that is not accepted makes close() return false and leaves the widget on screen.
    void closeEvent(QCloseEvent* e) override { e->setAccepted(!refuse); }
};
// A document window: a line grid with the Alt keys of its column widths, and an edit box.
class TfrmGridDoc : public QWidget {
public:
    explicit TfrmGridDoc(QWidget* p) : QWidget(p)
    {
        setWindowTitle(QStringLiteral("明细单"));
        auto* no = new QLineEdit(this);
        // This name and DBGridEh1 below are the values of the "where" column in the key test,
        // which finds its target widget by them.
        no->setObjectName("EdtNo");
        auto* grid = new LineGrid(this);
        grid->setObjectName("DBGridEh1");
        grid->setColumns({{.field = "Mat_code", .title = QStringLiteral("商品编码")}});
        grid->setWidthKey("TfrmGridDoc");
        auto* v = new QVBoxLayout(this);
        v->addWidget(no);
        v->addWidget(grid);
    }
};
QR_REGISTER_WINDOW(TfrmGridDoc, Mdi);
QR_REGISTER_WINDOW(TfrmSelfClose, Mdi);

// Qt Test runs each private slot as a test, calling init() before and cleanup() after it, and does
// so for each data row as well. A slot ending in _data supplies the rows for the slot of the same
// name. The helpers stand above "private slots" so that they are not run as tests.
class TestFrmMain : public QObject {
    Q_OBJECT

    std::unique_ptr<TFrmMain> main;

    void loginAs(const QString& code)
    {
        qrtest::loginAs(code);
    }

    // Titles of the visible child windows. subWindowList() without an argument gives creation
    // order, so expected lists follow the order of opening, not of activation. Hidden frames are
    // left out because a closed frame can stay in the list until the event loop deletes it.
    QStringList children()
    {
        QStringList out;
        for (QMdiSubWindow* s : main->mdiArea()->subWindowList())
            if (!s->isHidden()) out << s->windowTitle();
        return out;
    }

    // Searches all levels, collapsed branches included, for the exact caption. Returns the first
    // match, or null when there is none.
    QTreeWidgetItem* node(const QString& caption)
    {
        const auto found = main->TreeView1->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }

    // Title of the active child, or an empty string when there is none. Unlike children(), this
    // depends on activation and not on the order of opening.
    QString front() const
    {
        QMdiSubWindow* s = main->mdiArea()->activeSubWindow();
        return s ? s->windowTitle() : QString();
    }

    // The controls a screen lock disables and an unlock enables again. SpeedButton2 is not among
    // them and stays usable while locked.
    QList<QWidget*> sevenControls()
    {
        return {main->SpeedButtonHisForm, main->Spbtn_min, main->Spbtn_max, main->Spbtn_close,
                main->Spbtn_CloseApp, main->Spbtn_SuoPing, main->TreeView1};
    }

private slots:
    // The order matters: the database is fresh before the login, and the operator is logged in
    // before TFrmMain is constructed. Registering again before each test is fine, since the last
    // registration under a name is the one used.
    void init()
    {
        qrtest::freshDatabase();
        ResetUnitStart();
        g_made = 0;
        core::registerWindow("TfrmMat_RK", core::WindowKind::Mdi, [](QWidget* p) -> QWidget* { return new TfrmMat_RK(p); });
        core::registerWindow("TfrmMat_LL", core::WindowKind::Mdi, [](QWidget* p) -> QWidget* { return new TfrmMat_LL(p); });
        // Modal windows run as dialogs and never appear among the MDI children; the Mdi ones above
        // become frames in the MDI area.
        core::registerWindow("TfrmMat_XchuPos", core::WindowKind::Modal,
                             [](QWidget* p) -> QWidget* { return new TfrmMat_XchuPos(p); });
        core::registerWindow("TfrmBaseCounter_zzd", core::WindowKind::Mdi,
                             [](QWidget* p) -> QWidget* { return new TfrmBaseCounter_zzd(p); });
        loginAs("Admin");
        main = std::make_unique<TFrmMain>();
        main->resize(1200, 760);
        main->show();
    }
    // Destroys the main window and its children before the next init() replaces the database under
    // them.
    void cleanup() { main.reset(); }

    void menuTreeFromTheRows()
    {
        // Rebuilds the tree for the operator now in the session. A login alone does not refresh
        // it, so the tests call this or click SpeedButton1 after changing operator.
        main->setModuleFuncs();
        QCOMPARE(main->TreeView1->topLevelItemCount(), 1);
        QTreeWidgetItem* root = main->TreeView1->topLevelItem(0);
        QCOMPARE(root->text(0), QString("【超市收银系统】"));
        QVERIFY(root->isExpanded());
        QCOMPARE(root->childCount(), 5);
        QVERIFY(!root->child(0)->isExpanded());
        QVERIFY(node("商品入库单") && node("商品入库单")->parent()->text(0) == "商品管理");

        // A non-Admin operator: the granted third-level entry with its parents, nothing else.
        db::execute("insert into Operator(Emp_Code,SN) select 'u1', SN from Modules where Frm_Name='存款单'");
        loginAs("u1");
        main->SpeedButton1->click();
        // The refresh rebuilt the tree, so the root is fetched again instead of using the earlier
        // pointer.
        root = main->TreeView1->topLevelItem(0);
        QCOMPARE(root->childCount(), 1);
        QCOMPARE(root->child(0)->text(0), QString("前台收银"));
        QCOMPARE(root->child(0)->child(0)->text(0), QString("收银管理"));
        QCOMPARE(root->child(0)->child(0)->childCount(), 1);
        QCOMPARE(root->child(0)->child(0)->child(0)->text(0), QString("存款单"));

        // Without rows: the root only.
        loginAs("u2");
        main->setModuleFuncs();
        QCOMPARE(main->TreeView1->topLevelItem(0)->childCount(), 0);
    }

    // The root and the groups show the folder image, the entries the entry image; any node
    // shows the entry image while it is selected.
    void selectedNodeShowsTheEntryImage()
    {
        main->setModuleFuncs();
        const QImage folder = main->style()->standardIcon(QStyle::SP_DirIcon).pixmap(16).toImage();
        const QImage entry = main->style()->standardIcon(QStyle::SP_FileIcon).pixmap(16).toImage();
        // If the style gave one picture for both icons, the comparisons below would pass without
        // proving anything.
        QVERIFY(folder != entry);
        QTreeWidgetItem* root = main->TreeView1->topLevelItem(0);
        QTreeWidgetItem* entryNode = node("商品入库单");
        QVERIFY(entryNode && entryNode->parent() && entryNode->parent()->parent());
        // Pairs a node of each level with its unselected image. The second level holds entries of
        // its own but still expects the entry image; the folder image stops at the first level.
        const struct {
            QTreeWidgetItem* node;
            QImage normal;
        } nodes[] = {{root, folder},
                     {entryNode->parent()->parent(), folder},   // first level
                     {entryNode->parent(), entry},              // second level
                     {entryNode, entry}};
        for (const auto& n : nodes) {
            QVERIFY(n.node);
            const QIcon icon = n.node->icon(0);
            QCOMPARE(icon.pixmap(16, QIcon::Normal).toImage(), n.normal);
            // QIcon keeps separate pixmaps for each mode, so the selected look can be read without
            // selecting the node.
            QCOMPARE(icon.pixmap(16, QIcon::Selected).toImage(), entry);
        }
        if (const QString dir = qEnvironmentVariable("QR_SHOT_DIR"); !dir.isEmpty()) {
            // Opens each ancestor, so that the entry and its folder are visible in the saved
            // picture.
            for (QTreeWidgetItem* p = entryNode->parent(); p; p = p->parent()) p->setExpanded(true);
            main->TreeView1->setCurrentItem(entryNode->parent()->parent());
            main->TreeView1->grab().save(dir + "/menu_selected.png");
        }
    }

    void settingsAndMinusLevelOnRefresh()
    {
        {
            // The inner block destroys the QSettings object, which writes the values to disk
            // before setModuleFuncs() reads the file.
            QSettings ini(paths::inBin("Sys_set.ini"), QSettings::IniFormat);
            ini.setValue("tp_set/IP", "127.0.0.1:4632");
            // Split at the first asterisk alone: "300*400*2" gives the width "300" and leaves
            // "400*2" as the height.
            ini.setValue("tp_set/size", "300*400*2");
            ini.setValue("Dy_set/Num", "25");
        }
        // The row says 'admin' while the login is "Admin", and its level 2 is still expected in
        // the session.
        db::execute("insert into Oper_Fhlx(syscode,Emp_Code,Fhlx,flag) values('1','admin','2','0')");
        main->setModuleFuncs();
        QCOMPARE(core::session().TpSet.PicIP, QString("127.0.0.1:4632"));
        QCOMPARE(core::session().TpSet.PicWidth, QString("300"));
        QCOMPARE(core::session().TpSet.PicHeight, QString("400*2"));
        QCOMPARE(core::session().TpSet.PrintNum, QString("25"));
        QCOMPARE(core::session().Switches.FhlxLevel, QString("2"));
    }

    void doubleClickOpensByCaptionAndGroup()
    {
        main->setModuleFuncs();
        main->TreeView1DblClick(node("商品入库单"));
        QCOMPARE(children(), QStringList({"商品入库单"}));
        QCOMPARE(main->Lbl_FrmName->text(), QString("[商品入库单]"));
        // Folders, groups and the root open nothing; a window not built opens nothing.
        for (const char* c : {"进销存管理", "商品管理", "【超市收银系统】", "商品品检单", "商品计划单"})
            main->TreeView1DblClick(node(c));
        // Still 1 from the goods receipt window opened first: none of the five nodes in the loop
        // built a counted window.
        QCOMPARE(g_made, 1);
        QCOMPARE(children().size(), 1);
    }

    // The menu works from the keyboard: Enter on an entry opens it, as a double click does.
    void enterOnAnEntryOpensIt()
    {
        main->setModuleFuncs();
        main->TreeView1->setFocus();
        main->TreeView1->setCurrentItem(node("商品入库单"));
        QTest::keyClick(main->TreeView1, Qt::Key_Return);
        QCOMPARE(children(), QStringList({"商品入库单"}));
        QCOMPARE(g_made, 1);
        // A double click opens once: the open window comes to the front, no second one is made.
        for (QTreeWidgetItem* p = node("商品入库单")->parent(); p; p = p->parent()) p->setExpanded(true);
        // visualItemRect() gives a usable rectangle only for an item whose ancestors are expanded.
        // The click goes to the viewport because that is the widget receiving an item view's mouse
        // events, and the rectangle is in its coordinates.
        main->TreeView1->scrollToItem(node("商品入库单"));
        QTest::mouseDClick(main->TreeView1->viewport(), Qt::LeftButton, {},
                           main->TreeView1->visualItemRect(node("商品入库单")).center());
        QCOMPARE(g_made, 1);
        QCOMPARE(children(), QStringList({"商品入库单"}));
    }

    void oneInstancePerWindowClass()
    {
        main->OpenModule("转账单", "财务管理");
        // ChildFound is 0 when the search met no open window of the class and -1 when it met one.
        QCOMPARE(main->ChildFound, 0);
        main->OpenModule("商品入库单", "商品管理");
        QCOMPARE(main->Lbl_FrmName->text(), QString("[商品入库单]"));
        // Another caption of the same window brings the open one to the front.
        main->OpenModule("存款单", "收银管理");
        QCOMPARE(main->ChildFound, -1);
        // The transfer slip made 1 and the goods receipt 2; 存款单 found the open transfer slip, so
        // the count stays at 2.
        QCOMPARE(g_made, 2);
        QCOMPARE(main->mdiArea()->activeSubWindow()->windowTitle(), QString("转账单"));
        QCOMPARE(main->Lbl_FrmName->text(), QString("[转账单]"));
        QVERIFY(main->setChildForm("TfrmMat_RK"));
        QCOMPARE(main->ChildFound, -1);
        // setChildForm() returns false for a class with no open window, and resets ChildFound to
        // 0.
        QVERIFY(!main->setChildForm("TfrmBaseMats"));
        QCOMPARE(main->ChildFound, 0);
        QCOMPARE(g_made, 2);
    }

    void modalWindowsOneAfterTheOther()
    {
        ScriptedAnswerer a;
        QStringList seen;
        auto answer = [&](QDialog* d) {
            seen << d->windowTitle();
            return int(QDialog::Accepted);
        };
        // One callback is queued for each dialog expected, here two.
        a.dialogs = {answer, answer};
        main->OpenModule("Pos零售", "收银管理");
        // The lower-case "pos零售" opens the same window as "Pos零售". The titles in "seen" come from
        // the dialog itself, hence two equal ones.
        main->OpenModule("pos零售", "收银管理");
        QCOMPARE(seen, QStringList({"Pos零售", "Pos零售"}));
        // Two opens make two dialogs: a modal window is built anew each time, where an MDI window
        // is reused.
        QCOMPARE(g_made, 2);
        QVERIFY(children().isEmpty());
        QVERIFY(!main->findChild<TfrmMat_XchuPos*>());
    }

    void backupAndRestoreGoThroughTheHook()
    {
        {
            // the main window's own hook asks for the file; a cancelled dialog does nothing
            ScriptedAnswerer a;
            main->OpenModule("数据备份", "权限管理");
            main->OpenModule("恢复数据", "权限管理");
            // the caption under another group opens nothing
            main->OpenModule("数据备份", "收银管理");
            // Three calls but two titles: the third call, with the caption under the wrong group,
            // raised no dialog. The empty "shown" list below means that cancelling brought no
            // message either.
            QCOMPARE(a.dialogTitles, QStringList({"数据备份", "恢复数据"}));
            QVERIFY(a.shown.isEmpty());
        }
        QVERIFY(children().isEmpty());
    }

    void maintenanceKeysReachTheMainWindowUnlessLocked()
    {
        ScriptedAnswerer a;
        QTest::keyClick(main->TreeView1, Qt::Key_V, Qt::AltModifier);
        QCOMPARE(a.texts().size(), 1);
        QVERIFY(a.lastText().startsWith("版本日期："));
        main->Spbtn_SuoPing->click();
        QTest::keyClick(main->TreeView1, Qt::Key_V, Qt::AltModifier);
        // Still 1, the message from before the lock: the second Alt+V showed nothing.
        QCOMPARE(a.texts().size(), 1);
    }

    // A key that a business window takes for itself stays there; the main window's key fires
    // only where nothing took it, inside a business window as well as in the menu.
    void businessWindowKeysComeBeforeTheMainWindows_data()
    {
        // "where" is the object name of the widget that gets the key, "key" is pressed together
        // with Alt, and "shown" is the whole text of the one message expected. Alt+O shows the
        // point: in the grid it answers 开启可变列宽！, while in the edit box or the menu it reaches the
        // main window and asks 有效密码:.
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("shown");
        QTest::newRow("grid Alt+O") << "DBGridEh1" << int(Qt::Key_O) << "开启可变列宽！";
        QTest::newRow("grid Alt+R") << "DBGridEh1" << int(Qt::Key_R) << "ini文件不存在或当前配置不存在！";
        QTest::newRow("grid Alt+Delete") << "DBGridEh1" << int(Qt::Key_Delete) << "删除当前配置失败！";
        QTest::newRow("grid Alt+V, not the grid's") << "DBGridEh1" << int(Qt::Key_V) << "版本日期：2016-04-04";
        QTest::newRow("edit box Alt+O") << "EdtNo" << int(Qt::Key_O) << "有效密码:";
        QTest::newRow("menu Alt+O") << "TreeView1" << int(Qt::Key_O) << "有效密码:";
        QTest::newRow("menu Alt+R") << "TreeView1" << int(Qt::Key_R) << "是否确认关闭所有窗体,重新打开软件";
    }
    void businessWindowKeysComeBeforeTheMainWindows()
    {
        QFETCH(QString, where);
        QFETCH(int, key);
        QFETCH(QString, shown);
        // A fixed date makes the Alt+V text predictable: 版本日期：2016-04-04.
        core::session().UserMode.VerDate = "2016-04-04";
        int restarts = 0;
        // Counts the restart requests in place of a real restart, which would take the test
        // process with it.
        main->hotKeyHooks.restarter = [&] { ++restarts; return false; };
        QWidget* doc = main->ShowMDIForm1("TfrmGridDoc");
        QVERIFY(doc);
        // The tree belongs to the main window; the other targets are children of the opened
        // document.
        QWidget* target = where == "TreeView1" ? main->TreeView1 : doc->findChild<QWidget*>(where);
        QVERIFY(target);
        // The main window is activated and the target focused first, so that the key arrives as it
        // would for a person typing there.
        main->activateWindow();
        target->setFocus();
        ScriptedAnswerer a;
        QTest::keyClick(target, Qt::Key(key), Qt::AltModifier);
        QCOMPARE(a.texts(), QStringList{shown});
        // No answer is queued, so the confirmation takes the ScriptedAnswerer's default, which
        // lets the restart go on. The one row whose text starts with 是否确认 therefore counts 1 and
        // the others 0.
        QCOMPARE(restarts, shown.startsWith("是否确认") ? 1 : 0);
    }

    // A refresh that fails part way shows the nodes read before the failure and says why.
    void menuRefreshFailingPartWayKeepsWhatWasRead()
    {
        // This complete build supplies the folder name and group count that the broken refresh is
        // compared with. More than two folders are needed, or stopping in the second would not
        // show as a shorter tree.
        main->setModuleFuncs();
        QTreeWidgetItem* root = main->TreeView1->topLevelItem(0);
        QVERIFY(root->childCount() > 2);
        const QString firstFolder = root->child(0)->text(0);
        const int firstGroups = root->child(0)->childCount();
        QVERIFY(firstGroups > 0);
        // The entries of the second folder's first group can no longer be read.
        const QString group = db::text(db::scalar(
            "select SN from Modules where ParentID = (select SN from Modules where ParentID='0' and syscode='1' "
            "order by Sort limit 1 offset 1) and syscode='1' order by Sort limit 1"));
        QVERIFY(!group.isEmpty());
        // An expression that parses but fails when a row is evaluated: 'x' followed by SN is
        // neither an integer nor valid JSON. Each form suits the database in use.
        const QString broken = qrtest::onPostgres() ? "CAST(CAST('x' || SN AS integer) AS text)" : "json('x' || SN)";
        // The table moves aside and a view takes its name, so the menu code runs its usual queries
        // unchanged. The CASE evaluates the failing expression just for rows under the chosen
        // group; other rows read normally. The casts make both branches text.
        db::execute("alter table Modules rename to Modules_rows");
        db::execute("create view Modules as select SN, ParentID, syscode, Sort, case when ParentID = '" + group
                    + "' then " + broken + " else CAST(Frm_Name AS text) end as Frm_Name from Modules_rows");

        ScriptedAnswerer a;
        main->SpeedButton1->click();
        QCOMPARE(a.shown.size(), 1);
        QCOMPARE(a.shown.last().caption, QString("错误"));
        root = main->TreeView1->topLevelItem(0);
        QCOMPARE(root->text(0), QString("【超市收银系统】"));
        // The tree is read depth first: the first folder is complete, the failure comes inside the
        // second, and later folders are never reached, hence 2.
        QCOMPARE(root->childCount(), 2);
        QCOMPARE(root->child(0)->text(0), firstFolder);
        QCOMPARE(root->child(0)->childCount(), firstGroups);
        QVERIFY(root->child(0)->child(0)->childCount() > 0);
        // The group's own row was read before its entries failed, so the second folder has one
        // group with nothing under it.
        QCOMPARE(root->child(1)->childCount(), 1);
        QCOMPARE(root->child(1)->child(0)->childCount(), 0);
        QVERIFY(root->isExpanded());
    }

    void closingTheFrontOfTwoMaximisedShowsTheSecond()
    {
        // The main window's close button shows while the active child is maximised, so it starts
        // hidden with no child open.
        QVERIFY(main->Spbtn_close->isHidden());
        main->OpenModule("转账单", "财务管理");
        main->OpenModule("商品入库单", "商品管理");
        main->mdiArea()->activeSubWindow()->showMaximized();
        QCOMPARE(main->Lbl_FrmName->text(), QString("[商品入库单]"));
        QVERIFY(!main->Spbtn_close->isHidden());
        main->Spbtn_close->click();
        // The label changes during the click itself, while the closed frame may need the event
        // loop to finish, hence the retrying check below.
        QCOMPARE(main->Lbl_FrmName->text(), QString("[转账单]"));
        QTRY_COMPARE(children(), QStringList({"转账单"}));
        main->Spbtn_close->click();
        QTRY_VERIFY(children().isEmpty());
        // 我的工作台 is the caption shown when no business window is open.
        QCOMPARE(main->Lbl_FrmName->text(), QString("[我的工作台]"));
        QVERIFY(main->Spbtn_close->isHidden());
        main->Spbtn_close->click();   // no child: nothing
        QCOMPARE(main->Lbl_FrmName->text(), QString("[我的工作台]"));
    }

    void historyPopupListsChildrenByCaption()
    {
        main->RebuildHisForm();
        // With no children the popup is wholly empty; even 全部关闭 is left out.
        QVERIFY(main->PopHisForm->actions().isEmpty());
        main->OpenModule("转账单", "财务管理");
        main->OpenModule("商品入库单", "商品管理");
        // A third child with the same caption as the first (and an ampersand in none).
        main->mdiArea()->subWindowList().at(1)->setWindowTitle(QStringLiteral(" 转账单 "));
        main->RebuildHisForm();
        QStringList items;
        for (QAction* a : main->PopHisForm->actions()) items << a->text();
        // The padded title " 转账单 " is listed trimmed. 全部关闭 comes last, after the children.
        QCOMPARE(items, QStringList({"转账单", "转账单", "全部关闭"}));
        // Either item with that caption shows the first child that carries it.
        QMdiSubWindow* first = main->mdiArea()->subWindowList().at(0);
        // With the second child minimised, the check below requires the window that comes up to be
        // unminimised.
        main->mdiArea()->subWindowList().at(1)->showMinimized();
        main->PopHisForm->actions().at(1)->trigger();
        QCOMPARE(main->mdiArea()->activeSubWindow()->windowTitle().trimmed(), QString("转账单"));
        QVERIFY(!main->mdiArea()->activeSubWindow()->isMinimized());
        Q_UNUSED(first);
        main->PopHisForm->actions().last()->trigger();
        QTRY_VERIFY(children().isEmpty());
        QCOMPARE(main->Lbl_FrmName->text(), QString("[我的工作台]"));
    }

    void lockDisablesSevenControlsUntilUnlocked()
    {
        main->setModuleFuncs();
        main->OpenModule("转账单", "财务管理");
        main->Spbtn_SuoPing->click();
        for (QWidget* w : sevenControls()) QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        QVERIFY(main->SpeedButton2->isEnabled());
        // The lock is itself an MDI child, which is why its parent widget is a QMdiSubWindow and
        // can be asked to close below.
        auto* lock = main->findChild<TfrmLock*>();
        QVERIFY(lock);
        // Its frame does not close it.
        qobject_cast<QMdiSubWindow*>(lock->parentWidget())->close();
        QVERIFY(main->findChild<TfrmLock*>());
        QVERIFY(!main->Spbtn_SuoPing->isEnabled());
        // A wrong password keeps the lock.
        ScriptedAnswerer a;
        lock->Edit1->setText("wrong");
        lock->btnUnLock->click();
        QCOMPARE(a.lastText(), QString("解锁密码错误"));
        QVERIFY(!main->TreeView1->isEnabled());
        lock->Edit1->setText(qrtest::adminPassword());
        lock->btnUnLock->click();
        for (QWidget* w : sevenControls()) QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
        // The lock window is deleted through the event loop, so its disappearance is awaited while
        // the controls are checked at once.
        QTRY_VERIFY(!main->findChild<TfrmLock*>());
        QCOMPARE(main->Lbl_FrmName->text(), QString("[转账单]"));
    }

    void passwordButtonOpensTheDialog()
    {
        ScriptedAnswerer a;
        QStringList seen;
        a.dialogs = {[&](QDialog* d) {
            // Comparing the class name through the meta object identifies the dialog without
            // needing its header. Rejecting it leaves the password as it was.
            seen << d->metaObject()->className();
            return int(QDialog::Rejected);
        }};
        main->spbtn_pwd->click();
        QCOMPARE(seen, QStringList({"TFrmSys_gxPwd"}));
    }

    void statusLineFollowsTheServerClock()
    {
        // SysTimerTimer() shows this time as it stands: midnight set here appears as 00:00:00.
        // Month and day carry no leading zero, and TickCount goes from 5 to 6.
        core::session().ServerTime = QDateTime(QDate(2027, 1, 1), QTime(0, 0, 0));
        main->TickCount = 5;
        main->SysTimerTimer();
        QCOMPARE(main->Label3->text(), QString("操作员: Admin(Admin)  2027年1月1日 星期五 00:00:00"));
        QCOMPARE(main->TickCount, 6);
        // The 600th tick reads the server's clock again.
        main->TickCount = 600;
        main->SysTimerTimer();
        // The session held 1 January 2027 until now, so the server's date here shows that it was
        // read again. Only the date is compared, as the seconds may move between the two reads.
        // TickCount starts over at 1 instead of reaching 601.
        QCOMPARE(core::session().ServerTime.date(), db::serverNow().date());
        QCOMPARE(main->TickCount, 1);
    }

    // A sync that fails (the server away) leaves the clock running on its own ticks, and it
    // asks again until the server answers: the day the desks take from it follows the server.
    void clockRunsOnAfterAFailedSync()
    {
        // One clock serves the whole run, so changes made to it here would carry over into later
        // tests.
        ServerClock& clock = ServerClock::instance();
        auto* retry = clock.findChild<QTimer*>("serverClockRetry");
        QVERIFY(retry);
        const int every = retry->interval();
        // Runs on every way out, including the early return of a failed QVERIFY, and so restores
        // the server and the retry interval in either case.
        const auto back = qScopeGuard([=] {
            db::fault::setServerAway(false);
            retry->setInterval(every);
        });
        qrtest::serverGoesAway();
        bool failed = false;
        try {
            clock.sync();
        } catch (const db::DbError&) {
            failed = true;
        }
        QVERIFY(failed);
        // After the failure both timers run: one keeps counting seconds, the other keeps asking
        // the server.
        QVERIFY(clock.timer()->isActive());
        QVERIFY(retry->isActive());
        // One second before midnight, so a single tick must carry into the next day: 1 January
        // 23:59:59 becomes 2 January 00:00:00.
        core::session().ServerTime = QDateTime(QDate(2027, 1, 1), QTime(23, 59, 59));
        clock.tick();
        QCOMPARE(core::session().ServerTime, QDateTime(QDate(2027, 1, 2), QTime(0, 0, 0)));

        db::fault::setServerAway(false);
        // start(10) also changes the timer's interval, so the test need not wait the usual time.
        // The scope guard puts the old interval back.
        retry->start(10);
        QTRY_COMPARE(core::session().ServerTime.date(), db::serverNow().date());
        QVERIFY(clock.timer()->isActive());
        // The first sync that succeeds stops the retries.
        QVERIFY(!retry->isActive());
    }

    // The program frozen for seconds (a long wait, a box that held the loop): the next tick
    // puts the clock where the server's is, not one second on.
    void clockCatchesUpAfterAFreeze()
    {
        ServerClock& clock = ServerClock::instance();
        clock.sync();
        const QDateTime synced = core::session().ServerTime;
        // Sleeping in this thread keeps the event loop from running, so no timer fires for 2.3
        // seconds, as in a real freeze.
        QThread::msleep(2300);
        clock.tick();
        const qint64 gone = synced.secsTo(core::session().ServerTime);
        // 2300 ms is 2 whole seconds; 3 is accepted too, for rounding and a slow machine. A clock
        // that just added one per tick would give 1 and fail.
        QVERIFY2(gone >= 2 && gone <= 3, qPrintable(QString::number(gone)));
        // On time, a tick is a second.
        clock.tick();
        QCOMPARE(synced.secsTo(core::session().ServerTime), gone + 1);
    }

    // While the program waits for the server or another desk inside a transaction, its timers
    // wait and nothing but paints runs: the status bar's clock goes on all the same.
    void clockGoesOnDuringAWait()
    {
        ServerClock::instance().sync();
        main->SysTimer()->start();
        const QTime before = core::session().ServerTime.time();
        {
            db::Transaction t;
            QElapsedTimer waited;
            waited.start();
            // Imitates a wait on the server: no events are processed here, so the status bar can
            // move on only through the repeated lockWaiting() calls.
            while (waited.elapsed() < 2300) {
                db::lockWaiting(true, db::WaitFor::ServerAnswer);
                QThread::msleep(20);
            }
        }
        // The last eight characters of the label are the time, hh:mm:ss. They are read before the
        // wait is ended below, so this is what was shown during it.
        const QTime shown = QTime::fromString(main->Label2->text().right(8), "hh:mm:ss");
        db::lockWaiting(false, db::WaitFor::ServerAnswer);
        QVERIFY2(shown.isValid(), qPrintable(main->Label2->text()));
        const int gone = before.secsTo(shown);
        QVERIFY2(gone >= 2 && gone <= 3, qPrintable(QString::number(gone)));
    }

    void dividerFoldsTheMenuPanelInTheSplitter()
    {
        main->setModuleFuncs();
        FIND(QSplitter, splitter, main.get(), "Splitter1");
        // The menu panel must be the splitter's first widget, because the widths below are read
        // from sizes().at(0).
        QCOMPARE(splitter->widget(0), main->Panel4);
        QVERIFY(splitter->widget(1)->isAncestorOf(main->mdiArea()));
        const int open = main->Panel4->width();
        QVERIFY(open >= main->Panel4->minimumWidth());
        QList<int> widths{open};
        QList<Qt::ArrowType> arrows{main->Image5->arrowType()};
        for (int i = 0; i < 3; ++i) {
            // Three clicks fold, unfold and fold again. A folded panel has width 0 and a right
            // arrow; unfolding returns it to its former width.
            main->Image5->click();
            widths << splitter->sizes().at(0);
            arrows << main->Image5->arrowType();
        }
        QCOMPARE(widths, QList<int>({open, 0, open, 0}));
        QCOMPARE(arrows, QList<Qt::ArrowType>({Qt::LeftArrow, Qt::RightArrow, Qt::LeftArrow, Qt::RightArrow}));
        // Dragged wider, it unfolds to where it was dragged.
        main->Image5->click();
        // The loop left the panel folded, so the click above opened it. The 60 pixels added here
        // are taken from the neighbour, keeping the total the same. The next two clicks fold and
        // unfold it.
        splitter->setSizes({open + 60, splitter->sizes().at(1) - 60});
        main->Image5->click();
        main->Image5->click();
        QCOMPARE(splitter->sizes().at(0), open + 60);
    }

    // Every caption, each group opened, shows whole in the menu panel as the main window opens.
    void menuCaptionsFitThePanel()
    {
        main->setModuleFuncs();
        main->TreeView1->expandAll();
        // Lets the expansion and layout settle before rectangles are measured.
        QApplication::processEvents();
        QTreeWidget* tree = main->TreeView1;
        const QFontMetrics fm(tree->font());
        const int icon = tree->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, tree);
        QStringList cut;
        int third = 0;
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            QTreeWidgetItem* item = *it;
            // Three ancestors mean a third-level entry: group, folder and root stand above it.
            if (item->parent() && item->parent()->parent() && item->parent()->parent()->parent()) ++third;
            const QRect r = tree->visualItemRect(item);
            // Indent, icon and text must end within the viewport. For example, a left edge of 60,
            // an icon of 16 and a text of 120 need a viewport at least 196 wide.
            if (r.left() + icon + fm.horizontalAdvance(item->text(0)) > tree->viewport()->width()) cut << item->text(0);
        }
        // Guards against a nearly empty tree, in which no caption would be cut because hardly any
        // were measured.
        QVERIFY(third > 20);
        QVERIFY(node("供应商维护") && node("备注说明"));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(", ")));
        QCOMPARE(tree->horizontalScrollBar()->maximum(), 0);
    }

    void businessWindowsOpenMaximised()
    {
        main->OpenModule("转账单", "财务管理");
        QMdiSubWindow* first = main->mdiArea()->activeSubWindow();
        QVERIFY(first->isMaximized());
        // A maximised child fills the viewport of the MDI area exactly.
        QCOMPARE(first->geometry(), main->mdiArea()->viewport()->rect());
        for (QToolButton* b : {main->Spbtn_min, main->Spbtn_max, main->Spbtn_close}) QVERIFY(!b->isHidden());
        main->OpenModule("商品入库单", "商品管理");
        QVERIFY(main->mdiArea()->activeSubWindow()->isMaximized());
        QCOMPARE(front(), QString("商品入库单"));
        // "还原" gives the size the window asked for.
        main->Spbtn_max->click();
        QVERIFY(!main->mdiArea()->activeSubWindow()->isMaximized());
        QCOMPARE(main->mdiArea()->activeSubWindow()->widget()->size(), QSize(420, 260));
        // A restored child hides the main window's close button again.
        QVERIFY(main->Spbtn_close->isHidden());
    }

    // Closing the front window brings back the one that was in front before it, not the
    // next one by opening order.
    void closingBringsBackThePreviousFront()
    {
        main->OpenModule("转账单", "财务管理");
        main->OpenModule("商品入库单", "商品管理");
        main->OpenModule("商品领料单", "商品管理");
        main->OpenModule("存款单", "收银管理");   // 转账单 again, to the front
        QCOMPARE(front(), QString("转账单"));
        main->Spbtn_close->click();
        QTRY_COMPARE(children().size(), 2);
        // Opened in the order 转账单, 商品入库单, 领料单, with 转账单 then brought back to the front. Closing it
        // must show 领料单, the previous front, not 商品入库单, the next one opened.
        QCOMPARE(front(), QString("领料单"));
        QCOMPARE(main->Lbl_FrmName->text(), QString("[领料单]"));
        QVERIFY(main->mdiArea()->activeSubWindow()->isMaximized());
        // These two calls make 商品入库单 and then 领料单 the front, so closing 领料单 has to return to
        // 商品入库单.
        main->setChildForm("TfrmMat_RK");
        main->setChildForm("TfrmMat_LL");
        main->Spbtn_close->click();
        QTRY_COMPARE(children(), QStringList{"商品入库单"});
        QCOMPARE(front(), QString("商品入库单"));
    }

    // A window's own close button takes its frame along; a refused close keeps both.
    void ownCloseButtonClosesTheFrame_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<bool>("refuse");
        QTest::newRow("operation log") << "TfrmTLogoperQ" << false;
        QTest::newRow("hidden on close") << "TfrmSelfClose" << false;
        QTest::newRow("refused") << "TfrmSelfClose" << true;
    }
    void ownCloseButtonClosesTheFrame()
    {
        QFETCH(QString, cls);
        QFETCH(bool, refuse);
        // Set before the window is opened and clicked; the last line of the test sets it back for
        // the tests that follow.
        TfrmSelfClose::refuse = refuse;
        // A second window gives the area something to fall back to when the one under test closes.
        main->OpenModule("转账单", "财务管理");
        QWidget* w = main->ShowMDIForm1(cls);
        QVERIFY(w);
        const QString caption = w->windowTitle();
        FIND(QToolButton, close, w, "BtnClose");
        QTest::mouseClick(close, Qt::LeftButton);
        const QStringList want = refuse ? QStringList{"转账单", caption} : QStringList{"转账单"};
        QTRY_COMPARE(children(), want);
        // In the refused row the list is already right at the first look, so the retrying check
        // passes at once. The pause and second look catch a frame that goes away late.
        QTest::qWait(20);
        QCOMPARE(children(), want);
        main->RebuildHisForm();
        QStringList items;
        for (QAction* a : main->PopHisForm->actions()) items << a->text();
        // The popup lists the children newest first. With a refused close that is 自关窗体, 转账单, 全部关闭.
        QCOMPARE(items, QStringList(want.crbegin(), want.crend()) << "全部关闭");
        QCOMPARE(front(), want.last());
        // Opened again: one copy.
        main->ShowMDIForm1(cls);
        // After an accepted close the window opens again once; after a refused one the copy still
        // open is used.
        QCOMPARE(children().count(caption), 1);
        TfrmSelfClose::refuse = false;
    }

    // A restore closes the business windows (they may show rows it removed); a backup or a
    // cancelled restore leaves them.
    void restoreClosesTheOpenWindows()
    {
        core::session().ServerInfo.DbName = db::settings().database;
        ScriptedAnswerer a;
        const QString file = qrtest::programDir() + "/b.dat";
        // Each file dialog takes one queued path, so the path is added again before each of the
        // three calls.
        a.files << file;
        main->OpenModule("转账单", "财务管理");
        main->OpenModule("商品入库单", "商品管理");
        main->OpenModule("数据备份", "权限管理");
        QCOMPARE(a.lastText(), QString("备份数据成功"));
        QCOMPARE(children().size(), 2);

        a.files << file;
        // Refuses the confirmation. The next restore queues no answer, so the default applies and
        // it goes ahead.
        a.answers << ui::Answer::Cancel;
        main->OpenModule("恢复数据", "权限管理");
        QCOMPARE(a.lastText(), QString("确认恢复数据库?"));
        QCOMPARE(children().size(), 2);

        a.files << file;
        main->OpenModule("恢复数据", "权限管理");
        QCOMPARE(a.lastText(), QString("恢复数据成功"));
        // The windows are hidden as soon as the restore returns, while their frames leave the MDI
        // list later, hence the retrying check below.
        QVERIFY(children().isEmpty());
        QCOMPARE(main->Lbl_FrmName->text(), QString("[我的工作台]"));
        QVERIFY(main->Spbtn_close->isHidden());
        QTRY_VERIFY(main->mdiArea()->subWindowList().isEmpty());
        // The area must still work after the restore: a business window can be opened again.
        main->OpenModule("转账单", "财务管理");
        QCOMPARE(children(), QStringList{"转账单"});
    }

    void screenshot()
    {
        main->setModuleFuncs();
        main->TreeView1->topLevelItem(0)->child(1)->setExpanded(true);
        main->TreeView1->topLevelItem(0)->child(1)->child(0)->setExpanded(true);
        core::session().ServerTime = QDateTime(QDate(2026, 12, 12), QTime(13, 45, 0));
        main->SysTimerTimer();
        const QString dir = qEnvironmentVariable("QR_SHOT_DIR");
        // The tree and status line code above has run by now, even without a picture directory;
        // QSKIP ends the test here.
        if (dir.isEmpty()) QSKIP("set QR_SHOT_DIR to save the pictures");
        // Gives the window time to lay out and paint before it is grabbed; the later waits do the
        // same.
        QTest::qWait(50);
        main->grab().save(dir + "/main_menu.png");
        main->OpenModule("转账单", "财务管理");
        main->OpenModule("商品入库单", "商品管理");
        QTest::qWait(50);
        main->grab().save(dir + "/main_maximised.png");
        main->Spbtn_max->click();
        // Moving the restored child leaves the other one visible behind it in the last picture.
        main->mdiArea()->activeSubWindow()->move(120, 90);
        QTest::qWait(50);
        main->grab().save(dir + "/main_two_children.png");
    }
};

// Supplies the program's entry point for this test class. The .moc include after it is needed
// because a class with Q_OBJECT is defined in a .cpp file, so its generated code has to be
// compiled here.
QR_TEST_MAIN(TestFrmMain)
#include "tst_frmmain.moc"
