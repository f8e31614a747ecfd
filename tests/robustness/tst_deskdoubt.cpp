#include "../common/TestHarness.h"
#include "../common/Shop.h"
#include "../common/WindowDriver.h"
#include "../common/Kills.h"
#include "tests/pos/DeskDriver.h"
#include "core/InDoubt.h"
#include "core/Session.h"
#include "platform/db/PlainIni.h"
#include "platform/db/Paths.h"
#include "pos/UFrmVip_JZ_Zfjs.h"
#include "pos/UfrmMat_XchuPos.h"
#include "pos/UfrmVip_jzPos.h"
#include "platform/ui/LineGrid.h"
#include "vip/UfrmVip_CZ.h"
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <memory>
#include <thread>
#include <unistd.h>

// The desks after a settlement whose COMMIT answer was lost while the server stayed away: the
// bill on screen stays as it was tried until the server is asked, nothing changed after it is
// dropped unseen, and leaving it never leads to a second bill for one sale.
namespace {

const QString kUnknown = QStringLiteral("无法确认本次操作是否已经完成");
const QString kLocked = QStringLiteral("当前单据是否已经保存还不清楚：请按F2再试一次，或按F5、Esc先查明。");
const QString kNotSaved = QStringLiteral("当前单据没有保存（连接断开时没有完成）,确定放弃吗？");
const QString kAskedAway = QStringLiteral("与数据库的连接还没有恢复，无法确认当前单据是否已经保存。");
const QString kSavedBefore = QStringLiteral(" 已经按上一次的内容保存。");

// Site S01 selling from warehouse 01: G1 可乐 9.99 (6901), G2 口香糖 1.25 (6902), G3 面包 9.99
// (6903), 100 of each in stock; 洗车 at 9.99 on the site's tiles; card V1 with 200.00; pay
// method 01 现金.
void seed()
{
    qrtest::Shop shop;
    shop.site({.code = "S01", .name = "一店", .storeNo = "01", .mark = 0})
        .store("01", "总仓")
        .serviceItem({.site = "S01", .code = "A", .name = "洗车", .unit = "次", .price = Fixed::fromString("9.99")})
        .card({.cardId = "V1", .cdNo = "101", .cdName = "张三", .balance = Fixed(200), .site = "S01"});
    const struct {
        const char *code, *name, *barcode, *price;
    } goods[] = {{"G1", "可乐", "6901", "9.99"}, {"G2", "口香糖", "6902", "1.25"}, {"G3", "面包", "6903", "9.99"}};
    for (const auto& g : goods) {
        shop.goods({.matno = g.code, .name = g.name, .unit = "个",
                    .units = {{.unit = "个", .barcode = g.barcode, .xsprice = Fixed::fromString(g.price)}}});
        shop.stock({.store = "01", .matno = g.code, .num = Fixed(100), .price = Fixed(3), .amount = Fixed(300)});
    }
    db::execute("insert into baseJies(CodeNo, CodeName) values('01','现金')");
}

// The payment dialog confirmed with that much cash, without a receipt.
std::function<int(QDialog*)> payCash(const QString& cash)
{
    return [cash](QDialog* d) {
        auto* pay = qobject_cast<TFrmVip_JZ_Zfjs*>(d);
        if (!pay) return int(QDialog::Rejected);
        pay->EdtZ_XJ->setText(cash);
        pay->Picked = true;
        pay->PrintMark.clear();
        return int(QDialog::Accepted);
    };
}

int count(const QString& sql) { return db::scalar(sql).toInt(); }
Fixed number(const QString& sql) { return Fixed::fromVariant(db::scalar(sql)); }
QString text(const QString& sql) { return db::text(db::scalar(sql)); }
Fixed onHand(const QString& matno)
{
    return Fixed::fromVariant(db::scalar("select num from mat_kc where matno = :m", {{"m", matno}}));
}

// The next COMMIT of the shared connection loses its answer (committed) or the link before it
// (not committed), and the server stays away until back() or the end of the test.
struct Faults {
    Faults(bool committed)
    {
        db::fault::atNextCommit(committed ? db::fault::AtCommit::AnswerLost : db::fault::AtCommit::LostBefore);
        db::fault::setServerAway(true);
    }
    void back() const { db::fault::setServerAway(false); }
    ~Faults()
    {
        db::fault::setServerAway(false);
        db::fault::atNextCommit(db::fault::AtCommit::None);
    }
};

bool anyContains(const QStringList& texts, const QString& part)
{
    return std::any_of(texts.cbegin(), texts.cend(), [&](const QString& t) { return t.contains(part); });
}

const QString kNotDone = QStringLiteral("本次操作没有完成");
const QString kSameSale = QStringLiteral("它与当前单据的内容相同");

using qrtest::serverGoesAway;

// The program started again: the session as it starts, the same operator logged in.
void restartProgram()
{
    const TCurrUser user = core::session().CurrUser;
    core::resetSession();
    core::applyStartupSettings();
    core::setOperator(user);
}

enum class Kind { Retail, Checkout };

// Either desk as the menu opens it, with one sale as the cashier enters it: G1 + G2 × 2
// (12.49) at the retail desk, 洗车 (9.99) at the checkout desk of site S01.
struct AnyDesk {
    Kind kind;
    std::unique_ptr<QDialog> w;

