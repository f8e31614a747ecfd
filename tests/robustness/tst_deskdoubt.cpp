#include "../common/TestHarness.h"
#include "../common/Shop.h"
#include "../common/WindowDriver.h"
#include "../common/Kills.h"
#include "../common/Relay.h"
#include "../common/TypedAtPace.h"
#include "platform/db/NoLink.h"
#include "platform/db/RowList.h"
#include "tests/pos/DeskDriver.h"
#include "core/InDoubt.h"
#include "core/Session.h"
#include "platform/db/PlainIni.h"
#include "platform/db/DataDat.h"
#include "platform/ui/LockWait.h"
#include "platform/ui/ReadOnlyBox.h"
#include "pos/DayCarryOver.h"
#include "platform/db/Paths.h"
#include "pos/UFrmVip_JZ_Zfjs.h"
#include "pos/UfrmMat_XchuPos.h"
#include "pos/UfrmVip_jzPos.h"
#include "platform/ui/LineGrid.h"
#include "vip/UfrmVip_CZ.h"
#include "pos/CheckoutBill.h"
#include "pos/RetailBill.h"
#include "vip/PointsRedemption.h"
#include "vip/VipRecharge.h"
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QSettings>
#include <QSqlError>
#include <QDateTime>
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
#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <unistd.h>

// The desks after a settlement whose COMMIT answer was lost while the server stayed away: the
// bill on screen stays as it was tried until the server is asked, nothing changed after it is
// dropped unseen, and leaving it never leads to a second bill for one sale.
namespace {

const QString kUnknown = QStringLiteral("无法确认本次操作是否已经完成");
const QString kLocked = QStringLiteral("当前单据是否已经保存还不清楚：请按F2再试一次，或按F5、Esc先查明。");
const QString kNotSavedAsked = QStringLiteral("没有保存（连接断开时没有完成），收到的钱没有单据。现在按原来的内容重新保存吗？");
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
    // The next customer's sale, another than sale(): 面包 (9.99), or 洗车 twice (19.98).
    void otherSale() const
    {
        if (retail()) {
            scan("6903");
            return;
        }
        sale();
        qrtest::clickTile(checkout(), "A");
    }
    QStringList otherSold() const { return retail() ? QStringList{"G3×1"} : QStringList{"A×2"}; }
    QString amountDue() const { return retail() ? "12.49" : "9.99"; }
};

void eachDesk()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("retail") << Kind::Retail;
    QTest::newRow("checkout") << Kind::Checkout;
}

// Both desks, each with a switch off and on: rows "retail, <off>", "retail, <on>", ….
void eachDeskAnd(const char* column, const char* off, const char* on)
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>(column);
    for (const Kind kind : {Kind::Retail, Kind::Checkout})
        for (const bool value : {false, true})
            QTest::newRow(qPrintable(QString("%1, %2").arg(kind == Kind::Retail ? "retail" : "checkout", value ? on : off)))
                << kind << value;
}

// How the cashier leaves the bill in doubt.
enum class Leave { F5, Esc, CloseButton, Restart };
// What the program's start does with a bill in doubt that another till id wrote: nothing (the
// program not started), or asks and is told it is this till's, or another's.
enum class AtStart { NotAsked, Ours, NotOurs };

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

// The file's bytes as they stand (none for a folder).
QByteArray readWhole(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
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

// act runs at the bill's COMMIT, before it goes out or once it was answered (the transactions
// that draw its number before it pass: the bill's is the one whose attempt is written down).
void atTheBillsCommit(const QString& table, bool answered, std::function<void()> act)
{
    static std::function<void(bool)> hook;
    hook = [table, answered, act](bool committed) {
        if (committed != answered) return;
        if (!core::doubt::doubted(table)) {
            db::fault::aroundNextCommit(hook);
            return;
        }
        act();
    };
    db::fault::aroundNextCommit(hook);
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

namespace {

const QString kNotElsewhere = QStringLiteral("查明之前，请不要在另一台收银机上为这位顾客再收一次。");
const QString kWaitServer = QStringLiteral("正在等待数据库服务器的回答…");
const QString kWaitEarlier = QStringLiteral("正在等待上一张单据写完…");
const QString kLost = QStringLiteral("与数据库的连接已断开，本次操作没有完成，请再做一次。");
// The settlement's statements as they go out, by the names its kept statements go by (their text
// went with the first use on the connection): a bill's lines (after its header) and a posting's
// writes (after the stock rows were locked).
const char* const kLines = "qr_rows_";
const char* const kWrites = "qr_writes_";

// The recharge window as the menu opens it, its receipt printed to a file, with a recharge of
// card V1 typed: amount, pay method 01 现金, site S01.
std::unique_ptr<TfrmVip_CZ> rechargeTyped(const QString& amount)
{
    ini::PlainIni d(paths::inBin(core::session().UserPath.SysDataIni));
    d.write("INPUTPORT", "TicketPdf", QDir(qrtest::programDir()).filePath("ticket.pdf"));
    d.save();
    std::unique_ptr<TfrmVip_CZ> w(qobject_cast<TfrmVip_CZ*>(core::createWindow("TfrmVip_CZ")));
    if (!w) return w;
    w->show();
    qrtest::settle();
    qrtest::retype(w->Edt_kah, "V1");
    QTest::keyClick(w->Edt_kah, Qt::Key_Return);
    w->DBlcPayno->setCurrentIndex(w->DBlcPayno->findData("01"));
    qrtest::retype(w->Edt_addje, amount);
    qrtest::retype(w->EdtDept_no, "S01");
    return w;
}

// The desk's connection runs through the test relay, with the short time-outs the test writes
// into data.dat as a shop would: the lock 2 s, an idle transaction 8 s, the keep-alive 1 s (a
// COMMIT's answer is given up after 4 s). The program is started again on it.
struct RelayedLine {
    db::ConnSettings direct;
    std::unique_ptr<qrtest::Relay> relay;
    bool opened = false;
    RelayedLine()
    {
        direct = db::settings();
        relay = std::make_unique<qrtest::Relay>(direct.host, direct.port);
        db::ConnSettings via = direct;
        via.host = QStringLiteral("127.0.0.1");
        via.port = relay->port();
        const QString file = datadat::filePath();
        if (!datadat::write(file, via)) return;
        {
            QSettings ini(file, QSettings::IniFormat);
            ini.setValue("Data/LockTimeout", 2);
            ini.setValue("Data/IdleTimeout", 8);
            ini.setValue("Data/KeepAlive", 1);
        }
        db::ConnSettings read;
        if (datadat::read(file, "Data", &read) != datadat::Status::Ok) return;
        QString err;
        opened = db::open(read, &err) && db::settings().keepAlive == 1 && db::settings().lockTimeout == 2;
        restartProgram();
    }
    ~RelayedLine()
    {
        relay->refuse(false);
        relay->letGo();
        db::open(direct);
        restartProgram();
    }
    // A value read on a connection of its own, past the relay (the desk's line may be down).
    QVariant past(const QString& sql) const
    {
        QVariant n;
        {
            QSqlDatabase d = QSqlDatabase::addDatabase("QPSQL", "past_the_relay");
            d.setHostName(direct.host);
            d.setPort(direct.port);
            d.setDatabaseName(direct.database);
            d.setUserName(direct.user);
            d.setPassword(direct.password);
            if (d.open()) {
                QSqlQuery q(d);
                if (q.exec(sql) && q.next()) n = q.value(0);
            }
            d.close();
        }
        QSqlDatabase::removeDatabase("past_the_relay");
        return n;
    }
    int seen(const QString& sql) const { return past(sql).isValid() ? past(sql).toInt() : -1; }
    // Waits until the server holds that many rows (a held COMMIT let go reaches it).
    bool landed(const QString& table, int bills) const
    {
        for (int i = 0; i < 200; ++i) {
            if (seen("select count(*) from " + table) == bills) return true;
            QThread::msleep(25);
        }
        return false;
    }
};

// A second program (args) through the line that makes QR_GOING_FILE as its COMMIT is about to go
// out and waits for QR_GO_FILE: the relay holds its line, the COMMIT goes into it and the program
// is killed. Empty when it went so, else what did not.
QString killedWithItsCommitHeld(RelayedLine& line, const QStringList& args)
{
    const QString going = QDir(qrtest::programDir()).filePath("commit-going");
    const QString go = QDir(qrtest::programDir()).filePath("commit-go");
    const int before = line.relay->accepted();
    QProcess child;
    startChild(child, args, {{"QR_GOING_FILE", going}, {"QR_GO_FILE", go}});
    for (int i = 0; i < 1200 && !QFile::exists(going) && child.state() != QProcess::NotRunning; ++i) QThread::msleep(50);
    if (!QFile::exists(going)) return QStringLiteral("the COMMIT never came");
    line.relay->hold(before);
    {
        QFile f(go);
        if (!f.open(QIODevice::WriteOnly)) return QStringLiteral("no file to let it go on");
    }
    for (int i = 0; i < 200 && line.relay->heldBytes() == 0; ++i) QThread::msleep(25);
    if (line.relay->heldBytes() == 0) return QStringLiteral("nothing held");
    child.kill();
    return child.waitForFinished(10000) ? QString() : QStringLiteral("not killed");
}

// The desk's sale settled with 20 cash, and the line dropped right after the bill's COMMIT went
// through: the bill is saved and the next one not set up. The number the server holds.
QString soldThenCut(RelayedLine& line, const AnyDesk& desk, qrtest::ScriptedAnswerer& answers)
{
    desk.sale();
    qrtest::Relay* relay = line.relay.get();
    atTheBillsCommit(desk.table(), true, [relay] {
        relay->refuse(true);
        relay->cut();
    });
    answers.dialogs << payCash("20");
    desk.key(Qt::Key_F2);
    return line.past("select lsh from " + desk.table()).toString().trimmed();
}


// The bill's COMMIT is held in the relay as it goes out, and the server is out of the desk's
// reach (new connections refused).
void holdTheBillsCommit(qrtest::Relay& relay, const QString& table)
{
    atTheBillsCommit(table, false, [&relay] {
        relay.hold();
        relay.refuse(true);
    });
}

// A bill's COMMIT lost on its way with the server out of reach until back(): through the test
// relay on PostgreSQL (held, then cut with the server reachable again), through the fault hooks
// on the embedded database (the link lost before the COMMIT went out).
struct LostOnItsWay {
    std::unique_ptr<RelayedLine> line;
    std::unique_ptr<Faults> faults;
    LostOnItsWay()
    {
        if (qrtest::onPostgres()) line = std::make_unique<RelayedLine>();
    }
    bool ready() const { return !line || line->opened; }
    void arm(const QString& table)
    {
        if (line) holdTheBillsCommit(*line->relay, table);
        else faults = std::make_unique<Faults>(false);
    }
    void back()
    {
        if (line) {
            line->relay->cut();
            line->relay->refuse(false);
        }
        faults.reset();
    }
};

// How the desk learns that its bill was not saved.
enum class Road {
    F5SavedAgain, F5Dropped, EscDropped, CloseDropped,   // at the bill still on screen
    NextSale, SameGoodsSameCustomer, SameGoodsAnotherCustomer, Restart, AnotherTill
};

// What the desk shows while it waits: the line over the window, whether the window was
// painted meanwhile, and the longest time it went without a paint (each look asks for one).
// Looked at each time the desk's wait says so (its paints run nothing queued).
class WaitWatch {
    struct State {
        QString seen;
        int paintsAtSight = -1, paints = 0;
        bool painted = false, over = false;
        QPointer<QWidget> view;
        QElapsedTimer clock;
        qint64 lastPaint = 0, longest = 0;
    };
    struct Paints : QObject {
        std::shared_ptr<State> st;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint && !st->over) {
                ++st->paints;
                const qint64 now = st->clock.elapsed();
                st->longest = std::max(st->longest, now - st->lastPaint);
                st->lastPaint = now;
            }
            return false;
        }
    };
    std::shared_ptr<State> m_st = std::make_shared<State>();
    Paints m_paints;
    static void look(std::shared_ptr<State> st)
    {
        if (st->over) return;
        if (QLabel* l = ui::lockWaitNotice(); l && l->isVisible()) {
            if (st->seen.isEmpty()) {
                st->seen = l->text();
                st->paintsAtSight = st->paints;
                if (st->view) st->view->update();
            } else if (st->paints > st->paintsAtSight) {
                st->painted = true;
            }
        }
        if (st->view) st->view->update();
    }
public:
    explicit WaitWatch(QWidget* view)
    {
        m_st->view = view;
        m_st->clock.start();
        m_paints.st = m_st;
        view->installEventFilter(&m_paints);
        const auto st = m_st;
        db::setLockWaitHook([st](bool waiting, db::WaitFor what) {
            ui::showLockWait(waiting, what);
            if (waiting) look(st);
        });
    }
    ~WaitWatch()
    {
        db::setLockWaitHook(ui::showLockWait);
        m_st->over = true;
        if (m_st->view) m_st->view->removeEventFilter(&m_paints);
    }
    QString seen() const { return m_st->seen; }
    bool painted() const { return m_st->painted; }
    // The longest time without a paint, to now.
    qint64 longestWithoutPaint() const { return std::max(m_st->longest, m_st->clock.elapsed() - m_st->lastPaint); }
};

// How a bill ends after its statements went out.
enum class End { Committed, Refused, AnswerLost };

// What holds the bill on screen from change, and what the cashier tries at its boxes.
enum class Held { Audited, InDoubt, Saved };
enum class Try { Scan, Paste, Erase };

// The next flush of the desk's note held on its worker until statements have gone out since it
// was handed over and gone quiet (300 ms without one; 5 s at most, or a COMMIT seen): what stood
// meanwhile. fails: the flush then fails, as a disk refusing it.
struct HeldFlush {
    std::atomic<bool> held{false}, letGo{false}, noteStood{false};
    std::atomic<int> commitsWhileHeld{0};
    std::atomic<qint64> handedAt{0}, sentWhileHeld{0};

    HeldFlush(const QString& desk, bool fails)
    {
        static std::function<void(bool)> counting;
        counting = [this](bool committed) {
            if (!committed && !letGo) ++commitsWhileHeld;
            db::fault::aroundNextCommit(counting);
        };
        db::fault::aroundNextCommit(counting);
        const QString file = core::doubt::journalFile();
        const QByteArray entry = "Desk=" + desk.toUtf8() + '\n';
        nolink::fault::aroundNextFlush([this] { handedAt = db::statementsRun(); }, [this, file, entry, fails] {
            held = true;
            const qint64 from = handedAt;
            qint64 last = from;
            QElapsedTimer whole, quiet;
            whole.start();
            quiet.start();
            while (whole.elapsed() < 5000 && commitsWhileHeld == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                if (const qint64 now = db::statementsRun(); now != last) {
                    last = now;
                    quiet.restart();
                }
                if (last != from && quiet.elapsed() >= 300) break;
            }
            sentWhileHeld = last - from;
            noteStood = nolink::readSlots(file).data.contains(entry);
            letGo = true;
            return !fails;
        });
    }
    ~HeldFlush()
    {
        db::fault::aroundNextCommit({});
        nolink::fault::aroundNextFlush({}, {});
    }
};

}

