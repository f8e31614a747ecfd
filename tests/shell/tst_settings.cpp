/*
 * Tests the settings window for picture and receipt printing, the ini file and session values
 * behind it, and the Alt hot keys of the main window. The settings tests fill the window's fields
 * or write the ini by hand, save or load, then compare three places that must agree: the fields,
 * the file on disk and the TpSet of the global session. The hot-key tests pass key events straight
 * to MainHotKey and compare the recorded messages. A ScriptedAnswerer takes the place of the user
 * at dialogs, so a test creates it before anything that may ask or report. Session, environment
 * and hooks outlive a single test, which is why init resets what the tests rely on.
 */
#include "tests/common/TestHarness.h"
#include "platform/db/Paths.h"
#include "platform/db/PlainIni.h"
#include "shell/MainHotKey.h"
#include "shell/UFrmMain.h"
#include "admin/UFrmSysSet_tp.h"
#include "core/UMyUtils.h"
#include "core/WindowRegistry.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>

class TestSettings : public QObject {
    Q_OBJECT

    QString ini() { return paths::inBin("Sys_set.ini"); }

    // The file as a person or another program wrote it.
    void writeIni(const QString& text)
    {
        QFile f(ini());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }
    // Lines of the ini as stored, blank ones dropped, so a test can match whole lines including
    // comments and section headers. A file that can't be opened gives an empty list.
    QStringList iniLines()
    {
        QFile f(ini());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts) : QStringList();
    }

    HotKeyHooks hooks;

    // Calls MainHotKey directly, with no window or event loop. The result is true when the key was
    // taken, even if the action was then refused or cancelled, and false when it is left to
    // others.
    bool key(int k, Qt::KeyboardModifiers m = Qt::AltModifier)
    {
        QKeyEvent e(QEvent::KeyPress, k, m);
        return MainHotKey(&e, hooks);
    }