    explicit AnyDesk(Kind k) : kind(k)
    {
        w.reset(qobject_cast<QDialog*>(core::createWindow(retail() ? "TfrmMat_XchuPos" : "TfrmVip_jzPos")));
        w->show();
        qrtest::settle();
        if (!retail()) {
            qrtest::retype(checkout()->Edt_shopid, "S01");
            qrtest::settle();
        }
    }
    bool retail() const { return kind == Kind::Retail; }
    TfrmMat_XchuPos* retailDesk() const { return qobject_cast<TfrmMat_XchuPos*>(w.get()); }
    TfrmVip_jzPos* checkout() const { return qobject_cast<TfrmVip_jzPos*>(w.get()); }
    QString table() const { return retail() ? "mat_xchumt" : "Vip_JZMt"; }
    int bills() const { return count("select count(*) from " + table()); }
    QWidget* keysTo() const { return retail() ? static_cast<QWidget*>(retailDesk()->EdtBarcode) : w.get(); }
    void key(int k) const
    {
        QTest::keyClick(keysTo(), Qt::Key(k));
        qrtest::settle();
    }
    void scan(const QString& code) const
    {
        auto* e = retailDesk()->EdtBarcode;
        e->setFocus();
        qrtest::typeKeys(e, code);
        QTest::keyClick(e, Qt::Key_Return);
        qrtest::settle();
    }
    void sale() const
    {
        if (retail()) {
            for (const char* c : {"6901", "6902", "6902"}) scan(c);
            return;
        }
        // The operator has no site of his own: each new bill is given it.
        if (checkout()->Edt_shopid->text().isEmpty()) {
            qrtest::retype(checkout()->Edt_shopid, "S01");
            qrtest::settle();
        }
        qrtest::clickTile(checkout(), "A");
    }
    LineGrid* grid() const
    {
        return retail() ? static_cast<LineGrid*>(retailDesk()->AdvstGrid1) : static_cast<LineGrid*>(checkout()->AdvstGrid1);
    }
    // The lines on screen as "code×quantity".
    QStringList items() const
    {
        QStringList out;
        const QString code = retail() ? "matno" : "XM_no";
        for (int r = 0; r < grid()->lineCount(); ++r)
            if (!grid()->text(r, code).isEmpty()) out << grid()->text(r, code) + "×" + grid()->text(r, "num");
        return out;
    }
    QStringList sold() const { return retail() ? QStringList({"G1×1", "G2×2"}) : QStringList{"A×1"}; }
};

void eachDesk()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("retail") << Kind::Retail;
    QTest::newRow("checkout") << Kind::Checkout;
}

// How the cashier leaves the bill in doubt.
enum class Leave { F5, Esc, CloseButton, Restart };

// The connection as a second program on this computer opens it: in the environment of a child.
QString connectionText(const db::ConnSettings& s)
{
    return QStringList{s.driver, s.host, QString::number(s.port), s.database, s.user, s.password}.join(QChar(0x1f));
}
db::ConnSettings connectionOf(const QString& text)
{
    const QStringList f = text.split(QChar(0x1f));
    db::ConnSettings s;
    s.driver = f.value(0);
    s.host = f.value(1);
    s.port = f.value(2).toInt();
    s.database = f.value(3);
    s.user = f.value(4);
    s.password = f.value(5);
    return s;
}

// The sections of the file of bills in doubt, each as "desk|identity|key".
QStringList journalEntries()
{
    const ini::PlainIni f(core::doubt::journalFile());
    QStringList out;
    for (const QString& name : f.read("Desks", "List").split(',', Qt::SkipEmptyParts))
        out << f.read(name, "Desk") + "|" + f.read(name, "Identity") + "|" + f.read(name, "Key");
    return out;
}

const QString kOnlyHere = QStringLiteral("这一次只记在本程序中");
const QString kSavedAway = QStringLiteral(" 已经保存。与数据库的连接已断开，下一张单据还没有准备好：请等连接恢复后按F5开始下一张。");
const QString kUnsaved = QStringLiteral("尚未保存");

// A second program on the test's folder and database, run as the test's own binary with args.
void startChild(QProcess& child, const QStringList& args, const QMap<QString, QString>& more = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QR_CHILD_DB", connectionText(db::settings()));
    env.insert("QR_CHILD_DIR", qrtest::programDir());
    for (auto it = more.cbegin(); it != more.cend(); ++it) env.insert(it.key(), it.value());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), args);
}
const QString kPromise = QStringLiteral("已经完成的不会再做第二次");

}

Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Leave)

class TestDeskDoubt : public QObject {
    Q_OBJECT
    qrtest::ScriptedAnswerer* answers = nullptr;

    // 9.99 + 1.25 × 2 on the retail desk, settled with cash 20 while the commit's answer is lost
    // and the server stays away.
    void retailInDoubt(const qrtest::RetailDesk& desk, const Faults&)
    {
        for (const char* c : {"6901", "6902", "6902"}) desk.scan(c);
        QCOMPARE(desk.lines(), QStringList({"G1×1", "G2×2"}));
        answers->dialogs << payCash("20");
        desk.key(Qt::Key_F2);
        QVERIFY2(anyContains(answers->texts(), kUnknown), qPrintable(answers->texts().join('|')));
        answers->clear();
    }

    // The desk's sale settled with cash 20 while faults are on: the outcome is said unknown.
    void settleInDoubt(const AnyDesk& desk)
    {
        answers->dialogs << payCash("20");
        desk.key(Qt::Key_F2);
        QVERIFY2(anyContains(answers->texts(), kUnknown), qPrintable(answers->texts().join('|')));
        answers->clear();
    }

    // The one bill: 12.49 paid with 20 in cash, 7.51 back; its goods taken from stock once.
    void oneBillAsTried()
    {
        QCOMPARE(count("select count(*) from mat_xchumt"), 1);
        QCOMPARE(number("select hjje from mat_xchumt"), Fixed::fromString("12.49"));
        QCOMPARE(number("select xjM from mat_xchumt"), Fixed(20));
        QCOMPARE(number("select zhM from mat_xchumt"), Fixed::fromString("7.51"));
        QCOMPARE(text("select flag from mat_xchumt"), QString("1"));
        QCOMPARE(onHand("G1"), Fixed(99));
        QCOMPARE(onHand("G2"), Fixed(98));
        QCOMPARE(onHand("G3"), Fixed(100));
    }

private slots:
    void init()
    {
        qrtest::freshDatabaseAsAdmin();
        core::applyStartupSettings();
        seed();
        answers = new qrtest::ScriptedAnswerer;
        // The desk's waits for the server a tenth as long: nothing here comes back meanwhile.
        db::fault::shortLearnPauses(true);
    }
    void cleanup()
    {
        db::fault::aroundNextCommit({});
        delete answers;
        answers = nullptr;
    }