// ---- card money at any window ----
// The writes that move a card's stored value or points outside the desks' own bills, each through
// the one piece that moves card money.
enum class Mover { RetailAudit, RetailUnAudit, CheckoutAudit, CheckoutUnAudit, RedemptionAudit, RedemptionUnAudit, BatchRecharge };

// A document of the mover for card V1, saved (audited for an un-audit): a retail bill of G1 paid
// 9.99 from the card, a checkout bill of 洗车 paid 9.99 from it, a redemption of one 毛巾 for 7
// points. Its number; none for the batch recharge, which writes its own.
QString cardDocument(Mover m)
{
    const QDate today = db::serverNow().date();
    QString lsh;
    switch (m) {
    case Mover::RetailAudit:
    case Mover::RetailUnAudit: {
        pos::Bill b{.orderdate = today, .storeNo = "01", .storeName = "总仓", .custNo = "S01", .custName = "一店",
                    .man = "Admin", .manName = "系统管理员"};
        b.lines = {pos::BillLine{.matno = "G1", .matname = "可乐", .zunit = "个", .unit = "个", .hsl = Fixed(1),
                                 .price = Fixed::fromString("9.99"), .num = Fixed(1), .cbprice = Fixed(3)}};
        b.cardId = "V1";
        b.cdNo = "101";
        b.cdName = "张三";
        b.tenders.storedValue = Fixed::fromString("9.99");
        if (!pos::saveBill(b, QStringLiteral("零售单")).ok()) return {};
        lsh = b.lsh;
        if (m == Mover::RetailUnAudit && !pos::auditBill(lsh).ok()) return {};
        break;
    }
    case Mover::CheckoutAudit:
    case Mover::CheckoutUnAudit: {
        pos::checkout::Bill b{.orderdate = today, .counterNo = "S01", .counterName = "一店", .cardId = "V1",
                              .cdNo = "101", .cdName = "张三", .man = "Admin", .manName = "系统管理员"};
        b.lines = {pos::checkout::Line{.xmNo = "A", .xmName = "洗车", .unit = "次", .dj = Fixed::fromString("9.99")}};
        b.tenders.storedValue = Fixed::fromString("9.99");
        if (!pos::checkout::saveBill(b).ok()) return {};
        lsh = b.lsh;
        if (m == Mover::CheckoutUnAudit && !pos::checkout::auditBill(lsh).ok()) return {};
        break;
    }
    case Mover::RedemptionAudit:
    case Mover::RedemptionUnAudit: {
        vip::redemption::Redemption r{.cardId = "V1", .cdNo = "101", .cdName = "张三", .counterno = "S01",
                                      .orderdate = today, .man = "Admin", .manName = QStringLiteral("系统管理员"),
                                      .kyjf = Fixed(100)};
        r.lines = {vip::redemption::GiftLine{.lpNo = "L2", .lpName = "毛巾", .dj = Fixed::fromString("0.01"), .jf = Fixed(7),
                                             .num = Fixed(1)}};
        if (!vip::redemption::save(r).ok()) return {};
        lsh = r.lsh;
        if (m == Mover::RedemptionUnAudit && !vip::redemption::audit(lsh).ok()) return {};
        break;
    }
    case Mover::BatchRecharge: break;
    }
    return lsh;
}

// The mover's write on document lsh, as its window makes it: what it answered (empty: done).
QString moveOnCard(Mover m, const QString& lsh)
{
    try {
        switch (m) {
        case Mover::RetailAudit: return pos::auditBill(lsh).message;
        case Mover::RetailUnAudit: return pos::unAuditBill(lsh, QStringLiteral("零售单")).message;
        case Mover::CheckoutAudit: return pos::checkout::auditBill(lsh).message;
        case Mover::CheckoutUnAudit: return pos::checkout::unAuditBill(lsh).message;
        case Mover::RedemptionAudit: return vip::redemption::audit(lsh).message;
        case Mover::RedemptionUnAudit: return vip::redemption::unAudit(lsh).message;
        case Mover::BatchRecharge: {
            const vip::recharge::BatchSaved s = vip::recharge::saveBatch(
                {vip::recharge::Recharge{.cardId = "V1", .cdNo = "101", .site = "S01", .siteName = "一店", .payNo = "01",
                                         .payName = "现金", .amount = Fixed::fromString("9.99"), .man = "Admin",
                                         .manName = QStringLiteral("系统管理员")}});
            return s.outcome == vip::recharge::Outcome::Done ? QString() : vip::recharge::refusal(s.outcome).message;
        }
        }
    } catch (const db::DbError& e) {
        return e.message();
    }
    return QStringLiteral("?");
}

// Card V1 as the mover leaves it after `times` of its writes from the seed (the un-audits after
// the audit of their document): stored value, points.
QString cardAfter(Mover m, int times)
{
    const Fixed v = Fixed::fromString("9.99");
    Fixed value(200), points(100);
    switch (m) {
    case Mover::RetailAudit:
    case Mover::CheckoutAudit: value = value - v * Fixed(times); break;
    case Mover::RetailUnAudit:
    case Mover::CheckoutUnAudit: value = value - v + v * Fixed(times); break;
    case Mover::RedemptionAudit: points = points - Fixed(7 * times); break;
    case Mover::RedemptionUnAudit: points = points - Fixed(7) + Fixed(7 * times); break;
    case Mover::BatchRecharge: value = value + v * Fixed(times); break;
    }
    return value.format("0.00") + '/' + points.format("0.##");
}
QString cardNow()
{
    const QSqlRecord r = db::records("select Cardvalue, SJjf from Vip_Cardinfo where card_id = 'V1'").value(0);
    return Fixed::fromVariant(r.value(0)).format("0.00") + '/' + Fixed::fromVariant(r.value(1)).format("0.##");
}

