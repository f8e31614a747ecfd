#include "core/Session.h"
#include "../common/TestHarness.h"
#include "../common/TypedAtPace.h"
#include "../common/Shop.h"
#include "../common/WindowDriver.h"
#include "core/CardPassword.h"
#include "families/chooser/ListChooser.h"
#include "platform/db/Paths.h"
#include "platform/db/PlainIni.h"
#include "pos/Settlement.h"
#include "pos/UFrmVip_JZ_Zfjs.h"
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace pos::settle;

// The payment of a bill: the tender rules, the card look-up and password, re-pricing when the
// card changes in the dialog, and what the dialog hands back.
namespace {

// Category L1 (90 %, 1 point per unit, 100 points = 1.00). Cards: V1 issued, 200.00 and 50 points,
// may return points; P1 issued, password 1234, 10.00; V2 lost; T1 and T2 share the phone 1380013.
void seed()
{
    const Fixed cent = Fixed::fromString("0.01");
    qrtest::Shop()
        .cardCategory({.lb = "L1", .name = "金卡", .discount = Fixed(90), .avgjf = Fixed(1), .avgje = cent,
                       .avgjeJf = Fixed(100), .avgjeJe = Fixed(1)})
        .cardCategory({.lb = "L2", .name = "银卡", .discount = Fixed(95), .avgjf = Fixed(1), .avgje = cent,
                       .avgjeJf = Fixed(0), .avgjeJe = Fixed(1)})
        .card({.cardId = "V1", .cdNo = "101", .cdName = "张三", .tel = "13900000001", .discount = Fixed(90),
               .balance = Fixed(200), .points = Fixed(50)})
        .card({.cardId = "V2", .status = "3", .cdNo = "102", .cdName = "李四", .tel = "13900000002",
               .discount = Fixed(90), .balance = Fixed(200), .points = Fixed(50)})
        .card({.cardId = "T1", .lb = "L2", .stype = "2", .cdNo = "104", .cdName = "王五", .tel = "13800138001",
               .discount = Fixed(95), .balance = Fixed(20)})
        .card({.cardId = "T2", .lb = "L2", .stype = "2", .cdNo = "105", .cdName = "赵六", .tel = "13800138002",
               .discount = Fixed(95), .balance = Fixed(30)})
        .card({.cardId = "P1", .cdNo = "103", .cdName = "钱七", .discount = Fixed(90), .balance = Fixed(10),
               .points = Fixed(500), .storedPwd = core::cardpwd::store("1234")});
}

Card card(const QString& id)
{
    const std::optional<Card> c = issuedCard(id);
    return c.value_or(unloaded(id));
}

// The drawer pulses go to a file of the test.
QString captureDrawer(const QTemporaryDir& dir)
{
    const QString port = dir.filePath("lp0");
    QFile f(port);
    f.open(QIODevice::WriteOnly);
    f.close();
    ini::PlainIni ini(paths::inBin("SysData.ini"));
    ini.write("INPUTPORT", "DrawerPort", port);
    ini.save();
    return port;
}

QByteArray contents(const QString& file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace
Q_DECLARE_METATYPE(pos::Tenders)

class TstSettlement : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        qrtest::freshDatabaseAsAdmin();
        // The session as the program sets it at start-up, display formats included.
        core::applyStartupSettings();
        seed();
        m_drawerDir = std::make_unique<QTemporaryDir>();
        m_port = captureDrawer(*m_drawerDir);
        pos::settle::forgetDrawerNotice();
    }