    // Nothing is added or keyed into the bill in doubt; F2 tries it as it was and names the
    // number it was saved under, whether the lost commit had gone through or not.
    void retailBillInDoubtTakesNoChange_data()
    {
        QTest::addColumn<bool>("committed");
        QTest::newRow("committed, answer lost") << true;
        QTest::newRow("link lost before the commit") << false;
    }
    void retailBillInDoubtTakesNoChange()
    {
        QFETCH(bool, committed);
        qrtest::RetailDesk desk;
        const Faults faults(committed);
        retailInDoubt(desk, faults);
        faults.back();

        desk.scan("6903");
        QCOMPARE(desk.lines(), QStringList({"G1×1", "G2×2"}));
        QCOMPARE(desk.w->TotalAmount, Fixed::fromString("12.49"));
        for (int k : {Qt::Key_F12, Qt::Key_F4, Qt::Key_F10}) {
            desk.key(k);
            QCOMPARE(answers->lastText(), kLocked);
        }
        QCOMPARE(count("select count(*) from mat_xchumt"), committed ? 1 : 0);

        answers->clear();
        desk.key(Qt::Key_F2);
        QCOMPARE(answers->texts(), QStringList{text("select lsh from mat_xchumt") + " 已经保存"});
        oneBillAsTried();
        // The next sale starts empty and takes goods again.
        QCOMPARE(desk.lines(), QStringList{});
        desk.scan("6903");
        QCOMPARE(desk.lines(), QStringList{"G3×1"});
    }

    // F5 and Esc on the bill in doubt ask the server first: saved, the number is said and no
    // question; not saved, the cashier is asked whether to drop it and may keep it.
    void retailLeavingAsksTheServer_data()
    {
        QTest::addColumn<bool>("committed");
        QTest::addColumn<int>("key");
        QTest::newRow("saved, F5") << true << int(Qt::Key_F5);
        QTest::newRow("saved, Esc") << true << int(Qt::Key_Escape);
        QTest::newRow("not saved, F5") << false << int(Qt::Key_F5);
        QTest::newRow("not saved, Esc") << false << int(Qt::Key_Escape);
    }
    void retailLeavingAsksTheServer()
    {
        QFETCH(bool, committed);
        QFETCH(int, key);
        qrtest::RetailDesk desk;
        const Faults faults(committed);
        retailInDoubt(desk, faults);
        faults.back();

        if (committed) {
            desk.key(key);
            QCOMPARE(answers->texts(), QStringList{text("select lsh from mat_xchumt") + " 已经保存"});
            oneBillAsTried();
            QCOMPARE(desk.w->isVisible(), key == Qt::Key_F5);
            if (key == Qt::Key_F5) QCOMPARE(desk.lines(), QStringList{});
            return;
        }
        // Kept: the bill takes goods again and is settled once.
        answers->answers << ui::Answer::No;
        desk.key(key);
        QCOMPARE(answers->texts(), QStringList{kNotSaved});
        QVERIFY(desk.w->isVisible());
        desk.scan("6903");
        QCOMPARE(desk.lines(), QStringList({"G1×1", "G2×2", "G3×1"}));
        answers->dialogs << payCash("30");
        desk.key(Qt::Key_F2);
        QCOMPARE(count("select count(*) from mat_xchumt"), 1);
        QCOMPARE(number("select hjje from mat_xchumt"), Fixed::fromString("22.48"));
        QCOMPARE(onHand("G3"), Fixed(99));
        // Dropped: nothing written.
        answers->clear();
        for (const char* c : {"6901", "6902"}) desk.scan(c);
        const Faults again(false);
        answers->dialogs << payCash("20");
        desk.key(Qt::Key_F2);
        again.back();
        answers->clear();
        answers->answers << ui::Answer::Yes;
        desk.key(key);
        QCOMPARE(answers->texts(), QStringList{kNotSaved});
        QCOMPARE(count("select count(*) from mat_xchumt"), 1);
    }

    // Dropped while the server is still away, the attempt stays: the next settlement asks for
    // it first. Written after all, the new sale is not booked on its heels but named as new;
    // not written, the sale typed again is written once.
    void retailDroppedUnknownAsksBeforeTheNext_data()
    {
        QTest::addColumn<bool>("committed");
        QTest::newRow("it was written") << true;
        QTest::newRow("it was not") << false;
    }
    void retailDroppedUnknownAsksBeforeTheNext()
    {
        QFETCH(bool, committed);
        qrtest::RetailDesk desk;
        const Faults faults(committed);
        retailInDoubt(desk, faults);
        answers->answers << ui::Answer::Yes;
        desk.key(Qt::Key_F5);
        QVERIFY2(anyContains(answers->texts(), kAskedAway), qPrintable(answers->texts().join('|')));
        faults.back();
        desk.key(Qt::Key_F5);
        QCOMPARE(desk.lines(), QStringList{});

        answers->clear();
        for (const char* c : {"6901", "6902", "6902"}) desk.scan(c);
        answers->dialogs << payCash("20");
        desk.key(Qt::Key_F2);
        QCOMPARE(count("select count(*) from mat_xchumt"), 1);
        oneBillAsTried();
        if (!committed) {
            QCOMPARE(answers->texts(), QStringList{});
            return;
        }
        const QString first = text("select lsh from mat_xchumt");
        QCOMPARE(answers->texts().size(), 1);
        QVERIFY2(answers->lastText().startsWith(first + kSavedBefore), qPrintable(answers->lastText()));
        // The screen's bill is still there, a new sale: the cashier settles it knowingly.
        QCOMPARE(desk.lines(), QStringList({"G1×1", "G2×2"}));
        answers->dialogs << payCash("20");
        desk.key(Qt::Key_F2);
        QCOMPARE(count("select count(*) from mat_xchumt"), 2);
    }

    // The checkout desk: its tiles add nothing to a bill in doubt; F5 asks and names the bill.
    void checkoutBillInDoubt()
    {
        std::unique_ptr<TfrmVip_jzPos> w(qobject_cast<TfrmVip_jzPos*>(core::createWindow("TfrmVip_jzPos")));
        QVERIFY(w);
        w->show();
        qrtest::settle();
        qrtest::retype(w->Edt_shopid, "S01");
        qrtest::settle();
        qrtest::clickTile(w.get(), "A");
        QCOMPARE(w->bill().lines.size(), 1);
        const auto key = [&](int k) {
            QTest::keyClick(w.get(), Qt::Key(k));
            qrtest::settle();
        };
        {
            const Faults faults(true);
            answers->dialogs << payCash("10");
            key(Qt::Key_F2);
            QVERIFY2(anyContains(answers->texts(), kUnknown), qPrintable(answers->texts().join('|')));
        }
        answers->clear();
        qrtest::clickTile(w.get(), "A");
        QCOMPARE(w->bill().lines.size(), 1);
        QCOMPARE(w->bill().lines[0].num, Fixed(1));
        key(Qt::Key_F10);
        QCOMPARE(answers->lastText(), kLocked);
        answers->clear();
        key(Qt::Key_F5);
        QCOMPARE(count("select count(*) from Vip_JZMt"), 1);
        QCOMPARE(answers->texts(), QStringList{text("select lsh from Vip_JZMt") + " 已经保存"});
        QCOMPARE(number("select totalM from Vip_JZMt"), Fixed::fromString("9.99"));
        QVERIFY(w->bill().lines.isEmpty() || !w->bill().lines[0].hasItem());
    }