// The gift the redemptions give (毛巾, 7 points, 0.01) in stock at S01, and 100 points on card V1.
void seedCardMovers()
{
    db::execute("insert into lp_info(lp_no, lp_name, dj, JF, Static, flag) values('L2', '毛巾', 0.01, 7, '0', '0')");
    db::execute("insert into LP_counter(flag, Counterno, lp_no, dj, jf, num) values('1', 'S01', 'L2', 0.01, 7, 10)");
    db::execute("update Vip_Cardinfo set SJjf = 100 where card_id = 'V1'");
}

Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Mover)
Q_DECLARE_METATYPE(Leave)
Q_DECLARE_METATYPE(Road)
Q_DECLARE_METATYPE(End)
Q_DECLARE_METATYPE(Held)
Q_DECLARE_METATYPE(Try)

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
    // The line drops right after the bill's COMMIT went through: the desk's sale settled (F2)
    // with pay is saved and the next bill not set up; the server stays away until the test
    // brings it back.
    void settledAsTheLineDrops(const AnyDesk& desk, const std::function<int(QDialog*)>& pay)
    {
        atTheBillsCommit(desk.table(), true, [] {
            db::fault::setServerAway(true);
            db::connection().close();
        });
        answers->dialogs << pay;
        desk.key(Qt::Key_F2);
    }

    void settleInDoubt(const AnyDesk& desk)
    {
        answers->dialogs << payCash("20");
        desk.key(Qt::Key_F2);
        QVERIFY2(anyContains(answers->texts(), kUnknown), qPrintable(answers->texts().join('|')));
        answers->clear();
    }

    // The desk's sale settled with cash 20 (F2) while the desk is watched: how long it took,
    // the wait it showed and whether the window was painted meanwhile.
    struct Watched {
        qint64 ms;
        QString shown;
        bool painted;
    };
    Watched settleWatched(const AnyDesk& desk)
    {
        WaitWatch watch(desk.grid()->viewport());
        answers->dialogs << payCash("20");
        QElapsedTimer waited;
        waited.start();
        desk.key(Qt::Key_F2);
        const qint64 ms = waited.elapsed();
        return {ms, watch.seen(), watch.painted()};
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
        // Saved again as it was tried, its tenders too: the one bill.
        answers->answers << ui::Answer::Yes;
        desk.key(key);
        QCOMPARE(answers->texts().size(), 2);
        QVERIFY2(answers->texts().first().contains(kNotSavedAsked), qPrintable(answers->texts().first()));
        QVERIFY(desk.w->isVisible());
        QCOMPARE(answers->lastText(), text("select lsh from mat_xchumt") + " 已经保存");
        oneBillAsTried();
        QCOMPARE(count("select count(*) from pos_nobill"), 0);
        QCOMPARE(desk.lines(), QStringList{});
        // Dropped: nothing written, the money taken kept as unbilled.
        answers->clear();
        for (const char* c : {"6901", "6902"}) desk.scan(c);
        const Faults again(false);
        answers->dialogs << payCash("20");
        desk.key(Qt::Key_F2);
        again.back();
        answers->clear();
        answers->answers << ui::Answer::No;
        desk.key(key);
        QCOMPARE(answers->texts().size(), 1);
        QVERIFY2(answers->lastText().contains(kNotSavedAsked), qPrintable(answers->lastText()));
        QCOMPARE(count("select count(*) from mat_xchumt"), 1);
        QCOMPARE(number("select amount from pos_nobill"), Fixed::fromString("11.24"));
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
            // Said, not passed over: the sale typed again is the one that was not saved.
            QCOMPARE(answers->texts().size(), 1);
            QVERIFY2(answers->lastText().startsWith(QStringLiteral("上一张单据（还没有单号，金额 12.49，")), qPrintable(answers->lastText()));
            QVERIFY2(answers->lastText().contains(QStringLiteral("没有保存，收到的钱没有单据。内容：G1×1 G2×2。"
                                                                 "当前单据与它的内容相同：是同一位顾客的这笔销售重新录入吗？")),
                     qPrintable(answers->lastText()));
            QCOMPARE(count("select count(*) from pos_nobill"), 0);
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
        // The box takes no keys while the recharge is in doubt, and says so.
        QCOMPARE(answers->texts(), QStringList{ui::noKeysHere()});
        answers->clear();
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
        // The scan is refused once, in the desk's words: the barcode box says why it takes no keys.
        QCOMPARE(answers->texts(), QStringList{kLocked});
        answers->clear();
        desk.grid()->setFocus();
        desk.grid()->setCurrent(0, desk.retail() ? "matno" : "XM_name");
        QTest::keyClick(desk.grid(), Qt::Key_Delete);
        qrtest::settle();
        QCOMPARE(answers->texts(), QStringList{kLocked});
        QCOMPARE(desk.items(), desk.sold());
    }

    // At a bill that takes no change (audited and called back, in doubt, saved with the next one
    // not set up) the box a cashier scans into says the desk's own reason once for a whole scan
    // (its Enter included), a paste or an erase; nothing lands and nothing stored changes.
    void lockedBillRefusesEntryOnce_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<Held>("held");
        QTest::addColumn<Try>("how");
        const std::pair<Held, const char*> helds[]{{Held::Audited, "audited"}, {Held::InDoubt, "in doubt"}, {Held::Saved, "saved"}};
        const std::pair<Try, const char*> tries[]{{Try::Scan, "scan"}, {Try::Paste, "paste"}, {Try::Erase, "erase"}};
        for (const Kind kind : {Kind::Retail, Kind::Checkout})
            for (const auto& [held, h] : helds)
                for (const auto& [how, t] : tries)
                    QTest::newRow(qPrintable(QString("%1, %2, %3").arg(kind == Kind::Retail ? "retail" : "checkout", h, t)))
                        << kind << held << how;
    }
    void lockedBillRefusesEntryOnce()
    {
        QFETCH(Kind, kind);
        QFETCH(Held, held);
        QFETCH(Try, how);
        AnyDesk desk(kind);
        desk.sale();
        QString why;
        switch (held) {
        case Held::Audited: {
            answers->dialogs << payCash("20");
            desk.key(Qt::Key_F2);
            QCOMPARE(desk.bills(), 1);
            answers->clear();
            // The checkout pick-list lists bills of the items it knows; the operator, with no site
            // of his own, types the site there.
            db::execute("insert into xm_info(xm_no, xm_name, dj) values('A', '洗车', 9.99)");
            answers->dialogs << [](QDialog* d) {
                if (auto* p = qobject_cast<TPickListForm*>(d); p && p->Edt_shopname->text().isEmpty()) {
                    p->show();
                    qrtest::retype(p->Edt_shopid, "S01");
                }
                return qrtest::pickList(0)(d);
            };
            desk.key(Qt::Key_F10);
            QCOMPARE(desk.items(), desk.sold());
            why = QStringLiteral("该单据已经审核, 不能修改");
            break;
        }
        case Held::InDoubt: {
            const Faults faults(true);
            settleInDoubt(desk);
            faults.back();
            why = kLocked;
            break;
        }
        case Held::Saved: {
            const auto back = qScopeGuard([] { db::fault::setServerAway(false); });
            settledAsTheLineDrops(desk, payCash("20"));
            db::fault::setServerAway(false);
            const QString first = text("select lsh from " + desk.table());
            QCOMPARE(answers->texts(), QStringList{first + kSavedAway});
            why = first + QStringLiteral(" 已经保存，不能再改动：请按F5开始下一张。");
            break;
        }
        }
        answers->clear();
        answers->dialogs.clear();
        const QString header = desk.table();
        const QString lines = desk.retail() ? "mat_xchudt" : "Vip_JZDt";
        const QStringList headsBefore = qrtest::rowsText("select * from " + header + " order by lsh");
        const QStringList linesBefore = qrtest::rowsText("select * from " + lines + " order by lsh");
        // The box a scan goes to: the barcode box, the checkout desk's card box.
        QLineEdit* box = desk.retail() ? desk.retailDesk()->EdtBarcode : desk.checkout()->Edt_Card_id;
        QVERIFY(box->isReadOnly());
        box->setFocus();
        const QString shown = box->text();
        const auto tryOnce = [&] {
            switch (how) {
            case Try::Scan:
                QTest::keyClicks(box, "6901234567890");
                QTest::keyClick(box, Qt::Key_Return);
                break;
            case Try::Paste:
                QGuiApplication::clipboard()->setText("6901234567890");
                QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
                break;
            case Try::Erase: QTest::keyClick(box, Qt::Key_Backspace); break;
            }
            qrtest::settle();
        };
        tryOnce();
        QCOMPARE(answers->texts(), QStringList{why});
        QCOMPARE(answers->dialogs.size(), 0);
        QCOMPARE(box->text(), shown);
        QCOMPARE(desk.items(), desk.sold());
        QCOMPARE(qrtest::rowsText("select * from " + header + " order by lsh"), headsBefore);
        QCOMPARE(qrtest::rowsText("select * from " + lines + " order by lsh"), linesBefore);
        // The scan ended with its Enter: the next one is refused again, once.
        if (how == Try::Scan) {
            tryOnce();
            QCOMPARE(answers->texts(), QStringList({why, why}));
        }
    }

    // At a bill saved with the next one not set up, a figure and its Enter typed at once into a
    // count cell: the refusal of the figure stays to be read, the Enter named in it, and the
    // bill on screen and stored stays as it was.
    void figureAtASavedBillStaysToBeRead_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("retail") << Kind::Retail;
        QTest::newRow("checkout") << Kind::Checkout;
    }
    void figureAtASavedBillStaysToBeRead()
    {
        QFETCH(Kind, kind);
        AnyDesk desk(kind);
        desk.sale();
        {
            const auto back = qScopeGuard([] { db::fault::setServerAway(false); });
            settledAsTheLineDrops(desk, payCash("20"));
        }
        const QString first = text("select lsh from " + desk.table());
        QCOMPARE(answers->texts(), QStringList{first + kSavedAway});
        answers->clear();
        const QStringList sold = desk.items();
        const QStringList stored = qrtest::rowsText("select * from " + desk.table() + " order by lsh");
        LineGrid* grid = desk.retail() ? static_cast<LineGrid*>(desk.retailDesk()->AdvstGrid1)
                                       : static_cast<LineGrid*>(desk.checkout()->AdvstGrid1);
        grid->setFocus();
        grid->setCurrent(0, "num");
        qrtest::settle();
        ui::setAnswerer(nullptr);
        const qrtest::Seen seen = qrtest::typeAtPace(grid, qrtest::pacedKeys("3\r"), 40);
        ui::setAnswerer(answers);
        QVERIFY2(seen.up, "the Enter after the figure closed its refusal unread");
        QCOMPARE(seen.text, first + QStringLiteral(" 已经保存，不能再改动：请按F5开始下一张。"));
        QCOMPARE(seen.named, qrtest::namedAfter("3\r"));
        QCOMPARE(desk.items(), sold);
        QCOMPARE(qrtest::rowsText("select * from " + desk.table() + " order by lsh"), stored);
        QCOMPARE(answers->texts(), QStringList{});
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

    // The file of bills in doubt cannot be written (a folder where it belongs; a file of which
    // neither slot can be read, which may hold another bill in doubt and is left as it is): the
    // lost outcome is said as kept by this program alone, naming the file, and the bill cannot
    // be dropped (F5, Esc, the close button) until the server has answered for it.
    void unwritableFileHoldsTheDesk_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("torn");
        for (const Kind kind : {Kind::Retail, Kind::Checkout})
            for (const bool torn : {false, true})
                QTest::newRow(qPrintable(QString("%1%2").arg(kind == Kind::Retail ? "retail" : "checkout",
                                                            torn ? ", both slots torn" : "")))
                    << kind << torn;
    }
    void unwritableFileHoldsTheDesk()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, torn);
        QFile::remove(core::doubt::journalFile());
        if (torn) {
            QVERIFY(core::doubt::keepDoubted("Pos", {.key = "k1", .number = "XS1", .content = "G9×1 = 1.00"}));
            QVERIFY(core::doubt::keepDoubted("Pos", {.key = "k2", .number = "XS2", .content = "G9×1 = 1.00"}));
            QFile f(core::doubt::journalFile());
            QVERIFY(f.open(QIODevice::ReadWrite));
            QByteArray bytes = f.readAll();
            for (const qsizetype at : {qsizetype(60), bytes.size() / 2 + 60}) bytes[at] = char(bytes[at] ^ 0x5a);
            QVERIFY(f.seek(0) && f.write(bytes) == bytes.size());
            f.close();
            core::doubt::resetHeld();
            QVERIFY2(core::doubt::journalRefusal().contains(QStringLiteral("已损坏")), qPrintable(core::doubt::journalRefusal()));
        } else {
            QVERIFY(QDir().mkpath(core::doubt::journalFile()));
        }
        const QByteArray damaged = readWhole(core::doubt::journalFile());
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
        QCOMPARE(readWhole(core::doubt::journalFile()), damaged);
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
        settledAsTheLineDrops(desk, payCash("20"));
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
    // till's bill in doubt along: the copy leaves it alone and settles its own sale. Restored
    // onto another disk, a folder is the same till under a new id: the program's start names
    // the bill and asks whether it is this till's. Yes: the same sale typed again is named as
    // saved; no: the folder drops its copy of it and the sale goes ahead.
    void copiedFolderLeavesTheOtherTillsBill_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("start");
        const QList<std::pair<AtStart, const char*>> starts = {
            {AtStart::NotAsked, "copied"}, {AtStart::Ours, "restored, this till's"}, {AtStart::NotOurs, "asked, another till's"}};
        for (const Kind kind : {Kind::Retail, Kind::Checkout})
            for (const auto& [start, name] : starts)
                QTest::newRow(qPrintable(QString("%1, %2").arg(kind == Kind::Retail ? "retail" : "checkout", name)))
                    << kind << int(start);
    }
    void copiedFolderLeavesTheOtherTillsBill()
    {
        QFETCH(Kind, kind);
        QFETCH(int, start);
        const AtStart atStart = AtStart(start);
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
        const QString first = text("select lsh from " + QString(kind == Kind::Retail ? "mat_xchumt" : "Vip_JZMt"));
        if (atStart != AtStart::NotAsked) {
            answers->clear();
            answers->answers << (atStart == AtStart::Ours ? ui::Answer::Yes : ui::Answer::No);
            core::doubt::askOtherTills();
            QCOMPARE(answers->texts().size(), 1);
            QVERIFY2(answers->lastText().contains(QStringLiteral("金额 ") + (kind == Kind::Retail ? "12.49" : "9.99")),
                     qPrintable(answers->lastText()));
            QCOMPARE(answers->shown.last().buttons, ui::Buttons::YesNo);
            QCOMPARE(journalEntries().size(), atStart == AtStart::Ours ? 1 : 0);
            // Taken or dropped: nothing is left to ask about at the next start.
            answers->clear();
            core::doubt::askOtherTills();
            QCOMPARE(answers->texts(), QStringList{});
        }

        AnyDesk again(kind);
        again.sale();
        answers->clear();
        answers->dialogs << payCash("20");
        again.key(Qt::Key_F2);
        if (atStart == AtStart::Ours) {
            QCOMPARE(again.bills(), 1);
            QCOMPARE(answers->texts().size(), 1);
            QVERIFY2(answers->lastText().startsWith(first + kSavedBefore + kSameSale), qPrintable(answers->lastText()));
            QCOMPARE(journalEntries(), QStringList{});
            return;
        }
        QCOMPARE(answers->texts(), QStringList{});
        QCOMPARE(again.bills(), 2);
        // Still the other till's, in the copy as in its own folder; dropped from the copy when
        // the cashier said so.
        QCOMPARE(journalEntries().size(), atStart == AtStart::NotAsked ? 1 : 0);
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
    // A saved bill's crossing-out is written without its flush (one flush a bill, the note ahead of
    // it): lost in a power cut, the file as the cut leaves it (the crossing-out torn, the note of
    // the bill standing) makes the next start find the bill saved, said as such once, the next
    // sale (another one) saved, nothing doubled and no money kept as unbilled.
    void crossingOutLostWithThePower_data() { eachDesk(); }
    void crossingOutLostWithThePower()
    {
        QFETCH(Kind, kind);
        auto desk = std::make_unique<AnyDesk>(kind);
        for (int bill = 0; bill < 2; ++bill) {
            const quint64 flushes = nolink::slotFlushes();
            desk->sale();
            answers->dialogs << payCash("20");
            desk->key(Qt::Key_F2);
            QCOMPARE(answers->texts(), QStringList{});
            // One flush a bill, the note ahead of it (the first bill's may flush what it found).
            if (bill == 1) QCOMPARE(int(nolink::slotFlushes() - flushes), 1);
        }
        QCOMPARE(desk->bills(), 2);
        QCOMPARE(journalEntries(), QStringList{});
        const QString table = desk->table();
        const QString second = text("select lsh from " + table + " order by lsh desc");
        const QString key = db::text(db::scalar("select AttemptKey from " + table + " where lsh = :l", {{"l", second}}));
        desk.reset();
        QVERIFY(qrtest::tearNewerSlot(core::doubt::journalFile()));
        QCOMPARE(journalEntries(), QStringList{table + "|" + db::identity() + "|" + key});
        restartProgram();
        AnyDesk again(kind);
        again.otherSale();
        answers->dialogs << payCash("20");
        again.key(Qt::Key_F2);
        // Said once (the checkout desk also asks whether its item is to be added again).
        const QStringList said = answers->texts().filter(QStringLiteral("保存"));
        QVERIFY2(said.size() == 1 && said[0].startsWith(QStringLiteral("上一张单据 ") + second + QStringLiteral(" 已经保存。")),
                 qPrintable(answers->texts().join('|')));
        QCOMPARE(again.bills(), 3);
        QCOMPARE(db::scalar("select count(*) from " + table + " where AttemptKey = :k", {{"k", key}}).toInt(), 1);
        QCOMPARE(count("select count(*) from pos_nobill"), 0);
        QCOMPARE(journalEntries(), QStringList{});
    }

    // The note of a bill is flushed while the bill's statements go out. Held on its way, the
    // statements go out meanwhile, and neither the bill's COMMIT nor another write of the file
    // goes out before it is answered, whatever ends the bill: committed, a statement refused and
    // rolled back (its crossing-out flushed), the COMMIT's answer lost with the server away (the
    // bill kept in doubt, written down, and again as tried). The flushes a bill as before.
    void noteOnDiskBeforeTheCommit_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<End>("end");
        QTest::addColumn<int>("flushes");
        for (const Kind kind : {Kind::Retail, Kind::Checkout}) {
            const QString desk = kind == Kind::Retail ? "retail" : "checkout";
            QTest::newRow(qPrintable(desk + ", committed")) << kind << End::Committed << 1;
            QTest::newRow(qPrintable(desk + ", refused, rolled back")) << kind << End::Refused << 2;
            QTest::newRow(qPrintable(desk + ", COMMIT's answer lost")) << kind << End::AnswerLost << 2;
        }
    }
    void noteOnDiskBeforeTheCommit()
    {
        QFETCH(Kind, kind);
        QFETCH(End, end);
        QFETCH(int, flushes);
        AnyDesk desk(kind);
        QVERIFY(core::doubt::journalWritable());
        if (end == End::Refused) {
            const QString lines = desk.retail() ? "mat_xchudt" : "vip_jzdt";
            if (qrtest::onPostgres()) {
                db::execute("create function t_no_lines() returns trigger language plpgsql as "
                            "$$ begin raise exception 'bill lines are frozen'; end $$");
                db::execute("create trigger t_no_lines before insert on " + lines + " for each row execute function t_no_lines()");
            } else {
                db::execute("create trigger t_no_lines before insert on " + lines +
                            " begin select raise(abort, 'bill lines are frozen'); end");
            }
        }
        desk.sale();
        std::optional<Faults> faults;
        if (end == End::AnswerLost) faults.emplace(true);
        const quint64 before = nolink::slotFlushes();
        {
            const HeldFlush flush(desk.table(), false);
            answers->dialogs << payCash("20");
            desk.key(Qt::Key_F2);
            QVERIFY(flush.held);
            QVERIFY2(flush.sentWhileHeld > 0, qPrintable(QString::number(flush.sentWhileHeld)));
            QCOMPARE(flush.commitsWhileHeld.load(), 0);
            QVERIFY(flush.noteStood);
        }
        QCOMPARE(int(nolink::slotFlushes() - before), flushes);
        const QStringList said = answers->texts();
        switch (end) {
        case End::Committed:
            QCOMPARE(said, QStringList{});
            QCOMPARE(desk.bills(), 1);
            QCOMPARE(journalEntries(), QStringList{});
            break;
        case End::Refused:
            QVERIFY2(anyContains(said, "bill lines are frozen"), qPrintable(said.join('|')));
            QCOMPARE(desk.bills(), 0);
            QCOMPARE(journalEntries(), QStringList{});
            break;
        case End::AnswerLost:
            QVERIFY2(anyContains(said, kUnknown) && anyContains(said, kPromise), qPrintable(said.join('|')));
            QVERIFY2(!anyContains(said, kOnlyHere), qPrintable(said.join('|')));
            QCOMPARE(journalEntries().size(), 1);
            faults.reset();
            answers->clear();
            desk.key(Qt::Key_F2);
            QCOMPARE(answers->texts(), QStringList{text("select lsh from " + desk.table()) + " 已经保存"});
            QCOMPARE(desk.bills(), 1);
            QCOMPARE(journalEntries(), QStringList{});
            break;
        }
    }

    // A note whose flush fails is a note that could not be written: a committed bill says
    // nothing; a lost answer is said as kept by this program alone, naming the file, and the
    // bill is not dropped until the server has answered for it.
    void failedFlushIsANoteNotWritten_data() { eachDeskAnd("lost", "committed", "COMMIT's answer lost"); }
    void failedFlushIsANoteNotWritten()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, lost);
        AnyDesk desk(kind);
        QVERIFY(core::doubt::journalWritable());
        desk.sale();
        std::optional<Faults> faults;
        if (lost) faults.emplace(true);
        {
            const HeldFlush flush(desk.table(), true);
            answers->dialogs << payCash("20");
            desk.key(Qt::Key_F2);
            QVERIFY(flush.held);
            QCOMPARE(flush.commitsWhileHeld.load(), 0);
        }
        if (!lost) {
            QCOMPARE(answers->texts(), QStringList{});
            QCOMPARE(desk.bills(), 1);
            QCOMPARE(journalEntries(), QStringList{});
            return;
        }
        QVERIFY2(anyContains(answers->texts(), kUnknown), qPrintable(answers->texts().join('|')));
        QVERIFY2(anyContains(answers->texts(), core::doubt::journalFile()), qPrintable(answers->texts().join('|')));
        QVERIFY2(anyContains(answers->texts(), kOnlyHere), qPrintable(answers->texts().join('|')));
        QVERIFY2(!anyContains(answers->texts(), kPromise), qPrintable(answers->texts().join('|')));
        answers->clear();
        desk.key(Qt::Key_F5);
        QVERIFY(desk.w->isVisible());
        QCOMPARE(desk.items(), desk.sold());
        QVERIFY2(anyContains(answers->texts(), core::doubt::journalFile()), qPrintable(answers->texts().join('|')));
        faults.reset();
        answers->clear();
        desk.key(Qt::Key_F5);
        QCOMPARE(answers->texts(), QStringList{text("select lsh from " + desk.table()) + " 已经保存"});
        QCOMPARE(desk.bills(), 1);
        QCOMPARE(desk.items(), QStringList{});
    }

    // ---- the line held, cut or let go: through the test relay (PostgreSQL) ----

    // A COMMIT whose answer does not come (held in the line, the server out of reach): the desk
    // says that it waits for the server and is painted meanwhile, gives the answer up within the
    // bound the keep-alive sets with the outcome unknown, and asks that the customer is not rung
    // again at another desk. The line back, the retry names the bill, saved once.
    void commitHeldOnALiveDesk_data() { eachDesk(); }
    void commitHeldOnALiveDesk()
    {
        QFETCH(Kind, kind);
        if (!qrtest::onPostgres()) QSKIP("the line to a server: PostgreSQL");
        RelayedLine line;
        QVERIFY(line.opened);
        AnyDesk desk(kind);
        desk.sale();
        holdTheBillsCommit(*line.relay, desk.table());
        const auto [ms, shown, painted] = settleWatched(desk);
        QCOMPARE(shown, kWaitServer);
        QVERIFY(painted);
        QVERIFY2(ms >= 4000 && ms < 9000, qPrintable(QString::number(ms)));
        QVERIFY2(anyContains(answers->texts(), kUnknown), qPrintable(answers->texts().join('|')));
        QVERIFY2(anyContains(answers->texts(), kNotElsewhere), qPrintable(answers->texts().join('|')));
        QVERIFY(!ui::lockWaitNotice());
        QCOMPARE(desk.items(), desk.sold());

        // The held COMMIT reaches the server, and the line is back.
        line.relay->letGo();
        line.relay->refuse(false);
        QVERIFY(line.landed(desk.table(), 1));
        answers->clear();
        desk.key(Qt::Key_F2);
        QCOMPARE(answers->texts(), QStringList{text("select lsh from " + desk.table()) + " 已经保存"});
        QCOMPARE(desk.bills(), 1);
        QCOMPARE(desk.items(), QStringList{});
    }

    // A COMMIT the server takes 6 s over (a deferred check), past the 4 s bound. With the line
    // working the desk asks on a second connection, finds its session still in the COMMIT and
    // waits on, saying so and painted: the bill is saved, once. With new connections refused
    // (the server out of reach) it is given up within the bound as unknown, lands, and the
    // retry names the bill, saved once.
    void slowCommitWaitedForWhileTheServerWorks_data() { eachDeskAnd("reachable", "out of reach", "reachable"); }
    void slowCommitWaitedForWhileTheServerWorks()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, reachable);
        if (!qrtest::onPostgres()) QSKIP("the line to a server: PostgreSQL");
        const QString table = kind == Kind::Retail ? "mat_xchumt" : "Vip_JZMt";
        db::execute("create function slow_commit() returns trigger language plpgsql as "
                    "'begin perform pg_sleep(6); return null; end'");
        db::execute("create constraint trigger slow_commit after insert on " + table +
                    " deferrable initially deferred for each row execute function slow_commit()");
        RelayedLine line;
        QVERIFY(line.opened);
        AnyDesk desk(kind);
        desk.sale();
        if (!reachable) atTheBillsCommit(desk.table(), false, [relay = line.relay.get()] { relay->refuse(true); });
        const auto [ms, shown, painted] = settleWatched(desk);
        QCOMPARE(shown, kWaitServer);
        QVERIFY(painted);
        QVERIFY(!ui::lockWaitNotice());
        if (reachable) {
            QVERIFY2(ms >= 6000 && ms < 9000, qPrintable(QString::number(ms)));
            QVERIFY2(!anyContains(answers->texts(), kUnknown), qPrintable(answers->texts().join('|')));
            QCOMPARE(line.seen("select count(*) from " + table), 1);
        } else {
            QVERIFY2(ms >= 4000 && ms < 9000, qPrintable(QString::number(ms)));
            QVERIFY2(anyContains(answers->texts(), kUnknown), qPrintable(answers->texts().join('|')));
            QCOMPARE(desk.items(), desk.sold());
            line.relay->refuse(false);
            QVERIFY(line.landed(table, 1));
            answers->clear();
            desk.key(Qt::Key_F2);
            QCOMPARE(answers->texts(), QStringList{text("select lsh from " + table) + " 已经保存"});
        }
        QCOMPARE(desk.bills(), 1);
        QCOMPARE(desk.items(), QStringList{});
    }

    // The bill given up as unknown is dropped (F5, 是) while the line is down. Its COMMIT was
    // lost with the line, or reached the server after all. The next customer's sale asks for it
    // first and says either way, with its number (none yet: a new bill), amount and time: not
    // saved, the money taken has no bill and the day's takings show it; saved, with the time it
    // landed. The next sale is saved once.
    void droppedAttemptIsToldEitherWay_data() { eachDeskAnd("landed", "its COMMIT lost", "its COMMIT landed"); }
    void droppedAttemptIsToldEitherWay()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, landed);
        if (!qrtest::onPostgres()) QSKIP("the line to a server: PostgreSQL");
        RelayedLine line;
        QVERIFY(line.opened);
        AnyDesk desk(kind);
        desk.sale();
        holdTheBillsCommit(*line.relay, desk.table());
        settleInDoubt(desk);
        answers->answers << ui::Answer::Yes;
        desk.key(Qt::Key_F5);
        QVERIFY2(anyContains(answers->texts(), kAskedAway), qPrintable(answers->texts().join('|')));
        QDateTime letGoAt;
        if (landed) {
            // Held a while more: the time the desk names is not the COMMIT's.
            QThread::msleep(1500);
            letGoAt = QDateTime::currentDateTime();
            line.relay->letGo();
            QVERIFY(line.landed(desk.table(), 1));
        } else {
            line.relay->cut();
        }
        line.relay->refuse(false);
        // The line back, F5 begins the next customer's bill.
        desk.key(Qt::Key_F5);
        QCOMPARE(desk.items(), QStringList{});
        const QString first = landed ? text("select lsh from " + desk.table()) : QString();
        const QString today = QDate::currentDate().toString("yyyy-MM-dd");

        desk.otherSale();
        QCOMPARE(desk.items(), desk.otherSold());
        answers->clear();
        answers->dialogs << payCash("50");
        desk.key(Qt::Key_F2);
        QCOMPARE(answers->texts().size(), 1);
        const QString said = answers->lastText();
        QCOMPARE(desk.bills(), landed ? 2 : 1);
        QCOMPARE(desk.items(), QStringList{});
        const pos::daycarry::Criteria day{.site = "S01", .from = QDate::currentDate(), .to = QDate::currentDate()};
        const QList<pos::daycarry::Row> rows = pos::daycarry::carryOver(day);
        QCOMPARE(rows.size(), 1);
        if (landed) {
            QVERIFY2(said.startsWith(QStringLiteral("上一张单据 ") + first + QStringLiteral(" 已经保存。（它在 ") + today),
                     qPrintable(said));
            QVERIFY2(said.endsWith(QStringLiteral(" 结算。）")), qPrintable(said));
            // Said as the settlement's time, which came before the relay let the COMMIT go.
            const QDateTime settled = QDateTime::fromString(said.section(QStringLiteral("（它在 "), 1).left(19),
                                                            QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            QVERIFY2(settled.isValid() && settled.addSecs(5) <= letGoAt, qPrintable(said + " / " + letGoAt.toString()));
            QCOMPARE(count("select count(*) from pos_nobill"), 0);
            QCOMPARE(rows[0].figures.value("wdM"), Fixed());
            return;
        }
        QVERIFY2(said.startsWith(QStringLiteral("上一张单据（还没有单号，金额 ") + desk.amountDue() + "，" + today),
                 qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("没有保存，收到的钱没有单据。")), qPrintable(said));
        // The one bill is the next customer's.
        QCOMPARE(number("select " + QString(desk.retail() ? "hjje" : "totalM") + " from " + desk.table()),
                 Fixed::fromString(desk.retail() ? "9.99" : "19.98"));
        QCOMPARE(rows[0].figures.value("wdM"), Fixed::fromString(desk.amountDue()));
        const QList<ledger::DetailRow> behind = pos::daycarry::detail(day, "S01", QDate::currentDate(), "wdM");
        QCOMPARE(behind.size(), 1);
        QCOMPARE(behind[0].kind, QStringLiteral("未开单收款"));
        // Told once: the sale after it is saved without a word.
        desk.otherSale();
        answers->clear();
        answers->dialogs << payCash("50");
        desk.key(Qt::Key_F2);
        QCOMPARE(answers->texts(), QStringList{});
        QCOMPARE(desk.bills(), 2);
        QCOMPARE(count("select count(*) from pos_nobill"), 1);
    }

    // Whatever road learns that a bill the desk took money for was not saved, the same is done:
    // said with "还没有单号", the amount and the day; at the bill still on screen the cashier is
    // offered to save it again as it was tried, and at the same goods typed again asked whether
    // it is that sale; otherwise (or answered no) the money is kept as unbilled for 日结转. The
    // bills before and after, the words and pos_nobill, at both desks, on either engine (the
    // COMMIT lost in the test relay on PostgreSQL).
    void everyRoadToAnUnsavedBill_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<Road>("road");
        const QList<std::pair<Road, const char*>> roads = {
            {Road::F5SavedAgain, "F5, saved again"},
            {Road::F5Dropped, "F5, dropped"},
            {Road::EscDropped, "Esc, dropped"},
            {Road::CloseDropped, "close button, dropped"},
            {Road::NextSale, "the next sale"},
            {Road::SameGoodsSameCustomer, "the same goods, that sale typed again"},
            {Road::SameGoodsAnotherCustomer, "the same goods, another customer"},
            {Road::Restart, "a start that finds it"},
            {Road::AnotherTill, "another till id taken"}};
        for (const Kind kind : {Kind::Retail, Kind::Checkout})
            for (const auto& [road, name] : roads)
                QTest::newRow(qPrintable(QString("%1, %2").arg(kind == Kind::Retail ? "retail" : "checkout", name)))
                    << kind << road;
    }
    void everyRoadToAnUnsavedBill()
    {
        QFETCH(Kind, kind);
        QFETCH(Road, road);
        LostOnItsWay lost;
        QVERIFY(lost.ready());
        const QString from = qrtest::programDir();
        std::unique_ptr<QTemporaryDir> copy;
        const auto home = qScopeGuard([&] {
            if (copy) paths::setProgramDir(from);
        });
        auto desk = std::make_unique<AnyDesk>(kind);
        const QString table = desk->table();
        const QString amount = desk->amountDue();
        desk->sale();
        lost.arm(table);
        settleInDoubt(*desk);
        const QString facts = QStringLiteral("（还没有单号，金额 ") + amount + "，" + QDate::currentDate().toString("yyyy-MM-dd");
        const auto unbilled = [] { return count("select count(*) from pos_nobill"); };

        if (road == Road::F5SavedAgain || road == Road::F5Dropped || road == Road::EscDropped || road == Road::CloseDropped) {
            lost.back();
            QCOMPARE(desk->bills(), 0);
            answers->answers << (road == Road::F5SavedAgain ? ui::Answer::Yes : ui::Answer::No);
            if (road == Road::EscDropped) desk->key(Qt::Key_Escape);
            else if (road == Road::CloseDropped) desk->w->close();
            else desk->key(Qt::Key_F5);
            qrtest::settle();
            const QString said = answers->texts().value(0);
            QVERIFY2(said.startsWith(QStringLiteral("当前单据") + facts), qPrintable(said));
            QVERIFY2(said.contains(kNotSavedAsked), qPrintable(said));
            QCOMPARE(answers->shown.first().buttons, ui::Buttons::YesNo);
            QVERIFY(desk->w->isVisible() == (road == Road::F5SavedAgain || road == Road::F5Dropped));
            if (road == Road::F5SavedAgain) {
                // Its number said as the retry says it.
                QCOMPARE(answers->texts().mid(1), QStringList{text("select lsh from " + table) + " 已经保存"});
                QCOMPARE(desk->bills(), 1);
                QCOMPARE(number("select " + QString(desk->retail() ? "hjje" : "totalM") + " from " + table),
                         Fixed::fromString(amount));
                QCOMPARE(unbilled(), 0);
                QCOMPARE(desk->items(), QStringList{});
                QCOMPARE(journalEntries(), QStringList{});
                return;
            }
            QCOMPARE(desk->bills(), 0);
            QCOMPARE(unbilled(), 1);
            QCOMPARE(number("select amount from pos_nobill"), Fixed::fromString(amount));
            // Told once: the next customer's sale is saved without a word.
            if (!desk->w->isVisible()) desk = std::make_unique<AnyDesk>(kind);
            QCOMPARE(desk->items(), QStringList{});
            desk->otherSale();
            answers->clear();
            answers->dialogs << payCash("50");
            desk->key(Qt::Key_F2);
            QVERIFY2(answers->texts().isEmpty(), qPrintable(answers->texts().join('|')));
            QCOMPARE(desk->bills(), 1);
            QCOMPARE(unbilled(), 1);
            return;
        }

        // Left while the outcome is still unknown (dropped, or the program ended): learnt at the
        // next bill.
        if (road == Road::Restart || road == Road::AnotherTill) {
            desk.reset();   // killed: nothing is asked
        } else {
            answers->clear();
            answers->answers << ui::Answer::Yes;
            desk->key(Qt::Key_F5);
            QVERIFY2(anyContains(answers->texts(), kAskedAway), qPrintable(answers->texts().join('|')));
            QVERIFY2(anyContains(answers->texts(), kNotElsewhere), qPrintable(answers->texts().join('|')));
        }
        lost.back();
        if (road == Road::AnotherTill) {
            // The folder restored onto another disk: a new till id, the entry taken as this till's.
            copy = std::make_unique<QTemporaryDir>();
            QVERIFY(copy->isValid());
            for (const QString& name : QDir(from).entryList(QDir::Files))
                QVERIFY(QFile::copy(from + "/" + name, copy->filePath(name)));
            paths::setProgramDir(copy->path());
            restartProgram();
            answers->clear();
            answers->answers << ui::Answer::Yes;
            core::doubt::askOtherTills();
            QCOMPARE(answers->texts().size(), 1);
        } else if (road == Road::Restart) {
            restartProgram();
        }
        if (!desk) desk = std::make_unique<AnyDesk>(kind);
        else desk->key(Qt::Key_F5);
        QCOMPARE(desk->items(), QStringList{});
        QCOMPARE(desk->bills(), 0);

        const bool sameGoods = road == Road::SameGoodsSameCustomer || road == Road::SameGoodsAnotherCustomer;
        if (sameGoods) desk->sale();
        else desk->otherSale();
        answers->clear();
        if (sameGoods) answers->answers << (road == Road::SameGoodsSameCustomer ? ui::Answer::Yes : ui::Answer::No);
        answers->dialogs << payCash("50");
        desk->key(Qt::Key_F2);
        QVERIFY2(answers->texts().size() == 1, qPrintable(answers->texts().join('|')));
        const QString said = answers->lastText();
        QVERIFY2(said.startsWith(QStringLiteral("上一张单据") + facts), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("没有保存，收到的钱没有单据。")), qPrintable(said));
        if (sameGoods) {
            QVERIFY2(said.contains(QStringLiteral("当前单据与它的内容相同：是同一位顾客的这笔销售重新录入吗？")), qPrintable(said));
            QCOMPARE(answers->shown.last().buttons, ui::Buttons::YesNo);
        } else {
            QVERIFY2(said.contains(QStringLiteral("这笔钱记入日结账的“未开单收款”，交班时请核对。当前单据照常保存。")),
                     qPrintable(said));
        }
        QCOMPARE(desk->bills(), 1);
        QCOMPARE(desk->items(), QStringList{});
        const bool kept = road != Road::SameGoodsSameCustomer;
        QCOMPARE(unbilled(), kept ? 1 : 0);
        if (kept) QCOMPARE(number("select amount from pos_nobill"), Fixed::fromString(amount));
        QCOMPARE(journalEntries(), QStringList{});
        const pos::daycarry::Criteria day{.site = "S01", .from = QDate::currentDate(), .to = QDate::currentDate()};
        const QList<pos::daycarry::Row> rows = pos::daycarry::carryOver(day);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].figures.value("wdM"), kept ? Fixed::fromString(amount) : Fixed());
    }

    // The COMMIT held, and every new connection taken and never answered (a line that swallows
    // packets): the desk's words still come within the bound (four keep-alive periods for the
    // answer, then at most 5 s of asking, with the program's own pauses) and the window is
    // painted all the while.
    void silentLineKeepsTheBound_data() { eachDesk(); }
    void silentLineKeepsTheBound()
    {
        QFETCH(Kind, kind);
        if (!qrtest::onPostgres()) QSKIP("the line to a server: PostgreSQL");
        db::fault::shortLearnPauses(false);
        RelayedLine line;
        QVERIFY(line.opened);
        AnyDesk desk(kind);
        desk.sale();
        qrtest::Relay* relay = line.relay.get();
        atTheBillsCommit(desk.table(), false, [relay] {
            relay->hold();
            relay->silent(true);
        });
        answers->dialogs << payCash("20");
        QElapsedTimer waited;
        qint64 gap = 0;
        {
            WaitWatch watch(desk.grid()->viewport());
            waited.start();
            desk.key(Qt::Key_F2);
            gap = watch.longestWithoutPaint();
            QCOMPARE(watch.seen(), kWaitServer);
        }
        const qint64 ms = waited.elapsed();
        QVERIFY2(ms >= 4000 && ms < 11000, qPrintable(QString::number(ms)));
        QVERIFY2(gap < 1000, qPrintable(QString::number(gap)));
        QVERIFY2(anyContains(answers->texts(), kUnknown), qPrintable(answers->texts().join('|')));
        QVERIFY2(anyContains(answers->texts(), kNotElsewhere), qPrintable(answers->texts().join('|')));
        QVERIFY(!ui::lockWaitNotice());
        QCOMPARE(line.seen("select count(*) from " + desk.table()), 0);

        // The line back with the COMMIT lost: the retry saves the bill once.
        relay->silent(false);
        relay->cut();
        answers->clear();
        desk.key(Qt::Key_F2);
        QCOMPARE(desk.bills(), 1);
        QCOMPARE(desk.items(), QStringList{});
    }

    // The line goes silent at one statement of the settlement (the relay keeps the desk's bytes
    // from the packet that names it on; new connections pass, so the desk can ask): however far
    // the bill had come, the desk gives up within the bound (four keep-alive periods, 4 s here),
    // saying meanwhile that it waits for the server. Silent before the COMMIT went out, or with
    // the COMMIT itself held, the bill is not saved, said so, and stays on the desk; silent after
    // the COMMIT was answered, the bill is stored once and named as saved.
    void silentLineAtEachStatement_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QByteArray>("at");   // a statement's words; "@commit": the bill's COMMIT, "@after": after its answer
        QTest::addColumn<bool>("saved");
        const struct {
            Kind kind;
            const char *name, *at;
            bool saved;
        } rows[] = {
            {Kind::Retail, "before BEGIN", "BEGIN", false},
            {Kind::Retail, "after the header", kLines, false},
            {Kind::Retail, "after the lock", kWrites, false},
            {Kind::Retail, "the COMMIT", "@commit", false},
            {Kind::Retail, "after the COMMIT", "@after", true},
            {Kind::Checkout, "after the header", kLines, false},
            {Kind::Checkout, "after the COMMIT", "@after", true},
        };
        for (const auto& r : rows)
            QTest::newRow(qPrintable(QString("%1, %2").arg(r.kind == Kind::Retail ? "retail" : "checkout", r.name)))
                << r.kind << QByteArray(r.at) << r.saved;
    }
    void silentLineAtEachStatement()
    {
        QFETCH(Kind, kind);
        QFETCH(QByteArray, at);
        QFETCH(bool, saved);
        if (!qrtest::onPostgres()) QSKIP("the line to a server: PostgreSQL");
        RelayedLine line;
        QVERIFY(line.opened);
        AnyDesk desk(kind);
        desk.sale();
        qrtest::Relay* relay = line.relay.get();
        if (at == "@commit" || at == "@after") atTheBillsCommit(desk.table(), at == "@after", [relay] { relay->hold(); });
        else relay->holdAt(at);
        const Watched settled = settleWatched(desk);
        const qint64 ms = settled.ms;
        const QString shown = settled.shown;
        if (at != "@commit" && at != "@after") QVERIFY2(relay->heldAtText(), "the statement never went out");
        QCOMPARE(shown, kWaitServer);
        QVERIFY2(ms >= 3500 && ms < 6000, qPrintable(QString::number(ms)));
        QVERIFY(!ui::lockWaitNotice());
        QCOMPARE(line.seen("select count(*) from " + desk.table()), saved ? 1 : 0);
        if (saved) {
            const QString number = line.past("select lsh from " + desk.table()).toString().trimmed();
            QCOMPARE(answers->texts(), QStringList{number + kSavedAway});
            QCOMPARE(journalEntries(), QStringList{});
        } else {
            QCOMPARE(answers->texts(), QStringList{kLost});
            QCOMPARE(desk.items(), desk.sold());
        }
        if (kind == Kind::Retail) QCOMPARE(line.past("select num from mat_kc where matno = 'G1'").toInt(), saved ? 99 : 100);

        // The line back: an unsaved bill is settled once, a saved one is left for the next.
        relay->cut();
        relay->letGo();
        answers->clear();
        answers->dialogs << payCash("20");
        desk.key(saved ? Qt::Key_F5 : Qt::Key_F2);
        QCOMPARE(desk.bills(), 1);
        QCOMPARE(desk.items(), QStringList{});
    }

    // A recharge whose line goes silent at its row, or at its COMMIT: the window gives up within
    // the bound, says nothing was done, and the card is as it was; the note of it is crossed out.
    // The same recharge made again is stored once.
    void silentLineUnderARecharge_data()
    {
        QTest::addColumn<QByteArray>("at");
        QTest::newRow("at its row") << QByteArray("insert into Vip_Cz");
        QTest::newRow("its COMMIT") << QByteArray("@commit");
    }
    void silentLineUnderARecharge()
    {
        QFETCH(QByteArray, at);
        if (!qrtest::onPostgres()) QSKIP("the line to a server: PostgreSQL");
        RelayedLine line;
        QVERIFY(line.opened);
        const std::unique_ptr<TfrmVip_CZ> w = rechargeTyped("100");
        QVERIFY(w);
        qrtest::Relay* relay = line.relay.get();
        if (at == "@commit") atTheBillsCommit("Vip_Cz", false, [relay] { relay->hold(); });
        else relay->holdAt(at);
        QElapsedTimer waited;
        waited.start();
        qrtest::clickTool(w.get(), "SpeedButtonAdd");
        const qint64 ms = waited.elapsed();
        QVERIFY2(ms >= 3500 && ms < 6000, qPrintable(QString::number(ms)));
        QCOMPARE(answers->texts(), QStringList{kLost});
        QCOMPARE(line.seen("select count(*) from Vip_Cz"), 0);
        QCOMPARE(Fixed::fromVariant(line.past("select Cardvalue from Vip_Cardinfo where card_id = 'V1'")), Fixed(200));
        QCOMPARE(journalEntries(), QStringList{});

        relay->cut();
        relay->letGo();
        answers->clear();
        qrtest::clickTool(w.get(), "SpeedButtonAdd");
        QVERIFY2(answers->texts().contains("充值成功！"), qPrintable(answers->texts().join('|')));
        QCOMPARE(count("select count(*) from Vip_Cz"), 1);
        QCOMPARE(number("select Cardvalue from Vip_Cardinfo where card_id = 'V1'"), Fixed(300));
    }

    // Card money moved at any window, its answer lost at the COMMIT which the server commits: the
    // till killed while the COMMIT is in the line (PostgreSQL), or the server away while the
    // answer is asked for (embedded). The move was written down beside data.dat before its
    // COMMIT; after the restart the till's next write first learns it was saved and says so,
    // the same document is not moved twice, and the same batch recharge typed again is stored
    // only when it is made once more.
    void cardMoneyInDoubtAtAnyWindow_data()
    {
        QTest::addColumn<Mover>("mover");
        QTest::newRow("retail bill audited (paid by card)") << Mover::RetailAudit;
        QTest::newRow("retail bill un-audited (refund to card)") << Mover::RetailUnAudit;
        QTest::newRow("checkout bill audited") << Mover::CheckoutAudit;
        QTest::newRow("checkout bill un-audited") << Mover::CheckoutUnAudit;
        QTest::newRow("gifts redeemed by points") << Mover::RedemptionAudit;
        QTest::newRow("redemption un-audited") << Mover::RedemptionUnAudit;
        QTest::newRow("batch recharge") << Mover::BatchRecharge;
    }
    void cardMoneyInDoubtAtAnyWindow()
    {
        QFETCH(Mover, mover);
        seedCardMovers();
        std::unique_ptr<RelayedLine> line;
        if (qrtest::onPostgres()) {
            line = std::make_unique<RelayedLine>();
            QVERIFY(line->opened);
        }
        const QString lsh = cardDocument(mover);
        QVERIFY(mover == Mover::BatchRecharge || !lsh.isEmpty());
        QCOMPARE(cardNow(), cardAfter(mover, 0));
        const int ledger = count("select count(*) from Vip_CardLedger");
        if (line) {
            const QString why = killedWithItsCommitHeld(*line, {"--relayed-card-move", QString::number(int(mover)), lsh});
            QVERIFY2(why.isEmpty(), qPrintable(why));
            QCOMPARE(journalEntries().size(), 1);
            QVERIFY(journalEntries().value(0).startsWith(core::doubt::kMoneyNote + "|"));
            // The server commits what was on its way.
            line->relay->letGo();
            QVERIFY(line->landed("Vip_CardLedger", ledger + 1));
            qrtest::waitForKilledSessions();
        } else {
            const Faults lost(true);
            QVERIFY2(moveOnCard(mover, lsh).contains(kUnknown), "the outcome was not said unknown");
            QCOMPARE(journalEntries().size(), 1);
            QVERIFY(journalEntries().value(0).startsWith(core::doubt::kMoneyNote + "|"));
            lost.back();
        }
        restartProgram();
        answers->clear();
        QCOMPARE(cardNow(), cardAfter(mover, 1));
        const QString number = text("select coalesce(nullif(lsh, ''), kind) from Vip_CardLedger order by ord desc limit 1");

        // The same write again.
        const QString again = moveOnCard(mover, lsh);
        QCOMPARE(journalEntries(), QStringList{});
        QCOMPARE(cardNow(), cardAfter(mover, 1));
        if (mover == Mover::BatchRecharge) {
            // Named with the number it was saved under, and nothing more said.
            QVERIFY2(again.startsWith(number + kSavedBefore), qPrintable(again));
            QCOMPARE(answers->texts(), QStringList{});
            QCOMPARE(count("select count(*) from Vip_Cz"), 1);
            // Made once more on purpose: a second recharge.
            QCOMPARE(moveOnCard(mover, lsh), QString());
            QCOMPARE(count("select count(*) from Vip_Cz"), 2);
            QCOMPARE(cardNow(), cardAfter(mover, 2));
        } else {
            // The document's own refusal, and the earlier move said saved.
            QVERIFY2(!again.isEmpty(), "the document was moved twice");
            QCOMPARE(answers->texts().size(), 1);
            QVERIFY2(answers->lastText().startsWith(QStringLiteral("上一次的会员卡收付 ") + lsh + QStringLiteral(" 已经保存。")),
                     qPrintable(answers->lastText()));
        }
        QCOMPARE(count("select count(*) from Vip_CardLedger"), ledger + (mover == Mover::BatchRecharge ? 2 : 1));
    }

    // The move lost before its COMMIT reached the server: the next write says it was not done, and
    // goes ahead; the card moved once.
    void cardMoneyNotDoneIsSaidAtTheNextWrite()
    {
        seedCardMovers();
        const QString lsh = cardDocument(Mover::RetailAudit);
        {
            const Faults lost(false);
            QVERIFY2(moveOnCard(Mover::RetailAudit, lsh).contains(kUnknown), "the outcome was not said unknown");
            QCOMPARE(journalEntries().size(), 1);
            lost.back();
        }
        restartProgram();
        answers->clear();
        QCOMPARE(cardNow(), cardAfter(Mover::RetailAudit, 0));
        QCOMPARE(moveOnCard(Mover::RetailAudit, lsh), QString());
        QCOMPARE(answers->texts().size(), 1);
        QVERIFY2(answers->lastText().startsWith(QStringLiteral("上一次的会员卡收付 ") + lsh), qPrintable(answers->lastText()));
        QVERIFY2(answers->lastText().contains(QStringLiteral("没有完成")), qPrintable(answers->lastText()));
        QCOMPARE(cardNow(), cardAfter(Mover::RetailAudit, 1));
        QCOMPARE(journalEntries(), QStringList{});
    }

    // A card move whose server stays away: the next write of the till, whatever it moves, is not
    // made while the earlier one's outcome cannot be learned, and says so.
    void cardMoneyUnknownHoldsTheNextWrite()
    {
        seedCardMovers();
        const QString first = cardDocument(Mover::RetailAudit);
        const QString second = cardDocument(Mover::RedemptionAudit);
        const Faults lost(true);
        QVERIFY(moveOnCard(Mover::RetailAudit, first).contains(kUnknown));
        const QString held = moveOnCard(Mover::RedemptionAudit, second);
        QVERIFY2(held.contains(QStringLiteral("无法确认上一次的会员卡收付是否已经完成")), qPrintable(held));
        QCOMPARE(journalEntries().size(), 1);
        lost.back();
        answers->clear();
        QCOMPARE(moveOnCard(Mover::RedemptionAudit, second), QString());
        QCOMPARE(answers->texts().size(), 1);
        QVERIFY2(answers->lastText().startsWith(QStringLiteral("上一次的会员卡收付 ") + first + QStringLiteral(" 已经保存。")),
                 qPrintable(answers->lastText()));
        QCOMPARE(cardNow(), QStringLiteral("190.01/93"));
        QCOMPARE(journalEntries(), QStringList{});
    }

    // A till killed while its recharge's COMMIT is on its way, which the server then commits: the
    // recharge was written down beside data.dat before its COMMIT, so after the restart the same
    // recharge typed again is named as saved and not stored a second time unasked; made once
    // more on purpose, it is a second recharge.
    void rechargeKilledAtItsCommitIsNotStoredTwice()
    {
        if (!qrtest::onPostgres()) QSKIP("a COMMIT outliving its program: PostgreSQL");
        RelayedLine line;
        QVERIFY(line.opened);
        const QString why = killedWithItsCommitHeld(line, {"--relayed-recharge", "100"});
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QCOMPARE(journalEntries().size(), 1);
        QVERIFY(journalEntries().value(0).startsWith("Vip_Cz|"));
        // The server commits what was on its way.
        line.relay->letGo();
        QVERIFY(line.landed("Vip_Cz", 1));
        qrtest::waitForKilledSessions();

        restartProgram();
        const std::unique_ptr<TfrmVip_CZ> w = rechargeTyped("100");
        QVERIFY(w);
        qrtest::clickTool(w.get(), "SpeedButtonAdd");
        const QString first = text("select lsh from Vip_Cz");
        QCOMPARE(answers->texts().size(), 1);
        QVERIFY2(answers->lastText().startsWith(first + kSavedBefore), qPrintable(answers->lastText()));
        QCOMPARE(count("select count(*) from Vip_Cz"), 1);
        QCOMPARE(number("select Cardvalue from Vip_Cardinfo where card_id = 'V1'"), Fixed(300));
        QCOMPARE(journalEntries(), QStringList{});

        // Made again on purpose: a second recharge.
        answers->clear();
        qrtest::clickTool(w.get(), "SpeedButtonAdd");
        QVERIFY2(answers->texts().contains("充值成功！"), qPrintable(answers->texts().join('|')));
        QCOMPARE(count("select count(*) from Vip_Cz"), 2);
        QCOMPARE(number("select Cardvalue from Vip_Cardinfo where card_id = 'V1'"), Fixed(400));
    }

    // A desk killed while its COMMIT is still in the line: the restarted desk's sale waits for
    // it, shown as a wait, and past the lock time-out says the true cause (an unended connection
    // of this desk may still write the last bill, at most IdleTimeout) and when to try again,
    // not a lost link. Once the COMMIT has landed the retyped sale is named as saved: one bill.
    void deadDesksCommitHeldPastTheLockTimeout_data() { eachDesk(); }
    void deadDesksCommitHeldPastTheLockTimeout()
    {
        QFETCH(Kind, kind);
        if (!qrtest::onPostgres()) QSKIP("a transaction open past its program: PostgreSQL");
        RelayedLine line;
        QVERIFY(line.opened);
        const QString table = kind == Kind::Retail ? "mat_xchumt" : "Vip_JZMt";
        const QString why = killedWithItsCommitHeld(line, {"--relayed-commit-desk", kind == Kind::Retail ? "retail" : "checkout"});
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QCOMPARE(count("select count(*) from " + table), 0);
        QCOMPARE(journalEntries().size(), 1);

        restartProgram();
        AnyDesk desk(kind);
        desk.sale();
        const Watched settled = settleWatched(desk);
        const qint64 ms = settled.ms;
        const QString shown = settled.shown;
        QCOMPARE(shown, kWaitEarlier);
        QVERIFY2(ms >= 2000 && ms < 6500, qPrintable(QString::number(ms)));
        QCOMPARE(answers->texts(),
                 QStringList{QStringLiteral("上一张单据还在由本收银机的一个旧连接写入，数据库服务器还没有结束这个连接"
                                            "（最多8秒）。当前单据没有保存：请8秒后再保存，会先查明上一张，"
                                            "已经保存的不会再保存第二次。") +
                             kNotElsewhere});
        QCOMPARE(desk.bills(), 0);
        QCOMPARE(desk.items(), desk.sold());

        // The dead desk's COMMIT lands; the sale typed again is the one it saved.
        line.relay->letGo();
        QVERIFY(line.landed(table, 1));
        answers->clear();
        answers->dialogs << payCash("20");
        desk.key(Qt::Key_F2);
        const QString first = text("select lsh from " + table);
        QCOMPARE(answers->texts().size(), 1);
        QVERIFY2(answers->lastText().startsWith(first + kSavedBefore + kSameSale), qPrintable(answers->lastText()));
        QVERIFY2(answers->lastText().endsWith(QStringLiteral(" 结算。）")), qPrintable(answers->lastText()));
        QCOMPARE(desk.bills(), 1);
        QCOMPARE(journalEntries(), QStringList{});
    }

    // The line drops right after the bill's COMMIT went through: the bill is saved and the next
    // one not set up. A scan or a tile, F2 and F3 at the saved bill are refused at once with its
    // number (no payment box, nothing joined to it); F5 once the line is back begins the next.
    void keysAtASavedBillAreRefused_data() { eachDesk(); }
    void keysAtASavedBillAreRefused()
    {
        QFETCH(Kind, kind);
        if (!qrtest::onPostgres()) QSKIP("the line to a server: PostgreSQL");
        RelayedLine line;
        QVERIFY(line.opened);
        AnyDesk desk(kind);
        const QString table = desk.table();
        const QString first = soldThenCut(line, desk, *answers);
        QCOMPARE(line.seen("select count(*) from " + table), 1);
        QCOMPARE(answers->texts(), QStringList{first + kSavedAway});
        const QStringList refused{first + QStringLiteral(" 已经保存，不能再改动：请按F5开始下一张。")};

        answers->clear();
        if (desk.retail()) desk.scan("6903");
        else qrtest::clickTile(desk.checkout(), "A");
        QCOMPARE(answers->texts(), refused);
        QCOMPARE(desk.items(), desk.sold());
        for (const int k : {int(Qt::Key_F2), int(Qt::Key_F3)}) {
            answers->clear();
            answers->dialogs.clear();
            answers->dialogs << payCash("20");
            desk.key(k);
            QCOMPARE(answers->texts(), refused);
            QCOMPARE(answers->dialogs.size(), 1);
        }
        answers->dialogs.clear();
        QCOMPARE(line.seen("select count(*) from " + table), 1);

        line.relay->refuse(false);
        answers->clear();
        desk.key(Qt::Key_F5);
        QCOMPARE(answers->texts(), QStringList{});
        QCOMPARE(desk.items(), QStringList{});
        desk.otherSale();
        QCOMPARE(desk.items(), desk.otherSold());
        QCOMPARE(desk.bills(), 1);
    }

    // At a bill saved with the next one not set up, every box and grid action that would change
    // it is refused with its number as the keys are: a count typed, the discount box, 打折, the
    // card box, the remark, the date (retail desk), the site, a paste, the context menu, a
    // double-click on a line. The screen keeps showing the bill as stored, and the stored bill
    // stays as it was.
    void boxesAtASavedBillAreRefused_data() { eachDesk(); }
    void boxesAtASavedBillAreRefused()
    {
        QFETCH(Kind, kind);
        if (!qrtest::onPostgres()) QSKIP("the line to a server: PostgreSQL");
        RelayedLine line;
        QVERIFY(line.opened);
        AnyDesk desk(kind);
        const QString table = desk.table();
        const QString first = soldThenCut(line, desk, *answers);
        QCOMPARE(line.seen("select count(*) from " + table), 1);
        const QString refused = first + QStringLiteral(" 已经保存，不能再改动：请按F5开始下一张。");
        auto* cashDesk = static_cast<CashDesk*>(desk.w.get());
        QLineEdit* discount = cashDesk->Edt_zdiscount;
        QLineEdit* card = cashDesk->Edt_Card_id;
        QLineEdit* remark = cashDesk->Edtremark;
        QLineEdit* site = desk.retail() ? desk.retailDesk()->Edt_Custno : desk.checkout()->Edt_shopid;
        const auto boxes = [&] {
            QStringList out{discount->text(), card->text(), remark->text(), site->text()};
            if (desk.retail()) out << desk.retailDesk()->DTPOrderDate->text();
            return out;
        };
        const QStringList boxesBefore = boxes();
        const QString storedSql = "select string_agg(t::text, ';' order by t.lsh) from " + table + " t";
        const QString storedBefore = line.past(storedSql).toString();
        QVERIFY(!storedBefore.isEmpty());
        QApplication::clipboard()->setText("77");
        QList<std::pair<QString, std::function<void()>>> tries{
            // On the cell the cursor stands on: moving it would look the goods' stock up, which
            // the server, away, cannot answer.
            {"count", [&] {
                 desk.grid()->setFocus();
                 QTest::keyClick(desk.grid(), '5');
             }},
            {"discount", [&] {
                 discount->setFocus();
                 QTest::keyClick(discount, '9');
             }},
            {"card", [&] {
                 card->setFocus();
                 QTest::keyClick(card, 'V');
             }},
            {"remark", [&] {
                 remark->setFocus();
                 QTest::keyClick(remark, 'x');
             }},
            {"site", [&] {
                 site->setFocus();
                 QTest::keyClick(site, 'S');
             }},
            {"paste", [&] {
                 remark->setFocus();
                 QTest::keyClick(remark, Qt::Key_V, Qt::ControlModifier);
             }},
            {"context menu", [&] { qrtest::contextMenuAndBack(card); }},
            {"double-click", [&] {
                 LineGrid* g = desk.grid();
                 QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->currentIndex()).center());
             }},
        };
        if (!desk.retail()) tries.append({"打折", [&] { QTest::mouseClick(desk.checkout()->ckb_zk, Qt::LeftButton); }});
        if (desk.retail()) {
            QDateEdit* date = desk.retailDesk()->DTPOrderDate;
            tries.append({"date typed", [date] { qrtest::retypeDate(date, "2020"); }});
            tries.append({"date stepped", [date] {
                              date->setFocus(Qt::MouseFocusReason);
                              QTest::keyClick(date, Qt::Key_Up);
                          }});
        }
        const bool ticked = desk.retail() ? false : desk.checkout()->ckb_zk->isChecked();
        for (const auto& [what, act] : tries) {
            answers->clear();
            act();
            qrtest::settle();
            QVERIFY2(!answers->texts().isEmpty(), qPrintable(what));
            for (const QString& said : answers->texts()) QCOMPARE(said, refused);
            QVERIFY2(!qrtest::gridEditor(desk.grid()), qPrintable(what));
            QCOMPARE(desk.items(), desk.sold());
            QCOMPARE(boxes(), boxesBefore);
            if (!desk.retail()) QCOMPARE(desk.checkout()->ckb_zk->isChecked(), ticked);
        }
        QCOMPARE(line.past(storedSql).toString(), storedBefore);
        line.relay->refuse(false);
        answers->clear();
        desk.key(Qt::Key_F5);
        QCOMPARE(answers->texts(), QStringList{});
        QCOMPARE(desk.items(), QStringList{});
    }

    // ---- smaller roads ----

    // F2 on an empty bill is refused before the payment box at both desks: no bill, no ledger row.
    void emptyBillIsRefusedBeforeThePayment_data() { eachDesk(); }
    void emptyBillIsRefusedBeforeThePayment()
    {
        QFETCH(Kind, kind);
        AnyDesk desk(kind);
        answers->dialogs << payCash("20");
        desk.key(Qt::Key_F2);
        QCOMPARE(answers->texts(), QStringList{desk.retail() ? QStringLiteral("无明细，无法保存！")
                                                             : QStringLiteral("寄存酒水 数量不能为0！！！")});
        QCOMPARE(answers->dialogs.size(), 1);
        QCOMPARE(desk.bills(), 0);
        QCOMPARE(count("select count(*) from cust_imoney"), 0);
    }

    // The receipt asked for at the settlement is read back from the server; the line lost
    // there: the saved bill is named, and the receipt said not printed with the key that prints
    // it again.
    void receiptLostWithTheLine_data() { eachDesk(); }
    void receiptLostWithTheLine()
    {
        QFETCH(Kind, kind);
        AnyDesk desk(kind);
        desk.sale();
        const auto back = qScopeGuard([] { db::fault::setServerAway(false); });
        const QString table = desk.table();
        settledAsTheLineDrops(desk, [](QDialog* d) {
            const int r = payCash("20")(d);
            if (auto* pay = qobject_cast<TFrmVip_JZ_Zfjs*>(d)) pay->PrintMark = "F8";
            return r;
        });
        db::fault::setServerAway(false);
        QCOMPARE(desk.bills(), 1);
        const QString first = text("select lsh from " + table);
        QCOMPARE(answers->texts(), QStringList{first + kSavedAway + QStringLiteral("小票没有打印：连接恢复后按Ctrl+P补打。")});
    }

    // One statement asks whether a transaction still holds an attempt's key: it waits the lock
    // time-out at most and keeps no lock once answered (a pooler between desk and server would
    // keep a session's lock).
    void waitingForAnAttemptKeepsNoLock()
    {
        if (!qrtest::onPostgres()) QSKIP("advisory locks: PostgreSQL");
        const db::ConnSettings before = db::settings();
        db::ConnSettings s = before;
        s.lockTimeout = 1;
        QVERIFY(db::open(s));
        const auto restore = qScopeGuard([&] { db::open(before); });
        QSqlDatabase other = qrtest::ownConnection("key_holder");
        QVERIFY(other.isOpen());
        {
            QSqlQuery q(other);
            QVERIFY(q.exec("BEGIN"));
            QVERIFY(q.exec("select pg_advisory_xact_lock(7707, hashtext('held-key'))"));
        }
        QElapsedTimer waited;
        waited.start();
        bool busy = false;
        try {
            db::waitForAttempt("held-key");
        } catch (const db::DbError& e) {
            busy = e.kind() == db::DbError::Busy;
        }
        QVERIFY(busy);
        QVERIFY2(waited.elapsed() >= 1000 && waited.elapsed() < 3000, qPrintable(QString::number(waited.elapsed())));
        QSqlQuery(other).exec("COMMIT");
        db::waitForAttempt("held-key");
        QCOMPARE(count("select count(*) from pg_locks where locktype = 'advisory' and pid = pg_backend_pid()"), 0);
        // Free, another asks at once.
        QSqlQuery q(other);
        QVERIFY(q.exec("select pg_try_advisory_lock(7707, hashtext('held-key'))") && q.next());
        QVERIFY(q.value(0).toBool());
        q.exec("select pg_advisory_unlock_all()");
        q.finish();
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase("key_holder");
    }

};