    void confirmRules_data()
    {
        QTest::addColumn<QString>("cardId");
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("tenders");   // cash,bank,online,stored,points,concession
        QTest::addColumn<int>("persons");
        QTest::addColumn<QString>("refusal");   // empty: accepted
        QTest::addColumn<QString>("change");

        QTest::newRow("cash only") << "" << "100" << "100,0,0,0,0,0" << 1 << "" << "0";
        QTest::newRow("over-tender gives change") << "" << "100" << "150,0,0,0,0,0" << 1 << "" << "50";
        QTest::newRow("card only") << "V1" << "100" << "0,0,0,100,0,0" << 1 << "" << "0";
        QTest::newRow("mixed") << "V1" << "100" << "35,20,10,35,50,4.5" << 1 << "" << "5";
        QTest::newRow("nothing typed") << "" << "100" << "0,0,0,0,0,0" << 1 << " 金额不足 (找回金额小于零) 无法结算！" << "";
        QTest::newRow("short") << "" << "100" << "99.99,0,0,0,0,0" << 1 << " 金额不足 (找回金额小于零) 无法结算！" << "";
        QTest::newRow("change equals cash") << "" << "100" << "20,100,0,0,0,0" << 1 << "" << "20";
        QTest::newRow("change a cent above cash") << "" << "100" << "20,100,0,0,0,0.01" << 1
                                                 << "找回金额大于现金金额 无法结算！" << "";
        QTest::newRow("negative cash") << "" << "100" << "-10,110,0,0,0,0" << 1 << "金额不能为负数,请重输" << "";
        QTest::newRow("negative bank card") << "" << "100" << "120,-20,0,0,0,0" << 1 << "金额不能为负数,请重输" << "";
        QTest::newRow("bank card above due") << "" << "100" << "0,100.01,0,0,0,0" << 1
                                            << "银行刷卡大于实收金额，请重输" << "";
        QTest::newRow("online above due") << "" << "100" << "0,0,101,0,0,0" << 1 << "网上支付大于实收金额，请重输" << "";
        QTest::newRow("card tender above balance") << "V1" << "300" << "0,0,0,200.01,0,0" << 1
                                                   << "会员卡扣额大于卡余额(200)，请重输" << "";
        QTest::newRow("points above balance") << "V1" << "100" << "100,0,0,0,51,0" << 1
                                              << "返还积分超出原有积分(50),无法结算！" << "";
        QTest::newRow("stored value without a card") << "" << "100" << "0,0,0,10,0,0" << 1
                                                     << "卡号 不存在！或已失效！" << "";
        QTest::newRow("lost card") << "V2" << "100" << "0,0,0,100,0,0" << 1 << "卡号 不存在！或已失效！" << "";
        QTest::newRow("lost card, cash only") << "V2" << "100" << "100,0,0,0,0,0" << 1 << "" << "0";
        QTest::newRow("no persons") << "" << "100" << "100,0,0,0,0,0" << 0 << "人数要大于1, 不能结账！" << "";
        QTest::newRow("nothing due") << "" << "0" << "0,0,0,0,0,0" << 1 << "" << "0";
        QTest::newRow("refund skips the change checks") << "" << "-20" << "0,0,0,0,0,0" << 1 << "" << "20";
    }

    void confirmRules()
    {
        QFETCH(QString, cardId);
        QFETCH(QString, due);
        QFETCH(QString, tenders);
        QFETCH(int, persons);
        QFETCH(QString, refusal);
        QFETCH(QString, change);
        Card c;
        if (cardId == "V2") {
            c = unloaded("V2");
            c.cdName = QStringLiteral("李四");
            c.balance = "200";
        } else if (!cardId.isEmpty()) {
            c = card(cardId);
        }
        const QStringList v = tenders.split(',');
        pos::Tenders t;
        t.cash = Fixed::fromString(v[0]);
        t.bankCard = Fixed::fromString(v[1]);
        t.online = Fixed::fromString(v[2]);
        t.storedValue = Fixed::fromString(v[3]);
        t.pointsReturned = Fixed::fromString(v[4]);
        t.pointsMoney = pointsMoney(t.pointsReturned, c);
        t.concession = Fixed::fromString(v[5]);
        const Fixed amountDue = Fixed::fromString(due);
        const std::optional<Refusal> r = checkConfirm(t, amountDue, persons, c);
        QCOMPARE(r ? r->message : QString(), refusal);
        if (!r) QCOMPARE(pos::settle::change(t, amountDue), Fixed::fromString(change));
    }

    // The balance the card has now counts, not the one the desk read before.
    void cardSpentElsewhere()
    {
        const Card c = card("V1");
        db::execute("update Vip_Cardinfo set Cardvalue = 20 where card_id = 'V1'");
        pos::Tenders t;
        t.storedValue = Fixed(50);
        t.cash = Fixed(50);
        const std::optional<Refusal> r = checkConfirm(t, Fixed(100), 1, c);
        QVERIFY(r);
        QCOMPARE(r->message, QStringLiteral("会员卡扣额大于卡余额(20)，请重输"));
        QCOMPARE(r->field, Refusal::StoredValue);
    }

    void pointsToMoney()
    {
        const Card v1 = card("V1");
        QCOMPARE(pointsMoney(Fixed(50), v1), Fixed::fromString("0.5"));
        QCOMPARE(pointsMoney(Fixed(333), v1), Fixed::fromString("3.33"));
        // A category whose points are worth nothing per point count gives nothing, not a crash.
        QCOMPARE(pointsMoney(Fixed(100), card("T1")), Fixed());
        Card noRate = v1;
        noRate.avgJe.clear();
        QCOMPARE(pointsMoney(Fixed(100), noRate), Fixed());
        QCOMPARE(pointsMoney(Fixed(100), unloaded("V1")), Fixed());
    }

    void password_data()
    {
        QTest::addColumn<QString>("cardId");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("right") << "P1" << false << "1234" << true;
        QTest::newRow("wrong") << "P1" << false << "4321" << false;
        QTest::newRow("cancelled") << "P1" << true << "" << false;
        QTest::newRow("card without password") << "V1" << false << "" << true;
    }

    void password()
    {
        QFETCH(QString, cardId);
        QFETCH(bool, cancelled);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        const Card c = card(cardId);
        QCOMPARE(passwordAccepted(c, cancelled ? std::nullopt : std::optional<QString>(typed)), accepted);
    }