    // The recharge window keeps the recharge in doubt as it was: its boxes take no change, 充值
    // tries the same recharge and the card gets it once.
    void rechargeInDoubtIsTriedAsItWas()
    {
        ini::PlainIni d(paths::inBin(core::session().UserPath.SysDataIni));
        d.write("INPUTPORT", "TicketPdf", QDir(qrtest::programDir()).filePath("ticket.pdf"));
        d.save();
        std::unique_ptr<TfrmVip_CZ> w(qobject_cast<TfrmVip_CZ*>(core::createWindow("TfrmVip_CZ")));
        QVERIFY(w);
        w->show();
        qrtest::settle();
        qrtest::retype(w->Edt_kah, "V1");
        QTest::keyClick(w->Edt_kah, Qt::Key_Return);
        w->DBlcPayno->setCurrentIndex(w->DBlcPayno->findData("01"));
        qrtest::retype(w->Edt_addje, "14.99");
        qrtest::retype(w->EdtDept_no, "S01");
        {
            const Faults faults(true);
            qrtest::clickTool(w.get(), "SpeedButtonAdd");
            QVERIFY2(anyContains(answers->texts(), kUnknown), qPrintable(answers->texts().join('|')));
        }
        answers->clear();
        w->Edt_addje->setFocus();
        QTest::keyClick(w->Edt_addje, Qt::Key_End);
        QTest::keyClicks(w->Edt_addje, "0");
        QCOMPARE(w->Edt_addje->text(), QString("14.99"));
        qrtest::clickTool(w.get(), "SpeedButtonAdd");
        QCOMPARE(count("select count(*) from Vip_Cz"), 1);
        QCOMPARE(answers->texts().value(0), text("select lsh from Vip_Cz") + " 已经保存");
        QVERIFY(answers->texts().contains("充值成功！"));
        QCOMPARE(number("select Cardvalue from Vip_Cardinfo where card_id = 'V1'"), Fixed::fromString("214.99"));
        QCOMPARE(number("select Add_je from Vip_Cz"), Fixed::fromString("14.99"));
    }

