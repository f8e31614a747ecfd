#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "platform/db/Password.h"
#include "shell/UFrmLogin.h"
#include "admin/UFrmSys_gxPwd.h"
#include "core/UMyUtils.h"
#include "shell/UfrmLock.h"
#include "core/Guesses.h"
#include "pos/UFrmPosLockS.h"
#include <QScopeGuard>
#include <QSignalSpy>

using qrtest::ScriptedAnswerer;

class TestLogin : public QObject {
    Q_OBJECT

    void addOperator(const QString& code, const QString& name, const QString& password,
                     const QString& stat = "0", const QVariant& counter = QVariant())
    {
        db::execute("insert into dict_employee(Emp_Code,Emp_Name,Emp_Pwd,RoleCode,Dept_No,static,counterno) "
                    "values(:c,:n,:p,'R1','D01',:s,:k)",
                    {{"c", code}, {"n", name}, {"p", pwd::hash(password)}, {"s", stat}, {"k", counter}});
    }

    // Types a code, leaves the field with Enter, types the password and presses Enter.
    void login(TFrmLogin& dlg, const QString& code, const QString& password) { qrtest::typeLogin(dlg, code, password); }

private slots:
    void init()
    {
        qrtest::freshDatabase();
        ResetUnitStart();
    }

    void adminLogsInAndFillsBothUsers()
    {
        ScriptedAnswerer a;
        TFrmLogin dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        login(dlg, "admin", qrtest::adminPassword());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(a.shown.isEmpty());
        QCOMPARE(core::session().CurrUser.Emp_Code, QString("Admin"));
        QCOMPARE(core::session().LoginUser.Emp_Code, QString("Admin"));
        QVERIFY(pwd::verify(core::session().CurrUser.Emp_Pwd, qrtest::adminPassword()));
        QVERIFY(core::session().CurrUser.Emp_Pwd != qrtest::adminPassword());
    }

    void operatorsThatMayNotLogIn_data()
    {
        QTest::addColumn<QString>("stat");
        QTest::addColumn<QVariant>("counter");
        QTest::newRow("disabled") << "1" << QVariant();
        QTest::newRow("cashier of a site") << "0" << QVariant("S01");
    }

    void operatorsThatMayNotLogIn()
    {
        QFETCH(QString, stat);
        QFETCH(QVariant, counter);
        addOperator("u1", "张三", "pw", stat, counter);
        ScriptedAnswerer a;
        TFrmLogin dlg;
        dlg.show();
        login(dlg, "u1", "pw");
        QVERIFY(a.texts().contains("用户无效或已停用。"));
        QVERIFY(a.texts().contains("用户码错误！"));
        QVERIFY(dlg.result() != QDialog::Accepted);
        QVERIFY(dlg.EdUser->text().isEmpty());
    }

    // An unknown code is told once, however the operator leaves the field, even though the
    // message box takes the activation from the dialog while it is up.
    void unknownCodeIsToldOnce_data()
    {
        QTest::addColumn<QString>("leave");
        QTest::addColumn<QStringList>("told");
        QTest::addColumn<int>("failures");
        QTest::newRow("Enter") << "enter" << QStringList{"用户无效或已停用。"} << 0;
        QTest::newRow("click into the password") << "password" << QStringList{"用户无效或已停用。"} << 0;
        QTest::newRow("登录") << "ok" << QStringList{"用户无效或已停用。", "用户码错误！"} << 1;
    }
    void unknownCodeIsToldOnce()
    {
        QFETCH(QString, leave);
        QFETCH(QStringList, told);
        QFETCH(int, failures);
        // As a real box: another window is active while the message shows.
        struct ModalBoxAnswerer : ScriptedAnswerer {
            ui::Answer message(const ui::Shown& s) override
            {
                QWidget* back = QApplication::activeWindow();
                QDialog box;
                box.show();
                box.activateWindow();
                (void)QTest::qWaitForWindowActive(&box);
                box.hide();
                if (back) {
                    back->activateWindow();
                    (void)QTest::qWaitForWindowActive(back);
                }
                return ScriptedAnswerer::message(s);
            }
        } a;
        TFrmLogin dlg;
        dlg.show();
        dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        dlg.EdUser->setFocus();
        QTest::keyClicks(dlg.EdUser, "nobody");
        if (leave == "enter") QTest::keyClick(dlg.EdUser, Qt::Key_Return);
        else if (leave == "password") QTest::mouseClick(dlg.Edpassword, Qt::LeftButton);
        else QTest::mouseClick(dlg.BBtnOk, Qt::LeftButton);
        QCOMPARE(a.texts(), told);
        QVERIFY(dlg.EdUser->text().isEmpty());
        QVERIFY(dlg.EdUser->hasFocus());
        QCOMPARE(dlg.LoginFailures, failures);
    }

