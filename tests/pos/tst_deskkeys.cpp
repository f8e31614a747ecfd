#include "../common/TestHarness.h"
#include "../common/Shop.h"
#include "../common/WindowDriver.h"
#include "../common/MouseRoads.h"
#include "../common/TypedAtPace.h"
#include "core/Session.h"
#include "core/WindowHost.h"
#include "families/picklist/PickListForm.h"
#include "platform/db/Password.h"
#include "platform/db/Paths.h"
#include "platform/db/PlainIni.h"
#include "platform/ui/ReadOnlyBox.h"
#include "platform/ui/ScanRule.h"
#include "platform/ui/TypedLines.h"
#include "pos/CheckoutReceipt.h"
#include "pos/CheckoutTiles.h"
#include "pos/DayCarryOver.h"
#include "pos/PosWidgets.h"
#include "pos/RetailEntry.h"
#include "pos/RetailReceipt.h"
#include "pos/UFrmPosLockS.h"
#include "pos/UFrmVip_JZ_Zfjs.h"
#include "pos/UfrmMat_XchuPos.h"
#include "pos/UfrmVip_Jz_Gz.h"
#include "pos/UfrmVip_jzPos.h"
#include "tests/pos/DeskDriver.h"
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>

// The keys of both cash desks that reach beyond the bill on screen, pressed as a cashier presses
// them: F10 and its pick-list, the reprint, the un-audit, the screen lock and the card windows.
namespace {

enum class Kind { Retail, Checkout };

// Site S01 with warehouse 01. Goods G1 可乐 at 3.00 (barcode 6901, 100 in stock); service item
// X01 洗车 at 33.00 offered at S01. Card V1 of 张三: 200.00 and 10 points, 1 point per 1.00.
// On-account customer K1. Cashiers C1 (password "Pw1", may un-audit) and C2 ("Pw2", may not),
// both at S01 and the goods category 01 with both desks and the card windows granted.
void seed()
{
    qrtest::Shop()
        .site({.code = "S01", .name = "一店", .storeNo = "01", .mark = 0})
        .store("01", "总仓");
    db::execute("insert into baseMats_lb(codeno, codename, parentid) values('01','饮料','')");
    qrtest::Shop()
        .goods({.matno = "G1", .name = "可乐", .unit = "个",
                .units = {{.unit = "个", .barcode = "6901", .cgprice = Fixed(2), .xsprice = Fixed(3)}}})
        .stock({.store = "01", .matno = "G1", .num = Fixed(100), .price = Fixed(2), .amount = Fixed(200)});
    db::execute("insert into xm_info(xm_no, xm_name, dj) values('X01','洗车',33)");
    db::execute("insert into basecounter_xm(counterno, XM_no, XM_name, dj, istj, sort, flag) "
                "values('S01','X01','洗车',33,0,1,1)");
    qrtest::Shop()
        .cardCategory({.lb = "L1", .name = "金卡", .avgjf = Fixed(1)})
        .card({.cardId = "V1", .cdNo = "101", .cdName = "张三", .discount = Fixed(100), .balance = Fixed(200),
               .points = Fixed(10)})
        .onAccountCustomer("K1", "挂账甲");
    for (const auto& [code, name, password, right] :
         QList<std::tuple<QString, QString, QString, QString>>{{"C1", "收银员", "Pw1", "1"}, {"C2", "新手", "Pw2", "0"}}) {
        db::execute("insert into dict_employee(Emp_code, Emp_name, Emp_Pwd) values(:c, :n, :p)",
                    {{"c", code}, {"n", name}, {"p", pwd::hash(password)}});
        db::execute("insert into Oper_Counter(Emp_Code, CounterNO) values(:c, 'S01')", {{"c", code}});
        db::execute("insert into Oper_matlb(syscode, Emp_Code, LbNO) values('1', :c, '01')", {{"c", code}});
        db::execute("insert into Operator(syscode, Emp_Code, SN, NoCheckNo, PrintNo) select '1', :c, SN, :r, '1' from Modules "
                    "where Frm_ID in ('TfrmMat_XchuPos', 'TfrmVip_jzPos', 'TfrmVip_CZ', 'TfrmVip_JFTJ')",
                    {{"c", code}, {"r", right}});
    }
    // Receipts go to a file, the drawer's pulse to another.
    ini::PlainIni d(paths::inBin(core::session().UserPath.SysDataIni));
    d.write("INPUTPORT", "TicketPdf", QDir(qrtest::programDir()).filePath("receipt.pdf"));
    d.write("INPUTPORT", "DrawerPort", QDir(qrtest::programDir()).filePath("drawer.bin"));
    d.save();
}

// Site S02 with warehouse 02 (50 of G1) offering X01 too; cashier C1 allowed there as well.
void secondSiteForC1()
{
    qrtest::Shop()
        .site({.code = "S02", .name = "二店", .storeNo = "02", .mark = 0})
        .store("02", "分仓")
        .stock({.store = "02", .matno = "G1", .num = Fixed(50), .price = Fixed(2), .amount = Fixed(100)});
    db::execute("insert into basecounter_xm(counterno, XM_no, XM_name, dj, istj, sort, flag) "
                "values('S02','X01','洗车',33,0,1,1)");
    db::execute("insert into Oper_Counter(Emp_Code, CounterNO) values('C1', 'S02')");
}

QString text(const QString& sql, const db::Params& p = {}) { return db::text(db::scalar(sql, p)); }
int count(const QString& sql, const db::Params& p = {}) { return db::scalar(sql, p).toInt(); }

// What a settlement moves: the card, the stock and the ledgers.
QStringList cardRow() { return qrtest::rowsText("select CardValue, ReturnJF, TotalJF, sjJF from Vip_Cardinfo where card_id='V1'"); }
QStringList stockRows() { return qrtest::rowsText("select storeno, matno, num from mat_kc order by ord"); }

// The payment dialog confirmed: the card pays the whole amount when it is loaded, else cash;
// print picks "确定(F12)" (a receipt) over "不打印(F4)".
std::function<int(QDialog*)> pay(bool print)
{
    return [print](QDialog* d) {
        auto* z = qobject_cast<TFrmVip_JZ_Zfjs*>(d);
        if (!z) return int(QDialog::Rejected);
        (z->EdtCard_id->text().isEmpty() ? z->EdtZ_XJ : z->Edt_hyk)->setText(z->EdtYS->text());
        print ? z->Button1Click() : z->BtnPrintNoClick();
        return z->Picked ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
}

// The on-account dialog confirmed for customer K1 without a receipt.
std::function<int(QDialog*)> onAccount()
{
    return [](QDialog* d) {
        auto* g = qobject_cast<TfrmVip_Jz_Gz*>(d);
        if (!g) return int(QDialog::Rejected);
        g->Edt_gzno->setText("K1");
        g->BBtn_printNOClick();
        return g->Picked ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
}

// A main window with one recharge window open in it.
struct OneOpenHost : core::WindowHost {
    QWidget* open = nullptr;
    QWidget* showMdiForm(const QString&) override { return nullptr; }
    QWidget* setChildForm(const QString& className) override
    {
        return open && open->isVisible() && className == QLatin1String("TfrmVip_CZ") ? open : nullptr;
    }
    bool childFound() const override { return false; }
    void childClosing(QWidget*) override {}
    void refreshBorder() override {}
    void setRedraw(bool) override {}
    void closeBusinessWindows() override {}
};

// One of the two desks, opened as the menu opens it.
struct Desk {
    Kind kind;
    std::unique_ptr<QDialog> w;

    explicit Desk(Kind k) : kind(k)
    {
        w.reset(qobject_cast<QDialog*>(core::createWindow(k == Kind::Retail ? "TfrmMat_XchuPos" : "TfrmVip_jzPos")));
        QVERIFY(w);
        w->show();
        QApplication::setActiveWindow(w.get());
        qrtest::settle();
    }
    ~Desk()
    {
        if (w) w->hide();
    }
    TfrmMat_XchuPos* retail() const { return qobject_cast<TfrmMat_XchuPos*>(w.get()); }
    TfrmVip_jzPos* checkout() const { return qobject_cast<TfrmVip_jzPos*>(w.get()); }
    bool isRetail() const { return kind == Kind::Retail; }

    QString header() const { return isRetail() ? "mat_xchumt" : "Vip_JZMt"; }
    QString lines() const { return isRetail() ? "mat_xchudt" : "Vip_JZDt"; }
    QString caption() const { return isRetail() ? QStringLiteral("Pos零售") : QStringLiteral("Vip结算"); }
    Fixed saleAmount() const { return isRetail() ? Fixed(6) : Fixed(33); }

    // A key as the cashier presses it, where the desk has the focus.
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) const
    {
        QTest::keyClick(isRetail() ? static_cast<QWidget*>(retail()->EdtBarcode) : w.get(), Qt::Key(k), m);
        qrtest::settle();
    }
    void button(const char* name) const
    {
        auto* b = w->findChild<QAbstractButton*>(name);
        QVERIFY2(b, name);
        QTest::mouseClick(b, Qt::LeftButton);
        qrtest::settle();
    }

    QString lsh() const { return isRetail() ? retail()->Edt_lsh->text() : checkout()->Edt_lsh->text(); }
    // Every stored row of the desk's bills, headers and lines.
    QStringList stored() const
    {
        return qrtest::rowsText("select * from " + header() + " order by lsh") + qrtest::rowsText("select * from " + lines() + " order by ord");
    }
    QString mode() const { return isRetail() ? retail()->EditMode : checkout()->EditMode; }
    bool audited() const { return isRetail() ? retail()->audited() : checkout()->audited(); }
    bool auditedMarkShown() const
    {
        const QLabel* mark = isRetail() ? retail()->StaticText9 : checkout()->Lbl_sh;
        return mark->isVisibleTo(w.get()) && mark->text() == QStringLiteral("已审");
    }
    QLineEdit* cardEdit() const { return isRetail() ? retail()->Edt_Card_id : checkout()->Edt_Card_id; }
    LineGrid* grid() const
    {
        return isRetail() ? static_cast<LineGrid*>(retail()->AdvstGrid1) : static_cast<LineGrid*>(checkout()->AdvstGrid1);
    }
    // The items on screen as "code×quantity".
    QStringList items() const
    {
        QStringList out;
        const QString code = isRetail() ? "matno" : "XM_no";
        for (int r = 0; r < grid()->lineCount(); ++r)
            if (!grid()->text(r, code).isEmpty()) out << grid()->text(r, code) + "×" + grid()->text(r, "num");
        return out;
    }
    int printCount() const
    {
        return isRetail() ? retail()->printCount() : checkout()->bill().isprint;
    }
    bool heldListed(const QString& number) const
    {
        return (isRetail() ? retail()->TreeView1 : checkout()->TreeView1)->node(number) != nullptr;
    }

    void card(const QString& no) const
    {
        qrtest::retype(cardEdit(), no);
        QTest::keyClick(cardEdit(), Qt::Key_Return);
        qrtest::settle();
    }
    QLineEdit* siteEdit() const { return isRetail() ? retail()->Edt_Custno : checkout()->Edt_shopid; }
    // A key where the cashier's focus is (an open cell editor included).
    void keyHere(int k, Qt::KeyboardModifiers m = Qt::NoModifier) const
    {
        QWidget* f = QApplication::focusWidget();
        QTest::keyClick(f ? f : w.get(), Qt::Key(k), m);
        qrtest::settle();
    }
    // A count typed into the line's count cell and left open (no Enter).
    void typeCountOpen(int line, const QString& keys) const
    {
        grid()->setFocus();
        grid()->setCurrent(line, "num");
        QTest::keyClick(grid(), keys.at(0).toLatin1());
        QLineEdit* e = qrtest::gridEditor(grid());
        QVERIFY(e);
        qrtest::typeKeys(e, keys.mid(1));
    }
    void clickHeld(const QString& number) const
    {
        pos::widgets::HeldBillTree* t = isRetail() ? retail()->TreeView1 : checkout()->TreeView1;
        QTreeWidgetItem* n = t->node(number);
        QVERIFY2(n, qPrintable(number));
        t->scrollToItem(n);
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualItemRect(n).center());
        qrtest::settle();
    }
    // One sale entered by the cashier: two of G1 at the retail desk, X01 at the checkout desk.
    // A sale entered, held by F3 (its question answered) and taken back by Ctrl+Q: the held
    // bill's number.
    QString holdAndTakeBack(qrtest::ScriptedAnswerer& a) const
    {
        enterSale();
        a.answers << ui::Answer::Ok;
        key(Qt::Key_F3);
        const QString held = text("select lsh from " + header() + " where flag = '0'");
        key(Qt::Key_Q, Qt::ControlModifier);
        return held;
    }
    void enterSale() const
    {
        if (isRetail()) {
            for (int i = 0; i < 2; ++i) {
                retail()->EdtBarcode->setFocus();
                qrtest::typeKeys(retail()->EdtBarcode, "6901");
                QTest::keyClick(retail()->EdtBarcode, Qt::Key_Return);
                qrtest::settle();
            }
            return;
        }
        clickTile("X01");
    }
    void clickTile(const QString& code) const
    {
        for (QListWidget* l : {checkout()->PageControl1->AdvLV1, checkout()->PageControl1->AdvLV2})
            for (int i = 0; i < l->count(); ++i)
                if (CheckoutTiles::tileOf(l->item(i)).xmNo == code) {
                    checkout()->PageControl1->setCurrentWidget(l);
                    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(i)).center());
                    qrtest::settle();
                    return;
                }
        QFAIL(qPrintable("no tile " + code));
    }
    // A whole sale through F2 (with the card when withCard) or F8; the new bill's number.
    QString sell(qrtest::ScriptedAnswerer& a, bool withCard, bool onAccountSale = false, bool print = false) const
    {
        if (withCard) card("V1");
        enterSale();
        const QStringList before = qrtest::rowsText("select lsh from " + header());
        a.dialogs << (onAccountSale ? onAccount() : pay(print));
        key(onAccountSale ? Qt::Key_F8 : Qt::Key_F2);
        const QString sql = "select lsh from " + header() + " where flag = '1' order by lsh desc";
        const QString made = text(sql);
        return before.contains(made) ? QString() : made;
    }
};

}