    // A bill whose commit answer was lost is not forgotten when the desk leaves it: whether it
    // is dropped with F5, Esc or the close button (the server back by then or not), or the
    // program is killed and started again, the same sale typed again is not booked a second
    // time without the cashier being told that the first one stands.
    void billInDoubtOutlivesTheDesk_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<Leave>("leave");
        QTest::addColumn<bool>("backAtDrop");
        const QList<std::pair<Leave, const char*>> leaves = {
            {Leave::F5, "F5"}, {Leave::Esc, "Esc"}, {Leave::CloseButton, "close button"}, {Leave::Restart, "restart"}};
        for (const Kind kind : {Kind::Retail, Kind::Checkout})
            for (const auto& [leave, name] : leaves)
                for (const bool back : {true, false})
                    QTest::newRow(qPrintable(QString("%1, %2, server %3")
                                                 .arg(kind == Kind::Retail ? "retail" : "checkout", name,
                                                      back ? "back at the drop" : "still away")))
                        << kind << leave << back;
    }
    void billInDoubtOutlivesTheDesk()
    {
        QFETCH(Kind, kind);
        QFETCH(Leave, leave);
        QFETCH(bool, backAtDrop);
        auto desk = std::make_unique<AnyDesk>(kind);
        desk->sale();
        const QString table = desk->table();
        QStringList atDrop;
        {
            const Faults faults(true);
            settleInDoubt(*desk);
            if (backAtDrop) faults.back();
            switch (leave) {
            case Leave::F5: desk->key(Qt::Key_F5); break;
            case Leave::Esc: desk->key(Qt::Key_Escape); break;
            case Leave::CloseButton:
                desk->w->close();
                qrtest::settle();
                break;
            case Leave::Restart: desk.reset(); break;   // killed: nothing is asked
            }
            atDrop = answers->texts();
            if (desk) QCOMPARE(desk->w->isVisible(), leave == Leave::F5);
        }
        const QString first = text("select lsh from " + table);
        QVERIFY(!first.isEmpty());
        if (leave != Leave::Restart) {
            if (backAtDrop) QCOMPARE(atDrop, QStringList{first + " 已经保存"});
            else QVERIFY2(anyContains(atDrop, kAskedAway), qPrintable(atDrop.join('|')));
        }
        // The server is back; the cashier starts again at a fresh bill.
        if (leave == Leave::Restart) restartProgram();
        if (leave == Leave::F5) desk->key(Qt::Key_F5);
        else desk = std::make_unique<AnyDesk>(kind);
        QCOMPARE(desk->items(), QStringList{});
        QCOMPARE(desk->bills(), 1);
        answers->clear();
        desk->sale();
        answers->dialogs << payCash("20");
        desk->key(Qt::Key_F2);
        if (backAtDrop && leave != Leave::Restart) {
            // Told at the drop: this is the next customer's sale.
            QCOMPARE(answers->texts(), QStringList{});
            QCOMPARE(desk->bills(), 2);
            return;
        }
        QCOMPARE(desk->bills(), 1);
        QCOMPARE(answers->texts().size(), 1);
        QVERIFY2(answers->lastText().startsWith(first + kSavedBefore + kSameSale), qPrintable(answers->lastText()));
        QCOMPARE(desk->items(), desk->sold());
        // Saved again, knowingly: a second sale.
        answers->clear();
        answers->dialogs << payCash("20");
        desk->key(Qt::Key_F2);
        QCOMPARE(answers->texts(), QStringList{});
        QCOMPARE(desk->bills(), 2);
    }

    // In doubt, a retry while the server is still away says again that the outcome is unknown,
    // never that it was not done; once back it names the saved bill. A bill that could not be
    // sent at all says that it was not done, and is saved once the server is back.
    // The rows wait a tenth as long through the fault hook; one waits as the program does
    // (0.5 + 1.5 + 3 s between the tries).
    void retryWhileAwayStaysUnknown_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("realWait");
        QTest::newRow("retail") << Kind::Retail << false;
        QTest::newRow("checkout") << Kind::Checkout << false;
        QTest::newRow("retail, the program's own wait") << Kind::Retail << true;
    }
    void retryWhileAwayStaysUnknown()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, realWait);
        if (realWait) db::fault::shortLearnPauses(false);
        AnyDesk desk(kind);
        desk.sale();
        {
            const Faults faults(true);
            QElapsedTimer waited;
            waited.start();
            settleInDoubt(desk);
            if (realWait) QVERIFY2(waited.elapsed() >= 5000, qPrintable(QString::number(waited.elapsed())));
            else QVERIFY2(waited.elapsed() < 5000, qPrintable(QString::number(waited.elapsed())));
            desk.key(Qt::Key_F2);
            QVERIFY2(anyContains(answers->texts(), kUnknown), qPrintable(answers->texts().join('|')));
            QVERIFY2(!anyContains(answers->texts(), kNotDone), qPrintable(answers->texts().join('|')));
        }
        answers->clear();
        desk.key(Qt::Key_F2);
        QCOMPARE(answers->texts(), QStringList{text("select lsh from " + desk.table()) + " 已经保存"});
        QCOMPARE(desk.bills(), 1);

        answers->clear();
        desk.sale();
        serverGoesAway();
        answers->dialogs << payCash("20");
        desk.key(Qt::Key_F2);
        db::fault::setServerAway(false);
        QVERIFY2(anyContains(answers->texts(), kNotDone), qPrintable(answers->texts().join('|')));
        QVERIFY2(!anyContains(answers->texts(), kUnknown), qPrintable(answers->texts().join('|')));
        QCOMPARE(desk.bills(), 1);
        answers->clear();
        answers->dialogs << payCash("20");
        desk.key(Qt::Key_F2);
        QCOMPARE(desk.bills(), 2);
    }

    // F5 while the server is away leaves the bill on screen whole (lines, site, warehouse);
    // back, F5 starts a clean bill whose goods settle as usual.
    void newBillWhileAwayKeepsTheBill_data() { eachDesk(); }
    void newBillWhileAwayKeepsTheBill()
    {
        QFETCH(Kind, kind);
        AnyDesk desk(kind);
        desk.sale();
        serverGoesAway();
        desk.key(Qt::Key_F5);
        db::fault::setServerAway(false);
        QCOMPARE(desk.items(), desk.sold());
        if (desk.retail()) {
            QCOMPARE(desk.retailDesk()->Edt_Custno->text(), QString("S01"));
            QCOMPARE(desk.retailDesk()->Edt_storeno->text(), QString("01"));
            QCOMPARE(desk.retailDesk()->TotalAmount, Fixed::fromString("12.49"));
        } else {
            QCOMPARE(desk.checkout()->Edt_shopid->text(), QString("S01"));
        }

        desk.key(Qt::Key_F5);
        QCOMPARE(desk.items(), QStringList{});
        if (desk.retail()) QCOMPARE(desk.retailDesk()->Edt_storeno->text(), QString("01"));
        answers->clear();
        desk.sale();
        QCOMPARE(desk.items(), desk.sold());
        answers->dialogs << payCash("20");
        desk.key(Qt::Key_F2);
        QCOMPARE(answers->texts(), QStringList{});
        QCOMPARE(count("select count(*) from " + desk.table() + " where flag = '1'"), 1);
        if (desk.retail()) QCOMPARE(onHand("G2"), Fixed(98));
    }

    // Closing the desk while the server is away, with a bill in doubt or only typed, leaves no
    // box behind that names no action.
    void closingWhileAwayLeavesNoBox_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("inDoubt");
        for (const Kind kind : {Kind::Retail, Kind::Checkout})
            for (const bool doubt : {true, false})
                QTest::newRow(qPrintable(QString("%1, %2").arg(kind == Kind::Retail ? "retail" : "checkout",
                                                               doubt ? "in doubt" : "typed")))
                    << kind << doubt;
    }
    void closingWhileAwayLeavesNoBox()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, inDoubt);
        auto desk = std::make_unique<AnyDesk>(kind);
        desk->sale();
        const Faults faults(true);
        if (inDoubt) settleInDoubt(*desk);
        else serverGoesAway();
        answers->clear();
        desk->key(Qt::Key_Escape);
        QVERIFY(!desk->w->isVisible());
        desk.reset();
        qrtest::settle();
        QVERIFY2(!anyContains(answers->texts(), kNotDone), qPrintable(answers->texts().join('|')));
    }

    // In doubt, a scan, a tile and Delete in the grid are refused aloud, as the action keys are.
    void entryInDoubtIsRefusedAloud_data() { eachDesk(); }
    void entryInDoubtIsRefusedAloud()
    {
        QFETCH(Kind, kind);
        AnyDesk desk(kind);
        desk.sale();
        const Faults faults(true);
        settleInDoubt(desk);
        faults.back();
        if (desk.retail()) desk.scan("6903");
        else qrtest::clickTile(desk.checkout(), "A");
        QCOMPARE(answers->texts(), QStringList{kLocked});
        answers->clear();
        desk.grid()->setFocus();
        desk.grid()->setCurrent(0, desk.retail() ? "matno" : "XM_name");
        QTest::keyClick(desk.grid(), Qt::Key_Delete);
        qrtest::settle();
        QCOMPARE(answers->texts(), QStringList{kLocked});
        QCOMPARE(desk.items(), desk.sold());
    }

    // The program is killed while it waits for the server after the answer to the bill's COMMIT
    // was lost (the bill committed): started again on the same folder and database, the same
    // sale typed again is not booked a second time without the cashier being told.
    void killedWhileWaitingAsksAtTheNextStart_data() { eachDesk(); }
    void killedWhileWaitingAsksAtTheNextStart()
    {
        QFETCH(Kind, kind);
        const QString table = kind == Kind::Retail ? "mat_xchumt" : "Vip_JZMt";
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QR_CHILD_DB", connectionText(db::settings()));
        env.insert("QR_CHILD_DIR", qrtest::programDir());
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--killed-desk", kind == Kind::Retail ? "retail" : "checkout"});
        QVERIFY(child.waitForFinished(120000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        qrtest::waitForKilledSessions();
        // The lost answer's COMMIT went through.
        QCOMPARE(count("select count(*) from " + table), 1);
        const QString first = text("select lsh from " + table);

        restartProgram();
        AnyDesk desk(kind);
        QCOMPARE(desk.items(), QStringList{});
        desk.sale();
        answers->dialogs << payCash("20");
        desk.key(Qt::Key_F2);
        QCOMPARE(desk.bills(), 1);
        QCOMPARE(answers->texts().size(), 1);
        QVERIFY2(answers->lastText().startsWith(first + kSavedBefore + kSameSale), qPrintable(answers->lastText()));
        answers->clear();
        answers->dialogs << payCash("20");
        desk.key(Qt::Key_F2);
        QCOMPARE(answers->texts(), QStringList{});
        QCOMPARE(desk.bills(), 2);
        QCOMPARE(journalEntries(), QStringList{});
    }

    // The file of bills in doubt cannot be written: the lost outcome is said as kept by this
    // program alone, naming the file, and the bill cannot be dropped (F5, Esc, the close
    // button) until the server has answered for it.
    void unwritableFileHoldsTheDesk_data() { eachDesk(); }
    void unwritableFileHoldsTheDesk()
    {
        QFETCH(Kind, kind);
        // A folder where the file belongs: nothing can be written there.
        QFile::remove(core::doubt::journalFile());
        QVERIFY(QDir().mkpath(core::doubt::journalFile()));
        QVERIFY(!core::doubt::journalWritable());
        AnyDesk desk(kind);
        desk.sale();
        {
            const Faults faults(true);
            answers->dialogs << payCash("20");
            desk.key(Qt::Key_F2);
            QVERIFY2(anyContains(answers->texts(), kUnknown), qPrintable(answers->texts().join('|')));
            QVERIFY2(anyContains(answers->texts(), core::doubt::journalFile()), qPrintable(answers->texts().join('|')));
            QVERIFY2(anyContains(answers->texts(), kOnlyHere), qPrintable(answers->texts().join('|')));
            QVERIFY2(!anyContains(answers->texts(), kPromise), qPrintable(answers->texts().join('|')));
            for (const int leave : {int(Qt::Key_F5), int(Qt::Key_Escape), 0}) {
                answers->clear();
                if (leave) desk.key(leave);
                else desk.w->close();
                qrtest::settle();
                QVERIFY(desk.w->isVisible());
                QCOMPARE(desk.items(), desk.sold());
                QVERIFY2(anyContains(answers->texts(), core::doubt::journalFile()), qPrintable(answers->texts().join('|')));
            }
        }
        answers->clear();
        desk.key(Qt::Key_F5);
        QCOMPARE(answers->texts(), QStringList{text("select lsh from " + desk.table()) + " 已经保存"});
        QCOMPARE(desk.bills(), 1);
        QCOMPARE(desk.items(), QStringList{});
    }

    // A desk opened while the server is away says that the link is lost and closes again; the
    // program goes on.
    void deskOpenedWithoutTheServer_data() { eachDesk(); }
    void deskOpenedWithoutTheServer()
    {
        QFETCH(Kind, kind);
        serverGoesAway();
        const auto back = qScopeGuard([] { db::fault::setServerAway(false); });
        std::unique_ptr<QWidget> w(core::createWindow(kind == Kind::Retail ? "TfrmMat_XchuPos" : "TfrmVip_jzPos"));
        QVERIFY(w);
        w->show();
        qrtest::settle();
        QVERIFY2(anyContains(answers->texts(), QStringLiteral("与数据库的连接已断开")), qPrintable(answers->texts().join('|')));
        QVERIFY(!w->isVisible());
        db::fault::setServerAway(false);
        answers->clear();
        AnyDesk desk(kind);
        desk.sale();
        answers->dialogs << payCash("20");
        desk.key(Qt::Key_F2);
        QCOMPARE(answers->texts(), QStringList{});
        QCOMPARE(desk.bills(), 1);
    }

    // The bill in doubt is the database's wherever the connection file points: reached by
    // another address, the same database still asks for it; an entry tagged as another
    // database's is asked once and taken when its key is found here; one not found here stays
    // in the file, whatever the desks write meanwhile.
    void anotherAddressOfTheSameDatabase_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("foreignTag");
        for (const Kind kind : {Kind::Retail, Kind::Checkout})
            for (const bool foreign : {false, true})
                QTest::newRow(qPrintable(QString("%1, %2").arg(kind == Kind::Retail ? "retail" : "checkout",
                                                               foreign ? "tagged elsewhere" : "tagged by its name")))
                    << kind << foreign;
    }
    void anotherAddressOfTheSameDatabase()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, foreignTag);
        // Another database's bill in doubt, left in the same file.
        {
            ini::PlainIni f(core::doubt::journalFile());
            f.write("Desks", "List", "elsewhere-1");
            f.write("elsewhere-1", "Desk", kind == Kind::Retail ? "mat_xchumt" : "Vip_JZMt");
            f.write("elsewhere-1", "Identity", "QPSQL:1/elsewhere");
            f.write("elsewhere-1", "Database", "QPSQL://10.0.0.9:5432/elsewhere");
            f.write("elsewhere-1", "Key", "elsewhere-1");
            f.write("elsewhere-1", "Content", "G9×1 = 1.00");
            QVERIFY(f.save());
        }
        auto desk = std::make_unique<AnyDesk>(kind);
        desk->sale();
        {
            const Faults faults(true);
            settleInDoubt(*desk);
            desk.reset();   // killed
        }
        const QString first = text("select lsh from " + QString(kind == Kind::Retail ? "mat_xchumt" : "Vip_JZMt"));
        QCOMPARE(journalEntries().size(), 2);
        if (foreignTag) {
            // Written before the database's name was kept, or the name read another way.
            ini::PlainIni f(core::doubt::journalFile());
            const QString key = text("select AttemptKey from " + QString(kind == Kind::Retail ? "mat_xchumt" : "Vip_JZMt"));
            f.write(key, "Identity", "QPSQL:2/moved");
            f.write(key, "Database", "QPSQL://10.0.0.8:5432/moved");
            QVERIFY(f.save());
        }
        // The connection file names the same database another way.
        db::ConnSettings s = db::settings();
        if (db::engine() == db::Engine::PostgreSQL) {
            const QString socket = QString("/tmp/.s.PGSQL.%1").arg(s.port > 0 ? s.port : 5432);
            if (QFile::exists(socket)) s.host = "/tmp";
            else if (s.host != "localhost") s.host = "localhost";
            else s.host = "127.0.0.1";
        } else {
            const QString link = qrtest::programDir() + "/again";
            QVERIFY(QFile::link(qrtest::programDir(), link));
            s.database = link + "/" + QFileInfo(s.database).fileName();
        }
        const QString before = db::address();
        QString err;
        QVERIFY2(db::open(s, &err), qPrintable(err));
        QVERIFY(db::address() != before);
        restartProgram();

        AnyDesk again(kind);
        again.sale();
        answers->clear();
        answers->dialogs << payCash("20");
        again.key(Qt::Key_F2);
        QCOMPARE(again.bills(), 1);
        QCOMPARE(answers->texts().size(), 1);
        QVERIFY2(answers->lastText().startsWith(first + kSavedBefore + kSameSale), qPrintable(answers->lastText()));
        answers->clear();
        answers->dialogs << payCash("20");
        again.key(Qt::Key_F2);
        QCOMPARE(again.bills(), 2);
        QCOMPARE(journalEntries(), QStringList{QString(kind == Kind::Retail ? "mat_xchumt" : "Vip_JZMt") +
                                               "|QPSQL:1/elsewhere|elsewhere-1"});
    }

    // A desk dies while its COMMIT is still on its way to the server (held in the line, sent
    // after the program is gone). Started again on the same folder, the same sale settled while
    // that COMMIT arrives is not booked a second time: the desk waits for it and names the bill.
    void commitOnItsWayWhenTheDeskDied_data() { eachDesk(); }
    void commitOnItsWayWhenTheDeskDied()
    {
        QFETCH(Kind, kind);
        if (db::engine() != db::Engine::PostgreSQL)
            QSKIP("an embedded database's transaction ends with its program");
        const QString table = kind == Kind::Retail ? "mat_xchumt" : "Vip_JZMt";
        const QString release = QDir(qrtest::programDir()).filePath("release-commit");
        QProcess child;
        startChild(child, {"--held-commit-desk", kind == Kind::Retail ? "retail" : "checkout"},
                   {{"QR_RELEASE_FILE", release}});
        QVERIFY(child.waitForFinished(120000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QCOMPARE(count("select count(*) from " + table), 0);
        QCOMPARE(journalEntries().size(), 1);

        restartProgram();
        AnyDesk desk(kind);
        desk.sale();
        answers->dialogs << payCash("20");
        // The held COMMIT reaches the server while this desk settles.
        std::thread letGo([release] {
            QThread::msleep(1500);
            QFile f(release);
            (void)f.open(QIODevice::WriteOnly);
        });
        desk.key(Qt::Key_F2);
        letGo.join();
        qrtest::waitForKilledSessions();
        QCOMPARE(desk.bills(), 1);
        const QString first = text("select lsh from " + table);
        QCOMPARE(answers->texts().size(), 1);
        QVERIFY2(answers->lastText().startsWith(first + kSavedBefore + kSameSale), qPrintable(answers->lastText()));
        QCOMPARE(journalEntries(), QStringList{});
    }

    // The link drops at the first statement after the settlement's COMMIT went through: the
    // desk names the saved bill, never says that nothing was done, and F5 or Esc drop it
    // without calling it unsaved; once the server is back the next bill starts clean.
    void linkLostAfterTheSave_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("key");
        for (const Kind kind : {Kind::Retail, Kind::Checkout})
            for (const int key : {int(Qt::Key_F5), int(Qt::Key_Escape)})
                QTest::newRow(qPrintable(QString("%1, %2").arg(kind == Kind::Retail ? "retail" : "checkout",
                                                               key == Qt::Key_F5 ? "F5" : "Esc")))
                    << kind << key;
    }
    void linkLostAfterTheSave()
    {
        QFETCH(Kind, kind);
        QFETCH(int, key);
        AnyDesk desk(kind);
        desk.sale();
        const auto back = qScopeGuard([] { db::fault::setServerAway(false); });
        static std::function<void(bool)> atCommit;
        const QString table = desk.table();
        atCommit = [table](bool committed) {
            if (!committed) return;
            // Another transaction before the bill's (numbers drawn ahead): the bill's is the one.
            if (count("select count(*) from " + table) == 0) {
                db::fault::aroundNextCommit(atCommit);
                return;
            }
            db::fault::setServerAway(true);
            db::connection().close();
        };
        db::fault::aroundNextCommit(atCommit);
        answers->dialogs << payCash("20");
        desk.key(Qt::Key_F2);
        const QStringList atSave = answers->texts();
        answers->clear();
        desk.key(key);
        const QStringList atLeave = answers->texts();
        const bool closed = !desk.w->isVisible();
        db::fault::setServerAway(false);

        QCOMPARE(desk.bills(), 1);
        const QString first = text("select lsh from " + desk.table());
        QCOMPARE(atSave, QStringList{first + kSavedAway});
        QVERIFY2(!anyContains(atLeave, kNotDone) && !anyContains(atLeave, kUnsaved), qPrintable(atLeave.join('|')));
        if (key == Qt::Key_Escape) {
            QVERIFY(closed);
            QCOMPARE(atLeave, QStringList{});
            return;
        }
        QCOMPARE(atLeave, QStringList{first + kSavedAway});
        QCOMPARE(desk.items(), desk.sold());
        answers->clear();
        desk.key(Qt::Key_F5);
        QCOMPARE(answers->texts(), QStringList{});
        QCOMPARE(desk.items(), QStringList{});
        QCOMPARE(desk.bills(), 1);
    }

    // A program folder copied whole (a new till set up from a working one) brings the other
    // till's bill in doubt along: the copy leaves it alone and settles its own sale.
    void copiedFolderLeavesTheOtherTillsBill_data() { eachDesk(); }
    void copiedFolderLeavesTheOtherTillsBill()
    {
        QFETCH(Kind, kind);
        auto desk = std::make_unique<AnyDesk>(kind);
        desk->sale();
        {
            const Faults faults(true);
            settleInDoubt(*desk);
            desk.reset();   // killed
        }
        QCOMPARE(journalEntries().size(), 1);
        const QString from = qrtest::programDir();
        QTemporaryDir copy;
        QVERIFY(copy.isValid());
        for (const QString& name : QDir(from).entryList(QDir::Files))
            QVERIFY(QFile::copy(from + "/" + name, copy.filePath(name)));
        paths::setProgramDir(copy.path());
        const auto home = qScopeGuard([&] { paths::setProgramDir(from); });
        restartProgram();

        AnyDesk again(kind);
        again.sale();
        answers->clear();
        answers->dialogs << payCash("20");
        again.key(Qt::Key_F2);
        QCOMPARE(answers->texts(), QStringList{});
        QCOMPARE(again.bills(), 2);
        // Still the other till's, in the copy as in its own folder.
        QCOMPARE(journalEntries().size(), 1);
    }

    // The crossing out of a saved bill undone by a power cut: the entry is back, and the next
    // sale (another one) finds the bill saved. It says that the last bill was saved and goes
    // ahead, not refused.
    void entryBackAfterAPowerCut_data() { eachDesk(); }
    void entryBackAfterAPowerCut()
    {
        QFETCH(Kind, kind);
        auto desk = std::make_unique<AnyDesk>(kind);
        desk->sale();
        answers->dialogs << payCash("20");
        desk->key(Qt::Key_F2);
        QCOMPARE(answers->texts(), QStringList{});
        QCOMPARE(journalEntries(), QStringList{});
        const QString first = text("select lsh from " + desk->table());
        const QString key = text("select AttemptKey from " + desk->table());
        QVERIFY(!key.isEmpty());
        desk.reset();
        {
            // As the file stood before the crossing out reached the disk.
            ini::PlainIni f(core::doubt::journalFile());
            f.write("Desks", "List", key);
            f.write(key, "Desk", kind == Kind::Retail ? "mat_xchumt" : "Vip_JZMt");
            f.write(key, "Till", core::doubt::tillId());
            f.write(key, "Identity", db::identity());
            f.write(key, "Database", db::address());
            f.write(key, "Key", key);
            f.write(key, "Content", "G9×1 = 1.00");
            QVERIFY(f.save());
        }
        restartProgram();
        AnyDesk again(kind);
        again.sale();
        answers->dialogs << payCash("20");
        again.key(Qt::Key_F2);
        QCOMPARE(answers->texts(), QStringList{QStringLiteral("上一张单据 ") + first + QStringLiteral(" 已经保存。")});
        QCOMPARE(again.bills(), 2);
        QCOMPARE(again.items(), QStringList{});
        QCOMPARE(journalEntries(), QStringList{});
        QVERIFY(!QFile::exists(core::doubt::journalFile() + ".new"));
    }
};

