#include "core/Session.h"
#include "tests/common/Shop.h"
#include "../common/TestHarness.h"
#include "../common/WindowDriver.h"
#include "families/chooser/ListChooser.h"
#include "platform/db/Password.h"
#include "platform/ui/GridKeys.h"
#include "pos/UFrmPosLockS.h"
#include "pos/UFrmVip_JZ_Zfjs.h"
#include "pos/UfrmVip_Jz_Gz.h"
#include "pos/UfrmVip_Jz_xgNum.h"
#include <QLabel>
#include <QLineEdit>
#include <QDir>
#include <QPushButton>

// The small dialogs of the cash desk, driven by their keys: on account, change of quantity,
// screen lock.
namespace {

// On-account customers: K1 (owes 67.00 by the audited rows), K4 (no rows), K2 stopped, S1 a site.
void seed()
{
    qrtest::Shop()
        .onAccountCustomer("K1", "挂账客户甲")
        .onAccountCustomer("K4", "挂账客户丁", "4")
        .onAccountCustomer("K2", "停用客户", "5", true)
        .onAccountCustomer("S1", "一店", "1")
        // Audited sale and receipt count; an unaudited row, an advance payment and a deposit do not.
        .onAccountLedger({.lsh = "B1", .custNo = "K1", .sale = Fixed(100), .fees = Fixed(2), .received = Fixed(30),
                          .discount = Fixed(5)})
        .onAccountLedger({.lsh = "B2", .custNo = "K1", .sale = Fixed(40), .flag = "0"})
        .onAccountLedger({.lsh = "R1", .custNo = "K1", .received = Fixed(500), .mark = "0", .stype = "1"})
        .onAccountLedger({.lsh = "R2", .custNo = "K1", .received = Fixed(300), .mark = "0", .stype = "2"});
    db::execute("insert into dict_employee(Emp_Code, Emp_Name, Emp_Pwd, RoleCode, Dept_No, static, counterno) "
                "values('E1','收银员',:p,'','','0','')",
                {{"p", pwd::hash("Pw1")}});
}

} // namespace