Q_DECLARE_METATYPE(Kind)

namespace {
// A test's rows: one per desk.
void eachDesk()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("retail") << Kind::Retail;
    QTest::newRow("checkout") << Kind::Checkout;
}
}

class TestDeskKeys : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        qrtest::freshDatabase();
        core::resetSession();
        // The session as the program sets it at start-up, display formats included.
        core::applyStartupSettings();
        try {
            seed();
        } catch (const db::DbError& e) {
            QFAIL(qPrintable(e.message()));
        }
        qrtest::loginAs("C1", QStringLiteral("收银员"));
    }
    void cleanup()
    {
        core::session().host = nullptr;
        ui::stopWatchingScanBursts();
    }

    // A barcode scanned into 现金 is no tender at either desk: refused aloud with its Enter (which
    // would have confirmed), the box as it was; the cash then typed settles with its change.
    void scanIsNoTender_data() { eachDesk(); }
    void scanIsNoTender()
    {
        QFETCH(Kind, kind);
        qrtest::ScriptedAnswerer a;
        Desk d(kind);
        d.enterSale();
        QStringList said;
        bool pickedByScan = true;
        QString cashAfter = QStringLiteral("?");
        QStringList personsSaid{QStringLiteral("?")};
        bool personsKept = true;
        a.dialogs << [&](QDialog* dlg) {
            auto* z = qobject_cast<TFrmVip_JZ_Zfjs*>(dlg);
            if (!z) return int(QDialog::Rejected);
            z->show();
            qrtest::typeKeysInto(z->EdtZ_XJ, "6901234567908");
            QTest::keyClick(z->EdtZ_XJ, Qt::Key_Return);
            pickedByScan = z->Picked;
            said = a.texts();
            cashAfter = z->EdtZ_XJ->text();
            if (z->Edt_RenCi->isVisible()) {
                // A scan into 人数 is no count of persons either.
                const QString persons = z->Edt_RenCi->text();
                qrtest::typeKeysInto(z->Edt_RenCi, "6901234567908");
                QTest::keyClick(z->Edt_RenCi, Qt::Key_Return);
                personsSaid = a.texts().mid(said.size());
                personsKept = z->Edt_RenCi->text() == persons;
            }
            qrtest::typeKeys(z->EdtZ_XJ, "50");
            QTest::keyClick(z->EdtZ_XJ, Qt::Key_Return);
            return z->Picked ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        d.key(Qt::Key_F2);
        QVERIFY(!pickedByScan);
        QCOMPARE(said.size(), 1);
        QVERIFY2(said[0].contains(QStringLiteral("条形码")), qPrintable(said[0]));
        QCOMPARE(cashAfter, QString());
        if (personsSaid != QStringList{QStringLiteral("?")}) {
            QCOMPARE(personsSaid.size(), 1);
            QVERIFY2(personsSaid[0].contains(QStringLiteral("条形码")), qPrintable(personsSaid[0]));
            QVERIFY(personsKept);
        }
        QCOMPARE(qrtest::rowsText("select flag, xjM, zhM from " + d.header()),
                 QStringList{"1.00|50.00|" + (Fixed(50) - d.saleAmount()).toString(2)});
    }

    // A scan in a count or price cell ended by any road a cashier takes (Tab, the desk's F2, a
    // click elsewhere, Enter after a sign, a point or leading zeros): refused aloud once, the cell
    // as before, no bill settled; the sale then settles with what the screen held.
    void scanEndedAnyWayInACell_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("ending");
        const QString scan = QStringLiteral("6901234567892");
        for (Kind k : {Kind::Retail, Kind::Checkout}) {
            const QByteArray desk = k == Kind::Retail ? "retail " : "checkout ";
            QTest::newRow(desk + "count, Tab") << k << "num" << scan << "tab";
            QTest::newRow(desk + "count, F2") << k << "num" << scan << "f2";
            QTest::newRow(desk + "count, a click on the card number") << k << "num" << scan << "click";
            QTest::newRow(desk + "count, minus") << k << "num" << "-" + scan << "enter";
            QTest::newRow(desk + "count, 2.5") << k << "num" << "2.5" + scan << "enter";
            QTest::newRow(desk + "count, 18 digits") << k << "num" << "000000001234567890" << "enter";
            QTest::newRow(desk + "count, EAN-8, F2") << k << "num" << "69012345" << "f2";
        }
        QTest::newRow("retail price, Tab") << Kind::Retail << "price" << scan << "tab";
        QTest::newRow("retail amount, F2") << Kind::Retail << "almoney" << scan << "f2";
    }
    void scanEndedAnyWayInACell()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, field);
        QFETCH(QString, keys);
        QFETCH(QString, ending);
        qrtest::ScriptedAnswerer a;
        Desk d(kind);
        d.enterSale();
        LineGrid* g = d.grid();
        const QString before = g->text(0, field);
        const QStringList items = d.items();
        g->setFocus();
        g->setCurrent(0, field);
        QTest::keyClick(g, keys.at(0).toLatin1());
        QLineEdit* editor = qrtest::gridEditor(g);
        QVERIFY(editor);
        qrtest::typeKeys(editor, keys.mid(1));
        // Had the scan been taken, F2 would have settled it.
        a.dialogs << pay(false);
        if (ending == QLatin1String("tab")) QTest::keyClick(editor, Qt::Key_Tab);
        else if (ending == QLatin1String("f2")) QTest::keyClick(editor, Qt::Key_F2);
        else if (ending == QLatin1String("click")) QTest::mouseClick(d.cardEdit(), Qt::LeftButton);
        else QTest::keyClick(editor, Qt::Key_Return);
        qrtest::settle();
        // A count that takes no minus says so first.
        QVERIFY(!a.texts().isEmpty() && a.texts().size() <= (keys.startsWith('-') ? 2 : 1));
        QVERIFY2(a.texts().last().contains(QStringLiteral("条形码")), qPrintable(a.texts().join('|')));
        QCOMPARE(g->text(0, field), before);
        QCOMPARE(d.items(), items);
        QVERIFY(!qrtest::gridEditor(g));
        QCOMPARE(count("select count(*) from " + d.header()), 0);
        a.clear();
        a.dialogs.clear();
        a.dialogs << pay(false);
        d.key(Qt::Key_F2);
        QVERIFY2(a.dialogs.isEmpty(), "F2 opened no payment");
        QCOMPARE(Fixed::fromVariant(db::scalar("select " + field + " from " + d.lines())), Fixed::fromString(before));
    }

    // A scan into 现金 ended by Tab, a click on 银行卡 or the confirming F12, after a sign or a
    // point: refused aloud, 现金 as it was, the dialog open; the cash then typed settles.
    void scanIntoCashEndedAnyWay_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("ending");
        const QString scan = QStringLiteral("6901234567908");
        for (Kind k : {Kind::Retail, Kind::Checkout}) {
            const QByteArray desk = k == Kind::Retail ? "retail " : "checkout ";
            QTest::newRow(desk + "Tab") << k << scan << "tab";
            QTest::newRow(desk + "a click on 银行卡") << k << scan << "click";
            QTest::newRow(desk + "F12") << k << scan << "f12";
            QTest::newRow(desk + "minus, Tab") << k << "-" + scan << "tab";
            QTest::newRow(desk + "10.5, Tab") << k << "10.5" + scan << "tab";
        }
    }
    void scanIntoCashEndedAnyWay()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, keys);
        QFETCH(QString, ending);
        qrtest::ScriptedAnswerer a;
        Desk d(kind);
        d.enterSale();
        QStringList said;
        QString cashAfter = QStringLiteral("?");
        bool pickedByScan = true;
        a.dialogs << [&](QDialog* dlg) {
            auto* z = qobject_cast<TFrmVip_JZ_Zfjs*>(dlg);
            if (!z) return int(QDialog::Rejected);
            z->show();
            z->activateWindow();
            if (!QTest::qWaitForWindowActive(z)) return int(QDialog::Rejected);
            qrtest::typeKeysInto(z->EdtZ_XJ, keys);
            if (ending == QLatin1String("tab")) QTest::keyClick(z->EdtZ_XJ, Qt::Key_Tab);
            else if (ending == QLatin1String("f12")) QTest::keyClick(z->EdtZ_XJ, Qt::Key_F12);
            else QTest::mouseClick(z->EdtZ_SK, Qt::LeftButton);
            qrtest::settle();
            pickedByScan = z->Picked;
            said = a.texts();
            cashAfter = z->EdtZ_XJ->text();
            z->EdtZ_XJ->setFocus();
            qrtest::typeKeys(z->EdtZ_XJ, "50");
            QTest::keyClick(z->EdtZ_XJ, Qt::Key_Return);
            return z->Picked ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        d.key(Qt::Key_F2);
        QVERIFY(!pickedByScan);
        QCOMPARE(said.size(), 1);
        QVERIFY2(said[0].contains(QStringLiteral("条形码")), qPrintable(said[0]));
        QCOMPARE(cashAfter, QString());
        QCOMPARE(qrtest::rowsText("select xjM, zhM from " + d.header()),
                 QStringList{"50.00|" + (Fixed(50) - d.saleAmount()).toString(2)});
    }

    // 挂账's 人数 takes no scan: refused as a scan at F12 (not "人数要大于1"), 人数 as it was; the
    // bill then goes on account for one person.
    void scanIntoOnAccountPersons()
    {
        qrtest::ScriptedAnswerer a;
        Desk d(Kind::Retail);
        d.enterSale();
        QStringList said;
        QString personsAfter;
        a.dialogs << [&](QDialog* dlg) {
            auto* g = qobject_cast<TfrmVip_Jz_Gz*>(dlg);
            if (!g) return int(QDialog::Rejected);
            g->show();
            g->Edt_gzno->setText("K1");
            qrtest::retype(g->Edt_RenCi, "6901234567908");
            QTest::keyClick(g->Edt_RenCi, Qt::Key_F12);
            qrtest::settle();
            said = a.texts();
            personsAfter = g->Edt_RenCi->text();
            if (!g->Picked) g->BBtn_printNOClick();
            return g->Picked ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        d.key(Qt::Key_F8);
        QCOMPARE(said.size(), 1);
        QVERIFY2(said[0].contains(QStringLiteral("条形码")), qPrintable(said[0]));
        QCOMPARE(personsAfter, QStringLiteral("1"));
        QCOMPARE(text("select RenCi from mat_xchumt"), QStringLiteral("1"));
    }

    // The retail desk's code and remark cells take a barcode as the barcode field does: typed
    // into the code cell it is the goods it labels; typed into a remark it sells its goods and
    // the remark stays as it was. At a scanner's pace a scan into the count, ended by Tab, is
    // refused and waits in the barcode field, where Tab ends a scan as Enter does.
    void retailCellsTakeABarcode()
    {
        const QString scan = QStringLiteral("6901234567892");
        qrtest::Shop().goods({.matno = "G2", .name = "雪碧", .unit = "瓶",
                              .units = {{.unit = "瓶", .barcode = scan, .cgprice = Fixed(2), .xsprice = Fixed(4)}}});
        qrtest::ScriptedAnswerer a;
        Desk d(Kind::Retail);
        d.enterSale();
        LineGrid* g = d.grid();
        qrtest::typeDocCell(g, 1, "matno", scan);
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('|')));
        QCOMPARE(g->text(1, "matno"), QStringLiteral("G2"));
        QCOMPARE(g->text(1, "matname"), QStringLiteral("雪碧"));
        qrtest::typeDocCell(g, 0, "remark", scan);
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('|')));
        QCOMPARE(g->text(0, "remark"), QString());
        QCOMPARE(g->number(1, "num"), Fixed(1));

        ui::watchScanBursts([now = qint64(0)]() mutable { return now += 4; });
        const QString count = g->text(0, "num");
        g->setFocus();
        g->setCurrent(0, "num");
        QTest::keyClick(g, scan.at(0).toLatin1());
        QLineEdit* editor = qrtest::gridEditor(g);
        QVERIFY(editor);
        qrtest::typeKeys(editor, scan.mid(1));
        QTest::keyClick(editor, Qt::Key_Tab);
        qrtest::settle();
        QCOMPARE(a.texts().size(), 1);
        QCOMPARE(g->text(0, "num"), count);
        QCOMPARE(d.retail()->EdtBarcode->text(), scan);
        QCOMPARE(QApplication::focusWidget(), d.retail()->EdtBarcode);
        a.clear();
        d.retail()->EdtBarcode->clear();
        qrtest::typeKeys(d.retail()->EdtBarcode, scan);
        QTest::keyClick(d.retail()->EdtBarcode, Qt::Key_Tab);
        qrtest::settle();
        ui::stopWatchingScanBursts();
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('|')));
        QCOMPARE(g->number(1, "num"), Fixed(2));
        QCOMPARE(g->number(0, "num"), Fixed::fromString(count));
    }

    // The key that finally confirms decides the receipt: 不打印 refused for too little cash, then
    // 确定 with enough, prints; 确定 refused, then 不打印, prints nothing.
    void confirmingKeyDecidesTheReceipt_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<int>("printed");
        for (Kind k : {Kind::Retail, Kind::Checkout}) {
            const QByteArray desk = k == Kind::Retail ? "retail " : "checkout ";
            QTest::newRow(desk + "F4 refused, F12") << k << int(Qt::Key_F4) << int(Qt::Key_F12) << 1;
            QTest::newRow(desk + "F12 refused, F4") << k << int(Qt::Key_F12) << int(Qt::Key_F4) << 0;
        }
    }
    void confirmingKeyDecidesTheReceipt()
    {
        QFETCH(Kind, kind);
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(int, printed);
        qrtest::ScriptedAnswerer a;
        Desk d(kind);
        d.enterSale();
        QStringList refused;
        a.dialogs << [&](QDialog* dlg) {
            auto* z = qobject_cast<TFrmVip_JZ_Zfjs*>(dlg);
            if (!z) return int(QDialog::Rejected);
            z->show();
            qrtest::typeKeysInto(z->EdtZ_XJ, "1");
            QTest::keyClick(z->EdtZ_XJ, Qt::Key(first));
            refused = a.texts();
            qrtest::retype(z->EdtZ_XJ, "100");
            QTest::keyClick(z->EdtZ_XJ, Qt::Key(second));
            return z->Picked ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        d.key(Qt::Key_F2);
        QCOMPARE(refused.size(), 1);
        QVERIFY2(refused[0].contains(QStringLiteral("金额不足")), qPrintable(refused[0]));
        const QString lsh = text("select lsh from " + d.header() + " where flag = '1'");
        QVERIFY(!lsh.isEmpty());
        QCOMPARE(count("select isprint from " + d.header() + " where lsh = :l", {{"l", lsh}}), printed);
    }

    // A site-day already posted refuses the checkout desk's F2 and F8 before any tender, in the
    // audit's words, as the retail desk refuses a closed month: no dialog, nothing saved, the
    // bill still on the desk.
    void postedDayRefusedBeforeTender_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("F2") << int(Qt::Key_F2);
        QTest::newRow("F8") << int(Qt::Key_F8);
    }
    void postedDayRefusedBeforeTender()
    {
        QFETCH(int, key);
        db::execute("insert into basecounter_jzday(lsh, orderdate, counterno, countername, flag) "
                    "values('BJ1', :d, 'S01', '一店', '1')",
                    {{"d", db::dateText(db::serverNow().date())}});
        qrtest::ScriptedAnswerer a;
        Desk d(Kind::Checkout);
        d.card("V1");
        d.enterSale();
        int opened = 0;
        a.dialogs << [&](QDialog*) {
            ++opened;
            return int(QDialog::Rejected);
        };
        a.clear();
        d.key(key);
        QCOMPARE(a.texts(), QStringList{"该柜台-日期 已经日结转, 不能再消费审核"});
        QCOMPARE(opened, 0);
        QCOMPARE(count("select count(*) from Vip_JZMt"), 0);
        QCOMPARE(d.items(), QStringList{"X01×1"});
        QCOMPARE(qrtest::rowsText("select CardValue, sjJF from Vip_Cardinfo where card_id='V1'"),
                 QStringList{"200.00|10.00"});
    }

    // F10: the pick-list of the day's audited bills at the desk's site; F3 steps through them
    // and closing hands back the bill on screen, which the desk shows audited and read-only.
    // Stepping past the last bill to the root hands back nothing.
    void pickListHandsBackTheBill_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("expected");      // index among today's bills; -1: none
        for (Kind k : {Kind::Retail, Kind::Checkout}) {
            const QByteArray d = k == Kind::Retail ? "retail " : "checkout ";
            QTest::newRow(d + "first") << k << 0 << 0;
            QTest::newRow(d + "F3 once") << k << 1 << 1;
            QTest::newRow(d + "F3 to the root") << k << 2 << -1;
        }
    }
    void pickListHandsBackTheBill()
    {
        QFETCH(Kind, kind);
        QFETCH(int, steps);
        QFETCH(int, expected);
        qrtest::ScriptedAnswerer a;
        Desk d(kind);
        const QString old = d.sell(a, false);
        const QString withCard = d.sell(a, true);
        const QString cash = d.sell(a, false);
        QVERIFY(!old.isEmpty() && !withCard.isEmpty() && !cash.isEmpty());
        // The first bill was made yesterday: not one of the day's.
        db::execute("update " + d.header() + " set orderdate = :d where lsh = :l",
                    {{"d", db::dateText(db::serverNow().date().addDays(-1))}, {"l", old}});
        const QStringList today{withCard, cash};

        QStringList listed;
        QString caption;
        a.clear();
        a.dialogs << qrtest::pickList(steps, &listed, &caption);
        d.key(Qt::Key_F10);
        QCOMPARE(caption, d.isRetail() ? QStringLiteral("Pos零售查询") : QStringLiteral("Vip结账查询"));
        QCOMPARE(listed, today);
        if (expected < 0) {
            QCOMPARE(d.mode(), QStringLiteral("增加"));
            QVERIFY(d.lsh().isEmpty());
            QVERIFY(!d.audited());
            return;
        }
        const QString lsh = today.at(expected);
        QCOMPARE(d.lsh(), lsh);
        QCOMPARE(d.mode(), QStringLiteral("浏览"));
        QVERIFY(d.audited());
        QVERIFY(d.auditedMarkShown());
        QCOMPARE(d.cardEdit()->text(), lsh == withCard ? QStringLiteral("V1") : QString());
        QCOMPARE(d.items(), d.isRetail() ? QStringList{"G1×2"} : QStringList{"X01×1"});
        QVERIFY(d.cardEdit()->isReadOnly());
        QCOMPARE(d.grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(a.shown.isEmpty());
        if (const QString dir = qEnvironmentVariable("QR_SHOTS"); !dir.isEmpty() && steps == 1)
            d.w->grab().save(dir + (d.isRetail() ? "/retail_called_back.png" : "/checkout_called_back.png"));

        // Nothing changes the audited bill: no settlement, hold, cancel, quantity, line or card.
        const QStringList rowsBefore = qrtest::rowsText("select * from " + d.header() + " order by lsh");
        const QStringList linesBefore = qrtest::rowsText("select * from " + d.lines() + " order by ord");
        const int dialogsBefore = int(a.dialogTitles.size());
        for (int k : {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F8}) d.key(k);
        QCOMPARE(a.texts(), QStringList());
        // The barcode and card boxes take no keys at an audited bill, and say why once for each
        // scan or number typed (the retail desk's sale is two scans); a tile says why as well.
        d.enterSale();
        d.card("V1");
        QCOMPARE(int(a.dialogTitles.size()), dialogsBefore);
        const QString audited = QStringLiteral("该单据已经审核, 不能修改");
        QCOMPARE(a.texts(), d.isRetail() ? QStringList({audited, audited, audited}) : QStringList({audited, audited}));
        a.clear();
        // A paste and an erase there, each a try of its own (the click between), are refused the same.
        QGuiApplication::clipboard()->setText("V1");
        QTest::mouseClick(d.cardEdit(), Qt::LeftButton);
        QTest::keyClick(d.cardEdit(), Qt::Key_V, Qt::ControlModifier);
        QTest::mouseClick(d.cardEdit(), Qt::LeftButton);
        QTest::keyClick(d.cardEdit(), Qt::Key_Backspace);
        qrtest::settle();
        QCOMPARE(a.texts(), QStringList({audited, audited}));
        QCOMPARE(d.cardEdit()->text(), lsh == withCard ? QStringLiteral("V1") : QString());
        a.clear();
        QCOMPARE(d.items(), d.isRetail() ? QStringList{"G1×2"} : QStringList{"X01×1"});
        QCOMPARE(d.lsh(), lsh);
        QCOMPARE(qrtest::rowsText("select * from " + d.header() + " order by lsh"), rowsBefore);
        QCOMPARE(qrtest::rowsText("select * from " + d.lines() + " order by ord"), linesBefore);
        // F5 leaves it for a new bill without a question.
        d.key(Qt::Key_F5);
        QCOMPARE(d.mode(), QStringLiteral("增加"));
        QVERIFY(d.lsh().isEmpty());
        QVERIFY(!d.auditedMarkShown());
        QCOMPARE(a.texts(), QStringList());
    }

    // Ctrl+P on a bill called back by F10 prints it again: the print count rises on the bill
    // and on screen, and from the second print on the receipt says "(补打)". The button does
    // the same; a print that fails is told and counts nothing; a bill not settled is refused.
    // Without the print right the reprint button is disabled and Ctrl+P says why, at both desks.
    void reprintNeedsThePrintRight_data() { eachDesk(); }
    void reprintNeedsThePrintRight()
    {
        QFETCH(Kind, kind);
        db::execute("update Operator set PrintNo = '0' where Emp_Code = 'C1'");
        qrtest::ScriptedAnswerer a;
        Desk d(kind);
        auto* b = d.w->findChild<QAbstractButton*>(d.isRetail() ? "SpdBtn_cp" : "Btn_CtrlP");
        QVERIFY(b);
        QVERIFY(!b->isEnabled());
        d.key(Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(a.texts(), QStringList{QStringLiteral("您不具备\"打印\"权限!！")});
    }

    void reprintCounts_data() { eachDesk(); }
    void reprintCounts()
    {
        QFETCH(Kind, kind);
        qrtest::ScriptedAnswerer a;
        Desk d(kind);
        d.key(Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(a.texts(), QStringList{QStringLiteral("已经结算才能补打")});
        QCOMPARE(a.shown.first().caption, QStringLiteral("提示框"));

        const QString pdf = QDir(qrtest::programDir()).filePath("receipt.pdf");
        const QString lsh = d.sell(a, true, false, true);
        QVERIFY(!lsh.isEmpty());
        const QString isprint = "select isprint from " + d.header() + " where lsh = :l";
        QCOMPARE(count(isprint, {{"l", lsh}}), 1);                   // the settlement's receipt
        QVERIFY(QFileInfo(pdf).size() > 0);
        QFile::remove(pdf);

        a.clear();
        a.dialogs << qrtest::pickList(0);
        d.key(Qt::Key_F10);
        QCOMPARE(d.lsh(), lsh);
        QCOMPARE(d.printCount(), 1);
        d.key(Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(a.texts(), QStringList());
        QVERIFY(QFileInfo(pdf).size() > 0);
        QCOMPARE(count(isprint, {{"l", lsh}}), 2);
        QCOMPARE(d.printCount(), 2);
        d.button(d.isRetail() ? "SpdBtn_cp" : "Btn_CtrlP");
        QCOMPARE(count(isprint, {{"l", lsh}}), 3);
        QCOMPARE(d.printCount(), 3);

        // The receipt of the first print is plain; a later one is marked as a reprint.
        const pos::TicketLook look = pos::ticketLook();
        const QDateTime now = QDateTime::currentDateTime();
        for (int n : {1, 2}) {
            const QString site = d.isRetail()
                                     ? devices::receiptText(pos::retailReceipt(pos::entry::loadBill(lsh)->bill, look, {}, n, now))
                                     : devices::receiptText(pos::checkout::checkoutReceipt(*pos::checkout::loadBill(lsh), look, {}, n, now));
            QCOMPARE(site.contains(QStringLiteral("一店(补打)")), n > 1);
        }

        // The printer fails: the cashier is told and the count stays.
        ini::PlainIni ini(paths::inBin(core::session().UserPath.SysDataIni));
        ini.write("INPUTPORT", "TicketPdf", "/nonexistent-folder/receipt.pdf");
        ini.save();
        d.key(Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(a.shown.size(), 1);
        QVERIFY(a.lastText().contains("/nonexistent-folder/receipt.pdf"));
        QCOMPARE(count(isprint, {{"l", lsh}}), 3);
        QCOMPARE(d.printCount(), 3);
    }

    // Alt+U on a bill called back by F10: asked first ("No" changes nothing), then the bill is
    // held again with the stock, the card and the ledgers as before its sale and a "反审核" log
    // row. The retail desk keeps showing it, now unaudited; the checkout desk starts a new bill
    // and lists it among the held bills. Ctrl+Q takes it for editing, and settling it again
    // leaves everything as after one sale.
    void unAuditFromThePickList_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("onAccountSale");
        QTest::newRow("retail, card") << Kind::Retail << false;
        QTest::newRow("retail, on account") << Kind::Retail << true;
        QTest::newRow("checkout, card") << Kind::Checkout << false;
        QTest::newRow("checkout, on account") << Kind::Checkout << true;
    }
    void unAuditFromThePickList()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, onAccountSale);
        qrtest::ScriptedAnswerer a;
        Desk d(kind);
        const QStringList card0 = cardRow(), stock0 = stockRows();
        const QString lsh = d.sell(a, !onAccountSale, onAccountSale);
        QVERIFY(!lsh.isEmpty());
        const QStringList card1 = cardRow(), stock1 = stockRows();
        QCOMPARE(card1 != card0, !onAccountSale);
        QCOMPARE(stock1 != stock0, d.isRetail());
        const db::Params key{{"l", lsh}};
        const db::Params both{{"l", lsh}, {"g", lsh}};
        const QString ledgers = "select (select count(*) from cust_imoney where mark = '1' and Ys_lsh = :l) "
                                "+ 10 * (select count(*) from cust_imoney_Gz where mark = '1' and Ys_lsh = :g)";
        const int ledgers1 = (d.isRetail() ? 1 : 0) + (onAccountSale ? 10 : 0);
        QCOMPARE(count(ledgers, both), ledgers1);

        a.clear();
        a.dialogs << qrtest::pickList(0);
        d.key(Qt::Key_F10);
        QCOMPARE(d.lsh(), lsh);

        // "No": nothing changes.
        a.answers << ui::Answer::No;
        d.key(Qt::Key_U, Qt::AltModifier);
        QCOMPARE(a.texts(), QStringList{QStringLiteral("是否确认要反审核该单据")});
        QCOMPARE(text("select flag from " + d.header() + " where lsh = :l", key), QStringLiteral("1"));
        QVERIFY(d.audited());

        a.clear();
        d.key(Qt::Key_U, Qt::AltModifier);
        QCOMPARE(a.texts(), (QStringList{QStringLiteral("是否确认要反审核该单据"), QStringLiteral("该单据审核成功")}));
        QCOMPARE(text("select flag from " + d.header() + " where lsh = :l", key), QStringLiteral("0"));
        QCOMPARE(text("select coalesce(checkman, '') from " + d.header() + " where lsh = :l", key), QString());
        QCOMPARE(cardRow(), card0);
        QCOMPARE(stockRows(), stock0);
        QCOMPARE(count(ledgers, both), 0);
        QCOMPARE(qrtest::logRows(QStringLiteral("反审核"), d.caption(), lsh), 1);
        if (d.isRetail()) {
            QCOMPARE(d.mode(), QStringLiteral("浏览"));
            QCOMPARE(d.lsh(), lsh);
        } else {
            QCOMPARE(d.mode(), QStringLiteral("增加"));
            QVERIFY(d.lsh().isEmpty());
            QVERIFY(d.heldListed(lsh));
        }
        QVERIFY(!d.audited());
        QVERIFY(!d.auditedMarkShown());

        // Taken back for editing and settled again: as after one sale, under the same number.
        d.key(Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(d.mode(), QStringLiteral("修改"));
        QCOMPARE(d.lsh(), lsh);
        QCOMPARE(d.items(), d.isRetail() ? QStringList{"G1×2"} : QStringList{"X01×1"});
        QVERIFY(!d.cardEdit()->isReadOnly());
        a.dialogs << (onAccountSale ? onAccount() : pay(false));
        d.key(onAccountSale ? Qt::Key_F8 : Qt::Key_F2);
        QCOMPARE(count("select count(*) from " + d.header()), 1);
        QCOMPARE(text("select flag from " + d.header() + " where lsh = :l", key), QStringLiteral("1"));
        QCOMPARE(cardRow(), card1);
        QCOMPARE(stockRows(), stock1);
        QCOMPARE(count(ledgers, both), ledgers1);
        QCOMPARE(d.mode(), QStringLiteral("增加"));
    }

    // After Alt+U the retail desk shows the bill unaudited in browse state, and F2, F8 and F3
    // act on it at once, without Ctrl+Q first: settled again (or held) under its number, the
    // stock as after one sale, and a new bill follows.
    void unAuditedBillSettlesAtOnce_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("F2") << int(Qt::Key_F2);
        QTest::newRow("F8") << int(Qt::Key_F8);
        QTest::newRow("F3") << int(Qt::Key_F3);
    }
    void unAuditedBillSettlesAtOnce()
    {
        QFETCH(int, key);
        qrtest::ScriptedAnswerer a;
        Desk d(Kind::Retail);
        const QStringList stock0 = stockRows();
        const QString lsh = d.sell(a, false);
        QVERIFY(!lsh.isEmpty());
        const QStringList stock1 = stockRows();
        a.dialogs << qrtest::pickList(0);
        d.key(Qt::Key_F10);
        d.key(Qt::Key_U, Qt::AltModifier);
        QCOMPARE(d.mode(), QStringLiteral("浏览"));
        QVERIFY(!d.audited());

        a.clear();
        if (key == Qt::Key_F2) a.dialogs << pay(false);
        if (key == Qt::Key_F8) a.dialogs << onAccount();
        d.key(key);
        const db::Params at{{"l", lsh}};
        QCOMPARE(count("select count(*) from mat_xchumt"), 1);
        QCOMPARE(text("select flag from mat_xchumt where lsh = :l", at), key == Qt::Key_F3 ? "0" : "1");
        QCOMPARE(stockRows(), key == Qt::Key_F3 ? stock0 : stock1);
        QCOMPARE(count("select count(*) from cust_imoney_Gz where Ys_lsh = :l", at), key == Qt::Key_F8 ? 1 : 0);
        QCOMPARE(d.mode(), QStringLiteral("增加"));
        QVERIFY(d.lsh().isEmpty());
    }

    // Without the un-audit right the key is refused before anything is asked.
    void unAuditNeedsTheRight_data() { eachDesk(); }
    void unAuditNeedsTheRight()
    {
        QFETCH(Kind, kind);
        qrtest::loginAs("C2", QStringLiteral("新手"));
        qrtest::ScriptedAnswerer a;
        Desk d(kind);
        const QString lsh = d.sell(a, true);
        QVERIFY(!lsh.isEmpty());
        a.clear();
        a.dialogs << qrtest::pickList(0);
        d.key(Qt::Key_F10);
        QCOMPARE(d.lsh(), lsh);
        const QStringList card1 = cardRow();
        d.key(Qt::Key_U, Qt::AltModifier);
        QCOMPARE(a.texts(), QStringList{QStringLiteral("您不具备\"反审核\"权限!！")});
        QCOMPARE(a.shown.first().caption, QStringLiteral("提示"));
        QCOMPARE(text("select flag from " + d.header() + " where lsh = :l", {{"l", lsh}}), QStringLiteral("1"));
        QCOMPARE(cardRow(), card1);
        QVERIFY(d.audited());
    }

    // Ctrl+L (or its button) covers the desk with the lock: it shows the operator, refuses a
    // wrong password ("口令错误！") and any way out but the right one, which unlocks the desk
    // with its bill as it was.
    void lockScreen_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("byButton");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("password");
        QTest::newRow("retail, key") << Kind::Retail << false << "C1" << "Pw1";
        QTest::newRow("retail, button") << Kind::Retail << true << "C2" << "Pw2";
        QTest::newRow("checkout, key") << Kind::Checkout << false << "C2" << "Pw2";
        QTest::newRow("checkout, button") << Kind::Checkout << true << "C1" << "Pw1";
    }
    void lockScreen()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, byButton);
        QFETCH(QString, op);
        QFETCH(QString, password);
        qrtest::loginAs(op);
        qrtest::ScriptedAnswerer a;
        Desk d(kind);
        d.enterSale();
        const QStringList items = d.items();
        QVERIFY(!items.isEmpty());

        QString shownOperator;
        QStringList refusals;
        bool stayedAfterWrong = false, stayedAfterEscape = false, stayedAfterClose = false;
        a.dialogs << [&](QDialog* dlg) {
            auto* lock = qobject_cast<TFrmPosLockS*>(dlg);
            if (!lock) return int(QDialog::Rejected);
            lock->show();
            qrtest::settle();
            shownOperator = lock->Edit1->text();
            // The password of the other cashier, the right one in other case, with a blank.
            for (const QString& wrong : {op == "C1" ? QString("Pw2") : QString("Pw1"), password.toLower(), password + " "}) {
                lock->Edit2->clear();
                qrtest::typeKeys(lock->Edit2, wrong);
                QTest::keyClick(lock->Edit2, Qt::Key_Return);
            }
            stayedAfterWrong = lock->isVisible();
            refusals = a.texts();
            QTest::keyClick(lock->Edit2, Qt::Key_Escape);
            stayedAfterEscape = lock->isVisible();
            lock->close();
            stayedAfterClose = lock->isVisible();
            lock->Edit2->clear();
            qrtest::typeKeys(lock->Edit2, password);
            QTest::keyClick(lock->Edit2, Qt::Key_Return);
            return lock->isVisible() ? int(QDialog::Rejected) : lock->result();
        };
        if (byButton) d.button(d.isRetail() ? "SpdBtn_cl" : "Btn_CtrlL");
        else d.key(Qt::Key_L, Qt::ControlModifier);
        QCOMPARE(a.dialogTitles, QStringList{QStringLiteral("Pos 锁屏")});
        QCOMPARE(shownOperator, op);
        QCOMPARE(refusals, QStringList(3, QStringLiteral("口令错误！")));
        QCOMPARE(a.shown.first().caption, QStringLiteral("错误"));
        QVERIFY(stayedAfterWrong);
        QVERIFY(stayedAfterEscape);
        QVERIFY(stayedAfterClose);
        QVERIFY(a.dialogs.isEmpty());
        QCOMPARE(a.shown.size(), 3);
        // The desk is as it was: the same bill, nothing saved.
        QCOMPARE(d.items(), items);
        QCOMPARE(d.mode(), QStringLiteral("增加"));
        QCOMPARE(count("select count(*) from " + d.header()), 0);
    }

    // F9, F11 (and the retail F12): the window of another subsystem runs modally over the desk,
    // maximised, after an instance open in the main window was closed; its own exit closes it.
    // A window that is not built is told by name instead of opening.
    void cardWindows_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("title");
        for (Kind k : {Kind::Retail, Kind::Checkout}) {
            const bool r = k == Kind::Retail;
            const QByteArray d = r ? "retail " : "checkout ";
            QTest::newRow(d + "F9") << k << int(Qt::Key_F9) << QString() << "TfrmVip_JFTJ" << "VIP积分统计";
            QTest::newRow(d + "F11") << k << int(Qt::Key_F11) << QString() << "TfrmVip_CZ" << "会员充值";
            QTest::newRow(d + "F11 button") << k << 0 << (r ? "SpdBtn_F11" : "Btn_F11") << "TfrmVip_CZ" << "会员充值";
        }
        QTest::newRow("retail F12") << Kind::Retail << int(Qt::Key_F12) << QString() << "TfrmMat_kcDuoQ" << "物料库存";
    }
    void cardWindows()
    {
        QFETCH(Kind, kind);
        QFETCH(int, key);
        QFETCH(QString, button);
        QFETCH(QString, className);
        QFETCH(QString, title);
        OneOpenHost host;
        core::session().host = &host;
        std::unique_ptr<QWidget> open;
        if (core::isRegistered("TfrmVip_CZ")) {
            open.reset(core::createWindow("TfrmVip_CZ"));
            open->show();
            host.open = open.get();
        }
        qrtest::ScriptedAnswerer a;
        Desk d(kind);
        d.enterSale();
        const QStringList items = d.items();
        bool maximised = false, framed = false, closedByExit = false;
        QString inner;
        a.dialogs << [&](QDialog* dlg) {
            dlg->show();
            qrtest::settle();
            maximised = dlg->windowState() & Qt::WindowMaximized;
            QWidget* w = dlg->findChild<QWidget*>("frmVip_CZ");
            framed = w && dlg != w && !w->isWindow();
            inner = w ? w->windowTitle() : dlg->objectName();
            if (const QString dir = qEnvironmentVariable("QR_SHOTS"); !dir.isEmpty() && w) {
                dlg->resize(1100, 650);
                qrtest::settle();
                dlg->grab().save(dir + (kind == Kind::Retail ? "/retail_recharge.png" : "/checkout_recharge.png"));
            }
            if (auto* exit = dlg->findChild<QToolButton*>("SpeedButtonExit")) {
                QTest::mouseClick(exit, Qt::LeftButton);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                closedByExit = !dlg->isVisible();
            }
            return dlg->result();
        };
        if (button.isEmpty()) d.key(key);
        else d.button(qPrintable(button));

        if (!core::isRegistered(className)) {
            QCOMPARE(a.dialogTitles, QStringList());
            QCOMPARE(a.texts(), QStringList{QStringLiteral("“%1”窗口尚未提供,无法打开！").arg(title)});
            QCOMPARE(a.shown.first().caption, QStringLiteral("提示"));
        } else {
            QCOMPARE(a.texts(), QStringList());
            QCOMPARE(a.dialogTitles.size(), 1);
            QVERIFY(maximised);
            if (className == "TfrmVip_CZ") {
                QVERIFY(framed);
                QCOMPARE(inner, QStringLiteral("VIP充值"));
                QVERIFY(closedByExit);
                QVERIFY(!open->isVisible());        // the main window's instance went first
            }
        }
        // The desk and its bill are untouched.
        QVERIFY(d.w->isVisible());
        QCOMPARE(d.items(), items);
        QCOMPARE(d.mode(), QStringLiteral("增加"));
    }

    // F9 and F11 of an operator not granted the window: told so, nothing opens, the bill stays.
    void cardWindowsWithoutTheRight_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("title");
        for (Kind k : {Kind::Retail, Kind::Checkout}) {
            const QByteArray d = k == Kind::Retail ? "retail " : "checkout ";
            QTest::newRow(d + "F9") << k << int(Qt::Key_F9) << "TfrmVip_JFTJ" << "VIP积分统计";
            QTest::newRow(d + "F11") << k << int(Qt::Key_F11) << "TfrmVip_CZ" << "会员充值";
        }
    }
    void cardWindowsWithoutTheRight()
    {
        QFETCH(Kind, kind);
        QFETCH(int, key);
        QFETCH(QString, className);
        QFETCH(QString, title);
        if (!core::isRegistered(className)) QSKIP("the window is not built");
        db::execute("delete from Operator where Emp_Code = 'C1' and SN in (select SN from Modules where Frm_ID = :c)",
                    {{"c", className}});
        qrtest::ScriptedAnswerer a;
        Desk d(kind);
        d.enterSale();
        const QStringList items = d.items();
        d.key(key);
        QCOMPARE(a.texts(), QStringList{QStringLiteral("您不具备\"%1\"权限!！").arg(title)});
        QCOMPARE(a.shown.first().caption, QStringLiteral("提示"));
        QVERIFY(a.dialogTitles.isEmpty());
        QCOMPARE(d.items(), items);
        QCOMPARE(d.mode(), QStringLiteral("增加"));
    }

    // A database error in the middle of the cashier's work (here the connection gone) ends that
    // one action with its message, whichever way it came in: Enter in the card field, a key,
    // its button. The desk stays open with the lines and the typed card number.
    void databaseErrorEndsOneAction_data() { eachDesk(); }
    void databaseErrorEndsOneAction()
    {
        QFETCH(Kind, kind);
        qrtest::ScriptedAnswerer a;
        Desk d(kind);
        d.enterSale();
        const QStringList items = d.items();
        QVERIFY(!items.isEmpty());
        db::close();
        d.card("V1");
        // The pick-list at the retail desk, the first held bill at the checkout desk.
        if (d.isRetail()) d.key(Qt::Key_F10);
        else d.key(Qt::Key_Q, Qt::ControlModifier);
        d.button(d.isRetail() ? "SpdBtn_F10" : "Btn_CtrlQ");
        QCOMPARE(a.texts(), QStringList(3, QStringLiteral("数据库未连接")));
        QVERIFY(d.w->isVisible());
        QCOMPARE(d.items(), items);
        QCOMPARE(d.cardEdit()->text(), QString("V1"));
    }

    // ---- what is still being typed when a key reads the bill ----

    // A figure still in a cell's editor when F2, F8 or F3 is pressed is taken through the cell's
    // own rules first: the dialog asks for what is stored, to the cent. A scan or a fraction the
    // cell refuses stops the key: said once, nothing asked or saved, the cell as it was.
    void typedFigureIsCharged_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("charged");     // empty: refused
        QTest::addColumn<QString>("said");        // part of the refusal
        QTest::newRow("retail count, F2") << Kind::Retail << "num" << "3" << int(Qt::Key_F2) << "9.00" << "";
        QTest::newRow("retail price, F2") << Kind::Retail << "price" << "9.99" << int(Qt::Key_F2) << "19.98" << "";
        QTest::newRow("retail count, F8") << Kind::Retail << "num" << "1.5" << int(Qt::Key_F8) << "4.50" << "";
        QTest::newRow("retail count, F3") << Kind::Retail << "num" << "3" << int(Qt::Key_F3) << "9.00" << "";
        QTest::newRow("retail scan in the count, F2")
            << Kind::Retail << "num" << "69012345" << int(Qt::Key_F2) << "" << QStringLiteral("条形码");
        QTest::newRow("checkout count, F2") << Kind::Checkout << "num" << "3" << int(Qt::Key_F2) << "99.00" << "";
        QTest::newRow("checkout count, F8") << Kind::Checkout << "num" << "2" << int(Qt::Key_F8) << "66.00" << "";
        QTest::newRow("checkout scan in the count, F2")
            << Kind::Checkout << "num" << "69012345" << int(Qt::Key_F2) << "" << QStringLiteral("条形码");
        QTest::newRow("checkout fraction in a whole count, F2")
            << Kind::Checkout << "num" << "1.5" << int(Qt::Key_F2) << "" << QStringLiteral("只能输入整数");
    }
    void typedFigureIsCharged()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(QString, charged);
        QFETCH(QString, said);
        qrtest::ScriptedAnswerer a;
        Desk d(kind);
        d.enterSale();
        const QStringList before = d.items();
        LineGrid* g = d.grid();
        g->setFocus();
        g->setCurrent(0, field);
        g->edit(g->currentIndex());
        QLineEdit* e = qrtest::gridEditor(g);
        QVERIFY(e);
        e->selectAll();
        qrtest::typeKeys(e, typed);
        QString asked;
        bool asks = false;
        a.dialogs << [&](QDialog* dlg) {
            asks = true;
            if (auto* z = qobject_cast<TFrmVip_JZ_Zfjs*>(dlg)) asked = z->EdtYS->text();
            if (auto* gz = qobject_cast<TfrmVip_Jz_Gz*>(dlg)) asked = gz->EdtYS->text();
            return key == Qt::Key_F2 ? pay(false)(dlg) : onAccount()(dlg);
        };
        QTest::keyClick(e, Qt::Key(key));
        qrtest::settle();
        const QString stored = "select totalM from " + d.header();
        const QString lines = "select sum(" + QString(d.isRetail() ? "almoney" : "alMoney") + ") from " + d.lines();
        if (charged.isEmpty()) {
            QVERIFY(!asks);
            QCOMPARE(a.texts().size(), 1);
            QVERIFY2(a.texts()[0].contains(said), qPrintable(a.texts()[0]));
            QCOMPARE(count("select count(*) from " + d.header()), 0);
            QCOMPARE(d.items(), before);
            return;
        }
        if (key != Qt::Key_F3) QCOMPARE(asked, charged);
        QCOMPARE(Fixed::fromVariant(db::scalar(d.isRetail() && key == Qt::Key_F3 ? "select hjje from mat_xchumt" : stored))
                     .toString(2),
                 charged);
        QCOMPARE(Fixed::fromVariant(db::scalar(lines)).toString(2), charged);
        if (d.isRetail() && key != Qt::Key_F3 && field == "num")
            QCOMPARE(Fixed::fromVariant(db::scalar("select num from mat_kc where matno = 'G1'")),
                     Fixed(100) - Fixed::fromString(typed));
    }

    // A figure or a scan the cell refuses, ended by a desk key pressed where the focus is: said
    // once and the key does nothing else (no dialog, nothing saved), though the refusal left the
    // focus in the grid; the cashier's next press of the key acts at once on the figure typed.
    void refusedEntryKeyDoesNothingElse_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("charged");     // the bill once 3 is typed and the key pressed
        QTest::newRow("retail lone point, F2") << Kind::Retail << "." << int(Qt::Key_F2) << "9.00";
        QTest::newRow("retail comma thousand, F8") << Kind::Retail << "0,500" << int(Qt::Key_F8) << "9.00";
        QTest::newRow("retail space, F3") << Kind::Retail << "1 5" << int(Qt::Key_F3) << "9.00";
        QTest::newRow("retail scan, F2") << Kind::Retail << "69012345" << int(Qt::Key_F2) << "9.00";
        // The cell keeps four places and drops the rest: still a scan by the keys typed.
        QTest::newRow("retail scan past the places, F2") << Kind::Retail << "2.5999211244494" << int(Qt::Key_F2) << "9.00";
        QTest::newRow("checkout fraction, F2") << Kind::Checkout << "1.5" << int(Qt::Key_F2) << "99.00";
        QTest::newRow("checkout scan, F2") << Kind::Checkout << "69012345" << int(Qt::Key_F2) << "99.00";
        QTest::newRow("checkout scan, F8") << Kind::Checkout << "69012345" << int(Qt::Key_F8) << "99.00";
        QTest::newRow("checkout scan, F3") << Kind::Checkout << "69012345" << int(Qt::Key_F3) << "99.00";
    }
    void refusedEntryKeyDoesNothingElse()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(QString, charged);
        for (const bool toDesk : {false, true}) {
            refusedThenTaken(kind, typed, key, charged, toDesk);
            if (QTest::currentTestFailed()) {
                qWarning("the key %s", toDesk ? "handed to the desk" : "from the keyboard");
                return;
            }
            init();
        }
    }