    void passwordOnlyForCardMoney()
    {
        const Card p1 = card("P1");
        pos::Tenders cash;
        cash.cash = Fixed(10);
        QVERIFY(!needsPassword(cash, p1));
        pos::Tenders stored = cash;
        stored.storedValue = Fixed(1);
        QVERIFY(needsPassword(stored, p1));
        pos::Tenders points = cash;
        points.pointsReturned = Fixed(1);
        QVERIFY(needsPassword(points, p1));
        QVERIFY(!needsPassword(stored, card("V1")));
    }

    void lookup()
    {
        QCOMPARE(lookupCard("v1").kind, Lookup::One);
        QCOMPARE(lookupCard("v1").card.cdName, QStringLiteral("张三"));
        QCOMPARE(lookupCard("V2").kind, Lookup::None);                 // lost
        const Lookup byTel = lookupCard("00000001");
        QCOMPARE(byTel.kind, Lookup::One);
        QCOMPARE(byTel.card.cardId, QStringLiteral("V1"));
        QCOMPARE(lookupCard("00000002").kind, Lookup::None);           // the lost card's phone
        QCOMPARE(lookupCard("1380013").kind, Lookup::Several);
        QCOMPARE(lookupCard("%").kind, Lookup::None);                  // a wildcard is text
        const Card t1 = lookupCard("T1").card;
        QCOMPARE(t1.cdState, QStringLiteral("1"));                     // stype 2 returns no points
        QCOMPARE(card("V1").cdState, QStringLiteral("0"));
    }

    // ---- the dialog, driven by keys ----

    // The settlement's question is read before it is answered: the key that asks counts as typed,
    // so a second key just after it (Enter, F12) is named in the question and never confirms it.
    void confirmingQuestionStaysToBeRead_data()
    {
        QTest::addColumn<int>("asks");
        QTest::newRow("Enter, Enter") << int(Qt::Key_Return);
        QTest::newRow("F12, Enter") << int(Qt::Key_F12);
    }
    void confirmingQuestionStaysToBeRead()
    {
        QFETCH(int, asks);
        TFrmVip_JZ_Zfjs dlg;
        dlg.setAmountDue(Fixed::fromString("42.5"));
        dlg.show();
        qrtest::typeKeysInto(dlg.EdtZ_XJ, "50");
        const qrtest::Seen seen = qrtest::typeAtPace(dlg.EdtZ_XJ, {Qt::Key(asks), Qt::Key_Return}, 150);
        QVERIFY2(seen.up, "the key after the confirming key answered the question");
        QCOMPARE(seen.text, QStringLiteral("确定结算此单"));
        QCOMPARE(seen.named, QStringLiteral("随后键入的 回车 未被接受，请看清提示后再按键。"));
        // Answered "取消" once read: nothing is settled.
        QVERIFY(!dlg.Picked);
    }

    // Cash over the amount due, Enter: the question, the change, a receipt and the drawer pulse.
    void cashWithChange()
    {
        const QString port = m_port;
        TFrmVip_JZ_Zfjs dlg;
        dlg.setAmountDue(Fixed::fromString("42.5"));
        qrtest::ScriptedAnswerer a;
        dlg.show();
        QCOMPARE(dlg.StaticText_YS->text(), QStringLiteral("42.50"));
        QCOMPARE(dlg.lblZ_ZH->text(), QStringLiteral("-42.50"));
        QVERIFY(!dlg.Edt_hyk->isEnabled() || dlg.Edt_hyk->isReadOnly());
        qrtest::typeKeysInto(dlg.EdtZ_XJ, "50");
        QTest::keyClick(dlg.EdtZ_XJ, Qt::Key_Return);
        QCOMPARE(a.texts(), QStringList{"确定结算此单"});
        QVERIFY(dlg.Picked);
        QCOMPARE(dlg.PrintMark, QStringLiteral("F8"));
        QCOMPARE(dlg.change(), Fixed::fromString("7.5"));
        QCOMPARE(dlg.lblZ_ZH->text(), QStringLiteral("7.50"));
        QCOMPARE(dlg.tenders().cash, Fixed(50));
        // The dialog only asks for the drawer; the desk opens it once the bill is saved.
        QVERIFY(dlg.DrawerWanted);
        QVERIFY(contents(port).isEmpty());
        pos::settle::openDrawerAfterSale("FRMMAT_XCHUPOS");
        QCOMPARE(contents(port), QByteArray("\x1b\x70\x00\x3c\xff", 5));
    }