class TstPosDialogs : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        qrtest::freshDatabaseAsAdmin();
        // The session as the program sets it at start-up, display formats included.
        core::applyStartupSettings();
        seed();
    }

    // ---- on account ----

    void onAccountCustomer_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("owing") << "k1" << "挂账客户甲" << "67" << "117";
        QTest::newRow("no rows") << "K4" << "挂账客户丁" << "0" << "50";
        QTest::newRow("stopped") << "K2" << "" << "" << "";
        QTest::newRow("a site") << "S1" << "" << "" << "";
        QTest::newRow("unknown") << "K9" << "" << "" << "";
    }

    void onAccountCustomer()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, before);
        QFETCH(QString, after);
        TfrmVip_Jz_Gz dlg;
        dlg.setAmountDue(Fixed(50));
        qrtest::ScriptedAnswerer a;
        dlg.show();
        QCOMPARE(dlg.EdtYS->text(), QStringLiteral("50.00"));
        qrtest::typeKeysInto(dlg.Edt_gzno, code);
        QCOMPARE(dlg.Edt_gzname->text(), name);
        QCOMPARE(dlg.Edt_qljqk->text(), before);
        QCOMPARE(dlg.Edt_ljqk->text(), after);
        QTest::keyClick(dlg.Edt_gzno, Qt::Key_F12);
        QCOMPARE(dlg.Picked, !name.isEmpty());
        QCOMPARE(a.texts(), name.isEmpty() ? QStringList{"选择 挂单客户！"} : QStringList{"确定结算此单"});
        QCOMPARE(dlg.PrintMark, name.isEmpty() ? QString() : QStringLiteral("F8"));
    }

    // An amount due below one keeps its leading zero in both settlement dialogs: what is to be
    // paid reads as money ("0.01", never ".01").
    void dueUnderOneKeepsItsZero_data()
    {
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a cent") << "0.01" << "0.01";
        QTest::newRow("half") << "0.5" << "0.50";
        QTest::newRow("just under one") << "0.99" << "0.99";
        QTest::newRow("over one") << "9.99" << "9.99";
    }
    void dueUnderOneKeepsItsZero()
    {
        QFETCH(QString, due);
        QFETCH(QString, shown);
        qrtest::ScriptedAnswerer a;
        TFrmVip_JZ_Zfjs pay;
        pay.setAmountDue(Fixed::fromString(due));
        pay.show();
        QCOMPARE(pay.EdtYS->text(), shown);
        QCOMPARE(pay.StaticText_YS->text(), shown);
        TfrmVip_Jz_Gz onAccount;
        onAccount.setAmountDue(Fixed::fromString(due));
        onAccount.show();
        QCOMPARE(onAccount.EdtYS->text(), shown);
        QVERIFY(a.shown.isEmpty());
    }

    // A wrong code after a good one empties the name, leaves the figures, and is refused.
    void onAccountWrongAfterRight()
    {
        TfrmVip_Jz_Gz dlg;
        dlg.setAmountDue(Fixed(50));
        qrtest::ScriptedAnswerer a;
        dlg.show();
        qrtest::typeKeysInto(dlg.Edt_gzno, "K1");
        qrtest::retype(dlg.Edt_gzno, "K9");
        QVERIFY(dlg.Edt_gzname->text().isEmpty());
        QCOMPARE(dlg.Edt_qljqk->text(), QStringLiteral("67"));
        QCOMPARE(dlg.Edt_ljqk->text(), QStringLiteral("117"));
        QTest::keyClick(dlg.Edt_gzno, Qt::Key_F4);
        QVERIFY(!dlg.Picked);
        QCOMPARE(a.texts(), QStringList{"选择 挂单客户！"});
    }

    // A customer stopped while the dialog is open is refused at confirmation.
    void onAccountStoppedMeanwhile()
    {
        TfrmVip_Jz_Gz dlg;
        dlg.setAmountDue(Fixed(50));
        qrtest::ScriptedAnswerer a;
        dlg.show();
        qrtest::typeKeysInto(dlg.Edt_gzno, "K4");
        db::execute("update baseCounter_gz set Static = '1' where CounterNo = 'K4'");
        QTest::keyClick(dlg.Edt_gzno, Qt::Key_F12);
        QVERIFY(!dlg.Picked);
        QCOMPARE(a.texts(), QStringList{"选择 挂单客户！"});
    }

    void onAccountConfirmations()
    {
        // Without a receipt.
        {
            TfrmVip_Jz_Gz dlg;
            dlg.setAmountDue(Fixed(50));
            qrtest::ScriptedAnswerer a;
            dlg.show();
            qrtest::typeKeysInto(dlg.Edt_gzno, "K4");
            QTest::keyClick(dlg.Edt_gzno, Qt::Key_F4);
            QVERIFY(dlg.Picked);
            QCOMPARE(dlg.PrintMark, QStringLiteral("F4"));
        }
        // No persons, then the question cancelled, then Esc.
        {
            TfrmVip_Jz_Gz dlg;
            dlg.setAmountDue(Fixed(50));
            qrtest::ScriptedAnswerer a;
            a.answers << ui::Answer::Ok << ui::Answer::Cancel;
            dlg.show();
            qrtest::typeKeysInto(dlg.Edt_gzno, "K4");
            qrtest::retype(dlg.Edt_RenCi, "0");
            QTest::keyClick(dlg.Edt_RenCi, Qt::Key_F12);
            QCOMPARE(a.texts(), QStringList{"人数要大于1, 不能结账！"});
            QCOMPARE(dlg.focusWidget(), dlg.Edt_RenCi);
            qrtest::retype(dlg.Edt_RenCi, "3");
            QTest::keyClick(dlg.Edt_RenCi, Qt::Key_F12);
            QVERIFY(!dlg.Picked);
            QVERIFY(dlg.PrintMark.isEmpty());
            QTest::keyClick(dlg.Edt_RenCi, Qt::Key_Escape);
            QVERIFY(!dlg.Picked);
            QVERIFY(!dlg.isVisible());
            QCOMPARE(dlg.persons(), 3);
        }
        // The persons can be hidden.
        TfrmVip_Jz_Gz dlg;
        dlg.PersonsFlag = "0";
        dlg.show();
        QVERIFY(!dlg.Edt_RenCi->isVisible());
        QVERIFY(!dlg.Lbl_renci->isVisible());
    }

    // A double click on the code opens the on-account chooser for members and customers.
    void onAccountChooser()
    {
        TfrmVip_Jz_Gz dlg;
        dlg.setAmountDue(Fixed(50));
        qrtest::ScriptedAnswerer a;
        QString mode;
        a.dialogs << [&](QDialog* d) {
            mode = d->property("CustomerMode").toString();
            auto* q = qobject_cast<TChooserDialog*>(d);
            q->Edit1->setText("K1");
            q->Picked = 1;
            return int(QDialog::Accepted);
        };
        dlg.show();
        QTest::mouseDClick(dlg.Edt_gzno, Qt::LeftButton);
        QCOMPARE(mode, QStringLiteral("customer_Fk"));
        QCOMPARE(dlg.Edt_gzno->text(), QStringLiteral("K1"));
        QCOMPARE(dlg.Edt_gzname->text(), QStringLiteral("挂账客户甲"));
    }

    // ---- change of quantity ----

    void quantity_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");      // what the edit holds after the keys
        QTest::addColumn<bool>("picked");
        QTest::addColumn<QString>("refusal");   // said where the entry ends (Enter), the dialog's own check then not reached
        QTest::newRow("whole") << "3" << "3" << true << "";
        QTest::newRow("two decimals") << "2.5" << "2.5" << true << "";
        QTest::newRow("third decimal kept") << "0.755" << "0.755" << true << "";
        QTest::newRow("four places, the quantity format") << "1.2345" << "1.2345" << true << "";
        QTest::newRow("decimal comma") << "0,5" << "0,5" << true << "";
        QTest::newRow("letters dropped") << "1a2" << "12" << true << "";
        QTest::newRow("negative") << "-1" << "-1" << true << "";
        QTest::newRow("empty") << "" << "" << false << "";
        QTest::newRow("a minus alone") << "-" << "-" << false << QStringLiteral("\"-\" 不是有效的数字,请重新输入！");
        QTest::newRow("a point alone") << "." << "." << false << QStringLiteral("\".\" 不是有效的数字,请重新输入！");
        QTest::newRow("thousands") << "1,234" << "1,234" << true << "";
        QTest::newRow("a Chinese input mode") << QStringLiteral("２。５") << "2.5" << true << "";
    }

    void quantity()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(bool, picked);
        QFETCH(QString, refusal);
        TfrmVip_Jz_xgNum dlg;
        dlg.Edt_matno->setText("G1");
        dlg.Edt_Matname->setText(QStringLiteral("可乐"));
        dlg.Edt_Num->setText("1");
        qrtest::ScriptedAnswerer a;
        dlg.show();
        QCOMPARE(dlg.focusWidget(), dlg.Edt_Num);
        QVERIFY(dlg.Edt_matno->isReadOnly());
        qrtest::retype(dlg.Edt_Num, typed);
        if (typed.isEmpty()) QTest::keyClick(dlg.Edt_Num, Qt::Key_Backspace);
        QCOMPARE(dlg.Edt_Num->text(), kept);
        QTest::keyClick(dlg.Edt_Num, Qt::Key_Return);
        QCOMPARE(dlg.Picked, picked);
        QStringList said = refusal.isEmpty() ? QStringList{} : QStringList{refusal};
        if (!picked && refusal.isEmpty()) said << "数量必须是数字,请重输";
        QCOMPARE(a.texts(), said);
        QCOMPARE(dlg.isVisible(), !picked);
    }

    void quantityKeys()
    {
        {
            TfrmVip_Jz_xgNum dlg;
            dlg.show();
            qrtest::retype(dlg.Edt_Num, "4");
            QTest::keyClick(dlg.Edt_Num, Qt::Key_F12);
            QVERIFY(dlg.Picked);
            QCOMPARE(dlg.Edt_Num->text(), QStringLiteral("4"));
        }
        TfrmVip_Jz_xgNum dlg;
        dlg.show();
        qrtest::retype(dlg.Edt_Num, "4");
        QTest::keyClick(dlg.Edt_Num, Qt::Key_Escape);
        QVERIFY(!dlg.Picked);
        QVERIFY(!dlg.isVisible());
    }

    // An operator who may not type a minus cannot make a quantity negative here either: refused
    // aloud where the entry ends, the quantity as it was.
    void quantityMinusRestricted()
    {
        qrtest::ScriptedAnswerer a;
        ui::setMinusRestricted(true);
        TfrmVip_Jz_xgNum dlg;
        dlg.show();
        const QString before = dlg.Edt_Num->text();
        qrtest::retype(dlg.Edt_Num, "-2");
        QTest::keyClick(dlg.Edt_Num, Qt::Key_Return);
        ui::setMinusRestricted(false);
        QCOMPARE(dlg.Edt_Num->text(), before);
        QCOMPARE(a.texts(), QStringList{QStringLiteral("不能输入负数！")});
    }

    // ---- screen lock ----

    void lock_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("unlocked");
        QTest::newRow("right") << "Pw1" << true;
        QTest::newRow("other case") << "pw1" << false;
        QTest::newRow("trailing blank") << "Pw1 " << false;
        QTest::newRow("empty") << "" << false;
    }

    void lock()
    {
        QFETCH(QString, typed);
        QFETCH(bool, unlocked);
        qrtest::loginAs("E1");
        TFrmPosLockS dlg;
        qrtest::ScriptedAnswerer a;
        dlg.show();
        QCOMPARE(dlg.Edit1->text(), QStringLiteral("E1"));
        QVERIFY(dlg.Edit1->isReadOnly());
        QCOMPARE(dlg.focusWidget(), dlg.Edit2);
        QCOMPARE(dlg.Edit2->echoMode(), QLineEdit::Password);
        qrtest::typeKeys(dlg.Edit2, typed);
        QTest::keyClick(dlg.Edit2, Qt::Key_Return);
        QCOMPARE(dlg.isVisible(), !unlocked);
        if (!unlocked) {
            QCOMPARE(a.texts(), QStringList{"口令错误！"});
            QCOMPARE(a.shown[0].caption, QStringLiteral("错误"));
            QCOMPARE(a.shown[0].icon, ui::Icon::Error);
        }
    }

    // No way out but the password.
    void lockOffersNoCancel()
    {
        qrtest::loginAs("E1");
        TFrmPosLockS dlg;
        dlg.show();
        QTest::keyClick(dlg.Edit2, Qt::Key_Escape);
        QVERIFY(dlg.isVisible());
        dlg.close();
        QVERIFY(dlg.isVisible());
        QVERIFY(!(dlg.windowFlags() & Qt::WindowCloseButtonHint));
    }

    // Screenshots for a look by eye: set QR_SHOTS to a folder.
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("QR_SHOTS");
        if (dir.isEmpty()) QSKIP("QR_SHOTS not set");
        QDir().mkpath(dir);
        qrtest::ScriptedAnswerer a;
        TFrmVip_JZ_Zfjs pay;
        pay.setAmountDue(Fixed::fromString("128.5"));
        pay.setCard({.cardId = "V1", .cdNo = "101", .cdName = QStringLiteral("张三"), .balance = "200", .points = "50"});
        pay.show();
        qrtest::typeKeysInto(pay.EdtZ_XJ, "150");
        pay.Edt_RenCi->setFocus();
        pay.grab().save(dir + "/settlement.png");
        TfrmVip_Jz_Gz gz;
        gz.setAmountDue(Fixed(50));
        gz.show();
        qrtest::typeKeysInto(gz.Edt_gzno, "K1");
        gz.grab().save(dir + "/onaccount.png");
        TfrmVip_Jz_xgNum num;
        num.Edt_matno->setText("G1");
        num.Edt_Matname->setText(QStringLiteral("可口可乐 330ml"));
        num.Edt_zunit->setText(QStringLiteral("个"));
        num.Edt_unit->setText(QStringLiteral("箱"));
        num.Edt_price->setText("33");
        num.Edt_Num->setText("2");
        num.show();
        num.grab().save(dir + "/quantity.png");
        qrtest::loginAs("E1");
        TFrmPosLockS lock;
        lock.show();
        lock.grab().save(dir + "/lock.png");
    }
};

QR_TEST_MAIN(TstPosDialogs)
#include "tst_posdialogs.moc"
