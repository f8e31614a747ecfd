#include "tests/common/TestHarness.h"
#include "tests/common/DateKeys.h"
#include "tests/common/Shop.h"
#include "tests/common/WindowDriver.h"
#include "vip/CardPanel.h"
#include "vip/UFrmVip_BkSet.h"
#include "vip/UfrmVip_BK.h"
#include "vip/UfrmVip_CardinfoQ.h"
#include "vip/UfrmVip_FK.h"
#include "vip/UfrmVip_GS.h"
#include "vip/UfrmVip_LB.h"
#include "vip/UFrmVip_TFDzgSet.h"
#include "vip/UfrmVip_TFd.h"
#include "vip/UfrmVip_zhika.h"
#include <QLabel>
#include <QProgressBar>
#include "vip/UFrmVipzhika_Find.h"
#include "core/CardPassword.h"
#include <QCheckBox>
#include <QDir>
#include <QPushButton>

namespace {

void seed()
{
    qrtest::Shop()
        .cardCategory({.lb = "G1", .name = "金卡", .discount = Fixed(95), .beginJf = Fixed(), .months = 12})
        .site({.code = "S01", .name = "一店"});
}

template <class W>
std::unique_ptr<W> open(const char* className, int width = 1000)
{
    std::unique_ptr<W> w(qobject_cast<W*>(core::createWindow(QString::fromLatin1(className))));
    w->resize(width, 640);
    w->show();
    return w;
}

void shot(QWidget* w, const QString& name)
{
    if (!qEnvironmentVariableIsSet("QR_SCREENSHOTS")) return;
    QTest::qWait(50);
    w->grab().save(QDir(qEnvironmentVariable("QR_SCREENSHOTS")).filePath(name + ".png"));
}

QString statusOf(const QString& card)
{
    return db::text(db::scalar("select static from Vip_Cardinfo where card_id = :c", {{"c", card}}));
}

// Status and site of each card, "VIP00001:1:S01".
QStringList placements()
{
    QStringList out;
    for (const QSqlRecord& r : db::records("select card_id, static, counterno from Vip_Cardinfo order by card_id"))
        out << db::text(r.value(0)) + ":" + db::text(r.value(1)) + ":" + db::text(r.value(2));
    return out;
}

// Answers the next placement dialog: the site, and for a range the first and last card.
std::function<int(QDialog*)> placementDialog(const QString& site, const QString& first = {}, const QString& last = {})
{
    return [=](QDialog* d) {
        auto* set = qobject_cast<TFrmVip_TFDzgSet*>(d);
        if (!set) return int(QDialog::Rejected);
        set->show();
        qrtest::retype(set->Edt_counterno, site);
        if (!first.isEmpty()) qrtest::retype(set->Edt_begin, first);
        if (!last.isEmpty()) qrtest::retype(set->Edt_end, last);
        set->BitBtn1->click();
        if (set->result() != QDialog::Accepted) set->BitBtn2->click();
        return set->result();
    };
}

void enter(QLineEdit* e, const QString& text)
{
    qrtest::retype(e, text);
    QTest::keyClick(e, Qt::Key_Return);
}

// The batch VIP00001-VIP00003 made through the making window.
void makeBatch()
{
    auto w = open<TfrmVip_zhika>("TfrmVip_zhika");
    qrtest::clickTool(w.get(), "SpeedButtonAdd");
    qrtest::retype(w->Edt_lb, "G1");
    qrtest::retype(w->Edt_kaqz, "VIP");
    qrtest::retype(w->Edt_kws, "8");
    qrtest::retype(w->Edt_qsbh, "1");
    qrtest::retype(w->Edt_zzbh, "3");
    qrtest::clickTool(w.get(), "SpeedButtonSave");
}

}

