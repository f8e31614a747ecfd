#include "platform/ui/GridKeys.h"
#include <QScopeGuard>
#include "../common/TestHarness.h"
#include "../common/Shop.h"
#include "../common/WindowDriver.h"
#include "core/Session.h"
#include "pos/CheckoutTiles.h"
#include "pos/PosWidgets.h"
#include "pos/UFrmVip_JZ_Zfjs.h"
#include "pos/UfrmVip_Jz_Gz.h"
#include "pos/UfrmVip_jzPos.h"
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QTabBar>

// The checkout desk driven as a cashier drives it: the site's tiles, lines from tiles, the
// "打折" prices, a settlement by card through the payment dialog, and a held bill resumed.
namespace {

// Site S01 with 31 items (X01 at 33.00, X02 a special price 50.00, X03..X31 at 10.00); site S02
// with one item. Cashier C1 works at S01. Card V1 issued to 张三 with 200.00 and 10 points,
// earning 1 point per 1.00.
void seed(int items = 31)
{
    db::execute("insert into BaseCounter(CounterNo, CounterName, Stype, mark) values"
                "('S01','一号厅','1',0),('S02','二号厅','1',0)");
    for (int i = 1; i <= items; ++i) {
        const QString no = QStringLiteral("X%1").arg(i, 2, 10, QChar('0'));
        const int price = i == 1 ? 33 : i == 2 ? 50 : 10;
        db::execute("insert into basecounter_xm(counterno, XM_no, XM_name, dj, istj, sort, flag) "
                    "values('S01', :no, :name, :dj, :tj, :sort, 1)",
                    {{"no", no}, {"name", QStringLiteral("项目%1").arg(i)}, {"dj", price}, {"tj", i == 2 ? 1 : 0},
                     {"sort", i}});
    }
    db::execute("insert into basecounter_xm(counterno, XM_no, XM_name, dj, istj, sort, flag) "
                "values('S02','Y01','按摩',80,0,1,1)");
    db::execute("insert into dict_employee(Emp_code, Emp_name) values('C1','收银员')");
    db::execute("insert into Oper_Counter(Emp_Code, CounterNO) values('C1','S01')");
    db::execute("insert into Operator(syscode, Emp_Code, SN, PrintNo) select '1', 'C1', SN, '1' from Modules "
                "where Frm_ID = 'TfrmVip_jzPos'");
    qrtest::Shop()
        .cardCategory({.lb = "L1", .name = "金卡", .avgjf = Fixed(1)})
        .card({.cardId = "V1", .cdNo = "101", .cdName = "张三", .balance = Fixed(200), .points = Fixed(10)})
        .card({.cardId = "V2", .status = "3", .cdNo = "102", .cdName = "李四", .balance = Fixed(200), .points = Fixed(10)});
    qrtest::loginAs("C1", QStringLiteral("收银员"));
}

QString text(const QString& sql, const db::Params& p = {}) { return db::text(db::scalar(sql, p)); }
Fixed num(const QString& sql, const db::Params& p = {}) { return Fixed::fromVariant(db::scalar(sql, p)); }

struct Desk {
    std::unique_ptr<TfrmVip_jzPos> w;
    Desk()
    {
        w.reset(qobject_cast<TfrmVip_jzPos*>(core::createWindow("TfrmVip_jzPos")));
        QVERIFY(w);
        w->show();
        qrtest::settle();
    }
    LineGrid* grid() const { return w->AdvstGrid1; }
    QListWidgetItem* tile(const QString& code) const
    {
        for (QListWidget* l : {w->PageControl1->AdvLV1, w->PageControl1->AdvLV2, w->PageControl1->AdvLV3})
            for (int i = 0; i < l->count(); ++i)
                if (CheckoutTiles::tileOf(l->item(i)).xmNo == code) return l->item(i);
        return nullptr;
    }
    // A click on the tile as a person makes it (its page brought to the front first).
    void click(const QString& code) const
    {
        QListWidgetItem* it = tile(code);
        QVERIFY2(it, qPrintable(code));
        QListWidget* l = it->listWidget();
        w->PageControl1->setCurrentWidget(l);
        l->scrollToItem(it);
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(it).center());
        qrtest::settle();
    }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) const
    {
        QTest::keyClick(w.get(), Qt::Key(k), m);
        qrtest::settle();
    }
    void card(const QString& no) const
    {
        qrtest::retype(w->Edt_Card_id, no);
        QTest::keyClick(w->Edt_Card_id, Qt::Key_Return);
        qrtest::settle();
    }
    // A quantity typed as a cashier types it: the first key opens the cell's editor (F2 settles
    // the bill at this desk), Enter commits.
    void typeQty(int line, const QString& qty) const { typeCell(line, "num", qty); }
    void typeCell(int line, const QString& field, const QString& text) const
    {
        if (QLineEdit* open = qrtest::gridEditor(grid())) QTest::keyClick(open, Qt::Key_Escape);
        grid()->setFocus();
        grid()->setCurrent(line, field);
        QTest::keyClick(grid(), text.at(0).toLatin1());
        QLineEdit* e = qrtest::gridEditor(grid());
        QVERIFY(e);
        qrtest::typeKeys(e, text.mid(1));
        QTest::keyClick(e, Qt::Key_Return);
        qrtest::settle();
    }
    QStringList column(const QString& field) const
    {
        QStringList out;
        for (int i = 0; i < grid()->lineCount(); ++i) out << grid()->text(i, field);
        return out;
    }
};

}