// A second program on the test's folder and database (QR_CHILD_DIR, QR_CHILD_DB), started and
// logged in as Admin; false when the database does not open.
bool childStarted()
{
    core::resetSession();
    paths::setProgramDir(qEnvironmentVariable("QR_CHILD_DIR"));
    QString err;
    if (!db::open(connectionOf(qEnvironmentVariable("QR_CHILD_DB")), &err)) return false;
    core::applyStartupSettings();
    qrtest::loginAs("Admin", QStringLiteral("系统管理员"));
    return true;
}

// As the COMMIT of the write noted under that desk is about to go out, the second program makes
// QR_GOING_FILE and waits for QR_GO_FILE (the test's relay holds its line by then).
void pauseAtTheCommit(const QString& desk)
{
    atTheBillsCommit(desk, false, [] {
        QFile going(qEnvironmentVariable("QR_GOING_FILE"));
        (void)going.open(QIODevice::WriteOnly);
        going.close();
        for (int i = 0; i < 1200 && !QFile::exists(qEnvironmentVariable("QR_GO_FILE")); ++i) ::usleep(10000);
    });
}

// A second program's desk on the test's folder and database (QR_CHILD_DIR, QR_CHILD_DB) with the
// desk's sale entered and its payment scripted; none when the database does not open.
std::unique_ptr<AnyDesk> childDesk(const QString& which, qrtest::ScriptedAnswerer& answers)
{
    if (!childStarted()) return nullptr;
    auto desk = std::make_unique<AnyDesk>(which == "retail" ? Kind::Retail : Kind::Checkout);
    desk->sale();
    answers.dialogs << payCash("20");
    return desk;
}