    void lookUpShowsNameAndLeavingAgainKeepsIt()
    {
        addOperator("u1", "张三", "pw");
        ScriptedAnswerer a;
        TFrmLogin dlg;
        dlg.show();
        QApplication::setActiveWindow(&dlg);
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        dlg.EdUser->setFocus();
        QTest::keyClicks(dlg.EdUser, "u1");
        dlg.Edpassword->setFocus();
        QCOMPARE(dlg.EdUser->text(), QString("张三"));
        dlg.EdUser->setFocus();
        dlg.Edpassword->setFocus();   // leaving once more
        QCOMPARE(dlg.EdUser->text(), QString("张三"));
        QVERIFY(a.shown.isEmpty());
        QTest::keyClicks(dlg.Edpassword, "pw");
        dlg.BBtnOk->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(core::session().CurrUser.Emp_Code, QString("u1"));
        QCOMPARE(core::session().CurrUser.dept_no, QString("D01"));
    }

    void okWithFocusInCodeFieldLooksUpFirst()
    {
        addOperator("u1", "张三", "pw");
        ScriptedAnswerer a;
        TFrmLogin dlg;
        dlg.show();
        dlg.EdUser->setFocus();
        QTest::keyClicks(dlg.EdUser, "u1");
        dlg.Edpassword->setText("pw");
        dlg.BBtnOk->click();    // the button takes no focus
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }

    void passwordComparisonIsExact()
    {
        addOperator("u1", "张三", "Secret");
        ScriptedAnswerer a;
        TFrmLogin dlg;
        dlg.show();
        login(dlg, "u1", "secret");
        QCOMPARE(a.lastText(), QString("口令错误！"));
        QVERIFY(dlg.Edpassword->text().isEmpty());
        QVERIFY(dlg.result() != QDialog::Accepted);
        QCOMPARE(dlg.LoginFailures, 1);
    }

    void fourthFailureEndsTheProgram()
    {
        addOperator("u1", "张三", "pw");
        ScriptedAnswerer a;
        TFrmLogin dlg;
        dlg.show();
        dlg.EdUser->setFocus();
        dlg.BBtnOk->click();   // empty code: not counted
        QCOMPARE(a.lastText(), QString("请输入用户码。"));
        for (int i = 1; i <= 3; ++i) {
            dlg.EdUser->clear();
            dlg.Edpassword->clear();
            login(dlg, "u1", "bad");
            QCOMPARE(dlg.LoginFailures, i);
            QCOMPARE(a.endedWith, -1);
            dlg.EdUser->clear();
        }
        dlg.EdUser->setFocus();
        QTest::keyClicks(dlg.EdUser, "nobody");
        dlg.BBtnOk->click();
        QCOMPARE(dlg.LoginFailures, 4);
        QCOMPARE(a.endedWith, 1);
    }

    void lockUnlocksOnlyWithTheExactPassword()
    {
        addOperator("u1", "张三", "abc");
        core::session().CurrUser.Emp_Code = "u1";
        core::session().CurrUser.Emp_Pwd = db::scalar("select Emp_Pwd from dict_employee where Emp_Code='u1'").toString();
        ScriptedAnswerer a;
        TfrmLock lock;
        lock.show();
        QSignalSpy spy(&lock, &TfrmLock::unlocked);
        QTest::keyClicks(lock.Edit1, "ABC");
        QTest::keyClick(lock.Edit1, Qt::Key_Return);
        QCOMPARE(a.lastText(), QString("解锁密码错误"));
        QCOMPARE(spy.count(), 0);
        lock.Edit1->setText("abc");
        QTest::keyClick(lock.Edit1, Qt::Key_Return);
        QCOMPARE(spy.count(), 1);
    }

