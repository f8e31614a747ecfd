#include "../common/TestHarness.h"
#include "../common/Relay.h"
#include "../common/Shop.h"
#include "../common/WindowDriver.h"
#include "tests/pos/DeskDriver.h"
#include "admin/Backup.h"
#include "core/Session.h"
#include "core/WindowHost.h"
#include "db/schema/MenuTable.h"
#include "platform/db/Transaction.h"
#include "platform/ui/BusyPanel.h"
#include "platform/ui/LockWait.h"
#include "vip/UfrmVip_CZ.h"
#include "warehouse/StoreDocWindow.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QScopeGuard>
#include <QScreen>
#include <QSqlError>
#include <QSqlQuery>
#include <QToolButton>
#include <functional>
#include <memory>

// A desk or window that waits (another desk's lock, a COMMIT the server holds, pg_dump behind a
// table lock) shows it on the screen within the wait's first second, and what the clerk types or
// clicks meanwhile is refused, named by the message that follows, and never acted on afterwards.
namespace {

// Site S01 with warehouse 01: G1 可乐 9.99 (6901), G2 1.25 (6902), G3 面包 9.99 (6903), 100 each;
// the checkout's item A 洗车 9.99; card V1 with 50.00; employee E1.
void seed()
{
    qrtest::Shop shop;
    shop.payMethod("01", "现金")
        .site({.code = "S01", .name = "一店", .storeNo = "01", .mark = 0})
        .store("01", "总仓")
        .serviceItem({.site = "S01", .code = "A", .name = "洗车", .unit = "次", .price = Fixed::fromString("9.99")})
        .cardCategory({.lb = "G1", .name = "金卡", .discount = Fixed(95), .months = 12})
        .card({.cardId = "V1", .lb = "G1", .stype = "1", .status = "2", .cdNo = "101", .cdName = "张三",
               .balance = Fixed(50), .points = Fixed(30), .site = "S01", .endDt = "2099-12-31"});
    const struct {
        const char *code, *name, *barcode, *price;
    } goods[] = {{"G1", "可乐", "6901", "9.99"}, {"G2", "口香糖", "6902", "1.25"}, {"G3", "面包", "6903", "9.99"}};
    for (const auto& g : goods) {
        shop.goods({.matno = g.code, .name = g.name, .unit = "个",
                    .units = {{.unit = "个", .barcode = g.barcode, .cgprice = Fixed(3), .xsprice = Fixed::fromString(g.price)}}});
        shop.stock({.store = "01", .matno = g.code, .num = Fixed(100), .price = Fixed(3), .amount = Fixed(300)});
    }
}

int count(const QString& sql) { return db::scalar(sql).toInt(); }

// What the clerk gives while the window waits: keys as typed (each reaches the window at once)
// and as the window system hands over those typed into a frozen program (queued, taken when it
// runs events again), and a click on a button.
void clerkGivesDuringTheWait(QWidget* window, QAbstractButton* button)
{
    QWidget* at = QApplication::focusWidget();
    if (!at || at->window() != window) at = window;
    QTest::keyClicks(at, "6902");
    QTest::keyClick(at, Qt::Key_Return);
    QTest::keyClick(at, Qt::Key_F2);
    const auto post = [at](int key, const QString& text) {
        QCoreApplication::postEvent(at, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
        QCoreApplication::postEvent(at, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
    };
    post(Qt::Key_F2, {});
    for (const QChar c : QStringLiteral("6903")) post(c.unicode(), c);
    post(Qt::Key_Return, QStringLiteral("\r"));
    if (button) {
        const QPointF p = QRectF(button->rect()).center();
        QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, p, button->mapToGlobal(p),
                                                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, p, button->mapToGlobal(p),
                                                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    }
}
// The words the next message adds for what clerkGivesDuringTheWait gave.
QString refusedWords(bool click)
{
    return QStringLiteral("等待期间的按键未被接受：\"6902\" 回车 F2 F2 \"6903\" 回车") +
           (click ? QStringLiteral(" 鼠标点击") : QString()) + QStringLiteral("。");
}

// Whether the screen shows the sign: the window's image as last put on the screen holds the
// sign's own pixels where the sign is.
bool onScreen(QWidget* sign)
{
    QWidget* win = sign->window();
    const QImage screen = win->screen()->grabWindow(win->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage own = sign->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint at = sign->mapTo(win, QPoint(0, 0));
    if (qEnvironmentVariableIsSet("QR_SCREENSHOTS"))
        screen.save(QDir(qEnvironmentVariable("QR_SCREENSHOTS")).filePath("wait-" + win->objectName() + ".png"));
    int same = 0;
    for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x)
            if (screen.valid(at.x() + x, at.y() + y) && screen.pixel(at.x() + x, at.y() + y) == own.pixel(x, y)) ++same;
    return own.width() > 0 && same >= own.width() * own.height() * 95 / 100;
}

// Watches the wait from its paints: once the sign has been up a second, the screen is grabbed,
// the clerk gives keys and a click, and what held the wait lets go.
struct WaitWatch : QObject {
    QWidget* window = nullptr;
    QAbstractButton* button = nullptr;
    std::function<void()> letGo;
    QElapsedTimer sinceSign;
    bool done = false;
    QString words;      // the sign's words
    bool shown = false; // the grab at one second showed it

    static QLabel* sign()
    {
        if (QLabel* l = ui::lockWaitNotice(); l && l->isVisible()) return l;
        return ui::busySign();
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (done) return false;
        QLabel* s = sign();
        if (!s) return false;
        // Each paint asks for the next; the screen is looked at as a new paint begins, when it
        // holds the last one whole.
        if (e->type() == QEvent::Paint) {
            if (!sinceSign.isValid()) sinceSign.start();
            window->update();
            return false;
        }
        if (e->type() != QEvent::UpdateRequest || !sinceSign.isValid() || sinceSign.elapsed() < 1000) return false;
        done = true;
        words = s->text();
        shown = onScreen(s);
        clerkGivesDuringTheWait(window, button);
        letGo();
        return false;
    }
};

enum class Scene { Retail, Checkout, Recharge, Audit, Backup };

}

Q_DECLARE_METATYPE(Scene)

class TestWaitSign : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        qrtest::freshDatabaseAsAdmin();
        core::applyStartupSettings();
        core::session().ServerInfo.DbName = db::settings().database;
        seed();
    }