// Run as "--killed-desk retail|checkout": a second program on the test's folder and database
// (QR_CHILD_DIR, QR_CHILD_DB) that settles the desk's sale while the answer to its COMMIT is lost
// and the server stays away, and is killed while it waits to ask.
int killedDesk(const QString& which)
{
    qrtest::ScriptedAnswerer answers;
    const std::unique_ptr<AnyDesk> desk = childDesk(which, answers);
    if (!desk) return 3;
    db::fault::atNextCommit(db::fault::AtCommit::AnswerLost);
    db::fault::setServerAway(true);
    db::fault::duringLearnPause([] { ::raise(SIGKILL); });
    desk->key(Qt::Key_F2);
    return 4;   // not killed: the wait never came
}


// Run as "--held-commit-desk retail|checkout": a second program on the test's folder and
// database that settles the desk's sale and dies as its COMMIT goes out; the COMMIT stays on its
// way (the connection held open by a process of its own) until QR_RELEASE_FILE appears.
int heldCommitDesk(const QString& which)
{
    qrtest::ScriptedAnswerer answers;
    const std::unique_ptr<AnyDesk> desk = childDesk(which, answers);
    if (!desk) return 3;
    const QString release = qEnvironmentVariable("QR_RELEASE_FILE");
    atTheBillsCommit(which == "retail" ? "mat_xchumt" : "Vip_JZMt", false, [release] {
        if (::fork() == 0) {
            for (int i = 0; i < 1200 && !QFile::exists(release); ++i) ::usleep(50000);
            if (QFile::exists(release)) {
                QSqlQuery q(db::connection());
                q.exec("COMMIT");
            }
            ::_exit(0);
        }
        ::raise(SIGKILL);
    });
    desk->key(Qt::Key_F2);
    return 4;   // not killed: the COMMIT never came
}