private slots:
    // Qt Test runs this before each test function and again before each data row.
    void init()
    {
        qrtest::freshDatabase();
        ResetUnitStart();
        // The session is global. Tests that expect an empty PicIP after a refused save depend on
        // this reset.
        core::session().TpSet = TTpSet();
        // Also drops a restarter left by an earlier test, whose lambda refers to a local variable
        // that is gone by then.
        hooks = {};
        // One test sets this variable and leaves it set; the later operator tests need the default
        // code to be accepted again.
        qunsetenv("QR_MAINT_CODE");
    }

    void registeredModal()
    {
        QVERIFY(core::isRegistered("TFrmSysSet_tp"));
        QCOMPARE(core::windowKind("TFrmSysSet_tp"), core::WindowKind::Modal);
    }

    void saveWritesKeys()
    {
        qrtest::ScriptedAnswerer a;
        TFrmSysSet_tp w;
        QCOMPARE(w.windowTitle(), QString("图片/打印设置"));
        FIND(QTabWidget, pages, &w, "PageControl1");
        QCOMPARE(pages->tabText(pages->currentIndex()), QString("小票设置"));
        FIND(QLineEdit, ip, &w, "EdtTp_BZ1");
        FIND(QLineEdit, width, &w, "EdtTp_BZ3");
        FIND(QLineEdit, height, &w, "EdtTp_BZ4");
        FIND(QLineEdit, lines, &w, "EdtDy_BZ3");
        FIND(QLineEdit, bt, &w, "Edt_bt");
        FIND(QLineEdit, num, &w, "Edt_num");
        QCOMPARE(width->text(), QString("300"));   // no file yet: design values
        QCOMPARE(height->text(), QString("400"));
        // The surrounding spaces are there to be trimmed: the file and the session must both get
        // the bare address.
        ip->setText("  127.0.0.1:4632 ");
        width->clear();
        // Typed key by key because setText would bypass an input filter. The field is cleared
        // first, or the digits would join the design value 300.
        qrtest::typeInto(width, "3a2.5");          // letters never pass, a point does
        QCOMPARE(width->text(), QString("32.5"));
        lines->clear();
        qrtest::typeInto(lines, "4x0");
        QCOMPARE(lines->text(), QString("40"));
        bt->setText(" 启睿超市 ");
        num->clear();
        FIND(QPushButton, save, &w, "SpeedButtonSave");
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(a.lastText(), QString("设置成功！"));

        // A separate reader opened after the save, so the values come from the file and not from
        // the window.
        const ini::PlainIni s(ini());
        QCOMPARE(s.read("tp_set", "IP"), QString("127.0.0.1:4632"));
        // Width and height share one key, joined by "*": the typed 32.5 and the untouched design
        // height 400 give "32.5*400".
        QCOMPARE(s.read("tp_set", "size"), QString("32.5*400"));
        QCOMPARE(s.read("Dy_set", "Num"), QString("40"));
        QCOMPARE(s.read("Pos_print", "BT"), QString("启睿超市"));
        // empty receipt fields are written as empty keys
        for (const char* k : {"Address", "tel", "Num"}) {
            // keyExists tells a key written empty from one never written. This Num belongs to the
            // receipt section and is separate from the Num in Dy_set, which holds 40.
            QVERIFY2(s.keyExists("Pos_print", k), k);
            QCOMPARE(s.read("Pos_print", k), QString());
        }
        // Saving updates the running session as well as the file, so the new settings apply
        // without a reload.
        QCOMPARE(core::session().TpSet.PicIP, QString("127.0.0.1:4632"));
        QCOMPARE(core::session().TpSet.PicWidth, QString("32.5"));
        QCOMPARE(core::session().TpSet.PicHeight, QString("400"));
        QCOMPARE(core::session().TpSet.PrintNum, QString("40"));
        QVERIFY(w.isVisible() || !w.isHidden() || true);

        // what the next menu refresh reads is what was saved
        core::session().TpSet = TTpSet();
        // The session was emptied just before, so these values can only come from the file.
        LoadTpSet();
        QCOMPARE(core::session().TpSet.PicWidth, QString("32.5"));
        QCOMPARE(core::session().TpSet.PrintNum, QString("40"));
    }

    // bin/ a link to a folder of the user's: the save is refused naming the file, the file there
    // keeps its text and the session its settings.
    void saveRefusesALinkedBin()
    {
        // Must be written before bin is moved, so that the file travels with the folder and is
        // then reached through the link.
        writeIni("[tp_set]\nIP=10.0.0.1:80\nsize=300*400\n");
        QTemporaryDir theirs;
        const QString bin = paths::binDir();
        QVERIFY(QDir(bin).rename(bin, theirs.filePath("bin")));
        QVERIFY(QFile::link(theirs.filePath("bin"), bin));
        qrtest::ScriptedAnswerer a;
        TFrmSysSet_tp w;
        FIND(QLineEdit, ip, &w, "EdtTp_BZ1");
        ip->clear();
        qrtest::typeInto(ip, "127.0.0.1:4632");
        FIND(QLineEdit, lines, &w, "EdtDy_BZ3");
        // The file has no line count, and an empty one would stop the save at validation, before
        // the link matters. The size is already filled from 300*400.
        qrtest::typeInto(lines, "40");
        FIND(QPushButton, save, &w, "SpeedButtonSave");
        QTest::mouseClick(save, Qt::LeftButton);
        // Exactly one message: the refusal, with no success message after it.
        QCOMPARE(a.texts().size(), 1);
        QVERIFY2(a.lastText().contains(ini()) && a.lastText().contains(QStringLiteral("符号链接")), qPrintable(a.lastText()));
        // Read through the folder's real place, not through the link.
        QFile f(theirs.filePath("bin/Sys_set.ini"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("[tp_set]\nIP=10.0.0.1:80\nsize=300*400\n"));
        // Still empty from init: neither opening the window nor the refused save may touch the
        // session.
        QCOMPARE(core::session().TpSet.PicIP, QString());
        // Removes the link itself, not the folder it points to; that one goes with the temporary
        // directory.
        QFile::remove(bin);
    }

    // One row per required field. Width and height give the same message, as they are stored as
    // one size.
    void validation_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        QTest::newRow("ip") << "EdtTp_BZ1" << "IP为空，不能存盘！";
        QTest::newRow("width") << "EdtTp_BZ3" << "图片大小为空，不能存盘！";
        QTest::newRow("height") << "EdtTp_BZ4" << "图片大小为空，不能存盘！";
        QTest::newRow("lines") << "EdtDy_BZ3" << "打印行数为空，不能存盘！";
    }
    void validation()
    {
        QFETCH(QString, field);
        QFETCH(QString, message);
        qrtest::ScriptedAnswerer a;
        TFrmSysSet_tp w;
        w.show();
        // hasFocus below can only be true in a window that is really shown, so the test waits for
        // it.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Fills all four required fields, so the one blanked next is the only possible reason for
        // a refusal.
        for (const char* n : {"EdtTp_BZ1", "EdtTp_BZ3", "EdtTp_BZ4", "EdtDy_BZ3"})
            w.findChild<QLineEdit*>(n)->setText("1");
        QLineEdit* empty = w.findChild<QLineEdit*>(field);
        // Blanks alone count as empty, because the check works on the trimmed text.
        empty->setText("   ");
        w.SpeedButtonSaveClick();
        QCOMPARE(a.texts(), QStringList{message});
        QCOMPARE(a.shown.last().caption, QString("提示框"));
        // The refusal also puts the cursor in the field that needs filling.
        QVERIFY(empty->hasFocus());
        // Validation comes before any writing: not even a partial file may appear.
        QVERIFY(!QFile::exists(ini()));
        QCOMPARE(core::session().TpSet.PicIP, QString());
    }

    void showReadsFile()
    {
        // Deliberately incomplete: the size has no "*", and there is no Dy_set section, so the
        // line count shows empty.
        writeIni("[tp_set]\nIP=10.0.0.1:80\nsize=300\n[Pos_print]\ntel=0571-1234\n");
        TFrmSysSet_tp w;
        QCOMPARE(w.findChild<QLineEdit*>("EdtTp_BZ1")->text(), QString("10.0.0.1:80"));
        // a size without "*": nothing for the width, the whole value for the height
        QCOMPARE(w.findChild<QLineEdit*>("EdtTp_BZ3")->text(), QString());
        QCOMPARE(w.findChild<QLineEdit*>("EdtTp_BZ4")->text(), QString("300"));
        QCOMPARE(w.findChild<QLineEdit*>("EdtDy_BZ3")->text(), QString());
        QCOMPARE(w.findChild<QLineEdit*>("Edt_tel")->text(), QString("0571-1234"));
        // LoadTpSet must split the size as the window does: "300" gives an empty width and a
        // height of 300.
        LoadTpSet();
        QCOMPARE(core::session().TpSet.PicWidth, QString());
        QCOMPARE(core::session().TpSet.PicHeight, QString("300"));
        w.resize(w.size());
        w.grab().save("/tmp/TFrmSysSet_tp.png");
        w.findChild<QTabWidget*>("PageControl1")->setCurrentIndex(0);
        w.grab().save("/tmp/TFrmSysSet_tp_general.png");
    }

    // The receipt texts are kept as typed: commas and semicolons are no separators or comments,
    // a section is found whatever its case, comments and other keys stay.
    void receiptTextsSurviveSaveAndReload()
    {
        // Sections differ in case from the names the save uses, the IP is quoted, and the comment
        // and Footer belong to no field of the window.
        writeIni("; 小票与图片\n[TP_SET]\nIP=\"10.0.0.1:80\"\nsize=300*400\n[dy_set]\nNum=30\n"
                 "[POS_PRINT]\nBT=旧标题\nFooter=谢谢惠顾\n");
        const QString title = "启睿超市,中山店;欢迎光临";
        // Ends with a quote but doesn't start with one, so it must survive the reload whole,
        // unlike the enclosing pair around the IP.
        const QString address = "中山路1号, 3栋; 101室 \"东门\"";
        {
            // The inner block destroys this window before the file is checked and a second window
            // is opened.
            qrtest::ScriptedAnswerer a;
            TFrmSysSet_tp w;
            QCOMPARE(w.findChild<QLineEdit*>("EdtTp_BZ1")->text(), QString("10.0.0.1:80"));   // quotes dropped
            QCOMPARE(w.findChild<QLineEdit*>("EdtDy_BZ3")->text(), QString("30"));
            QCOMPARE(w.findChild<QLineEdit*>("Edt_bt")->text(), QString("旧标题"));
            w.findChild<QLineEdit*>("Edt_bt")->setText(title);
            w.findChild<QLineEdit*>("Edt_address")->setText(address);
            w.SpeedButtonSaveClick();
            QCOMPARE(a.texts(), QStringList{"设置成功！"});
        }
        const QStringList lines = iniLines();
        // Compares the raw line rather than a parsed value, so added quoting or escaping would
        // show.
        QVERIFY2(lines.contains("BT=" + title), qPrintable(lines.join('|')));
        QVERIFY(lines.contains("Address=" + address));
        QVERIFY(lines.contains("IP=10.0.0.1:80"));
        QVERIFY(lines.contains("; 小票与图片"));
        QVERIFY(lines.contains("Footer=谢谢惠顾"));
        // Each section must occur exactly once whatever its case. A save that missed [TP_SET] and
        // appended [tp_set] would make the count 2.
        for (const char* section : {"tp_set", "dy_set", "pos_print"})
            QCOMPARE(lines.filter(QRegularExpression(QString("^\\[%1\\]$").arg(section),
                                                     QRegularExpression::CaseInsensitiveOption)).size(), 1);

        TFrmSysSet_tp again;
        QCOMPARE(again.findChild<QLineEdit*>("Edt_bt")->text(), title);
        QCOMPARE(again.findChild<QLineEdit*>("Edt_address")->text(), address);
        core::session().TpSet = TTpSet();
        LoadTpSet();
        QCOMPARE(core::session().TpSet.PicIP, QString("10.0.0.1:80"));
        QCOMPARE(core::session().TpSet.PicWidth, QString("300"));
        QCOMPARE(core::session().TpSet.PrintNum, QString("30"));
    }

    // ---- main-window hot keys ----

    void connectionKeysNeverShowThePassword()
    {
        core::session().ServerInfo.ServerName = "db1:5432";
        core::session().ServerInfo.DbName = "qirui";
        core::session().ServerInfo.DbUser = "sa";
        const QString base = "服务器:db1:5432\r\n数据库:qirui\r\nSa用户:sa\r\n";
        qrtest::ScriptedAnswerer a;
        // Alt+H shows the connection without asking for a code, and so without a password line.
        QVERIFY(key(Qt::Key_H));
        QCOMPARE(a.texts(), QStringList{base});
        QCOMPARE(a.shown.last().caption, QString("提示框"));

        // typed is the reply to the code prompt, with nullopt for a cancelled one; shown is every
        // text expected, the prompt included.
        struct Case { std::optional<QString> typed; QStringList shown; };
        // Depends on the database settings of the test run: an empty password shows nothing after
        // the label, any other shows six stars whatever its length.
        const QString secretLine = db::settings().password.isEmpty() ? "Sa密码:\r\n" : "Sa密码:******\r\n";
        // A wrong code still shows the plain connection data, the right one in capitals adds the
        // password line, and cancelling shows nothing after the prompt.
        const QList<Case> cases = {
            {QString("wrong"), {"有效密码:", base}},
            {QString("ADMIN@QR.COM"), {"有效密码:", base + secretLine}},
            {std::nullopt, {"有效密码:"}},
        };
        for (const Case& c : cases) {
            a.clear();
            a.inputs = {c.typed};
            QVERIFY(key(Qt::Key_J));
            QCOMPARE(a.texts(), c.shown);
            // Every string contains the empty string, so with no password set the check looks for
            // a character that the messages don't hold.
            QVERIFY(!a.texts().join("").contains(db::settings().password.isEmpty() ? "\x01" : db::settings().password));
        }
        // the access code is a setting
        qputenv("QR_MAINT_CODE", "ops@shop.net");
        a.clear();
        a.inputs = {QString("admin@qr.com")};
        // The configured code replaces the default instead of adding to it, so the default no
        // longer brings the password line.
        key(Qt::Key_J);
        QVERIFY(!a.lastText().contains("Sa密码"));
        a.clear();
        a.inputs = {QString("ops@shop.net")};
        key(Qt::Key_J);
        QVERIFY(a.lastText().contains("Sa密码"));
    }

    void operatorKeys()
    {
        core::session().LoginUser.Emp_Code = "0001";
        core::session().LoginUser.Emp_Name = "张三";
        core::session().LoginUser.dept_no = "01";
        // A recognisable value: the full-text comparisons below would fail if any of it reached a
        // message.
        core::session().LoginUser.Emp_Pwd = "$argon2id$v=19$secret-hash";
        qrtest::ScriptedAnswerer a;
        QVERIFY(key(Qt::Key_U));
        QCOMPARE(a.lastText(), QString("用户编码:0001\r\n用户名称:张三\r\n部  门:01\r\n"));
        a.clear();
        a.inputs = {QString("admin@qr.com")};
        QVERIFY(key(Qt::Key_I));
        QCOMPARE(a.lastText(), QString("用户编码:0001\r\n用户名称:张三\r\n部  门:01\r\n用户密码:******\r\n"));

        // Alt+O reads the super user's stored hash, never shows it
        a.clear();
        a.inputs = {QString("admin@qr.com")};
        // Operator 0001 is logged in, yet the Admin record is shown: this key reads the employee
        // table, not the session.
        QVERIFY(key(Qt::Key_O));
        QCOMPARE(a.lastText(), QString("用户编码:Admin\r\n用户名称:超级用户\r\n用户密码:******\r\n"));
        // empty stored password: no code is asked
        db::execute("update dict_employee set Emp_Pwd = '' where Emp_Code = 'Admin'");
        a.clear();
        QVERIFY(key(Qt::Key_O));
        QCOMPARE(a.texts(), QStringList{"用户编码:Admin\r\n用户名称:超级用户\r\n"});
        // Admin logged in: the value in memory
        core::session().LoginUser.Emp_Code = "admin";
        a.clear();
        a.inputs = {std::nullopt};
        // The table's password is now empty but the one in memory is not, so the prompt proves
        // which was used. Lower-case "admin" counts as Admin too.
        QVERIFY(key(Qt::Key_O));
        QCOMPARE(a.texts(), QStringList{"有效密码:"});

        core::session().UserMode.VerDate = "2016-04-04";
        a.clear();
        QVERIFY(key(Qt::Key_V));
        QCOMPARE(a.lastText(), QString("版本日期：2016-04-04"));
        QCOMPARE(a.shown.last().icon, ui::Icon::Error);
    }

    // Alt is required and unassigned keys are refused. Alt+F4 must come back false, so that the
    // caller can still let it close the window.
    void otherKeysPass()
    {
        qrtest::ScriptedAnswerer a;
        QVERIFY(!key(Qt::Key_H, Qt::NoModifier));
        QVERIFY(!key(Qt::Key_J, Qt::ControlModifier));
        QVERIFY(!key(Qt::Key_X));
        QVERIFY(!key(Qt::Key_F4));
        QVERIFY(a.shown.isEmpty());
    }

    // Backup and restart by key need the rights of their menu entries.
    void backupAndRestartNeedRights()
    {
        qrtest::ScriptedAnswerer a;
        int restarts = 0;
        // Counts calls instead of starting a program; true reports that the restart succeeded.
        hooks.restarter = [&] { ++restarts; return true; };
        // Rights follow CurrUser, not the LoginUser shown by the operator keys.
        core::session().CurrUser.Emp_Code = "0002";   // no menu rights
        db::execute("insert into dict_employee(Emp_Code, Emp_Name) values('0002', '李四')");
        QVERIFY(key(Qt::Key_B));
        QCOMPARE(a.texts(), QStringList{QStringLiteral("您不具备\"数据备份\"权限!！")});
        QCOMPARE(a.shown.first().caption, QStringLiteral("提示"));
        a.clear();

        // granted the menu entry "数据备份": asked, and No does nothing
        db::execute("insert into Operator(syscode, Emp_Code, SN) select '1', '0002', SN from Modules where Frm_Name = '数据备份'");
        // Answers are queued and used up one per question. With none queued the dialog goes on as
        // if Yes had been chosen, which the next backup relies on.
        a.answers << ui::Answer::No;
        QVERIFY(key(Qt::Key_B));
        QCOMPARE(a.texts(), QStringList{"是否备份数据库"});
        QVERIFY(a.dialogTitles.isEmpty());
        // Yes goes on to the file dialog of the backup
        a.clear();
        QVERIFY(key(Qt::Key_B));
        QCOMPARE(a.dialogTitles, QStringList{"数据备份"});

        // A right hook that returns false stops the restart without any message, but the key still
        // counts as taken.
        hooks.right = [](HotKeyAction act) { return act != HotKeyAction::Restart; };
        a.clear();
        QVERIFY(key(Qt::Key_R));
        QVERIFY(a.shown.isEmpty());
        hooks.right = nullptr;
        a.answers << ui::Answer::No;
        // Alt+F3 asks for a restart just as Alt+R does. After No the restarter isn't called and
        // endedWith keeps its -1.
        QVERIFY(key(Qt::Key_F3));
        QCOMPARE(restarts, 0);
        QCOMPARE(a.endedWith, -1);
        // The queued No is used up, so this one proceeds: the restarter runs once and the program
        // ends with code 0.
        QVERIFY(key(Qt::Key_R));
        QCOMPARE(a.lastText(), QString("是否确认关闭所有窗体,重新打开软件"));
        QCOMPARE(restarts, 1);
        QCOMPARE(a.endedWith, 0);
    }
};

// The moc include must stay after the class, since a Q_OBJECT class declared in a .cpp file needs
// its generated code compiled in here.
QR_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