private:
    void refusedThenTaken(Kind kind, const QString& typed, int key, const QString& charged, bool toDesk)
    {
        qrtest::ScriptedAnswerer a;
        Desk d(kind);
        d.enterSale();
        const QStringList before = d.items();
        auto typeCount = [&](const QString& t) { QVERIFY(qrtest::typeOpen(d.grid(), 0, "num", t)); };
        int asked = 0;
        QString due;
        auto answer = [&](QDialog* dlg) {
            ++asked;
            if (auto* z = qobject_cast<TFrmVip_JZ_Zfjs*>(dlg)) due = z->EdtYS->text();
            if (auto* gz = qobject_cast<TfrmVip_Jz_Gz*>(dlg)) due = gz->EdtYS->text();
            return key == Qt::Key_F8 ? onAccount()(dlg) : pay(false)(dlg);
        };
        a.dialogs << answer;
        // The key as a keyboard delivers it: to whatever holds the focus when it arrives; or
        // handed to the desk itself, past the window's pass over the open cell, where the desk's
        // own taking of the cell must judge it alike.
        auto press = [&] {
            if (toDesk) QTest::keyClick(d.w.get(), Qt::Key(key));
            else QTest::keyClick(d.w->windowHandle(), Qt::Key(key));
            qrtest::settle();
        };
        typeCount(typed);
        press();
        QVERIFY2(a.texts().size() == 1, qPrintable(a.texts().join('|')));
        QCOMPARE(asked, 0);
        QCOMPARE(count("select count(*) from " + d.header()), 0);
        QCOMPARE(d.items(), before);
        a.clear();
        a.dialogs << answer;
        typeCount("3");
        if (key == Qt::Key_F3) a.answers << ui::Answer::Ok;
        press();
        if (key == Qt::Key_F3) {
            QCOMPARE(a.texts(), QStringList{QStringLiteral("确定保存？")});
            QCOMPARE(Fixed::fromVariant(db::scalar(d.isRetail() ? "select hjje from mat_xchumt" : "select totalM from Vip_JZMt"))
                         .toString(2),
                     charged);
            return;
        }
        QCOMPARE(asked, 1);
        QCOMPARE(due, charged);
        QCOMPARE(Fixed::fromVariant(db::scalar("select totalM from " + d.header())).toString(2), charged);
    }