// Run as "--killed-desk retail|checkout": a second program on the test's folder and database
// (QR_CHILD_DIR, QR_CHILD_DB) that settles the desk's sale while the answer to its COMMIT is lost
// and the server stays away, and is killed while it waits to ask.
int killedDesk(const QString& which)
{
    core::resetSession();
    paths::setProgramDir(qEnvironmentVariable("QR_CHILD_DIR"));
    QString err;
    if (!db::open(connectionOf(qEnvironmentVariable("QR_CHILD_DB")), &err)) return 3;
    core::applyStartupSettings();
    qrtest::loginAs("Admin", QStringLiteral("系统管理员"));
    qrtest::ScriptedAnswerer answers;
    AnyDesk desk(which == "retail" ? Kind::Retail : Kind::Checkout);
    desk.sale();
    answers.dialogs << payCash("20");
    db::fault::atNextCommit(db::fault::AtCommit::AnswerLost);
    db::fault::setServerAway(true);
    db::fault::duringLearnPause([] { ::raise(SIGKILL); });
    desk.key(Qt::Key_F2);
    return 4;   // not killed: the wait never came
}


// Run as "--held-commit-desk retail|checkout": a second program on the test's folder and
// database that settles the desk's sale and dies as its COMMIT goes out; the COMMIT stays on its
// way (the connection held open by a process of its own) until QR_RELEASE_FILE appears.
int heldCommitDesk(const QString& which)
{
    core::resetSession();
    paths::setProgramDir(qEnvironmentVariable("QR_CHILD_DIR"));
    QString err;
    if (!db::open(connectionOf(qEnvironmentVariable("QR_CHILD_DB")), &err)) return 3;
    core::applyStartupSettings();
    qrtest::loginAs("Admin", QStringLiteral("系统管理员"));
    qrtest::ScriptedAnswerer answers;
    AnyDesk desk(which == "retail" ? Kind::Retail : Kind::Checkout);
    desk.sale();
    answers.dialogs << payCash("20");
    const QString release = qEnvironmentVariable("QR_RELEASE_FILE");
    const QString table = which == "retail" ? "mat_xchumt" : "Vip_JZMt";
    static std::function<void(bool)> atCommit;
    atCommit = [release, table](bool committed) {
        if (committed) return;
        // Another transaction before the bill's (numbers drawn ahead): the bill's is the one.
        if (!core::doubt::doubted(table)) {
            db::fault::aroundNextCommit(atCommit);
            return;
        }
        if (::fork() == 0) {
            for (int i = 0; i < 1200 && !QFile::exists(release); ++i) ::usleep(50000);
            if (QFile::exists(release)) {
                QSqlQuery q(db::connection());
                q.exec("COMMIT");
            }
            ::_exit(0);
        }
        ::raise(SIGKILL);
    };
    db::fault::aroundNextCommit(atCommit);
    desk.key(Qt::Key_F2);
    return 4;   // not killed: the COMMIT never came
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QR_FAST_PWHASH", "1");
    QApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--killed-desk") return killedDesk(QString::fromLatin1(argv[2]));
    if (argc == 3 && QByteArray(argv[1]) == "--held-commit-desk") return heldCommitDesk(QString::fromLatin1(argv[2]));
    TestDeskDoubt tc;
    return qrtest::runTests(argc, argv, &tc);
}
#include "tst_deskdoubt.moc"