    // 找回 follows every key typed into a tender, as money ("0.01", not ".01").
    void changeFollowsEveryKey()
    {
        TFrmVip_JZ_Zfjs dlg;
        dlg.setAmountDue(Fixed::fromString("12.49"));
        qrtest::ScriptedAnswerer a;
        dlg.show();
        QCOMPARE(dlg.lblZ_ZH->text(), QStringLiteral("-12.49"));
        dlg.EdtZ_XJ->setFocus();
        QStringList shown;
        for (const char* key : {"2", "0", ".", "5"}) {
            qrtest::typeKeys(dlg.EdtZ_XJ, QString::fromLatin1(key));
            shown << dlg.lblZ_ZH->text();
        }
        QCOMPARE(shown, (QStringList{"-10.49", "7.51", "7.51", "8.01"}));
        QTest::keyClick(dlg.EdtZ_XJ, Qt::Key_Backspace);
        QTest::keyClick(dlg.EdtZ_XJ, Qt::Key_Backspace);
        QCOMPARE(dlg.lblZ_ZH->text(), QStringLiteral("7.51"));
        dlg.EdtZ_XJ->clear();
        qrtest::typeKeys(dlg.EdtZ_XJ, "12.5");
        QCOMPARE(dlg.lblZ_ZH->text(), QStringLiteral("0.01"));
        QVERIFY(a.shown.isEmpty());
    }

    // No drawer when the desk says so. The dialog never opens it: the desk does once the bill is
    // saved, so a drawer that cannot be opened never holds up a sale; such a drawer is said once
    // per run, whatever the port, with how the desk switches it off.
    void drawer()
    {
        // 10.00 settled in cash with F12: what the cashier was shown, and whether a drawer is due.
        const auto settleTen = [](const QString& drawerFlag, bool* wanted) {
            TFrmVip_JZ_Zfjs dlg;
            dlg.DrawerFlag = drawerFlag;
            dlg.setAmountDue(Fixed(10));
            qrtest::ScriptedAnswerer a;
            dlg.show();
            qrtest::typeKeysInto(dlg.EdtZ_XJ, "10");
            QTest::keyClick(dlg.EdtZ_XJ, Qt::Key_F12);
            *wanted = dlg.DrawerWanted;
            return dlg.Picked ? a.texts() : QStringList();
        };
        bool wanted = true;
        QCOMPARE(settleTen("0", &wanted), QStringList{"确定结算此单"});
        QVERIFY(!wanted);
        ini::PlainIni lost(paths::inBin("SysData.ini"));
        lost.write("INPUTPORT", "DrawerPort", "/nonexistent/lp9");
        lost.save();
        QCOMPARE(settleTen("1", &wanted), QStringList{"确定结算此单"});
        QVERIFY(wanted);
        for (const QString& port : {QStringLiteral("/nonexistent/lp9"), QStringLiteral("/nonexistent/lp8")}) {
            ini::PlainIni ini(paths::inBin("SysData.ini"));
            ini.write("INPUTPORT", "DrawerPort", port);
            ini.save();
            qrtest::ScriptedAnswerer a;
            pos::settle::openDrawerAfterSale("FRMMAT_XCHUPOS");
            pos::settle::openDrawerAfterSale("FRMMAT_XCHUPOS");
            if (port.endsWith("lp8")) {
                // Another port of the same run: still said only once.
                QCOMPARE(a.texts(), QStringList{});
                continue;
            }
            QCOMPARE(a.shown.size(), 1);
            QCOMPARE(a.shown[0].icon, ui::Icon::Error);
            for (const char* part : {"钱箱端口不存在: /nonexistent/lp9", "本单已经保存", "[FRMMAT_XCHUPOS]", "OpenMoneyBox=0"})
                QVERIFY2(a.shown[0].text.contains(QString::fromUtf8(part)), qPrintable(a.shown[0].text));
        }
    }

    // A cancelled question leaves the dialog open with the no-receipt choice pending; the key
    // that then confirms decides: F12 prints.
    void noReceipt()
    {
        TFrmVip_JZ_Zfjs dlg;
        dlg.setAmountDue(Fixed(10));
        qrtest::ScriptedAnswerer a;
        a.answers << ui::Answer::Cancel;
        dlg.show();
        qrtest::typeKeysInto(dlg.EdtZ_XJ, "10");
        QTest::keyClick(dlg.EdtZ_XJ, Qt::Key_F4);
        QVERIFY(!dlg.Picked);
        QCOMPARE(dlg.PrintMark, QStringLiteral("F4"));
        QTest::keyClick(dlg.EdtZ_XJ, Qt::Key_F12);
        QVERIFY(dlg.Picked);
        QCOMPARE(dlg.PrintMark, QStringLiteral("F8"));
    }