    // Every window that takes the password at a locked desk: four failures are free, then
    // each next try waits, longer after each further failure, the right password too; every
    // failure is in the operation log under the window's caption.
    void lockedDeskWaitsAfterAFewFailures_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("wrongText");
        QTest::newRow("screen lock") << QStringLiteral("您已经加锁") << QStringLiteral("解锁密码错误");
        QTest::newRow("password change") << QStringLiteral("修改口令") << QStringLiteral("口令错误，不能修改口令！");
        QTest::newRow("desk lock") << QStringLiteral("Pos 锁屏") << QStringLiteral("口令错误！");
    }
    void lockedDeskWaitsAfterAFewFailures()
    {
        QFETCH(QString, caption);
        QFETCH(QString, wrongText);
        addOperator("u1", "张三", "abc");
        qrtest::loginAs("u1", QStringLiteral("张三"));
        core::session().CurrUser.Emp_Pwd = db::scalar("select Emp_Pwd from dict_employee where Emp_Code='u1'").toString();
        qint64 now = 1000000;
        core::guesses::reset();
        core::guesses::setClock([&now] { return now; });
        auto cleanUp = qScopeGuard([] { core::guesses::reset(); });
        ScriptedAnswerer a;
        TfrmLock lock;
        TFrmSys_gxPwd change;
        TFrmPosLockS desk;
        QSignalSpy unlocked(&lock, &TfrmLock::unlocked);
        QWidget* window = caption == lock.windowTitle() ? static_cast<QWidget*>(&lock)
                        : caption == change.windowTitle() ? static_cast<QWidget*>(&change) : &desk;
        QCOMPARE(window->windowTitle(), caption);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const auto type = [&](const QString& password) {
            a.shown.clear();
            if (window == &lock) {
                lock.Edit1->clear();
                QTest::keyClicks(lock.Edit1, password);
                QTest::keyClick(lock.Edit1, Qt::Key_Return);
            } else if (window == &change) {
                change.Edt_oldpwd->clear();
                change.Edt_newpwd->clear();
                QTest::keyClicks(change.Edt_oldpwd, password);
                QTest::keyClicks(change.Edt_newpwd, password);
                change.BtnSave->click();
            } else {
                desk.Edit2->clear();
                QTest::keyClicks(desk.Edit2, password);
                QTest::keyClick(desk.Edit2, Qt::Key_Return);
            }
            return a.shown.isEmpty() ? QString() : a.lastText();
        };
        const auto logged = [&] {
            return db::scalar("select count(*) from T_Operlog where Oper = :o and Formname = :f and lsh = 'u1'",
                              {{"o", QStringLiteral("密码错误")}, {"f", caption}}).toInt();
        };
        for (int i = 1; i <= 4; ++i) QCOMPARE(type("bad"), wrongText);
        QCOMPARE(type("abc"), QStringLiteral("密码已经连续输错 4 次,请 5 秒后再试。"));
        QCOMPARE(unlocked.count(), 0);
        QCOMPARE(desk.result(), 0);
        QCOMPARE(logged(), 4);
        now += 4000;
        QCOMPARE(type("bad"), QStringLiteral("密码已经连续输错 4 次,请 1 秒后再试。"));
        now += 1000;
        QCOMPARE(type("bad"), wrongText);
        QCOMPARE(type("abc"), QStringLiteral("密码已经连续输错 5 次,请 10 秒后再试。"));
        QCOMPARE(logged(), 5);
        now += 10000;
        const QString right = type("abc");
        if (window == &lock) QCOMPARE(unlocked.count(), 1);
        else if (window == &change) QCOMPARE(right, QStringLiteral("口令修改成功！"));
        else QCOMPARE(desk.result(), int(QDialog::Accepted));
        // a right password starts the count over
        QCOMPARE(core::guesses::waitBeforeTry(), QString());
    }

    void passwordChange()
    {
        addOperator("u1", "张三", "old");
        qrtest::loginAs("u1", QStringLiteral("张三"));
        ScriptedAnswerer a;
        TFrmSys_gxPwd dlg;
        dlg.show();
        QCOMPARE(dlg.Edt_name->text(), QString("张三"));

        dlg.Edt_oldpwd->setText("wrong");
        dlg.Edt_newpwd->setText("new");
        dlg.BtnSave->click();
        QCOMPARE(a.lastText(), QString("口令错误，不能修改口令！"));
        QVERIFY(dlg.Edt_oldpwd->text().isEmpty());
        QVERIFY(pwd::verify(db::scalar("select Emp_Pwd from dict_employee where Emp_Code='u1'").toString(), "old"));

        dlg.Edt_oldpwd->setText("old");
        dlg.Edt_newpwd->setText("  new pw ");
        dlg.BtnSave->click();
        QCOMPARE(a.lastText(), QString("口令修改成功！"));
        const QString stored = db::scalar("select Emp_Pwd from dict_employee where Emp_Code='u1'").toString();
        QVERIFY(pwd::verify(stored, "new pw"));
        QVERIFY(pwd::verify(core::session().CurrUser.Emp_Pwd, "new pw"));
        QVERIFY(pwd::verify(core::session().LoginUser.Emp_Pwd, "new pw"));
        QVERIFY(dlg.isVisible());

        // an empty new password is accepted
        dlg.Edt_oldpwd->setText("new pw");
        dlg.Edt_newpwd->clear();
        dlg.BtnSave->click();
        QVERIFY(pwd::verify(db::scalar("select Emp_Pwd from dict_employee where Emp_Code='u1'").toString(), ""));
    }
};

QR_TEST_MAIN(TestLogin)
#include "tst_login.moc"