class TestVipWindows : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qrtest::freshDatabaseAsAdmin();
        seed();
    }

    // 卡位数 within the card number's thirty characters; a long batch shows the processing panel
    // over the card panel, its bar moving up to the batch's size; one beyond what a shop orders
    // at once is asked about first, and No writes nothing and keeps the window adding.
    void makingWindowBatchSizes_data()
    {
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("last");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<int>("made");
        QTest::addColumn<int>("shownUpTo");     // the bar's last value while the panel showed; 0: never shown
        const QString asked = QStringLiteral("本次将制作100001张卡，多于一次制卡的通常数量（100000张），是否继续？");
        QTest::newRow("length of the column") << "30" << "3" << int(ui::Answer::Ok) << QStringList{} << 3 << 0;
        QTest::newRow("length beyond the column")
            << "31" << "3" << int(ui::Answer::Ok) << QStringList{QStringLiteral("卡位数不能大于30，不能存盘！")} << 0 << 0;
        // Eight digits or more read as a barcode scanned into the box: refused as such before this rule.
        QTest::newRow("a million characters")
            << "1000000" << "2" << int(ui::Answer::Ok) << QStringList{QStringLiteral("卡位数不能大于30，不能存盘！")} << 0 << 0;
        QTest::newRow("a long batch") << "8" << "1200" << int(ui::Answer::Ok) << QStringList{} << 1200 << 1200;
        // As the boxes show them once taken: a point after the figure, wide digits.
        QTest::newRow("last with a point after") << "8" << "3." << int(ui::Answer::Ok) << QStringList{} << 3 << 0;
        QTest::newRow("last in wide digits") << "8" << QStringLiteral("３．") << int(ui::Answer::Ok) << QStringList{} << 3 << 0;
        QTest::newRow("beyond a shop's order, not made") << "10" << "100001" << int(ui::Answer::No) << QStringList{asked} << 0 << 0;
    }
    void makingWindowBatchSizes()
    {
        QFETCH(QString, length);
        QFETCH(QString, last);
        QFETCH(int, answer);
        QFETCH(QStringList, said);
        QFETCH(int, made);
        QFETCH(int, shownUpTo);
        qrtest::ScriptedAnswerer a;
        a.answers << ui::Answer(answer);
        auto w = open<TfrmVip_zhika>("TfrmVip_zhika");
        qrtest::clickTool(w.get(), "SpeedButtonAdd");
        qrtest::retype(w->Edt_lb, "G1");
        qrtest::retype(w->Edt_kaqz, "VIP");
        qrtest::retype(w->Edt_kws, length);
        qrtest::retype(w->Edt_qsbh, "1");
        qrtest::retype(w->Edt_zzbh, last);
        auto* bar = w->findChild<QProgressBar*>("PrgMake");
        auto* panel = w->findChild<QLabel*>("PnlShow");
        QVERIFY(bar && panel);
        int seen = 0, steps = 0;
        connect(bar, &QProgressBar::valueChanged, this, [&](int v) {
            if (!panel->isVisible()) return;
            seen = v;
            ++steps;
        });
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        QCOMPARE(a.texts(), said);
        QCOMPARE(db::scalar("select count(*) from Vip_Cardinfo").toInt(), made);
        QCOMPARE(seen, shownUpTo);
        if (shownUpTo > 0) QVERIFY2(steps > 1, "the bar never moved while the batch ran");
        QVERIFY(!panel->isVisible());
        QCOMPARE(w->EditMode, made > 0 ? QString("浏览") : QString("增加"));
        if (made > 0)
            QCOMPARE(w->Edt_cardid->text(), "VIP" + QString("1").rightJustified(length.toInt() - 3, '0'));
    }

    // A batch typed into the making window: three cards, the panel on the first one, the
    // category's discount; the category node lists them.
    void makingWindowMakesABatch()
    {
        qrtest::ScriptedAnswerer a;
        auto w = open<TfrmVip_zhika>("TfrmVip_zhika");
        qrtest::clickTool(w.get(), "SpeedButtonAdd");
        QVERIFY(w->CheckBoxBatch->isChecked());
        QVERIFY(w->Edt_initje->isReadOnly());
        qrtest::retype(w->Edt_lb, "G1");
        QCOMPARE(w->Edt_lbna->text(), QString("金卡"));
        QCOMPARE(w->Edt_discount->text(), QString("95"));
        qrtest::retype(w->Edt_kaqz, "VIP");
        qrtest::retype(w->Edt_kws, "8");
        qrtest::retype(w->Edt_qsbh, "1");
        qrtest::retype(w->Edt_zzbh, "3");
        shot(w.get(), "TfrmVip_zhika");
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        QCOMPARE(a.texts(), QStringList{});
        QCOMPARE(w->EditMode, QString("浏览"));
        QCOMPARE(w->Edt_cardid->text(), QString("VIP00001"));
        QCOMPARE(db::scalar("select count(*) from Vip_Cardinfo where static = '0' and Discount = 95").toInt(), 3);

        qrtest::clickNode(w->TreeView1, "G1");
        auto* list = w->findChild<ResultGrid*>("DBGridEh1");
        QCOMPARE(list->rowCount(), 3);

        // The same range again is refused as a whole and the window stays in its add state.
        qrtest::clickTool(w.get(), "SpeedButtonAdd");
        qrtest::retype(w->Edt_lb, "G1");
        qrtest::retype(w->Edt_kaqz, "VIP");
        qrtest::retype(w->Edt_kws, "8");
        qrtest::retype(w->Edt_qsbh, "3");
        qrtest::retype(w->Edt_zzbh, "4");
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        QCOMPARE(a.lastText(), QString("批量制单中存在编码重复，不能存盘！"));
        QCOMPARE(w->EditMode, QString("增加"));
        QCOMPARE(db::scalar("select count(*) from Vip_Cardinfo").toInt(), 3);
    }

    // A batch up to the last serial an int holds ends with that card; one serial beyond is
    // refused with words that say so, the box being filled.
    void batchAtTheTopOfItsRange()
    {
        qrtest::ScriptedAnswerer a;
        auto w = open<TfrmVip_zhika>("TfrmVip_zhika");
        const auto typeBatch = [&](const QString& first, const QString& last) {
            qrtest::clickTool(w.get(), "SpeedButtonAdd");
            qrtest::retype(w->Edt_lb, "G1");
            qrtest::retype(w->Edt_kaqz, "U");
            qrtest::retype(w->Edt_kws, "11");
            qrtest::retype(w->Edt_qsbh, first);
            qrtest::retype(w->Edt_zzbh, last);
            qrtest::clickTool(w.get(), "SpeedButtonSave");
        };
        typeBatch("2147483640", "2147483648");
        QCOMPARE(a.texts(), QStringList{"终止编号不能大于2147483647，不能存盘！"});
        QCOMPARE(w->EditMode, QString("增加"));
        qrtest::clickTool(w.get(), "SpeedButtonCancel");
        a.clear();
        typeBatch("2147483640", "2147483647");
        QCOMPARE(a.texts(), QStringList{});
        QCOMPARE(w->EditMode, QString("浏览"));
        QCOMPARE(qrtest::rowsText("select min(card_id), max(card_id), count(*) from Vip_Cardinfo"),
                 QStringList{"U2147483640|U2147483647|8.00"});
    }

    // The find dialog's criteria narrow the list of made cards; issued cards never show.
    void makingWindowFinds()
    {
        makeBatch();
        db::execute("update Vip_Cardinfo set static = '2' where card_id = 'VIP00003'");
        qrtest::ScriptedAnswerer a;
        auto w = open<TfrmVip_zhika>("TfrmVip_zhika");
        a.dialogs << [](QDialog* d) {
            auto* f = qobject_cast<TFrmVipzhika_Find*>(d);
            if (!f) return int(QDialog::Rejected);
            f->show();
            qrtest::retype(f->Edt_cardid, "vip");
            qrtest::retype(f->Edt_lb, "G1");
            if (f->Lab_lbna->text() != QString("金卡")) return int(QDialog::Rejected);
            // Today as the last making day keeps the cards made today.
            f->DateTimePicker2->setDate(db::serverNow().date());
            f->Cmb_stype->setCurrentIndex(1);
            f->BitBtnQuery->click();
            return f->result();
        };
        qrtest::clickTool(w.get(), "SpeedButtonFind");
        auto* list = w->findChild<ResultGrid*>("DBGridEh1");
        QCOMPARE(list->rowCount(), 2);
        QCOMPARE(w->Edt_cardid->text(), QString("VIP00001"));
    }

    // A negative initial amount is refused at the save, single, batch or edited, the box
    // named and nothing written; nought is a card without money.
    void negativeInitialAmountRefused_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("said");
        const QString below = QStringLiteral("初始金额不能小于0，不能存盘！");
        QTest::newRow("single") << "single" << "-20" << below;
        QTest::newRow("single, a cent below") << "single" << "-0.01" << below;
        QTest::newRow("batch") << "batch" << "-5.5" << below;
        QTest::newRow("edited") << "edit" << "-20" << below;
        QTest::newRow("single, nought") << "single" << "0" << "";
        QTest::newRow("edited, 9.99") << "edit" << "9.99" << "";
    }
    void negativeInitialAmountRefused()
    {
        QFETCH(QString, road);
        QFETCH(QString, typed);
        QFETCH(QString, said);
        if (road == QLatin1String("edit")) makeBatch();
        const QStringList before = qrtest::rowsText("select card_id, stype, initje from Vip_Cardinfo order by card_id");
        qrtest::ScriptedAnswerer a;
        auto w = open<TfrmVip_zhika>("TfrmVip_zhika");
        if (road == QLatin1String("edit")) {
            qrtest::clickNode(w->TreeView1, "G1");
            qrtest::clickTool(w.get(), "SpeedButtonEdit");
        } else {
            qrtest::clickTool(w.get(), "SpeedButtonAdd");
            qrtest::retype(w->Edt_lb, "G1");
            if (road == QLatin1String("single")) {
                w->CheckBoxSingle->click();
                qrtest::retype(w->Edt_cardid, "C1");
            } else {
                qrtest::retype(w->Edt_kaqz, "VIP");
                qrtest::retype(w->Edt_kws, "8");
                qrtest::retype(w->Edt_qsbh, "1");
                qrtest::retype(w->Edt_zzbh, "3");
            }
        }
        w->RadioButton3->click();
        qrtest::retype(w->Edt_initje, typed);
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        QCOMPARE(a.texts(), said.isEmpty() ? QStringList{} : QStringList{said});
        if (said.isEmpty()) {
            QCOMPARE(w->EditMode, QString("浏览"));
            QVERIFY(db::exists("select 1 from Vip_Cardinfo where stype = '3' and initje = :i",
                               {{"i", Fixed::fromString(typed).toVariant()}}));
            return;
        }
        QCOMPARE(w->EditMode, road == QLatin1String("edit") ? QString("修改") : QString("增加"));
        QCOMPARE(w->focusWidget(), w->Edt_initje);
        QCOMPARE(qrtest::rowsText("select card_id, stype, initje from Vip_Cardinfo order by card_id"), before);
    }

    // An edit cannot reach the number; a delete asks and removes a made card.
    void makingWindowEditAndDelete()
    {
        makeBatch();
        qrtest::ScriptedAnswerer a;
        auto w = open<TfrmVip_zhika>("TfrmVip_zhika");
        qrtest::clickNode(w->TreeView1, "G1");
        QCOMPARE(w->Edt_cardid->text(), QString("VIP00001"));
        qrtest::clickTool(w.get(), "SpeedButtonEdit");
        QVERIFY(w->Edt_cardid->isReadOnly());
        QVERIFY(!w->CheckBoxBatch->isEnabled());
        w->RadioButton3->click();
        qrtest::retype(w->Edt_initje, "20");
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        QVERIFY(db::exists("select 1 from Vip_Cardinfo where card_id = 'VIP00001' and stype = '3' and initje = 20"));

        qrtest::clickTool(w.get(), "SpeedButtonDelete");
        QCOMPARE(a.lastText(), QString("确定删除“VIP00001”卡号吗？"));
        QVERIFY(!db::exists("select 1 from Vip_Cardinfo where card_id = 'VIP00001'"));
        QCOMPARE(w->Edt_cardid->text(), QString("VIP00002"));

        // A card with history stays, whatever the window shows.
        db::execute("insert into Vip_Cz(lsh, Card_id) values('CZ1', 'VIP00002')");
        a.clear();
        qrtest::clickTool(w.get(), "SpeedButtonDelete");
        QCOMPARE(a.texts(), QStringList{"该卡已开卡或有余额、积分、记录，不能删除！"});
        QVERIFY(db::exists("select 1 from Vip_Cardinfo where card_id = 'VIP00002'"));
    }

    // The category's 折扣% is a discount box as every other: a decimal comma typed is its point,
    // shown so where the entry ends, a minus is refused aloud there (the box as it was), a
    // percentage above 100 is refused when saved.
    void categoryDiscountAsTyped()
    {
        qrtest::ScriptedAnswerer a;
        auto w = open<TfrmVip_LB>("TfrmVip_LB", 800);
        qrtest::clickTool(w.get(), "SpeedButtonAdd");
        FIND(QLineEdit, name, w.get(), "DBEdit2");
        FIND(QLineEdit, zk, w.get(), "DBEdit3");
        qrtest::retype(name, "银卡");
        const QString before = zk->text();
        qrtest::retype(zk, "-92,5");
        QTest::keyClick(zk, Qt::Key_Return);
        QCOMPARE(zk->text(), before);
        QCOMPARE(a.texts(), QStringList{QStringLiteral("不能输入负数！")});
        a.clear();
        qrtest::retype(zk, "92,5");
        QTest::keyClick(zk, Qt::Key_Return);
        QCOMPARE(zk->text(), QStringLiteral("92.5"));
        QVERIFY(a.texts().isEmpty());
        a.clear();
        qrtest::retype(zk, "150");
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        QCOMPARE(a.texts(), QStringList{QStringLiteral("折扣必须是0到100之间的数！")});
        a.clear();
        qrtest::retype(zk, "92,5");
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        QCOMPARE(a.texts(), QStringList{});
        QCOMPARE(zk->text(), QStringLiteral("92.5"));
        QCOMPARE(Fixed::fromVariant(db::scalar("select ZK from Vip_Lb where Lb = 'G2'")), Fixed::fromString("92.5"));
    }

    // The category window proposes the code and the rates; a used category stays.
    void categoryWindow()
    {
        qrtest::ScriptedAnswerer a;
        auto w = open<TfrmVip_LB>("TfrmVip_LB", 800);
        qrtest::clickTool(w.get(), "SpeedButtonAdd");
        FIND(QLineEdit, code, w.get(), "DBEdit1");
        FIND(QLineEdit, name, w.get(), "DBEdit2");
        FIND(QLineEdit, jf, w.get(), "DBEdit5");
        FIND(QLineEdit, je, w.get(), "DBEdit6");
        QCOMPARE(code->text(), QString("G2"));
        QCOMPARE(jf->text(), QString("100"));
        qrtest::retype(name, "银卡");
        qrtest::retype(jf, "200");
        qrtest::retype(je, "3");
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        QCOMPARE(a.texts(), QStringList{});
        const QSqlRecord r = db::records("select * from Vip_Lb where Lb = 'G2'").value(0);
        QCOMPARE(Fixed::fromVariant(r.value("avgje")), Fixed::fromString("0.015"));
        QCOMPARE(Fixed::fromVariant(r.value("ZK")), Fixed(100));
        QCOMPARE(r.value("DTnum").toInt(), 0);
        shot(w.get(), "TfrmVip_LB");

        db::execute("insert into Vip_Cardinfo(card_id, Lb, static) values('X1', 'G2', '5')");
        qrtest::clickTool(w.get(), "SpeedButtonDelete");
        QCOMPARE(a.lastText(), QString("该编码已使用中不能为删除"));
        QVERIFY(db::exists("select 1 from Vip_Lb where Lb = 'G2'"));
    }

    // One card of the batch issued with holder data and a password, then found by a part of
    // its mobile number in the chooser.
    void issueAndChoose()
    {
        makeBatch();
        db::execute("update Vip_Cardinfo set initje = 30 where card_id = 'VIP00002'");
        qrtest::ScriptedAnswerer a;
        auto w = open<TfrmVip_FK>("TfrmVip_FK");
        CardPanel* p = w->Panel;
        enter(p->Edt_kh, "VIP00002");
        QCOMPARE(p->Edt_cardid->text(), QString("VIP00002"));
        QCOMPARE(p->Edt_lbna->text(), QString("金卡"));
        const QDate today = db::serverNow().date();
        QCOMPARE(p->Edt_enddt->text(), today.addMonths(12).toString("yyyy-MM-dd"));
        qrtest::retype(p->Edt_fkd, "S01");
        QCOMPARE(p->Edt_fkdna->text(), QString("一店"));
        qrtest::retype(p->Edt_cdname, "张三");
        qrtest::retype(p->Edt_tel, "13812345678");
        p->Cmb_sex->setCurrentText("女");
        QVERIFY(p->Edt_pwd1->isReadOnly());
        p->Chk_pwd->click();
        qrtest::retype(p->Edt_pwd1, "2468");
        qrtest::retype(p->Edt_pwd2, "2467");
        shot(w.get(), "TfrmVip_FK");
        qrtest::clickTool(w.get(), "SpeedButtonFk");
        QCOMPARE(a.lastText(), QString("密码不一致！"));
        QCOMPARE(statusOf("VIP00002"), QString("0"));
        qrtest::retype(p->Edt_pwd2, "2468");
        qrtest::clickTool(w.get(), "SpeedButtonFk");
        QCOMPARE(a.lastText(), QString("激活成功！"));
        QVERIFY(p->Edt_cardid->text().isEmpty());
        QCOMPARE(p->Edt_fkd->text(), QString("S01"));
        const QSqlRecord c = db::records("select * from Vip_Cardinfo where card_id = 'VIP00002'").value(0);
        QCOMPARE(db::text(c.value("static")), QString("2"));
        QCOMPARE(db::text(c.value("sex")), QString("女"));
        QCOMPARE(Fixed::fromVariant(c.value("Cardvalue")), Fixed(30));
        QVERIFY(core::cardpwd::check("VIP00002", "2468"));

        // An issued card is not offered to the issue again.
        enter(p->Edt_kh, "VIP00002");
        QCOMPARE(a.lastText(), QString("卡不存在 或者 已开卡！"));

        TfrmVip_CardinfoQ q;
        q.Edt_tel->setText("3812");
        q.ChooseMode = "all";
        qrtest::runModal(&q, [&] {
            QCOMPARE(q.grid()->rowCount(), 1);
            shot(&q, "TfrmVip_CardinfoQ");
            QTest::mouseClick(q.findChild<QPushButton*>("BitBtn5"), Qt::LeftButton);
        });
        QVERIFY(q.Picked);
        QCOMPARE(q.Edit1->text(), QString("VIP00002"));
        QCOMPARE(q.Edit3->text(), QString("张三"));
        QCOMPARE(q.Edit4->text(), QString("13812345678"));
        QVERIFY(q.ChooseMode.isEmpty());
    }

    // 出生日期 and 有效日期 of the issue are date boxes like every other: eight digits typed after a
    // click right of the proposed date, or a date pasted with its line end, are kept and stored.
    void issueTakesTypedDates()
    {
        makeBatch();
        qrtest::ScriptedAnswerer a;
        auto w = open<TfrmVip_FK>("TfrmVip_FK");
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        CardPanel* p = w->Panel;
        enter(p->Edt_kh, "VIP00001");
        qrtest::retype(p->Edt_fkd, "S01");
        qrtest::retype(p->Edt_cdname, "张三");
        qrtest::retype(p->Edt_tel, "13812345679");
        QVERIFY(qrtest::clickIntoDate(p->Edt_birthday));
        qrtest::typeIntoDate("19900615\t");
        QVERIFY(qrtest::clickIntoDate(p->Edt_enddt));
        qrtest::pasteIntoDate("2030-01-31\n");
        qrtest::clickTool(w.get(), "SpeedButtonFk");
        QCOMPARE(a.texts(), QStringList{"激活成功！"});
        const QSqlRecord c = db::records("select * from Vip_Cardinfo where card_id = 'VIP00001'").value(0);
        QCOMPARE(db::toDate(c.value("birthday")), QDate(1990, 6, 15));
        QCOMPARE(db::toDate(c.value("EndDt")), QDate(2030, 1, 31));
    }

    // Lost in the loss window, unblocked, lost again and replaced in the unblock window: the
    // money, points and history under the new number, the old card at 5 with nothing left.
    void lostUnblockedReplaced()
    {
        makeBatch();
        db::execute("update Vip_Cardinfo set static = '2', cd_no = '1', cd_name = '李四', tel = '139', "
                    "Cardvalue = 88.8, SJjf = 40, TotalJF = 50, ReturnJF = 10, EndDt = '2099-01-01' "
                    "where card_id = 'VIP00001'");
        db::execute("insert into Vip_Cz(lsh, Card_id, Add_je) values('CZ1', 'VIP00001', 88.8)");
        qrtest::ScriptedAnswerer a;
        auto gs = open<TfrmVip_GS>("TfrmVip_GS");
        enter(gs->Panel->Edt_kh, "VIP00001");
        QCOMPARE(gs->Panel->Edt_cdname->text(), QString("李四"));
        QCOMPARE(gs->Panel->Edt_cardvalue->text(), QString("88.80"));
        QCOMPARE(gs->Panel->Edt_kh->text(), QString("VIP00001"));
        shot(gs.get(), "TfrmVip_GS");
        qrtest::clickTool(gs.get(), "SpeedButtonGs");
        QCOMPARE(a.lastText(), QString("挂失 成功！"));
        QCOMPARE(statusOf("VIP00001"), QString("3"));
        QVERIFY(gs->Panel->Edt_cardid->text().isEmpty());
        // A lost card is not found here any more.
        enter(gs->Panel->Edt_kh, "VIP00001");
        QCOMPARE(a.lastText(), QString("卡不存在 或者 已失效！"));

        auto bk = open<TfrmVip_BK>("TfrmVip_BK");
        qrtest::clickNode(bk->TreeView1, "");
        QTreeWidgetItem* root = bk->TreeView1->topLevelItem(0);
        QCOMPARE(root->childCount(), 1);
        QTest::mouseClick(bk->TreeView1->viewport(), Qt::LeftButton, {},
                          bk->TreeView1->visualItemRect(root->child(0)).center());
        QCOMPARE(bk->Panel->Edt_cardid->text(), QString("VIP00001"));
        QVERIFY(bk->findChild<QToolButton*>("SpeedButtonJg")->isEnabled());
        QVERIFY(bk->findChild<QToolButton*>("SpeedButtonBk")->isEnabled());
        QVERIFY(!bk->findChild<QToolButton*>("SpeedButtonQy")->isEnabled());
        shot(bk.get(), "TfrmVip_BK");
        qrtest::clickTool(bk.get(), "SpeedButtonJg");
        QCOMPARE(a.lastText(), QString("解挂 成功！"));
        QCOMPARE(statusOf("VIP00001"), QString("2"));
        QCOMPARE(bk->TreeView1->topLevelItem(0)->childCount(), 0);

        enter(gs->Panel->Edt_kh, "VIP00001");
        qrtest::clickTool(gs.get(), "SpeedButtonGs");
        bk->LoadTree();
        enter(bk->Panel->Edt_kh, "VIP00001");
        // The dialog: a card of the batch as the new one.
        a.dialogs << [](QDialog* d) {
            auto* set = qobject_cast<TFrmVip_BkSet*>(d);
            if (!set) return int(QDialog::Rejected);
            set->show();
            qrtest::retype(set->Edt_newcard, "VIP00003");
            if (set->Label4->text() != QString("金卡")) return int(QDialog::Rejected);
            set->BitBtn1->click();
            return set->result();
        };
        qrtest::clickTool(bk.get(), "SpeedButtonBk");
        QCOMPARE(a.lastText(), QString("补卡 成功！"));
        const QSqlRecord n = db::records("select * from Vip_Cardinfo where card_id = 'VIP00003'").value(0);
        QCOMPARE(db::text(n.value("static")), QString("2"));
        QCOMPARE(db::text(n.value("cd_name")), QString("李四"));
        QCOMPARE(Fixed::fromVariant(n.value("Cardvalue")), Fixed::fromString("88.8"));
        QCOMPARE(Fixed::fromVariant(n.value("SJjf")), Fixed(40));
        QCOMPARE(db::text(n.value("lsCard_id")), QString("VIP00001"));
        QCOMPARE(db::text(db::scalar("select Card_id from Vip_Cz where lsh = 'CZ1'")), QString("VIP00003"));
        const QSqlRecord o = db::records("select * from Vip_Cardinfo where card_id = 'VIP00001'").value(0);
        QCOMPARE(db::text(o.value("static")), QString("5"));
        QVERIFY(Fixed::fromVariant(o.value("Cardvalue")).isZero());
        QVERIFY(Fixed::fromVariant(o.value("SJjf")).isZero());
        QVERIFY(bk->Panel->Edt_cardid->text().isEmpty());
        // Neither lost nor stopped: refused, the panel left as it was.
        enter(bk->Panel->Edt_kh, "VIP00003");
        QCOMPARE(a.lastText(), QString("卡不存在 或者 非挂失、停用卡！"));
        QVERIFY(bk->Panel->Edt_cardid->text().isEmpty());
    }

    // A card changed by another desk after it was looked up: nothing written, the operator told.
    void changedMeanwhileWritesNothing()
    {
        makeBatch();
        db::execute("update Vip_Cardinfo set static = '2' where card_id = 'VIP00001'");
        qrtest::ScriptedAnswerer a;
        auto gs = open<TfrmVip_GS>("TfrmVip_GS");
        enter(gs->Panel->Edt_kh, "VIP00001");
        db::execute("update Vip_Cardinfo set static = '4' where card_id = 'VIP00001'");
        qrtest::clickTool(gs.get(), "SpeedButtonGs");
        QCOMPARE(a.lastText(), QString("该卡状态已被改变，未做任何操作，请重新读卡！"));
        QCOMPARE(statusOf("VIP00001"), QString("4"));
        QCOMPARE(db::scalar("select count(*) from Vip_cardinfoLog").toInt(), 0);
        QCOMPARE(gs->Panel->Edt_cardid->text(), QString("VIP00001"));
    }

    // A range from the tool bar places only the made cards in it; placing needs a shop.
    void placeRange()
    {
        makeBatch();
        db::execute("update Vip_Cardinfo set static = '2', counterno = 'S09' where card_id = 'VIP00002'");
        qrtest::ScriptedAnswerer a;
        auto w = open<TfrmVip_TFd>("TfrmVip_TFd");
        a.dialogs << placementDialog("", "VIP00001", "VIP00003");
        qrtest::clickTool(w.get(), "SpeedButtonTf");
        QCOMPARE(a.texts(), QStringList{"专柜为空，请先输入！"});
        QCOMPARE(placements(), (QStringList{"VIP00001:0:", "VIP00002:2:S09", "VIP00003:0:"}));

        a.dialogs << placementDialog("S01", "VIP00001", "VIP00003");
        qrtest::clickTool(w.get(), "SpeedButtonTf");
        QCOMPARE(placements(), (QStringList{"VIP00001:1:S01", "VIP00002:2:S09", "VIP00003:1:S01"}));
    }

    // The list's batch acts on the cards of the search; a recovery at a shop leaves the cards
    // placed elsewhere.
    void placeAndRecoverTheList()
    {
        makeBatch();
        db::execute("insert into BaseCounter(CounterNo, CounterName, Stype) values('S02','二店','1')");
        db::execute("update Vip_Cardinfo set static = '1', counterno = 'S02' where card_id = 'VIP00003'");
        qrtest::ScriptedAnswerer a;
        auto w = open<TfrmVip_TFd>("TfrmVip_TFd");
        qrtest::retype(w->Edt_cardid, "VIP");
        qrtest::clickTool(w.get(), "SpeedButtonQuery");
        QCOMPARE(w->DBGridEh1->rowCount(), 3);
        QCOMPARE(db::text(w->DBGridEh1->value(2, "countername")), QString("二店"));
        shot(w.get(), "TfrmVip_TFd");
        a.dialogs << placementDialog("S01");
        w->PlaceList(true);
        QCOMPARE(placements(), (QStringList{"VIP00001:1:S01", "VIP00002:1:S01", "VIP00003:1:S02"}));

        a.dialogs << placementDialog("S01");
        w->PlaceList(false);
        QCOMPARE(placements(), (QStringList{"VIP00001:0:", "VIP00002:0:", "VIP00003:1:S02"}));

        // One card: only from the status the action needs.
        w->DBGridEh1->setCurrentRow(0);
        w->PlaceSingle(false);
        QCOMPARE(a.dialogTitles.size(), 2);
        a.dialogs << placementDialog("S02");
        w->PlaceSingle(true);
        QCOMPARE(placements(), (QStringList{"VIP00001:1:S02", "VIP00002:0:", "VIP00003:1:S02"}));
    }

    // A card past its last day is not loaded.
    void expiredCardRefused()
    {
        makeBatch();
        db::execute("update Vip_Cardinfo set static = '2', EndDt = '2001-01-01' where card_id = 'VIP00001'");
        qrtest::ScriptedAnswerer a;
        auto gs = open<TfrmVip_GS>("TfrmVip_GS");
        enter(gs->Panel->Edt_kh, "VIP00001");
        QCOMPARE(a.lastText(), QString("卡有效日期已过！"));
        QVERIFY(gs->Panel->Edt_cardid->text().isEmpty());
    }
};

QR_TEST_MAIN(TestVipWindows)
#include "tst_vipwindows.moc"