    // A scan left in 现金 while the focus went to the box's menu or another window and came
    // back is still a scan: F12 or F4 refuses it aloud and settles nothing, and the cash typed
    // next is taken.
    void scanInCashAfterAFocusStep_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("key");
        for (const char* step : {"menu", "window"})
            for (int key : {int(Qt::Key_F12), int(Qt::Key_F4), int(Qt::Key_Return)})
                QTest::addRow("%s, key %x", step, key) << QString(step) << key;
    }
    void scanInCashAfterAFocusStep()
    {
        QFETCH(QString, step);
        QFETCH(int, key);
        TFrmVip_JZ_Zfjs dlg;
        dlg.setAmountDue(Fixed::fromString("1.25"));
        qrtest::ScriptedAnswerer a;
        dlg.show();
        dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        qrtest::typeKeysInto(dlg.EdtZ_XJ, "6901234567892");
        if (step == QLatin1String("menu")) qrtest::contextMenuAndBack(dlg.EdtZ_XJ);
        else qrtest::otherWindowAndBack(&dlg);
        QCOMPARE(QApplication::focusWidget(), dlg.EdtZ_XJ);
        QTest::keyClick(dlg.EdtZ_XJ, Qt::Key(key));
        qrtest::settle();
        QCOMPARE(a.texts().size(), 1);
        QVERIFY2(a.texts()[0].startsWith(QStringLiteral("\"6901234567892\" 不是有效的数字")), qPrintable(a.texts()[0]));
        QVERIFY(!dlg.Picked);
        QVERIFY(dlg.EdtZ_XJ->text() != QStringLiteral("6901234567892"));
        a.clear();
        dlg.EdtZ_XJ->setFocus();
        qrtest::typeKeysInto(dlg.EdtZ_XJ, "2");
        QTest::keyClick(dlg.EdtZ_XJ, Qt::Key_F12);
        qrtest::settle();
        QVERIFY2(dlg.Picked, qPrintable(a.texts().join('|')));
        QCOMPARE(dlg.EdtZ_XJ->text(), QStringLiteral("2"));
    }

    // A tender typed and left open while another window has the keyboard, then 确定 clicked in
    // the dialog: judged as leaving the tender is when the dialog is active; a refusal settles
    // nothing.
    void tenderOpenWhileTheDialogIsNotActive_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("said");      // the first message, or its start
        QTest::addColumn<QString>("cash");      // the cash taken; empty when refused
        QTest::newRow("cash") << "EdtZ_XJ" << QStringLiteral("５０") << "确定结算此单" << "50";
        QTest::newRow("cash, lone point") << "EdtZ_XJ" << "." << "\".\" 不是有效的数字,请重新输入！" << "";
        QTest::newRow("cash, scan") << "EdtZ_XJ" << "6901234567892" << "\"6901234567892\" 不是有效的数字" << "";
        QTest::newRow("card over its balance") << "Edt_hyk" << "250" << "会员卡扣额大于卡余额(200)，请重输" << "";
    }
    void tenderOpenWhileTheDialogIsNotActive()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, said);
        QFETCH(QString, cash);
        TFrmVip_JZ_Zfjs dlg;
        dlg.setAmountDue(Fixed::fromString("42.5"));
        dlg.setCard(card("V1"));
        qrtest::ScriptedAnswerer a;
        a.answers << ui::Answer::Ok;
        dlg.show();
        dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        auto* tender = dlg.findChild<QLineEdit*>(box);
        QVERIFY(tender && !tender->isReadOnly());
        qrtest::typeKeysInto(tender, typed);
        const auto other = qrtest::anotherWindowActive();
        QVERIFY(other);
        QCOMPARE(dlg.focusWidget(), tender);
        QTest::mouseClick(dlg.Button1, Qt::LeftButton);
        qrtest::settle();
        QVERIFY2(!a.texts().isEmpty() && a.texts()[0].startsWith(said), qPrintable(a.texts().join('|')));
        QCOMPARE(dlg.Picked, !cash.isEmpty());
        if (!cash.isEmpty()) QCOMPARE(dlg.tenders().cash, Fixed::fromString(cash));
    }

    // Card money without a card read is refused for that reason, not by a balance still shown
    // from before.
    void cardMoneyWithoutACard()
    {
        Card shown = unloaded("V1");
        shown.balance = "80";
        QCOMPARE(checkTender(Tender::StoredValue, Fixed(1), Fixed(100), shown),
                 QStringLiteral("没有读会员卡,不能用会员卡付款，请重输"));
        Card read = shown;
        read.cdName = QStringLiteral("张三");
        QCOMPARE(checkTender(Tender::StoredValue, Fixed(1), Fixed(100), read), QString());
        QCOMPARE(checkTender(Tender::StoredValue, Fixed(81), Fixed(100), read), QStringLiteral("会员卡扣额大于卡余额(80)，请重输"));
    }

    // A card figure above the balance ended by a confirming key or click is refused once: the
    // click or key that ended it confirms nothing and says nothing more. 取消 drops it unsaid.
    void cardOverBalanceRefusedOnce_data()
    {
        QTest::addColumn<QString>("ender");
        for (const char* e : {"click 确定", "click 不打印", "F12", "F4", "Enter", "Tab then F12", "Tab then click 确定",
                              "click 取消"})
            QTest::newRow(e) << QString::fromUtf8(e);
    }
    void cardOverBalanceRefusedOnce()
    {
        QFETCH(QString, ender);
        TFrmVip_JZ_Zfjs dlg;
        dlg.setAmountDue(Fixed::fromString("42.5"));
        dlg.setCard(card("V1"));
        qrtest::ScriptedAnswerer a;
        dlg.show();
        dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        qrtest::typeKeysInto(dlg.Edt_hyk, "250");
        if (ender.startsWith("Tab")) {
            QTest::keyClick(dlg.Edt_hyk, Qt::Key_Tab);
            qrtest::settle();
            QCOMPARE(a.texts(), QStringList{"会员卡扣额大于卡余额(200)，请重输"});
            a.clear();
            qrtest::typeKeysInto(dlg.Edt_hyk, "250");
        }
        if (ender == QStringLiteral("click 取消")) {
            // Leaving for the cancel button drops the settlement: nothing to refuse.
            QTest::mouseClick(dlg.BtnXFQcancle, Qt::LeftButton);
            qrtest::settle();
            QCOMPARE(a.texts(), QStringList{});
            QVERIFY(!dlg.Picked);
            QCOMPARE(dlg.result(), int(QDialog::Rejected));
            return;
        }
        if (ender.endsWith("click 确定")) QTest::mouseClick(dlg.Button1, Qt::LeftButton);
        else if (ender == QStringLiteral("click 不打印")) QTest::mouseClick(dlg.BtnPrintNo, Qt::LeftButton);
        else if (ender.endsWith("F12")) QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12);
        else if (ender == QLatin1String("F4")) QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
        else QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        qrtest::settle();
        QVERIFY2(a.texts() == QStringList{"会员卡扣额大于卡余额(200)，请重输"}, qPrintable(a.texts().join("|")));
        QVERIFY(!dlg.Picked);
        QVERIFY(dlg.Edt_hyk->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), dlg.Edt_hyk);
    }

    // A tender left with too much is refused, emptied and keeps the focus; Enter does not go
    // on to the confirmation.
    void tenderRefusedOnLeaving()
    {
        TFrmVip_JZ_Zfjs dlg;
        dlg.setAmountDue(Fixed(100));
        dlg.setCard(card("V1"));
        qrtest::ScriptedAnswerer a;
        dlg.show();
        dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QVERIFY(!dlg.Edt_hyk->isReadOnly());
        qrtest::typeKeysInto(dlg.Edt_hyk, "250");
        QTest::keyClick(dlg.Edt_hyk, Qt::Key_Return);
        QCOMPARE(a.texts(), QStringList{"会员卡扣额大于卡余额(200)，请重输"});
        QVERIFY(!dlg.Picked);
        QVERIFY(dlg.Edt_hyk->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), dlg.Edt_hyk);
        // Leaving the bank card with more than the amount due, by Tab.
        a.clear();
        qrtest::typeKeysInto(dlg.EdtZ_SK, "100.5");
        QTest::keyClick(dlg.EdtZ_SK, Qt::Key_Tab);
        QCOMPARE(a.texts(), QStringList{"银行刷卡大于实收金额，请重输"});
        QVERIFY(dlg.EdtZ_SK->text().isEmpty());
        // A good one recomputes the change on leaving.
        a.clear();
        qrtest::typeKeysInto(dlg.EdtZ_SK, "60");
        QTest::keyClick(dlg.EdtZ_SK, Qt::Key_Tab);
        QVERIFY(a.texts().isEmpty());
        QCOMPARE(dlg.lblZ_ZH->text(), QStringLiteral("-40.00"));
    }

    // Points become money on every change; the money is what the bill gets.
    void pointsInTheDialog()
    {
        TFrmVip_JZ_Zfjs dlg;
        dlg.setAmountDue(Fixed(10));
        dlg.setCard(card("V1"));
        dlg.setPointsEditable(true);
        qrtest::ScriptedAnswerer a;
        dlg.show();
        qrtest::typeKeysInto(dlg.EdtZ_FhJF, "50");
        QCOMPARE(dlg.EdtZ_JfFhJe->text(), QStringLiteral("0.50"));
        qrtest::typeKeysInto(dlg.EdtZ_XJ, "9.5");
        QTest::keyClick(dlg.EdtZ_XJ, Qt::Key_F12);
        QVERIFY(dlg.Picked);
        QCOMPARE(dlg.tenders().pointsReturned, Fixed(50));
        QCOMPARE(dlg.tenders().pointsMoney, Fixed::fromString("0.5"));
        QCOMPARE(dlg.change(), Fixed());
    }

    // The password prompt: right, wrong, cancelled. A wrong or cancelled one settles nothing.
    void passwordInTheDialog_data()
    {
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("picked");
        QTest::newRow("right") << false << "1234" << true;
        QTest::newRow("wrong") << false << "9999" << false;
        QTest::newRow("cancelled") << true << "" << false;
    }

    void passwordInTheDialog()
    {
        QFETCH(bool, cancelled);
        QFETCH(QString, typed);
        QFETCH(bool, picked);
        TFrmVip_JZ_Zfjs dlg;
        dlg.setAmountDue(Fixed(10));
        dlg.setCard(card("P1"));
        qrtest::ScriptedAnswerer a;
        a.inputs << (cancelled ? std::nullopt : std::optional<QString>(typed));
        dlg.show();
        qrtest::typeKeysInto(dlg.Edt_hyk, "10");
        QTest::keyClick(dlg.Edt_hyk, Qt::Key_F12);
        QCOMPARE(dlg.Picked, picked);
        const QString prompt = QStringLiteral("输入钱七的卡密码");
        const QStringList expected = picked ? QStringList{prompt, "确定结算此单"} : QStringList{prompt, "密码错误！"};
        QCOMPARE(a.texts(), expected);
        QCOMPARE(a.shown[0].caption, QStringLiteral("会员密码"));
    }

    // Typing in the card number unloads the card: its tenders go and the bill is re-priced
    // without a discount; Enter loads another card, whose discount re-prices the bill again.
    void cardChangedInTheDialog()
    {
        QList<Fixed> asked;
        TFrmVip_JZ_Zfjs dlg;
        dlg.setAmountDue(Fixed(90));
        dlg.setCard(card("V1"));
        dlg.setPointsEditable(true);
        dlg.Reprice = [&](Fixed discount) {
            asked << discount;
            return Fixed(100) * discount / Fixed(100);
        };
        qrtest::ScriptedAnswerer a;
        dlg.show();
        qrtest::typeKeysInto(dlg.Edt_hyk, "50");
        qrtest::typeKeysInto(dlg.EdtZ_FhJF, "20");
        QCOMPARE(dlg.EdtZ_JfFhJe->text(), QStringLiteral("0.20"));
        dlg.EdtCard_id->setFocus();
        dlg.EdtCard_id->end(false);
        QTest::keyClick(dlg.EdtCard_id, Qt::Key_Backspace);
        QCOMPARE(asked, QList<Fixed>{Fixed(100)});
        QVERIFY(!dlg.card().loaded());
        QVERIFY(dlg.Edt_hyk->text().isEmpty());
        QVERIFY(dlg.EdtZ_FhJF->text().isEmpty());
        QVERIFY(dlg.EdtZ_JfFhJe->text().isEmpty());
        QVERIFY(dlg.Edt_hyk->isReadOnly());
        QCOMPARE(dlg.EdtYS->text(), QStringLiteral("100.00"));
        QCOMPARE(dlg.StaticText_YS->text(), QStringLiteral("100.00"));
        QCOMPARE(dlg.Edt_vipDiscount->text(), QStringLiteral("100"));

        qrtest::retype(dlg.EdtCard_id, "T1");
        QTest::keyClick(dlg.EdtCard_id, Qt::Key_Return);
        QCOMPARE(asked, (QList<Fixed>{Fixed(100), Fixed(95)}));
        QVERIFY(a.texts().isEmpty());
        QCOMPARE(dlg.StaticText_cd_name->text(), QStringLiteral("王五(银卡)"));
        QCOMPARE(dlg.EdtYS->text(), QStringLiteral("95.00"));
        QCOMPARE(dlg.lblZ_ZH->text(), QStringLiteral("-95.00"));
        QCOMPARE(dlg.EdtCard_Ymoney->text(), QStringLiteral("20"));
        QVERIFY(!dlg.Edt_hyk->isReadOnly());
        qrtest::typeKeysInto(dlg.Edt_hyk, "20");
        qrtest::typeKeysInto(dlg.EdtZ_XJ, "75");
        QTest::keyClick(dlg.EdtZ_XJ, Qt::Key_Return);
        QVERIFY(dlg.Picked);
        QCOMPARE(dlg.card().cardId, QStringLiteral("T1"));
        QCOMPARE(dlg.card().cdNo, QStringLiteral("104"));
        QCOMPARE(dlg.tenders().storedValue, Fixed(20));
        QCOMPARE(dlg.amountDue(), Fixed(95));
    }

    // The checkout desk gives no re-pricing: the amount due stays.
    void checkoutIsNeverRepriced()
    {
        TFrmVip_JZ_Zfjs dlg;
        dlg.setAmountDue(Fixed(90));
        dlg.setCard(card("V1"));
        qrtest::ScriptedAnswerer a;
        dlg.show();
        dlg.EdtCard_id->setFocus();
        QTest::keyClick(dlg.EdtCard_id, Qt::Key_Backspace);
        QCOMPARE(dlg.EdtYS->text(), QStringLiteral("90.00"));
    }

    // An unknown number says so; a phone fragment of several cards opens the chooser preset
    // with it, and the picked card is loaded.
    void lookupInTheDialog()
    {
        TFrmVip_JZ_Zfjs dlg;
        dlg.setAmountDue(Fixed(10));
        qrtest::ScriptedAnswerer a;
        QString presetTel;
        a.dialogs << [&](QDialog* d) {
            presetTel = d->findChild<QLineEdit*>("Edt_tel")->text();
            auto* q = qobject_cast<TChooserDialog*>(d);
            q->Edit1->setText("T2");
            q->Picked = 1;
            return int(QDialog::Accepted);
        };
        dlg.show();
        qrtest::typeKeysInto(dlg.EdtCard_id, "V2");
        QTest::keyClick(dlg.EdtCard_id, Qt::Key_Return);
        QCOMPARE(a.texts(), QStringList{"卡号 不存在！或已失效！"});
        QVERIFY(!dlg.card().loaded());
        qrtest::retype(dlg.EdtCard_id, "1380013");
        QTest::keyClick(dlg.EdtCard_id, Qt::Key_Return);
        QCOMPARE(presetTel, QStringLiteral("1380013"));
        QCOMPARE(dlg.card().cardId, QStringLiteral("T2"));
        QCOMPARE(dlg.card().cdName, QStringLiteral("赵六"));
        QCOMPARE(dlg.EdtCard_Ymoney->text(), QStringLiteral("30"));
    }

    // The persons field hides with the switch; Esc cancels whatever was typed.
    void personsAndCancel()
    {
        TFrmVip_JZ_Zfjs dlg;
        dlg.PersonsFlag = "0";
        dlg.setAmountDue(Fixed(10));
        qrtest::ScriptedAnswerer a;
        dlg.show();
        QVERIFY(!dlg.Edt_RenCi->isVisible());
        qrtest::typeKeysInto(dlg.EdtZ_XJ, "5");
        QTest::keyClick(dlg.EdtZ_XJ, Qt::Key_Escape);
        QVERIFY(!dlg.Picked);
        QVERIFY(!dlg.isVisible());
        QVERIFY(a.texts().isEmpty());
    }

    // A negative amount due leaves bank card and online read-only.
    void refundDue()
    {
        TFrmVip_JZ_Zfjs dlg;
        dlg.setAmountDue(Fixed(-5));
        qrtest::ScriptedAnswerer a;
        dlg.show();
        QVERIFY(dlg.EdtZ_SK->isReadOnly());
        QVERIFY(dlg.EdtZ_WY->isReadOnly());
        QTest::keyClick(dlg.EdtZ_XJ, Qt::Key_F12);
        QVERIFY(dlg.Picked);
    }


    // What both desks keep of a confirmed dialog: the cash part to the cent and whole points
    // at the card's rate, with points money, vouchers and concessions earning nothing.
    void settledParts_data()
    {
        QTest::addColumn<pos::Tenders>("tenders");
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("points");
        auto fx = [](const char* t) { return Fixed::fromString(t); };
        QTest::newRow("cash with change") << pos::Tenders{.cash = fx("50")} << "29.97" << "1" << "29.97" << "30";
        QTest::newRow("all tenders, half a point per unit")
            << pos::Tenders{.cash = fx("20"), .bankCard = fx("10.01"), .online = fx("5"), .storedValue = fx("3.33"),
                            .pointsMoney = fx("2"), .voucher = fx("4"), .concession = fx("0.5"),
                            .onAccount = fx("9")}
            << "49.99" << "0.5" << "25.15" << "22";
        QTest::newRow("no rate earns nothing") << pos::Tenders{.cash = fx("9.99")} << "9.99" << "" << "9.99" << "0";
        QTest::newRow("a return") << pos::Tenders{} << "-9.99" << "1" << "-9.99" << "-10";
    }
    void settledParts()
    {
        QFETCH(pos::Tenders, tenders);
        QFETCH(QString, due);
        QFETCH(QString, rate);
        QFETCH(QString, paid);
        QFETCH(QString, points);
        const Fixed change = Fixed::fromString("1.23");
        const Settled s = settled(tenders, change, Fixed::fromString(due), rate);
        QCOMPARE(s.settlement.paid.toString(2), Fixed::fromString(paid).toString(2));
        QCOMPARE(s.settlement.change.toString(2), change.toString(2));
        QCOMPARE(s.xfjf.toString(0), points);
        QVERIFY(s.tenders.onAccount.isZero());
        QCOMPARE(s.tenders.cash.toString(2), tenders.cash.toString(2));
        const Settled gz = onAccount(Fixed::fromString(due));
        QCOMPARE(gz.tenders.onAccount.toString(2), Fixed::fromString(due).toString(2));
        QVERIFY(gz.settlement.paid.isZero() && gz.xfjf.isZero() && gz.tenders.cash.isZero());
    }

private:
    std::unique_ptr<QTemporaryDir> m_drawerDir;
    QString m_port;
};

QR_TEST_MAIN(TstSettlement)
#include "tst_settlement.moc"