class TestCheckoutPos : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qrtest::freshDatabase();
        core::resetSession();
        // The session as the program sets it at start-up, display formats included.
        core::applyStartupSettings();
    }

    // The cashier's site and its tiles at once; the 31st item on the middle page; a site of
    // 30 items needs no tabs; "admin" has no site and cannot save.
    void tilesOfTheSite_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("middle");
        QTest::addColumn<bool>("tabs");
        QTest::newRow("31 items") << 31 << 30 << 1 << true;
        QTest::newRow("30 items") << 30 << 30 << 0 << false;
    }
    void tilesOfTheSite()
    {
        QFETCH(int, items);
        QFETCH(int, first);
        QFETCH(int, middle);
        QFETCH(bool, tabs);
        seed(items);
        qrtest::ScriptedAnswerer a;
        Desk d;
        QCOMPARE(d.w->Edt_shopid->text(), QStringLiteral("S01"));
        QVERIFY(d.w->Edt_shopid->isReadOnly());
        QCOMPARE(d.w->Edt_shopName->text(), QStringLiteral("一号厅"));
        QCOMPARE(d.w->TopStrip->welcome(), QStringLiteral("欢迎光临 一号厅"));
        QCOMPARE(d.w->PageControl1->AdvLV1->count(), first);
        QCOMPARE(d.w->PageControl1->AdvLV2->count(), middle);
        QCOMPARE(d.w->PageControl1->AdvLV3->count(), 0);
        QCOMPARE(d.w->PageControl1->tabBar()->isVisible(), tabs);
        QCOMPARE(d.w->PageControl1->visiblePages(), tabs ? 2 : 1);
        if (items == 31) QCOMPARE(CheckoutTiles::tileOf(d.w->PageControl1->AdvLV2->item(0)).xmNo, QStringLiteral("X31"));
        QCOMPARE(d.w->EditMode, QStringLiteral("增加"));
        QCOMPARE(d.w->Edtman_name->text(), QStringLiteral("收银员"));
        QVERIFY(!d.w->DTPOrderDate->text().isEmpty());
        QVERIFY(a.shown.isEmpty());
    }

    // FhlxLevel "1" for a cashier: the quantity cell refuses a typed minus sign; without the
    // restriction the sign is taken and the check names the negative quantity.
    void quantityMinusSign_data()
    {
        QTest::addColumn<bool>("restricted");
        QTest::addColumn<QString>("qty");
        QTest::newRow("restricted, refused and the line kept") << true << "1";
        QTest::newRow("allowed") << false << "-5";
    }
    void quantityMinusSign()
    {
        QFETCH(bool, restricted);
        QFETCH(QString, qty);
        seed();
        ui::setMinusRestricted(restricted);
        auto reset = qScopeGuard([] { ui::setMinusRestricted(false); });
        qrtest::ScriptedAnswerer a;
        Desk d;
        d.click("X01");
        d.typeQty(0, "-5");
        QCOMPARE(d.column("num"), QStringList{qty});
        if (restricted) return;
        a.answers << ui::Answer::Ok;
        d.key(Qt::Key_F2);
        QVERIFY2(a.lastText().contains("数量不能为负数"), qPrintable(a.lastText()));
        QCOMPARE(text("select count(*) from Vip_JZMt"), QStringLiteral("0"));
    }

    void adminHasNoSite()
    {
        seed();
        qrtest::loginAs("Admin", QStringLiteral("系统管理员"));
        qrtest::ScriptedAnswerer a;
        Desk d;
        QVERIFY(d.w->Edt_shopid->text().isEmpty());
        QCOMPARE(d.w->PageControl1->AdvLV1->count(), 0);
        a.answers << ui::Answer::Ok;
        d.key(Qt::Key_F2);
        QCOMPARE(a.lastText(), QStringLiteral("场地不能为空,请输入数据"));
        QCOMPARE(text("select count(*) from Vip_JZMt"), QStringLiteral("0"));
    }

    // A tile clicked twice asks; Yes raises the quantity of the one line, No leaves it.
    void tileTwice_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("amount");
        QTest::newRow("yes") << int(ui::Answer::Yes) << "2" << "66.00";
        QTest::newRow("no") << int(ui::Answer::No) << "1" << "33.00";
    }
    void tileTwice()
    {
        QFETCH(int, answer);
        QFETCH(QString, qty);
        QFETCH(QString, amount);
        seed();
        qrtest::ScriptedAnswerer a;
        Desk d;
        d.click("X01");
        QVERIFY(a.shown.isEmpty());
        a.answers << ui::Answer(answer);
        d.click("X01");
        QCOMPARE(a.texts(), QStringList{QStringLiteral("改项目已经存在 是否确认要 增加！")});
        QCOMPARE(a.shown.first().caption, QStringLiteral("提示框"));
        QCOMPARE(d.grid()->lineCount(), 1);
        QCOMPARE(d.column("num"), QStringList{qty});
        QCOMPARE(d.column("alMoney"), QStringList{amount});
        QCOMPARE(d.grid()->footerText("alMoney"), amount);
    }

    // "打折" at 70 %: an ordinary item of 33.00 comes at 23.10 (to the cent), a special price
    // keeps 50; clearing "打折" restores the tile prices and keeps an edited quantity.
    void discountSeventyPercent()
    {
        seed();
        qrtest::ScriptedAnswerer a;
        Desk d;
        QTest::mouseClick(d.w->ckb_zk, Qt::LeftButton);
        QCOMPARE(d.w->Edt_zdiscount->text(), QStringLiteral("70"));
        d.click("X01");
        d.click("X02");
        QCOMPARE(d.column("dj"), (QStringList{"23.10", "50.00"}));
        QCOMPARE(d.column("alMoney"), (QStringList{"23.10", "50.00"}));
        d.typeQty(0, "3");
        QCOMPARE(d.column("alMoney"), (QStringList{"69.30", "50.00"}));
        QTest::mouseClick(d.w->ckb_zk, Qt::LeftButton);
        QCOMPARE(d.column("dj"), (QStringList{"33.00", "50.00"}));
        QCOMPARE(d.column("num"), (QStringList{"3", "1"}));
        QCOMPARE(d.column("alMoney"), (QStringList{"99.00", "50.00"}));
        QCOMPARE(d.grid()->footerText("alMoney"), QStringLiteral("149.00"));
    }

    // A price with places beyond the cent stands as it is behind the line: 3 × 9.995 charges
    // 29.99 (rounded once), not 3 × the 10.00 the cell shows.
    void priceBeyondTheCentChargedExactly()
    {
        seed();
        db::execute("update basecounter_xm set dj = 9.995 where XM_no = 'X03'");
        qrtest::ScriptedAnswerer a;
        Desk d;
        d.click("X03");
        QCOMPARE(d.column("dj"), QStringList{"10.00"});
        d.typeQty(0, "3");
        QCOMPARE(d.column("alMoney"), QStringList{"29.99"});
        QString due;
        a.dialogs << [&](QDialog* dlg) {
            auto* z = qobject_cast<TFrmVip_JZ_Zfjs*>(dlg);
            if (!z) return int(QDialog::Rejected);
            due = z->EdtYS->text();
            z->EdtZ_XJ->setText("29.99");
            z->BtnPrintNoClick();
            return z->Picked ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        d.key(Qt::Key_F2);
        QCOMPARE(due, QStringLiteral("29.99"));
        QCOMPARE(num("select alMoney from Vip_JZDt"), Fixed::fromString("29.99"));
        QCOMPARE(num("select dj from Vip_JZDt"), Fixed::fromString("9.995"));
        QCOMPARE(num("select totalM from Vip_JZMt"), Fixed::fromString("29.99"));
        QCOMPARE(num("select paidM from Vip_JZMt"), Fixed::fromString("29.99"));
    }

    // 折扣% takes 0 to 100, as every discount box: 150 is refused aloud when it is taken (Enter,
    // 打折) and the box goes back to what it held; so is a minus, the value put back selected. X01 at
    // 33.00 is saved at 70 %, never raised.
    void discountOutsideTheRangeRefused()
    {
        seed();
        qrtest::ScriptedAnswerer a;
        Desk d;
        QTest::mouseClick(d.w->ckb_zk, Qt::LeftButton);
        QCOMPARE(d.w->Edt_zdiscount->text(), QStringLiteral("70"));
        d.w->Edt_zdiscount->selectAll();
        qrtest::typeKeys(d.w->Edt_zdiscount, "150");
        QTest::keyClick(d.w->Edt_zdiscount, Qt::Key_Return);
        qrtest::settle();
        QCOMPARE(a.texts(), QStringList{QStringLiteral("折扣必须是0到100之间的数！")});
        QCOMPARE(d.w->Edt_zdiscount->text(), QStringLiteral("70"));
        d.w->Edt_zdiscount->selectAll();
        qrtest::typeKeys(d.w->Edt_zdiscount, QStringLiteral("－5"));
        QTest::keyClick(d.w->Edt_zdiscount, Qt::Key_Return);
        QCOMPARE(a.lastText(), QStringLiteral("不能输入负数！"));
        QCOMPARE(a.shown.size(), 2);
        QCOMPARE(d.w->Edt_zdiscount->text(), QStringLiteral("70"));
        QCOMPARE(d.w->Edt_zdiscount->selectedText(), QStringLiteral("70"));
        qrtest::typeKeys(d.w->Edt_zdiscount, QStringLiteral("７０"));
        QTest::keyClick(d.w->Edt_zdiscount, Qt::Key_Return);
        qrtest::settle();
        d.click("X01");
        QCOMPARE(d.column("dj"), QStringList{"23.10"});
        a.dialogs << [&](QDialog* dlg) {
            auto* z = qobject_cast<TFrmVip_JZ_Zfjs*>(dlg);
            if (!z) return int(QDialog::Rejected);
            z->EdtZ_XJ->setText("23.10");
            z->BtnPrintNoClick();
            return z->Picked ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        d.key(Qt::Key_F2);
        QCOMPARE(num("select dj from Vip_JZDt"), Fixed::fromString("23.1"));
        QCOMPARE(num("select totalM from Vip_JZMt"), Fixed::fromString("23.1"));
        // Then the settlement's own question and the drawer's word.
        QCOMPARE(a.texts().mid(0, 2), (QStringList{QStringLiteral("折扣必须是0到100之间的数！"), QStringLiteral("不能输入负数！")}));
    }

    // A quantity typed at a 9.99 item and a remark reach the held bill's line as the desk shows
    // them; a quantity the cell cannot take is refused and the line keeps its own.
    void typedCellsReachTheRow()
    {
        seed();
        db::execute("update basecounter_xm set dj = 9.99 where XM_no = 'X03'");
        qrtest::ScriptedAnswerer a;
        Desk d;
        d.click("X03");
        d.typeQty(0, "3");
        QCOMPARE(d.column("alMoney"), QStringList{"29.97"});
        d.typeQty(0, "123456789012345");
        QCOMPARE(a.texts(), QStringList{"\"123456789012345\" 数值超出范围,请重新输入！"});
        QCOMPARE(d.column("num"), QStringList{"3"});
        QCOMPARE(d.grid()->footerText("alMoney"), QStringLiteral("29.97"));
        // The cashier is still in the cell, its 3 put back: she takes it with Enter.
        if (QLineEdit* e = qrtest::gridEditor(d.grid())) QTest::keyClick(e, Qt::Key_Return);
        qrtest::settle();
        d.typeCell(0, "Remark", "A12");
        a.clear();
        a.answers << ui::Answer::Ok;
        d.key(Qt::Key_F3);
        QCOMPARE(a.texts(), QStringList{QStringLiteral("确定保存？")});
        QCOMPARE(qrtest::rowsText("select XM_no, dj, num, alMoney, Remark from Vip_JZDt"),
                 QStringList{"X03|9.99|3.00|29.97|A12"});
        QCOMPARE(num("select totalM from Vip_JZMt"), Fixed::fromString("29.97"));
    }

    // A quantity whose line the database could not store is refused as the retail desk and the
    // documents refuse it (it never wraps into a negative amount); a barcode scanned into the
    // quantity is refused as a scan. The line keeps its quantity and amount either way.
    void quantityBeyondTheColumnsIsRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("said");
        QTest::newRow("fourteen places, wrapping") << "99999999999999.0" << "\"99999999999999.0\" 数值超出范围,请重新输入！";
        QTest::newRow("amount just beyond") << "3030303030304.0" << "\"3030303030304.0\" 数值超出范围,请重新输入！";
        QTest::newRow("a scan") << "16901234567899" << "条形码";
    }
    void quantityBeyondTheColumnsIsRefused()
    {
        QFETCH(QString, typed);
        QFETCH(QString, said);
        seed();
        qrtest::ScriptedAnswerer a;
        Desk d;
        d.click("X01");
        d.typeQty(0, "3");
        QCOMPARE(d.column("alMoney"), QStringList{"99.00"});
        d.typeQty(0, typed);
        QCOMPARE(a.texts().size(), 1);
        QVERIFY2(a.texts()[0].contains(said), qPrintable(a.texts()[0]));
        QCOMPARE(d.column("num"), QStringList{"3"});
        QCOMPARE(d.column("alMoney"), QStringList{"99.00"});
    }

    // F2 with a card: the payment dialog takes 33.00 from the stored value; the bill is saved
    // and audited in one road, the card charged and the desk back at a new bill.
    void settleByCard()
    {
        seed();
        qrtest::ScriptedAnswerer a;
        Desk d;
        d.card("V1");
        QCOMPARE(d.w->StaticText_cd_name->text(), QStringLiteral("张三"));
        d.click("X01");
        QString due, balance;
        bool pointsEditable = false;
        a.dialogs << [&](QDialog* dlg) {
            auto* z = qobject_cast<TFrmVip_JZ_Zfjs*>(dlg);
            if (!z) return int(QDialog::Rejected);
            due = z->EdtYS->text();
            balance = z->EdtCard_Ymoney->text();
            pointsEditable = !z->EdtZ_FhJF->isReadOnly();
            z->Edt_hyk->setText("33");
            z->BtnPrintNoClick();
            return z->Picked ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        d.key(Qt::Key_F2);
        QCOMPARE(due, QStringLiteral("33.00"));
        QCOMPARE(Fixed::fromString(balance), Fixed(200));
        QVERIFY(pointsEditable);
        QCOMPARE(text("select count(*) from Vip_JZMt"), QStringLiteral("1"));
        QCOMPARE(text("select flag from Vip_JZMt"), QStringLiteral("1"));
        QCOMPARE(text("select Card_id from Vip_JZMt"), QStringLiteral("V1"));
        QCOMPARE(num("select cardM from Vip_JZMt"), Fixed(33));
        QCOMPARE(num("select paidM from Vip_JZMt"), Fixed(0));
        QCOMPARE(num("select xfjf from Vip_JZMt"), Fixed(33));
        QCOMPARE(num("select totalM from Vip_JZMt"), Fixed(33));
        QCOMPARE(text("select count(*) from Vip_JZDt"), QStringLiteral("1"));
        QCOMPARE(num("select Cardvalue from Vip_Cardinfo where card_id='V1'"), Fixed(167));
        QCOMPARE(num("select SJjf from Vip_Cardinfo where card_id='V1'"), Fixed(43));
        // Back at a new bill.
        QVERIFY(d.w->Edt_lsh->text().isEmpty());
        QVERIFY(d.w->Edt_Card_id->text().isEmpty());
        QCOMPARE(d.column("XM_no"), QStringList{QString()});
        QCOMPARE(d.w->EditMode, QStringLiteral("增加"));
    }

    // A count still open in its cell when a tile is clicked (the tile takes no focus to end it):
    // the cell's own rules take it first, and F2 asks for what was typed; a count the cell
    // refuses is said once, and the click adds nothing.
    void openCountTakenBeforeATile_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("tile");
        QTest::addColumn<QStringList>("counts");   // the lines' counts after the click
        QTest::addColumn<QString>("asked");        // empty: refused
        QTest::newRow("3, a new item") << "3" << "X03" << QStringList{"3", "1"} << "109.00";
        QTest::newRow("2, the same item") << "2" << "X01" << QStringList{"3"} << "99.00";
        QTest::newRow("a fraction") << "1.5" << "X03" << QStringList{"1"} << "";
        // The tile pressed last: its release alone must not make a click.
        QTest::newRow("a fraction, the same tile") << "1.5" << "X01" << QStringList{"1"} << "";
        QTest::newRow("a scan") << "69012345" << "X03" << QStringList{"1"} << "";
    }
    void openCountTakenBeforeATile()
    {
        QFETCH(QString, typed);
        QFETCH(QString, tile);
        QFETCH(QStringList, counts);
        QFETCH(QString, asked);
        seed();
        qrtest::ScriptedAnswerer a;
        Desk d;
        d.click("X01");
        d.grid()->setFocus();
        d.grid()->setCurrent(0, "num");
        QTest::keyClick(d.grid(), typed.at(0).toLatin1());
        QLineEdit* e = qrtest::gridEditor(d.grid());
        QVERIFY(e);
        qrtest::typeKeys(e, typed.mid(1));
        d.click(tile);
        QCOMPARE(d.column("num").mid(0, counts.size()), counts);
        QCOMPARE(d.column("XM_no").size(), counts.size());
        if (asked.isEmpty()) {
            QVERIFY2(a.texts().size() == 1, qPrintable(a.texts().join('|')));
            return;
        }
        QVERIFY2(a.texts().size() <= 1, qPrintable(a.texts().join('|')));   // the same item asks once
        QString due;
        a.dialogs << [&](QDialog* dlg) {
            auto* z = qobject_cast<TFrmVip_JZ_Zfjs*>(dlg);
            if (!z) return int(QDialog::Rejected);
            due = z->EdtYS->text();
            z->EdtZ_XJ->setText(due);
            z->BtnPrintNoClick();
            return z->Picked ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        d.key(Qt::Key_F2);
        QCOMPARE(due, asked);
        QCOMPARE(num("select totalM from Vip_JZMt").toString(2), asked);
        QCOMPARE(num("select sum(num) from Vip_JZDt"), num("select " + counts.join('+')));
    }

    // F8 puts the whole bill on account: no card money or points, one on-account ledger row.
    void settleOnAccount()
    {
        seed();
        db::execute("insert into baseCounter_gz(CounterNo, CounterName, Stype) values('K1','挂账客户甲','5')");
        qrtest::ScriptedAnswerer a;
        Desk d;
        d.card("V1");
        d.click("X01");
        d.click("X03");
        a.dialogs << [&](QDialog* dlg) {
            auto* g = qobject_cast<TfrmVip_Jz_Gz*>(dlg);
            if (!g) return int(QDialog::Rejected);
            g->Edt_gzno->setText("K1");
            g->BBtn_printNOClick();
            return g->Picked ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        d.key(Qt::Key_F8);
        QCOMPARE(text("select flag from Vip_JZMt"), QStringLiteral("1"));
        QCOMPARE(num("select gzM from Vip_JZMt"), Fixed(43));
        QCOMPARE(text("select gzNo from Vip_JZMt"), QStringLiteral("K1"));
        QCOMPARE(num("select gzLjqk from Vip_JZMt"), Fixed(43));
        QCOMPARE(num("select cardM + xfjf + paidM from Vip_JZMt"), Fixed(0));
        const QString lsh = text("select lsh from Vip_JZMt");
        QCOMPARE(text("select count(*) from cust_imoney_Gz where mark='1' and Ys_lsh=:l", {{"l", lsh}}),
                 QStringLiteral("1"));
        QCOMPARE(num("select Cardvalue from Vip_Cardinfo where card_id='V1'"), Fixed(200));
        QCOMPARE(num("select SJjf from Vip_Cardinfo where card_id='V1'"), Fixed(10));
    }

    // 人数 as the box shows it once taken, a point after it or wide digits, is the number stored,
    // in the payment dialog and on account alike.
    void personsAsShown_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("persons");
        for (const int key : {int(Qt::Key_F2), int(Qt::Key_F8)}) {
            const char* road = key == Qt::Key_F2 ? "payment" : "on account";
            QTest::addRow("%s, a point after", road) << key << "3." << 3;
            QTest::addRow("%s, wide, a point after", road) << key << QStringLiteral("１２．") << 12;
            QTest::addRow("%s, plain", road) << key << "4" << 4;
        }
    }
    void personsAsShown()
    {
        QFETCH(int, key);
        QFETCH(QString, typed);
        QFETCH(int, persons);
        seed();
        db::execute("insert into baseCounter_gz(CounterNo, CounterName, Stype) values('K1','挂账客户甲','5')");
        qrtest::ScriptedAnswerer a;
        Desk d;
        d.click("X01");
        a.dialogs << [&](QDialog* dlg) {
            dlg->show();
            auto* box = dlg->findChild<QLineEdit*>("Edt_RenCi");
            if (!box) return int(QDialog::Rejected);
            if (auto* g = qobject_cast<TfrmVip_Jz_Gz*>(dlg)) {
                qrtest::retype(g->Edt_gzno, "K1");
                qrtest::retype(box, typed);
                QTest::keyClick(box, Qt::Key_Tab);
                g->BBtn_printNOClick();
                return g->Picked ? int(QDialog::Accepted) : int(QDialog::Rejected);
            }
            auto* z = qobject_cast<TFrmVip_JZ_Zfjs*>(dlg);
            qrtest::retype(z->EdtZ_XJ, z->EdtYS->text());
            qrtest::retype(box, typed);
            QTest::keyClick(box, Qt::Key_Tab);
            z->BtnPrintNoClick();
            return z->Picked ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        d.key(key);
        for (const QString& t : a.texts()) QVERIFY2(!t.contains(QStringLiteral("人数")), qPrintable(t));
        QCOMPARE(text("select RenCi from Vip_JZMt"), QString::number(persons));
    }

    // A cancelled payment dialog leaves nothing written and the bill on the screen.
    void cancelledPaymentWritesNothing()
    {
        seed();
        qrtest::ScriptedAnswerer a;
        Desk d;
        d.click("X03");
        a.dialogs << [](QDialog*) { return int(QDialog::Rejected); };
        d.key(Qt::Key_F2);
        QCOMPARE(text("select count(*) from Vip_JZMt"), QStringLiteral("0"));
        QCOMPARE(d.column("XM_no"), QStringList{"X03"});
    }

    // F3 holds the bill with its card; the held-bill list resumes it for editing, and saving
    // it again keeps its number, its card and its holder number.
    void heldBillResumed()
    {
        seed();
        qrtest::ScriptedAnswerer a;
        Desk d;
        d.card("V1");
        d.click("X01");
        d.click("X03");
        a.answers << ui::Answer::Ok;
        d.key(Qt::Key_F3);
        QCOMPARE(a.lastText(), QStringLiteral("确定保存？"));
        const QString lsh = text("select lsh from Vip_JZMt");
        QVERIFY(!lsh.isEmpty());
        QCOMPARE(text("select flag from Vip_JZMt"), QStringLiteral("0"));
        QCOMPARE(d.column("XM_no"), QStringList{QString()});
        QVERIFY(d.w->TreeView1->node(lsh));

        QTreeWidgetItem* node = d.w->TreeView1->node(lsh);
        d.w->TreeView1->scrollToItem(node);
        QTest::mouseClick(d.w->TreeView1->viewport(), Qt::LeftButton, {}, d.w->TreeView1->visualItemRect(node).center());
        qrtest::settle();
        QCOMPARE(d.w->EditMode, QStringLiteral("修改"));
        QCOMPARE(d.w->Edt_lsh->text(), lsh);
        QCOMPARE(d.w->Edt_Card_id->text(), QStringLiteral("V1"));
        QCOMPARE(d.w->StaticText_cd_name->text(), QStringLiteral("张三"));
        QCOMPARE(d.column("XM_no"), (QStringList{"X01", "X03"}));
        // The second line goes; a new one comes from a tile.
        d.grid()->setFocus();
        d.grid()->setCurrent(1, "XM_name");
        QTest::keyClick(d.grid(), Qt::Key_Delete);
        d.click("X04");
        a.answers << ui::Answer::Ok;
        d.key(Qt::Key_F3);
        QCOMPARE(text("select count(*) from Vip_JZMt"), QStringLiteral("1"));
        QCOMPARE(text("select lsh from Vip_JZMt"), lsh);
        QCOMPARE(text("select Card_id from Vip_JZMt"), QStringLiteral("V1"));
        QCOMPARE(text("select cd_no from Vip_JZMt"), QStringLiteral("101"));
        QCOMPARE(text("select count(*) from Vip_JZDt where lsh=:l", {{"l", lsh}}), QStringLiteral("2"));
        QCOMPARE(text("select count(*) from Vip_JZDt where lsh=:l and XM_no='X03'", {{"l", lsh}}), QStringLiteral("0"));
        QCOMPARE(qrtest::logRows(QStringLiteral("修改"), QStringLiteral("Vip结算"), lsh), 1);

        // Ctrl+Q takes the newest held bill; F4 cancels it after asking.
        d.key(Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(d.w->Edt_lsh->text(), lsh);
        a.answers << ui::Answer::Yes;
        d.key(Qt::Key_F4);
        QCOMPARE(text("select count(*) from Vip_JZMt"), QStringLiteral("0"));
        QCOMPARE(text("select count(*) from Vip_JZDt"), QStringLiteral("0"));
    }

    // F3 on an empty bill refuses; Ctrl+P on a bill not settled says so.
    void refusals()
    {
        seed();
        qrtest::ScriptedAnswerer a;
        Desk d;
        d.key(Qt::Key_F3);
        QCOMPARE(a.lastText(), QStringLiteral("无明细，无法保存！"));
        d.key(Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(a.lastText(), QStringLiteral("已经结算才能补打"));
        // A card not issued is not found.
        d.card("V2");
        QCOMPARE(a.lastText(), QStringLiteral("卡号 不存在！或已失效！"));
        QVERIFY(d.w->StaticText_cd_name->text().isEmpty());
        QCOMPARE(text("select count(*) from Vip_JZMt"), QStringLiteral("0"));
    }

    // F5 and Esc ask before unsaved lines are dropped.
    void unsavedLinesAsk()
    {
        seed();
        qrtest::ScriptedAnswerer a;
        Desk d;
        d.click("X03");
        a.answers << ui::Answer::No;
        d.key(Qt::Key_F5);
        QCOMPARE(a.shown.size(), 1);
        QCOMPARE(d.column("XM_no"), QStringList{"X03"});
        a.answers << ui::Answer::No;
        d.key(Qt::Key_Escape);
        QVERIFY(d.w->isVisible());
        a.answers << ui::Answer::Yes;
        d.key(Qt::Key_F5);
        QCOMPARE(d.column("XM_no"), QStringList{QString()});
        // Nothing left to lose: Esc closes without a question.
        const int before = int(a.shown.size());
        d.key(Qt::Key_Escape);
        QVERIFY(!d.w->isVisible());
        QCOMPARE(int(a.shown.size()), before);
    }

    // The window on screen, for a person to look at.
    void screenshot()
    {
        seed();
        qrtest::ScriptedAnswerer a;
        Desk d;
        d.card("V1");
        d.click("X01");
        d.click("X02");
        d.click("X05");
        const QString dir = qEnvironmentVariable("QR_SHOTS_DIR");
        if (dir.isEmpty()) QSKIP("QR_SHOTS_DIR not set");
        d.w->resize(1100, 650);
        qrtest::settle();
        QVERIFY(d.w->grab().save(dir + "/checkout_window.png"));
        QVERIFY(d.w->PageControl1->grab().save(dir + "/checkout_tiles.png"));
        d.w->PageControl1->setCurrentIndex(1);
        QVERIFY(d.w->PageControl1->grab().save(dir + "/checkout_tiles_middle.png"));
    }
};

QR_TEST_MAIN(TestCheckoutPos)
#include "tst_checkoutpos.moc"