// Run as "--relayed-commit-desk retail|checkout": a second program on the test's folder that
// reaches the database through the test's relay (QR_CHILD_DB) and settles the desk's sale. As
// the bill's COMMIT is about to go out it makes QR_GOING_FILE and waits for QR_GO_FILE (the
// relay holds its line by then): the COMMIT goes into the relay, and the test kills the program.
int relayedCommitDesk(const QString& which)
{
    qrtest::ScriptedAnswerer answers;
    const std::unique_ptr<AnyDesk> desk = childDesk(which, answers);
    if (!desk) return 3;
    pauseAtTheCommit(which == "retail" ? "mat_xchumt" : "Vip_JZMt");
    desk->key(Qt::Key_F2);
    return 4;   // not killed while its COMMIT was held
}

// Run as "--relayed-recharge AMOUNT": a second program on the test's folder that reaches the
// database through the test's relay (QR_CHILD_DB) and recharges card V1 in the recharge window.
// As the recharge's COMMIT is about to go out it makes QR_GOING_FILE and waits for QR_GO_FILE
// (the relay holds its line by then): the COMMIT goes into the relay, and the test kills it.
int relayedRecharge(const QString& amount)
{
    qrtest::ScriptedAnswerer answers;
    if (!childStarted()) return 3;
    const std::unique_ptr<TfrmVip_CZ> w = rechargeTyped(amount);
    if (!w) return 3;
    pauseAtTheCommit("Vip_Cz");
    qrtest::clickTool(w.get(), "SpeedButtonAdd");
    return 4;   // not killed while its COMMIT was held
}