    // Each action waits: on the embedded database for another program that holds the file, on
    // the server for its COMMIT held on the line (the backup: for a table another desk holds). At
    // one second the screen shows the sign; the keys, scan and click given meanwhile are refused
    // and the message after the wait names them; the action is done once and the window is as
    // the action left it: the next bill empty, no second payment, no second recharge, no new
    // document.
    void waitShowsAndTakesNothing_data()
    {
        QTest::addColumn<Scene>("scene");
        QTest::newRow("retail bill") << Scene::Retail;
        QTest::newRow("checkout bill") << Scene::Checkout;
        QTest::newRow("recharge") << Scene::Recharge;
        QTest::newRow("document's audit") << Scene::Audit;
        QTest::newRow("backup") << Scene::Backup;
    }
    void waitShowsAndTakesNothing()
    {
        QFETCH(Scene, scene);
        if (scene == Scene::Backup && !qrtest::onPostgres())
            QSKIP("the embedded database's copy waits for no other desk");
        const db::ConnSettings direct = db::settings();
        std::unique_ptr<qrtest::Relay> relay;
        if (qrtest::onPostgres() && scene != Scene::Backup) {
            relay = std::make_unique<qrtest::Relay>(direct.host, direct.port);
            db::ConnSettings via = direct;
            via.host = QStringLiteral("127.0.0.1");
            via.port = relay->port();
            QVERIFY(db::open(via));
        }
        const auto restore = qScopeGuard([&] {
            db::fault::aroundNextCommit({});
            if (relay) {
                relay->letGo();
                db::open(direct);
            }
        });
        qrtest::ScriptedAnswerer answers;

        // The window and what it holds before the action.
        std::unique_ptr<QWidget> window;
        std::function<void()> act;
        QAbstractButton* button = nullptr;
        if (scene == Scene::Retail) {
            auto* d = qobject_cast<TfrmMat_XchuPos*>(core::createWindow("TfrmMat_XchuPos"));
            window.reset(d);
            d->show();
            qrtest::settle();
            for (const char* c : {"6901", "6901"}) {
                d->EdtBarcode->setFocus();
                qrtest::typeKeys(d->EdtBarcode, c);
                QTest::keyClick(d->EdtBarcode, Qt::Key_Return);
                qrtest::settle();
            }
            answers.dialogs << qrtest::payCash();
            act = [d] { QTest::keyClick(d->EdtBarcode, Qt::Key_F2); };
        } else if (scene == Scene::Checkout) {
            auto* d = qobject_cast<TfrmVip_jzPos*>(core::createWindow("TfrmVip_jzPos"));
            window.reset(d);
            d->show();
            qrtest::settle();
            qrtest::retype(d->Edt_shopid, "S01");
            qrtest::settle();
            qrtest::clickTile(d, "A");
            answers.dialogs << qrtest::payCash();
            act = [d] { QTest::keyClick(d, Qt::Key_F2); };
        } else if (scene == Scene::Recharge) {
            auto* w = qobject_cast<TfrmVip_CZ*>(core::createWindow("TfrmVip_CZ"));
            window.reset(w);
            w->resize(1100, 680);
            w->show();
            qrtest::settle();
            qrtest::retype(w->Edt_kah, "V1");
            QTest::keyClick(w->Edt_kah, Qt::Key_Return);
            w->DBlcPayno->setFocus();
            w->DBlcPayno->setCurrentIndex(w->DBlcPayno->findData("01"));
            QTest::keyClick(w->DBlcPayno, Qt::Key_Return);
            qrtest::typeKeys(w->Edt_addje, "100");
            QTest::keyClick(w->Edt_addje, Qt::Key_Return);
            qrtest::typeKeys(w->Edt_zsje, "20");
            QTest::keyClick(w->Edt_zsje, Qt::Key_Return);
            w->EdtDept_no->selectAll();
            qrtest::typeKeys(w->EdtDept_no, "S01");
            button = w->findChild<QToolButton*>("SpeedButtonAdd");
            act = [w] { qrtest::clickTool(w, "SpeedButtonAdd"); };
        } else if (scene == Scene::Audit) {
            const menu::MenuEntry* e = menu::resolveMenu(QStringLiteral("商品损益单"), QStringLiteral("商品管理"));
            QVERIFY(e);
            auto* w = qobject_cast<StoreDocWindow*>(core::createWindow(QString::fromLatin1(e->className)));
            QVERIFY(w);
            window.reset(w);
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            w->resize(1300, 700);
            w->show();
            qrtest::settle();
            auto* store = w->findChild<QLineEdit*>("Edt_storeno");
            store->clear();
            qrtest::typeKeysInto(store, "01");
            qrtest::typeDocCell(w->AdvstGrid1, 0, "Matno", "G1");
            qrtest::typeDocCell(w->AdvstGrid1, 0, "num", "1.5");
            qrtest::clickTool(w, "SpeedButtonSave");
            QVERIFY(!w->document().head.lsh.isEmpty());
            button = w->findChild<QToolButton*>("SpeedButtonAdd");
            act = [w] { qrtest::clickTool(w, "SpeedButtonCheck"); };
        } else {
            auto* w = new QWidget;
            window.reset(w);
            w->resize(600, 400);
            w->show();
            answers.files << qrtest::programDir() + "/waited";
            act = [] { BackupRestoreDB(core::session().ServerInfo.DbName, 0, 0); };
        }
        QApplication::setActiveWindow(window.get());
        (void)QTest::qWaitForWindowActive(window.get());
        answers.clear();

        // What holds the action: another program's write on the embedded database; on the
        // server the action's COMMIT held on the line, or a table another desk locked.
        QSqlDatabase other = qrtest::ownConnection("holder");
        QVERIFY(other.isOpen());
        bool held = true;
        const auto dropOther = qScopeGuard([&] {
            if (held) QSqlQuery(other).exec("ROLLBACK");
            other.close();
            other = QSqlDatabase();
            QSqlDatabase::removeDatabase("holder");
        });
        std::function<void()> letGo;
        if (!qrtest::onPostgres()) {
            QSqlQuery hold(other);
            QVERIFY(hold.exec("BEGIN IMMEDIATE"));
            QVERIFY2(hold.exec("update mat_kc set num = num where matno = 'G3'"), qPrintable(hold.lastError().text()));
            letGo = [&] {
                QSqlQuery(other).exec("ROLLBACK");
                held = false;
            };
        } else if (scene == Scene::Backup) {
            QSqlQuery hold(other);
            QVERIFY(hold.exec("BEGIN"));
            QVERIFY2(hold.exec("LOCK TABLE mat_kc IN ACCESS EXCLUSIVE MODE"), qPrintable(hold.lastError().text()));
            letGo = [&] {
                QSqlQuery(other).exec("ROLLBACK");
                held = false;
            };
        } else {
            held = false;
            qrtest::Relay* r = relay.get();
            // Every COMMIT of the action waits at the line until the watch lets it go.
            static std::function<void(bool)> holdEach;
            holdEach = [r](bool committed) {
                if (!committed) r->hold();
                db::fault::aroundNextCommit(holdEach);
            };
            db::fault::aroundNextCommit(holdEach);
            letGo = [r] {
                db::fault::aroundNextCommit({});
                r->letGo();
            };
        }

        WaitWatch watch;
        watch.window = window.get();
        watch.button = button;
        watch.letGo = letGo;
        qApp->installEventFilter(&watch);
        const auto unwatch = qScopeGuard([&] { qApp->removeEventFilter(&watch); });
        act();
        qrtest::settle();
        QVERIFY2(watch.done, qPrintable(answers.texts().join('|')));
        QVERIFY2(watch.shown, qPrintable(watch.words));
        QVERIFY(!watch.words.isEmpty());

        // The words come with the action's own message, or in one of their own.
        const QString words = refusedWords(button != nullptr);
        QTRY_VERIFY2(answers.texts().join('|').contains(words), qPrintable(answers.texts().join('|')));
        qrtest::settle();

        switch (scene) {
        case Scene::Retail: {
            QCOMPARE(count("select count(*) from mat_xchumt where flag = '1'"), 1);
            QCOMPARE(count("select count(*) from mat_xchudt"), 1);
            auto* d = qobject_cast<TfrmMat_XchuPos*>(window.get());
            QCOMPARE(d->AdvstGrid1->text(0, "matno"), QString());
            QCOMPARE(d->EdtBarcode->text(), QString());
            QCOMPARE(answers.dialogTitles.size(), 1);
            break;
        }
        case Scene::Checkout: {
            QCOMPARE(count("select count(*) from Vip_JZMt"), 1);
            auto* d = qobject_cast<TfrmVip_jzPos*>(window.get());
            QCOMPARE(d->AdvstGrid1->text(0, "XM_no"), QString());
            QCOMPARE(answers.dialogTitles.size(), 1);
            break;
        }
        case Scene::Recharge: {
            QCOMPARE(count("select count(*) from Vip_Cz"), 1);
            QCOMPARE(Fixed::fromVariant(db::scalar("select Cardvalue from Vip_Cardinfo where card_id = 'V1'")), Fixed(170));
            auto* w = qobject_cast<TfrmVip_CZ*>(window.get());
            QCOMPARE(w->Edt_kah->text(), QString());
            QCOMPARE(w->Edt_addje->text(), QString());
            break;
        }
        case Scene::Audit: {
            auto* w = qobject_cast<StoreDocWindow*>(window.get());
            QCOMPARE(count("select count(*) from Mat_SYmt where flag = '1'"), 1);
            QCOMPARE(count("select count(*) from Mat_SYmt"), 1);
            QCOMPARE(w->EditMode, QStringLiteral("浏览"));
            QVERIFY(w->isVisible());
            break;
        }
        case Scene::Backup:
            QVERIFY(QFileInfo(qrtest::programDir() + "/waited.Dat").size() > 0);
            break;
        }
        QVERIFY(!ui::lockWaitNotice());
        QVERIFY(!ui::busySign());
    }
};

int main(int argc, char** argv)
{
    // QR_TEST_X=1 runs it under the X server the environment names (xvfb-run): what the screen
    // shows is then the X server's, and keys typed into a frozen window wait in its queue.
    if (!qEnvironmentVariableIsSet("QR_TEST_X")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QR_FAST_PWHASH", "1");
    QApplication app(argc, argv);
    TestWaitSign tc;
    return qrtest::runTests(argc, argv, &tc);
}
#include "tst_waitsign.moc"