private slots:
    // The card number as typed, whatever the input mode: full-width letters and digits are read as
    // what they stand for, never dropped (VIP1 is another member's card), at both desks.
    void cardTypedFullWidth_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("holder");
        for (const Kind k : {Kind::Retail, Kind::Checkout}) {
            const QString desk = k == Kind::Retail ? "retail, " : "checkout, ";
            QTest::newRow(qPrintable(desk + "one full-width digit")) << k << QStringLiteral("VIP０1") << "VIP01" << "王五";
            QTest::newRow(qPrintable(desk + "two full-width digits")) << k << QStringLiteral("VIP０１") << "VIP01" << "王五";
            QTest::newRow(qPrintable(desk + "full-width letters")) << k << QStringLiteral("ｖｉｐ01") << "VIP01" << "王五";
            QTest::newRow(qPrintable(desk + "the other card")) << k << "vip1" << "VIP1" << "赵六";
        }
    }
    void cardTypedFullWidth()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, typed);
        QFETCH(QString, card);
        QFETCH(QString, holder);
        qrtest::Shop()
            .card({.cardId = "VIP01", .cdNo = "201", .cdName = QStringLiteral("王五"), .balance = Fixed(50)})
            .card({.cardId = "VIP1", .cdNo = "202", .cdName = QStringLiteral("赵六"), .balance = Fixed(50)});
        qrtest::ScriptedAnswerer a;
        Desk d(kind);
        d.cardEdit()->setFocus();
        qrtest::typeKeys(d.cardEdit(), typed);
        QCOMPARE(d.cardEdit()->text(), card);
        QTest::keyClick(d.cardEdit(), Qt::Key_Return);
        qrtest::settle();
        QVERIFY2(a.texts().isEmpty(), qPrintable(a.texts().join('|')));
        const QLabel* name = d.isRetail() ? d.retail()->StaticText_cd_name : d.checkout()->StaticText_cd_name;
        QVERIFY2(name->text().startsWith(holder), qPrintable(name->text()));
    }

    // A barcode typed in a Chinese input mode comes full width: it is the goods' barcode.
    void fullWidthBarcodeScans()
    {
        qrtest::ScriptedAnswerer a;
        Desk d(Kind::Retail);
        d.retail()->EdtBarcode->setFocus();
        qrtest::typeKeys(d.retail()->EdtBarcode, QStringLiteral("６９０１"));
        QTest::keyClick(d.retail()->EdtBarcode, Qt::Key_Return);
        qrtest::settle();
        QVERIFY2(a.texts().isEmpty(), qPrintable(a.texts().join('|')));
        QCOMPARE(d.items(), QStringList{"G1×1"});
    }

    // One percent rule for the discount boxes of both desks: a percentage outside 0-100 or text
    // that is no number is refused once, and the bill keeps the discount last applied (never the
    // one the box held when the cashier entered it, never 0 %); F2 charges what the lines show.
    // "\n" ends a typing with Enter, "~" leaves the cashier in the box (F2 follows there), else
    // the box is left for another field.
    void discountBoxOneRule_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QStringList>("typings");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("charged");
        QTest::addColumn<int>("said");            // refusals said; -1: not counted
        // What is no number is said as such, a figure outside 0-100 as no percentage.
        // Retail: G1 3.00 × 2. Checkout: X01 33.00 with 打折 (70) ticked first.
        QTest::newRow("retail, 150 after 85 and 90") << Kind::Retail << QStringList{"85\n", "90\n", "150\n"} << "90" << "5.40" << 1;
        QTest::newRow("retail, 150 left with the mouse") << Kind::Retail << QStringList{"85\n", "90\n", "150"} << "90" << "5.40" << -1;
        QTest::newRow("retail, a lone point") << Kind::Retail << QStringList{"90\n", ".\n"} << "90" << "5.40" << 1;
        QTest::newRow("retail, 95.5 then F2 in the box") << Kind::Retail << QStringList{"95.5~"} << "95.5" << "5.73" << 0;
        QTest::newRow("checkout, 150 after 85 and 90") << Kind::Checkout << QStringList{"85\n", "90\n", "150\n"} << "90" << "29.70" << 1;
        QTest::newRow("checkout, a lone point") << Kind::Checkout << QStringList{".\n"} << "70" << "23.10" << 1;
        QTest::newRow("checkout, a lone point left") << Kind::Checkout << QStringList{"."} << "70" << "23.10" << -1;
        // Two places, as the retail 总折扣 takes them.
        QTest::newRow("checkout, two places") << Kind::Checkout << QStringList{"87.55\n"} << "87.55" << "28.89" << 0;
    }
    void discountBoxOneRule()
    {
        QFETCH(Kind, kind);
        QFETCH(QStringList, typings);
        QFETCH(QString, box);
        QFETCH(QString, charged);
        QFETCH(int, said);
        qrtest::ScriptedAnswerer a;
        Desk d(kind);
        d.enterSale();
        QLineEdit* z = d.isRetail() ? d.retail()->Edt_zdiscount : d.checkout()->Edt_zdiscount;
        if (!d.isRetail()) {
            QTest::mouseClick(d.checkout()->ckb_zk, Qt::LeftButton);
            qrtest::settle();
        }
        for (QString t : typings) {
            z->setFocus();
            QTest::keyClick(z, Qt::Key_A, Qt::ControlModifier);
            const bool enter = t.endsWith('\n'), stay = t.endsWith('~');
            t.chop(enter || stay ? 1 : 0);
            qrtest::typeKeys(z, t);
            if (enter) QTest::keyClick(z, Qt::Key_Return);
            else if (!stay) (d.isRetail() ? static_cast<QWidget*>(d.retail()->EdtBarcode) : d.checkout()->Edtremark)->setFocus();
            qrtest::settle();
        }
        if (said >= 0) {
            QCOMPARE(a.texts().size(), said);
            const bool point = typings.last().startsWith(u'.');
            for (const QString& m : a.texts())
                QCOMPARE(m, point ? ui::notANumber(".") : QStringLiteral("折扣必须是0到100之间的数！"));
        }
        if (said != 0) QCOMPARE(z->text(), box);
        a.clear();
        QString asked;
        a.dialogs << [&](QDialog* dlg) {
            if (auto* p = qobject_cast<TFrmVip_JZ_Zfjs*>(dlg)) asked = p->EdtYS->text();
            return pay(false)(dlg);
        };
        // F2 where the cashier is: in the box when a typing was not ended.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d.w.get(), Qt::Key_F2);
        qrtest::settle();
        QVERIFY2(!a.texts().join('|').contains(QStringLiteral("折扣")), qPrintable(a.texts().join('|')));
        if (!d.isRetail()) QCOMPARE(z->text(), box);   // the retail desk starts a new bill at 100
        QCOMPARE(asked, charged);
        QCOMPARE(Fixed::fromVariant(db::scalar("select totalM from " + d.header())).toString(2), charged);
    }

    // Every road that puts another bill on screen asks as F5 does when the bill on screen has
    // unsaved lines: a new bill with a count typed and not entered, or a held bill taken back
    // with a line added. "No" keeps the bill as typed (the count taken); "Yes" shows the other
    // bill. Nothing is written either way.
    void replacingTheBillAsks_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("heldTaken");
        for (Kind k : {Kind::Retail, Kind::Checkout})
            for (const char* road : {"F5", "Ctrl+Q", "held list", "F10"})
                for (bool held : {false, true}) {
                    const QByteArray name = QByteArray(k == Kind::Retail ? "retail, " : "checkout, ") + road +
                                            (held ? ", held bill with a line added" : ", count typed");
                    QTest::newRow(name.constData()) << k << QString(road) << held;
                }
    }
    void replacingTheBillAsks()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, road);
        QFETCH(bool, heldTaken);
        db::execute("insert into basecounter_xm(counterno, XM_no, XM_name, dj, istj, sort, flag) "
                    "values('S01','X02','打蜡',9.99,0,2,1)");
        qrtest::ScriptedAnswerer a;
        Desk d(kind);
        const QString sold = d.sell(a, false);
        d.enterSale();
        a.answers << ui::Answer::Ok;
        d.key(Qt::Key_F3);
        const QString held = text("select lsh from " + d.header() + " where flag = '0'");
        QVERIFY(!sold.isEmpty() && !held.isEmpty());
        const QStringList saleItems = d.isRetail() ? QStringList{"G1×2"} : QStringList{"X01×1"};
        QCOMPARE(d.items(), QStringList());

        // One more line: G1 scanned, or the item's tile.
        auto addLine = [&](const QString& item) {
            if (!d.isRetail()) return d.clickTile(item);
            d.retail()->EdtBarcode->setFocus();
            qrtest::typeKeys(d.retail()->EdtBarcode, "6901");
            QTest::keyClick(d.retail()->EdtBarcode, Qt::Key_Return);
            qrtest::settle();
        };
        QStringList typed;
        if (heldTaken) {
            d.key(Qt::Key_Q, Qt::ControlModifier);
            QCOMPARE(d.lsh(), held);
            QCOMPARE(d.items(), saleItems);
            addLine("X02");
            typed = d.items();
            QVERIFY(typed != saleItems);
        } else {
            addLine("X01");
            d.typeCountOpen(0, "3");
            typed = d.isRetail() ? QStringList{"G1×3"} : QStringList{"X01×3"};
        }
        const QString shownBefore = d.lsh();
        const QStringList headers = qrtest::rowsText("select * from " + d.header() + " order by lsh");
        const QStringList lines = qrtest::rowsText("select * from " + d.lines() + " order by ord");
        auto take = [&] {
            if (road == "F5") d.keyHere(Qt::Key_F5);
            else if (road == "Ctrl+Q") d.keyHere(Qt::Key_Q, Qt::ControlModifier);
            else if (road == "held list") d.clickHeld(held);
            else {
                a.dialogs << qrtest::pickList(0);
                d.keyHere(Qt::Key_F10);
            }
        };
        const QStringList asked{QStringLiteral("当前单据尚未保存,确定放弃吗？")};

        a.clear();
        a.answers << ui::Answer::No;
        take();
        QCOMPARE(a.texts(), asked);
        QCOMPARE(d.items(), typed);
        QCOMPARE(d.lsh(), shownBefore);

        a.clear();
        a.answers << ui::Answer::Yes;
        take();
        QCOMPARE(a.texts(), asked);
        if (road == "F5") {
            QCOMPARE(d.items(), QStringList());
            QVERIFY(d.lsh().isEmpty());
        } else {
            QCOMPARE(d.lsh(), road == "F10" ? sold : held);
            QCOMPARE(d.items(), saleItems);
        }
        QCOMPARE(qrtest::rowsText("select * from " + d.header() + " order by lsh"), headers);
        QCOMPARE(qrtest::rowsText("select * from " + d.lines() + " order by ord"), lines);
    }

    // A held bill taken back (Ctrl+Q) with a count typed into it and left open: Esc, F6, closing
    // the window, F5 and calling a held bill again (Ctrl+Q) each ask before the correction goes,
    // at both desks. No keeps the desk open with the count as typed; yes closes it, starts a new
    // bill (F5) or shows the held bill as stored (Ctrl+Q); nothing stored changes either way.
    void leavingATakenBackBillAsks_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("road");
        for (const Kind k : {Kind::Retail, Kind::Checkout})
            for (const char* road : {"Esc", "F6", "close", "F5", "Ctrl+Q"})
                QTest::newRow(qPrintable(QString(k == Kind::Retail ? "retail, " : "checkout, ") + road)) << k << QString(road);
    }
    void leavingATakenBackBillAsks()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, road);
        qrtest::ScriptedAnswerer a;
        Desk d(kind);
        const QString held = d.holdAndTakeBack(a);
        QVERIFY(!held.isEmpty());
        QCOMPARE(d.lsh(), held);
        const QStringList stored = d.items();
        d.typeCountOpen(0, "3");
        const QStringList typed = d.isRetail() ? QStringList{"G1×3"} : QStringList{"X01×3"};
        QVERIFY(stored != typed);
        const QStringList headers = qrtest::rowsText("select * from " + d.header() + " order by lsh");
        const QStringList lines = qrtest::rowsText("select * from " + d.lines() + " order by ord");
        auto leave = [&] {
            if (road == "close") {
                d.w->close();
                qrtest::settle();
            } else if (road == "Ctrl+Q") {
                d.keyHere(Qt::Key_Q, Qt::ControlModifier);
            } else {
                d.keyHere(road == "Esc" ? Qt::Key_Escape : road == "F5" ? Qt::Key_F5 : Qt::Key_F6);
            }
        };
        const QStringList asked{QStringLiteral("当前单据尚未保存,确定放弃吗？")};
        a.clear();
        a.answers << ui::Answer::No;
        leave();
        QCOMPARE(a.texts(), asked);
        QVERIFY(d.w->isVisible());
        QCOMPARE(d.items(), typed);
        QCOMPARE(d.lsh(), held);

        a.clear();
        a.answers << ui::Answer::Yes;
        leave();
        QCOMPARE(a.texts(), asked);
        if (road == "F5") {
            QVERIFY(d.w->isVisible());
            QVERIFY(d.lsh().isEmpty());
            QCOMPARE(d.items(), QStringList{});
        } else if (road == "Ctrl+Q") {
            QVERIFY(d.w->isVisible());
            QCOMPARE(d.lsh(), held);
            QCOMPARE(d.items(), stored);
        } else {
            QVERIFY(!d.w->isVisible());
        }
        QCOMPARE(qrtest::rowsText("select * from " + d.header() + " order by lsh"), headers);
        QCOMPARE(qrtest::rowsText("select * from " + d.lines() + " order by ord"), lines);
    }

    // A bill is sold at one site: once it holds a line, the site of a cashier allowed at two is
    // refused aloud and stays (Enter on the site as it was passes without a word), and the bill
    // is stored at the site its lines came from.
    void aBillKeepsToOneSite_data() { eachDesk(); }
    void aBillKeepsToOneSite()
    {
        QFETCH(Kind, kind);
        secondSiteForC1();
        qrtest::ScriptedAnswerer a;
        Desk d(kind);
        QCOMPARE(d.siteEdit()->text(), QStringLiteral("S01"));
        QVERIFY(!d.siteEdit()->isReadOnly());
        auto typeSite = [&] {
            qrtest::retype(d.siteEdit(), "S02");
            QTest::keyClick(d.siteEdit(), Qt::Key_Tab);
            qrtest::settle();
        };
        d.enterSale();
        a.clear();
        typeSite();
        QVERIFY(!a.texts().isEmpty());
        for (const QString& said : a.texts())
            QCOMPARE(said, QStringLiteral("当前单据已有明细,不能更换场地：请先结账、挂单或按F5重录。"));
        QCOMPARE(d.siteEdit()->text(), QStringLiteral("S01"));
        // Enter in the box, the site as it was, changes nothing: no word, the lines stay.
        const QStringList sold = d.items();
        for (const Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter}) {
            a.clear();
            d.siteEdit()->setFocus();
            QTest::keyClick(d.siteEdit(), enter);
            qrtest::settle();
            QCOMPARE(a.texts(), QStringList{});
            QVERIFY(d.w->isVisible());
            QCOMPARE(d.siteEdit()->text(), QStringLiteral("S01"));
            QCOMPARE(d.items(), sold);
        }
        a.clear();
        a.dialogs << pay(false);
        d.key(Qt::Key_F2);
        const QString site = d.isRetail() ? "custno" : "counterno";
        QCOMPARE(qrtest::rowsText("select " + site + " from " + d.header()), QStringList{"S01"});
        // A new bill without lines may go to the other site.
        typeSite();
        QCOMPARE(d.siteEdit()->text(), QStringLiteral("S02"));
    }

    // A cashier allowed at two sites: the site typed for the first bill stays for the next bills
    // of the window, with its warehouse and its takings; a window opened again starts at the
    // first allowed site.
    void chosenSiteStaysForTheNextBills_data() { eachDesk(); }
    void chosenSiteStaysForTheNextBills()
    {
        QFETCH(Kind, kind);
        secondSiteForC1();
        qrtest::ScriptedAnswerer a;
        QStringList bills;
        {
            Desk d(kind);
            QCOMPARE(d.siteEdit()->text(), QStringLiteral("S01"));
            QVERIFY(!d.siteEdit()->isReadOnly());
            qrtest::retype(d.siteEdit(), "S02");
            QTest::keyClick(d.siteEdit(), Qt::Key_Tab);
            qrtest::settle();
            bills << d.sell(a, false);
            QCOMPARE(d.siteEdit()->text(), QStringLiteral("S02"));
            QVERIFY(!d.siteEdit()->isReadOnly());
            bills << d.sell(a, false);
            QVERIFY(!bills[0].isEmpty() && !bills[1].isEmpty());
        }
        const QString where = QString(" from ") + (kind == Kind::Retail ? "mat_xchumt" : "Vip_JZMt") + " order by lsh";
        const QStringList expected{bills[0] + "|S02", bills[1] + "|S02"};
        QCOMPARE(qrtest::rowsText("select lsh, " + QString(kind == Kind::Retail ? "custno" : "counterno") + where),
                 expected);
        if (kind == Kind::Retail) {
            for (const QString& lsh : bills)
                QCOMPARE(text("select storeno from mat_xchumt where lsh = :l", {{"l", lsh}}), QStringLiteral("02"));
            auto stock = [](const char* store) {
                return Fixed::fromVariant(db::scalar("select num from mat_kc where matno = 'G1' and storeno = :s", {{"s", store}}));
            };
            QCOMPARE(stock("01"), Fixed(100));
            QCOMPARE(stock("02"), Fixed(46));
        }
        // The takings are the second site's.
        const QDate today = db::serverNow().date();
        const Fixed sale = kind == Kind::Retail ? Fixed(6) : Fixed(33);
        for (const auto& [site, taken] : QList<std::pair<QString, Fixed>>{{"S01", Fixed()}, {"S02", sale * Fixed(2)}}) {
            Fixed balance;
            for (const pos::daycarry::Row& r : pos::daycarry::carryOver({.site = site, .from = today, .to = today}))
                balance += r.balance;
            QCOMPARE(balance, taken);
        }
        Desk again(kind);
        QCOMPARE(again.siteEdit()->text(), QStringLiteral("S01"));
    }

    // A card number typed and left by Tab (no Enter) is read when the bill is settled, held or
    // put on account, as its Enter reads it: the bill is stored with the member. A number of no
    // card is refused with that reason, before anything is tendered or stored.
    void cardTypedWithoutEnter_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("card");
        for (Kind k : {Kind::Retail, Kind::Checkout})
            for (const auto& [key, name] : QList<std::pair<int, QByteArray>>{{Qt::Key_F2, "F2"}, {Qt::Key_F3, "F3"}, {Qt::Key_F8, "F8"}})
                for (const char* card : {"V1", "V9"}) {
                    const QByteArray row = QByteArray(k == Kind::Retail ? "retail, " : "checkout, ") + name + ", " + card;
                    QTest::newRow(row.constData()) << k << key << QString(card);
                }
    }
    void cardTypedWithoutEnter()
    {
        QFETCH(Kind, kind);
        QFETCH(int, key);
        QFETCH(QString, card);
        qrtest::ScriptedAnswerer a;
        Desk d(kind);
        d.enterSale();
        qrtest::retype(d.cardEdit(), card);
        QTest::keyClick(d.cardEdit(), Qt::Key_Tab);
        qrtest::settle();
        a.clear();
        if (key == Qt::Key_F2) a.dialogs << pay(false);
        if (key == Qt::Key_F8) a.dialogs << onAccount();
        d.key(key);
        if (card == "V9") {
            // A hold asks "确定保存？" first at the checkout desk.
            QStringList said = a.texts();
            said.removeAll(QStringLiteral("确定保存？"));
            QCOMPARE(said, QStringList{QStringLiteral("卡号 不存在！或已失效！")});
            QCOMPARE(int(a.dialogs.size()), key == Qt::Key_F3 ? 0 : 1);
            QCOMPARE(count("select count(*) from " + d.header()), 0);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d.cardEdit()));
            return;
        }
        QVERIFY2(!a.texts().join('|').contains(QStringLiteral("会员卡")), qPrintable(a.texts().join('|')));
        QVERIFY(a.dialogs.isEmpty());
        QCOMPARE(count("select count(*) from " + d.header()), 1);
        QCOMPARE((QStringList{text("select card_id from " + d.header()), text("select cd_no from " + d.header()),
                              text("select cd_name from " + d.header())}),
                 (QStringList{"V1", "101", QStringLiteral("张三")}));
        QCOMPARE(text("select flag from " + d.header()), key == Qt::Key_F3 ? QStringLiteral("0") : QStringLiteral("1"));
    }

    // A member's name of any length never widens the desk or the payment dialog: it is cut with
    // "…" where it is shown, and the dialog's buttons stay inside it.
    void longNameKeepsTheSize_data() { eachDesk(); }
    // A desk's question is read before it is answered: the desk key that asks counts as typed, so
    // an Enter pressed just after it is named in the question and never answers it. F5 and Esc
    // keep the unsaved bill on the screen, F4 keeps the held bill stored.
    void questionStaysToBeRead_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("key");
        for (Kind k : {Kind::Retail, Kind::Checkout})
            for (const auto& [key, name] :
                 QList<std::pair<int, const char*>>{{Qt::Key_F5, "F5"}, {Qt::Key_Escape, "Esc"}, {Qt::Key_F4, "F4"}})
                QTest::newRow(qPrintable(QString(k == Kind::Retail ? "retail, " : "checkout, ") + name)) << k << key;
    }
    void questionStaysToBeRead()
    {
        QFETCH(Kind, kind);
        QFETCH(int, key);
        qrtest::ScriptedAnswerer a;
        Desk d(kind);
        d.enterSale();
        QString held;
        if (key == Qt::Key_F4) {
            a.answers << ui::Answer::Ok;
            d.key(Qt::Key_F3);
            held = text("select lsh from " + d.header() + " where flag = '0'");
            QVERIFY(!held.isEmpty());
            d.key(Qt::Key_Q, Qt::ControlModifier);
            QCOMPARE(d.lsh(), held);
        }
        const QStringList items = d.items();
        QWidget* at = QApplication::focusWidget();
        QVERIFY(at && at->window() == d.w.get());
        a.clear();
        ui::setAnswerer(nullptr);
        const qrtest::Seen seen = qrtest::typeAtPace(at, {Qt::Key(key), Qt::Key_Return}, 150);
        ui::setAnswerer(&a);
        QVERIFY2(seen.up, "the Enter after the desk's key answered its question");
        QCOMPARE(seen.text, key == Qt::Key_F4 ? QStringLiteral("是否确认删除？") : QStringLiteral("当前单据尚未保存,确定放弃吗？"));
        QCOMPARE(seen.named, QStringLiteral("随后键入的 回车 未被接受，请看清提示后再按键。"));
        QVERIFY(d.w->isVisible());
        QCOMPARE(d.items(), items);
        if (!held.isEmpty()) {
            QCOMPARE(d.lsh(), held);
            QCOMPARE(count("select count(*) from " + d.header() + " where lsh = :l", {{"l", held}}), 1);
        }
        QCOMPARE(a.texts(), QStringList{});
    }

    // The mouse's roads into the site box of a bill with lines are refused aloud as typing is:
    // the middle button's paste and a drop leave the site, its warehouse and the lines as they
    // were, and the bill is stored at its lines' site.
    void siteRefusesTheMouseRoads_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("middle");
        for (Kind k : {Kind::Retail, Kind::Checkout})
            for (const bool middle : {true, false})
                QTest::newRow(qPrintable(QString(k == Kind::Retail ? "retail, " : "checkout, ") + (middle ? "middle button" : "drop")))
                    << k << middle;
    }
    void siteRefusesTheMouseRoads()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, middle);
        if (middle && !qrtest::hasSelection()) QSKIP("no selection on this platform: the X server's run has the row");
        secondSiteForC1();
        qrtest::ScriptedAnswerer a;
        Desk d(kind);
        d.enterSale();
        const QStringList items = d.items();
        QLineEdit* site = d.siteEdit();
        QVERIFY(!site->isReadOnly());
        QCOMPARE(site->text(), QStringLiteral("S01"));
        a.clear();
        if (middle) qrtest::middlePaste(site, "02");
        else QCOMPARE(qrtest::dropText(site, "02"), Qt::IgnoreAction);
        qrtest::settle();
        QCOMPARE(a.texts(), QStringList{QStringLiteral("当前单据已有明细,不能更换场地：请先结账、挂单或按F5重录。")});
        QCOMPARE(site->text(), QStringLiteral("S01"));
        QCOMPARE(d.items(), items);
        a.clear();
        a.dialogs << pay(false);
        d.key(Qt::Key_F2);
        const QString column = d.isRetail() ? "custno" : "counterno";
        QCOMPARE(qrtest::rowsText("select " + column + " from " + d.header()), QStringList{"S01"});
    }

    // At an audited bill called back to the checkout desk, every action that would change it
    // says why in the desk's words, once: a tile, Delete, a double-click on a line, 打折, the
    // mouse's paste and a drop on the card box, a scan there (its refusal stays to be read). The
    // bill on screen and stored stays as it was.
    void calledBackBillSaysWhy_data()
    {
        QTest::addColumn<QString>("action");
        for (const char* action : {"tile", "Delete", "double-click", "打折", "middle button", "drop", "scan"})
            QTest::newRow(action) << QString::fromUtf8(action);
    }
    void calledBackBillSaysWhy()
    {
        QFETCH(QString, action);
        if (action == "middle button" && !qrtest::hasSelection()) QSKIP("no selection on this platform: the X server's run has the row");
        qrtest::ScriptedAnswerer a;
        Desk d(Kind::Checkout);
        const QString lsh = d.sell(a, false);
        QVERIFY(!lsh.isEmpty());
        a.clear();
        a.dialogs << qrtest::pickList(0);
        d.key(Qt::Key_F10);
        QCOMPARE(d.lsh(), lsh);
        QVERIFY(d.audited());
        const QStringList items{"X01×1"};
        QCOMPARE(d.items(), items);
        const QStringList rowsBefore = qrtest::rowsText("select * from " + d.header() + " order by lsh");
        const QStringList linesBefore = qrtest::rowsText("select * from " + d.lines() + " order by ord");
        QCheckBox* discount = d.checkout()->ckb_zk;
        const bool discounted = discount->isChecked();
        LineGrid* g = d.grid();
        a.clear();
        if (action == "tile") {
            d.clickTile("X01");
        } else if (action == "Delete") {
            g->setFocus();
            g->setCurrent(0, "XM_name");
            QTest::keyClick(g, Qt::Key_Delete);
        } else if (action == "double-click") {
            const QModelIndex at = g->model()->index(0, g->columnOf("XM_name"));
            QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(at).center());
        } else if (action == QStringLiteral("打折")) {
            QTest::mouseClick(discount, Qt::LeftButton);
        } else if (action == "middle button") {
            qrtest::middlePaste(d.cardEdit(), "V1");
        } else if (action == "drop") {
            QCOMPARE(qrtest::dropText(d.cardEdit(), "V1"), Qt::IgnoreAction);
        } else {
            // A scan at a scanner's pace into the card box, the real box up: it stays to be read,
            // the rest of the scan and its Enter named in it.
            const QString scan = "6901234567890\r";
            ui::setAnswerer(nullptr);
            const qrtest::Seen seen = qrtest::typeAtPace(d.cardEdit(), qrtest::pacedKeys(scan), 5);
            ui::setAnswerer(&a);
            QVERIFY2(seen.up, "the scan's own Enter closed the refusal unread");
            QCOMPARE(seen.named, qrtest::namedAfter(scan));
            a.shown.append(ui::Shown{.text = seen.text});
        }
        qrtest::settle();
        QCOMPARE(a.texts(), QStringList{QStringLiteral("该单据已经审核, 不能修改")});
        QCOMPARE(d.items(), items);
        QCOMPARE(discount->isChecked(), discounted);
        QCOMPARE(d.cardEdit()->text(), QString());
        QCOMPARE(qrtest::rowsText("select * from " + d.header() + " order by lsh"), rowsBefore);
        QCOMPARE(qrtest::rowsText("select * from " + d.lines() + " order by ord"), linesBefore);
    }

    void longNameKeepsTheSize()
    {
        QFETCH(Kind, kind);
        qrtest::Shop().card({.cardId = "L500", .cdNo = "500", .cdName = QString(500, QChar(0x957F)), .balance = Fixed(50)});
        qrtest::ScriptedAnswerer a;
        Desk d(kind);
        d.enterSale();
        const QSize deskSize = d.w->size();
        d.card("L500");
        QCOMPARE(d.w->size(), deskSize);
        auto shown = [](const QLabel* l) {
            const auto* n = qobject_cast<const pos::widgets::NameLabel*>(l);
            return n ? n->shownText() : l->text();
        };
        const QLabel* name = d.isRetail() ? d.retail()->StaticText_cd_name : d.checkout()->StaticText_cd_name;
        QVERIFY2(shown(name).endsWith(QStringLiteral("…")), qPrintable(shown(name)));
        QSize dialogSize;
        bool buttonsInside = false;
        QString dialogName;
        a.dialogs << [&](QDialog* dlg) {
            auto* z = qobject_cast<TFrmVip_JZ_Zfjs*>(dlg);
            if (!z) return int(QDialog::Rejected);
            z->show();
            qrtest::settle();
            dialogSize = z->size();
            dialogName = shown(z->StaticText_cd_name);
            buttonsInside = true;
            for (QWidget* b : {static_cast<QWidget*>(z->Button1), static_cast<QWidget*>(z->BtnPrintNo),
                               static_cast<QWidget*>(z->BtnXFQcancle)})
                buttonsInside = buttonsInside && z->rect().contains(QRect(b->mapTo(z, QPoint(0, 0)), b->size()));
            z->BtnXFQcancleClick();
            return int(QDialog::Rejected);
        };
        d.key(Qt::Key_F2);
        QVERIFY(dialogSize.isValid());
        QVERIFY2(dialogSize.width() <= 700, qPrintable(QString::number(dialogSize.width())));
        QVERIFY(buttonsInside);
        QVERIFY2(dialogName.endsWith(QStringLiteral("…")), qPrintable(dialogName));
        QCOMPARE(d.w->size(), deskSize);
    }

    // ---- keys that follow a click or a code at once ----

    // A count typed at once after a click on the count cell the scan or the tile left current
    // (sooner than a double-click could follow) is the line's count: the cell's editor opens on
    // the first key, and F2 asks for and stores what the count makes. G5 at 9.99, X05 at 12.50.
    void countTypedAtOnceAfterAClick_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("amount");
        QTest::newRow("retail, 3") << Kind::Retail << "3" << "29.97";
        QTest::newRow("retail, 1.5") << Kind::Retail << "1.5" << "14.99";
        QTest::newRow("checkout, 3") << Kind::Checkout << "3" << "37.50";
        QTest::newRow("checkout, 12") << Kind::Checkout << "12" << "150.00";
    }
    void countTypedAtOnceAfterAClick()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, typed);
        QFETCH(QString, amount);
        qrtest::Shop().goods({.matno = "G5", .name = "薯片", .unit = "包",
                              .units = {{.unit = "包", .barcode = "6905", .cgprice = Fixed(4), .xsprice = Fixed::fromString("9.99")}}});
        db::execute("insert into basecounter_xm(counterno, XM_no, XM_name, dj, istj, sort, flag) "
                    "values('S01','X05','剪发',12.5,0,5,1)");
        qrtest::ScriptedAnswerer a;
        Desk d(kind);
        if (d.isRetail()) {
            d.retail()->EdtBarcode->setFocus();
            qrtest::typeKeys(d.retail()->EdtBarcode, "6905");
            QTest::keyClick(d.retail()->EdtBarcode, Qt::Key_Return);
            qrtest::settle();
        } else {
            d.clickTile("X05");
        }
        LineGrid* g = d.grid();
        QCOMPARE(g->currentLine(), 0);
        QCOMPARE(g->currentField(), QStringLiteral("num"));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->currentIndex()).center());
        qrtest::typeAhead(d.w.get(), typed + "\r");
        qrtest::settle();
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('|')));
        QString asked;
        a.dialogs << [&asked](QDialog* dlg) {
            if (auto* z = qobject_cast<TFrmVip_JZ_Zfjs*>(dlg)) asked = z->EdtYS->text();
            return pay(false)(dlg);
        };
        d.key(Qt::Key_F2);
        QCOMPARE(asked, amount);
        QCOMPARE(Fixed::fromVariant(db::scalar("select num from " + d.lines())), Fixed::fromString(typed));
        QCOMPARE(Fixed::fromVariant(db::scalar("select totalM from " + d.header())), Fixed::fromString(amount));
    }

    // Pos零售: goods found by their code typed in the grid, then Enter or Tab: the name, unit and
    // price take no keys, and the count typed at once lands in the count; F2 charges it.
    void retailCountAfterTheCode_data()
    {
        QTest::addColumn<QString>("ender");
        QTest::addColumn<QString>("count");
        for (const char* ender : {"\r", "\t"})
            for (const char* count : {"4", "1.5"})
                QTest::newRow(qPrintable(QString(ender == QLatin1String("\r") ? "Enter, " : "Tab, ") + count))
                    << QString(ender) << QString(count);
    }
    void retailCountAfterTheCode()
    {
        QFETCH(QString, ender);
        QFETCH(QString, count);
        qrtest::ScriptedAnswerer a;
        Desk d(Kind::Retail);
        LineGrid* g = d.grid();
        const QModelIndex code = g->model()->index(0, g->columnOf("matno"));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(code).center());
        qrtest::typeAhead(d.w.get(), "G1" + ender + count + "\r");
        qrtest::settle();
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('|')));
        QCOMPARE(d.items(), QStringList{"G1×" + count});
        a.dialogs << pay(false);
        d.key(Qt::Key_F2);
        QCOMPARE(text("select matno from mat_xchudt"), QStringLiteral("G1"));
        QCOMPARE(Fixed::fromVariant(db::scalar("select num from mat_xchudt")), Fixed::fromString(count));
        QCOMPARE(Fixed::fromVariant(db::scalar("select almoney from mat_xchudt")), Fixed(3) * Fixed::fromString(count));
    }

    // Pos零售: a count with a minus (a line given back) typed at once into the count cell a scan
    // left current is the line's count, and F2 charges the bill less it; what the cell cannot
    // take is refused aloud, the count as the scan left it. Never a count dropped without a word.
    // G5 at 9.99 keeps the bill above 0.
    void retailSignedCountAfterAScan_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("count");     // empty: refused aloud, the scan's 1 stands
        QTest::newRow("-2") << "-2" << "-2";
        QTest::newRow("-1.5") << "-1.5" << "-1.5";
        QTest::newRow("-2 on the keypad") << "kp:-2" << "-2";
        QTest::newRow("2-") << "2-" << "";
        QTest::newRow("--2") << "--2" << "";
    }
    void retailSignedCountAfterAScan()
    {
        QFETCH(QString, typed);
        QFETCH(QString, count);
        qrtest::Shop().goods({.matno = "G5", .name = "薯片", .unit = "包",
                              .units = {{.unit = "包", .barcode = "6905", .cgprice = Fixed(4), .xsprice = Fixed::fromString("9.99")}}});
        qrtest::ScriptedAnswerer a;
        Desk d(Kind::Retail);
        for (const char* code : {"6905", "6901"}) {
            d.retail()->EdtBarcode->setFocus();
            qrtest::typeKeys(d.retail()->EdtBarcode, code);
            QTest::keyClick(d.retail()->EdtBarcode, Qt::Key_Return);
            qrtest::settle();
        }
        LineGrid* g = d.grid();
        QCOMPARE(g->currentLine(), 1);
        QCOMPARE(g->currentField(), QStringLiteral("num"));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->currentIndex()).center());
        if (typed.startsWith("kp:")) {
            // The number pad's keys, Enter among them, as a cashier's right hand types a count.
            for (const QChar c : typed.mid(3)) {
                const Qt::Key k = c == u'-' ? Qt::Key_Minus : c == u'.' ? Qt::Key_Period : Qt::Key(Qt::Key_0 + c.digitValue());
                QTest::keyClick(QApplication::focusWidget(), k, Qt::KeypadModifier);
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
        } else {
            qrtest::typeAhead(d.w.get(), typed + "\r");
        }
        qrtest::settle();
        if (count.isEmpty()) {
            QVERIFY2(a.shown.size() == 1, qPrintable(a.texts().join('|')));
            QCOMPARE(d.items(), (QStringList{"G5×1", "G1×1"}));
            return;
        }
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('|')));
        QCOMPARE(g->number(1, "num"), Fixed::fromString(count));
        a.dialogs << pay(false);
        d.key(Qt::Key_F2);
        QVERIFY2(a.dialogs.isEmpty(), qPrintable(a.texts().join('|')));
        const Fixed returned = Fixed(3) * Fixed::fromString(count);
        QCOMPARE(Fixed::fromVariant(db::scalar("select num from mat_xchudt where matno = 'G1'")), Fixed::fromString(count));
        QCOMPARE(Fixed::fromVariant(db::scalar("select almoney from mat_xchudt where matno = 'G1'")), returned);
        QCOMPARE(Fixed::fromVariant(db::scalar("select totalM from mat_xchumt")), Fixed::fromString("9.99") + returned);
    }

    // A held bill taken back and changed anywhere, not in its lines only (the remark, the date,
    // the card, the discount, 打折): F5 and Esc ask before the change goes. No keeps the bill as
    // changed; yes drops it; the held bill stays as stored.
    void takenBackBillAsksAfterAnyChange_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("road");
        const QList<std::pair<Kind, QStringList>> changes{
            {Kind::Retail, {"remark", "date", "card", "discount"}},
            {Kind::Checkout, {"remark", "card", "discount", "打折"}}};
        for (const auto& [k, list] : changes)
            for (const QString& change : list)
                for (const char* road : {"F5", "Esc"})
                    QTest::newRow(qPrintable(QString(k == Kind::Retail ? "retail, " : "checkout, ") + change + ", " + road))
                        << k << change << QString(road);
    }
    void takenBackBillAsksAfterAnyChange()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, change);
        QFETCH(QString, road);
        qrtest::ScriptedAnswerer a;
        Desk d(kind);
        const QString held = d.holdAndTakeBack(a);
        QVERIFY(!held.isEmpty());
        QCOMPARE(d.lsh(), held);
        const QStringList stored = d.stored();
        QLineEdit* remark = d.isRetail() ? d.retail()->Edtremark : d.checkout()->Edtremark;
        QLineEdit* discount = d.isRetail() ? d.retail()->Edt_zdiscount : d.checkout()->Edt_zdiscount;
        // What the change shows, to be found again after "No".
        std::function<QString()> shown;
        a.clear();
        if (change == "remark") {
            QTest::mouseClick(remark, Qt::LeftButton);
            qrtest::typeKeys(remark, QStringLiteral("加急"));
            QTest::keyClick(remark, Qt::Key_Tab);
            shown = [remark] { return remark->text(); };
        } else if (change == "date") {
            auto* date = d.retail()->DTPOrderDate;
            QVERIFY(!date->isReadOnly());
            qrtest::retypeDate(date, "2026-11-20");
            QTest::keyClick(date, Qt::Key_Tab);
            shown = [date] { return date->date().toString("yyyy-MM-dd"); };
        } else if (change == "card") {
            d.card("V1");
            shown = [&d] { return d.cardEdit()->text(); };
        } else if (change == "discount") {
            QTest::mouseClick(discount, Qt::LeftButton);
            discount->selectAll();
            qrtest::typeKeys(discount, "90");
            QTest::keyClick(discount, Qt::Key_Return);
            shown = [discount] { return discount->text(); };
        } else {
            QTest::mouseClick(d.checkout()->ckb_zk, Qt::LeftButton);
            shown = [&d] { return QString(d.checkout()->ckb_zk->isChecked() ? "on" : "off"); };
        }
        qrtest::settle();
        const QString changed = shown();
        const QStringList asked{QStringLiteral("当前单据尚未保存,确定放弃吗？")};
        a.clear();
        a.answers << ui::Answer::No;
        d.keyHere(road == "F5" ? Qt::Key_F5 : Qt::Key_Escape);
        QCOMPARE(a.texts(), asked);
        QVERIFY(d.w->isVisible());
        QCOMPARE(d.lsh(), held);
        QCOMPARE(shown(), changed);

        a.clear();
        a.answers << ui::Answer::Yes;
        d.keyHere(road == "F5" ? Qt::Key_F5 : Qt::Key_Escape);
        QCOMPARE(a.texts(), asked);
        if (road == "F5") QVERIFY(d.lsh().isEmpty());
        else QVERIFY(!d.w->isVisible());
        QCOMPARE(d.stored(), stored);
    }

    // An operator of every site (Admin) keeps the site he chose from bill to bill, with its
    // tiles, at both desks: the next bills are sold and stored there.
    void siteStaysForAnOperatorOfEverySite_data() { eachDesk(); }
    void siteStaysForAnOperatorOfEverySite()
    {
        QFETCH(Kind, kind);
        secondSiteForC1();
        qrtest::loginAs("Admin");
        qrtest::ScriptedAnswerer a;
        Desk d(kind);
        QVERIFY(!d.siteEdit()->isReadOnly());
        qrtest::retype(d.siteEdit(), "S02");
        QTest::keyClick(d.siteEdit(), Qt::Key_Tab);
        qrtest::settle();
        QStringList bills;
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(d.siteEdit()->text(), QStringLiteral("S02"));
            QVERIFY(!d.siteEdit()->isReadOnly());
            bills << d.sell(a, false);
            QVERIFY2(!bills.last().isEmpty(), qPrintable(a.texts().join('|')));
        }
        // After F5 as well.
        d.key(Qt::Key_F5);
        QCOMPARE(d.siteEdit()->text(), QStringLiteral("S02"));
        const QString site = d.isRetail() ? "custno" : "counterno";
        QCOMPARE(qrtest::rowsText("select " + site + " from " + d.header() + " order by lsh"),
                 (QStringList{"S02", "S02", "S02"}));
    }
};

QR_TEST_MAIN(TestDeskKeys)
#include "tst_deskkeys.moc"