// Run as "--relayed-card-move MOVER LSH": a second program on the test's folder that reaches the
// database through the test's relay (QR_CHILD_DB) and makes that card move. As its COMMIT is about
// to go out it makes QR_GOING_FILE and waits for QR_GO_FILE (the relay holds its line by then):
// the COMMIT goes into the relay, and the test kills it.
int relayedCardMove(int mover, const QString& lsh)
{
    qrtest::ScriptedAnswerer answers;
    if (!childStarted()) return 3;
    pauseAtTheCommit(core::doubt::kMoneyNote);
    moveOnCard(Mover(mover), lsh);
    return 4;   // not killed while its COMMIT was held
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QR_FAST_PWHASH", "1");
    QApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--killed-desk") return killedDesk(QString::fromLatin1(argv[2]));
    if (argc == 3 && QByteArray(argv[1]) == "--held-commit-desk") return heldCommitDesk(QString::fromLatin1(argv[2]));
    if (argc == 3 && QByteArray(argv[1]) == "--relayed-commit-desk") return relayedCommitDesk(QString::fromLatin1(argv[2]));
    if (argc == 3 && QByteArray(argv[1]) == "--relayed-recharge") return relayedRecharge(QString::fromLatin1(argv[2]));
    if (argc == 4 && QByteArray(argv[1]) == "--relayed-card-move")
        return relayedCardMove(QByteArray(argv[2]).toInt(), QString::fromLatin1(argv[3]));
    TestDeskDoubt tc;
    return qrtest::runTests(argc, argv, &tc);
}
#include "tst_deskdoubt.moc"
