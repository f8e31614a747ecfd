#include "tests/common/TestHarness.h"
#include "tests/common/MouseRoads.h"
#include "tests/common/TypedAtPace.h"
#include <QRegularExpression>
#include "platform/ui/InputQuery.h"
#include "platform/db/LockWait.h"
#include "platform/ui/BusyPanel.h"
#include "platform/ui/DateBoxes.h"
#include "platform/ui/Later.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ReadOnlyBox.h"
#include "platform/ui/TitleStrip.h"
#include "families/frame/FormTitle.h"
#include "core/UMyUtils.h"
#include <QDialog>
#include <QLabel>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QWindow>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <optional>

namespace {

// A window with the usual title strip: outer panel, title label, tool bar with a button.
struct Strip {
    QWidget window;
    QWidget* outer = new QWidget(&window);
    QLabel* title = new QLabel(QStringLiteral("旧标题"), outer);
    QToolBar* toolBar = new QToolBar(&window);
    QToolButton* button = new QToolButton(toolBar);
    Strip()
    {
        auto* v = new QVBoxLayout(&window);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        v->addWidget(outer);
        v->addWidget(toolBar);
        v->addStretch();
        auto* o = new QVBoxLayout(outer);
        o->setContentsMargins(0, 0, 0, 0);
        o->addWidget(title);
        button->setText(QStringLiteral("保存"));
        toolBar->addWidget(button);
        window.resize(360, 120);
    }
};

// Drives the next modal dialog once it is shown.
void whenModal(std::function<void(QWidget*)> act)
{
    QTimer::singleShot(0, [act] {
        QWidget* w = QApplication::activeModalWidget();
        QVERIFY(w);
        act(w);
    });
}

} // namespace

class TestUiHelpers : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qrtest::freshDatabase();
        ResetUnitStart();
    }

    // A scan at a box a scanner types into, taking no keys, is refused once, its Enter with it (the
    // window's default button stays unpressed); a pause, a click or an erase between two tries makes
    // them two. Any other box says each key, however fast.
    void scanAtAReadOnlyBoxIsRefusedOnce_data()
    {
        QTest::addColumn<int>("between");   // -1: one scan alone; 0: a second scan at once; 1: a pause; 2: a click
        QTest::addColumn<bool>("scans");
        QTest::addColumn<int>("said");
        QTest::newRow("one scan") << -1 << true << 1;
        QTest::newRow("two scans at once") << 0 << true << 2;
        QTest::newRow("a key, a pause, a key") << 1 << true << 2;
        QTest::newRow("a key, a click, a key") << 2 << true << 2;
        QTest::newRow("a key, an erase at once") << 3 << true << 2;
        QTest::newRow("a box no scanner types into, two keys at once") << 4 << false << 2;
    }
    void scanAtAReadOnlyBoxIsRefusedOnce()
    {
        QFETCH(int, between);
        QFETCH(bool, scans);
        QFETCH(int, said);
        qrtest::ScriptedAnswerer answers;
        QDialog w;
        auto* box = new QLineEdit(&w);
        auto* ok = new QPushButton("OK", &w);
        ok->setDefault(true);
        int pressed = 0;
        QObject::connect(ok, &QPushButton::clicked, [&] { ++pressed; });
        auto* l = new QVBoxLayout(&w);
        l->addWidget(box);
        l->addWidget(ok);
        box->setText("kept");
        box->setReadOnly(true);
        if (scans) ui::scanBox(box, [] { return QStringLiteral("已审核"); });
        else ui::readOnlyBox(box, [] { return QStringLiteral("已审核"); });
        w.show();
        box->setFocus();
        const auto scan = [&] {
            QTest::keyClicks(box, "6901234567890");
            QTest::keyClick(box, Qt::Key_Return);
        };
        switch (between) {
        case -1: scan(); break;
        case 0: scan(); scan(); break;
        case 1:
            QTest::keyClick(box, Qt::Key_5);
            QTest::qWait(400);
            QTest::keyClick(box, Qt::Key_6);
            break;
        case 2:
            QTest::keyClick(box, Qt::Key_5);
            QTest::mouseClick(box, Qt::LeftButton);
            QTest::keyClick(box, Qt::Key_6);
            break;
        case 3:
            QTest::keyClick(box, Qt::Key_5);
            QTest::keyClick(box, Qt::Key_Backspace);
            break;
        case 4: QTest::keyClicks(box, "56"); break;
        }
        QCOMPARE(answers.texts(), QStringList(said, QStringLiteral("已审核")));
        QCOMPARE(box->text(), QString("kept"));
        QCOMPARE(pressed, 0);
    }

    // A refusal stays to be read: the key a box refuses counts as typed for the refusal it brings
    // up, so the keys that follow within the reading time (a person's second key, a scan's digits
    // and its Enter) are named in it and never close it.
    void refusalStaysToBeRead_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("gap");
        QTest::addColumn<bool>("scans");
        QTest::newRow("two keys at a hand's pace") << "45" << 60 << false;
        QTest::newRow("a key and Enter") << "4\r" << 150 << false;
        QTest::newRow("a scan and its Enter") << "6901\r" << 5 << true;
    }
    void refusalStaysToBeRead()
    {
        QFETCH(QString, keys);
        QFETCH(int, gap);
        QFETCH(bool, scans);
        QWidget window;
        auto* box = new QLineEdit(&window);
        box->setText("kept");
        box->setReadOnly(true);
        if (scans) ui::scanBox(box, [] { return QStringLiteral("已审核"); });
        else ui::readOnlyBox(box, [] { return QStringLiteral("已审核"); });
        window.resize(300, 80);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const qrtest::Seen seen = qrtest::typeAtPace(box, qrtest::pacedKeys(keys), gap);
        QVERIFY2(seen.up, "a key typed after the refusal closed it");
        QCOMPARE(seen.text, QStringLiteral("已审核"));
        QCOMPARE(seen.named, qrtest::namedAfter(keys));
        QCOMPARE(box->text(), QStringLiteral("kept"));
    }

    // The mouse's roads into a box that takes no keys are refused aloud as Ctrl+V is: the middle
    // button's paste of the selection and a drop, at a one-line, date and text box; the text stays.
    void mouseRoadsAtABoxThatTakesNoKeys_data()
    {
        QTest::addColumn<int>("kind");   // 0 one line, 1 a date, 2 text
        QTest::addColumn<bool>("middle");
        for (const auto& [kind, name] : QList<std::pair<int, const char*>>{{0, "line"}, {1, "date"}, {2, "text"}})
            for (const bool middle : {true, false})
                QTest::newRow(qPrintable(QString("%1, %2").arg(name, middle ? "middle button" : "drop"))) << kind << middle;
    }
    void mouseRoadsAtABoxThatTakesNoKeys()
    {
        QFETCH(int, kind);
        QFETCH(bool, middle);
        if (middle && !qrtest::hasSelection()) QSKIP("no selection on this platform: the X server's run has the row");
        qrtest::ScriptedAnswerer answers;
        QWidget window;
        auto* l = new QVBoxLayout(&window);
        QWidget* box = nullptr;
        QWidget* target = nullptr;   // where the mouse lands
        std::function<QString()> shown;
        switch (kind) {
        case 0: {
            auto* e = new QLineEdit("kept", &window);
            e->setReadOnly(true);
            box = target = e;
            shown = [e] { return e->text(); };
            break;
        }
        case 1: {
            auto* d = new ui::DateBox(&window);
            d->setDate(QDate(2026, 12, 18));
            d->setReadOnly(true);
            box = d;
            target = d->findChild<QLineEdit*>();
            shown = [d] { return d->date().toString(Qt::ISODate); };
            break;
        }
        default: {
            auto* t = new QPlainTextEdit("kept", &window);
            t->setReadOnly(true);
            box = t;
            target = t->viewport();
            shown = [t] { return t->toPlainText(); };
        }
        }
        l->addWidget(box);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QString before = shown();
        const QPoint at(4, target->height() / 2);
        if (middle) {
            qrtest::middlePaste(target, "20261231", at);
        } else {
            QCOMPARE(qrtest::dropText(target, "20261231", at), Qt::IgnoreAction);
        }
        QTest::qWait(20);   // the words of a drop wait for the drag to end
        QCOMPARE(answers.texts(), QStringList{ui::noKeysHere()});
        QCOMPARE(shown(), before);
    }

    void inputThroughTheAnswerer()
    {
        qrtest::ScriptedAnswerer answers;
        answers.inputs << QString("9876") << std::nullopt;
        QString v = "old";
        QVERIFY(InputQueryEx("输入", "请输入密码：", v, true));
        QCOMPARE(v, QString("9876"));
        QVERIFY(!InputQueryEx("输入", "请输入密码：", v, true));
        QCOMPARE(v, QString("9876"));
        QCOMPARE(answers.shown.size(), 2);
        QCOMPARE(answers.shown[0].caption, QString("输入"));
        QCOMPARE(answers.shown[0].text, QString("请输入密码："));
    }

    void realDialogMasksAndReturnsOnEnter()
    {
        QString display, shownValue, okText, cancelText;
        whenModal([&](QWidget* dlg) {
            auto* edit = dlg->findChild<QLineEdit*>("Edit");
            QVERIFY(edit);
            shownValue = edit->text();
            QVERIFY(edit->hasSelectedText());
            okText = dlg->findChild<QPushButton*>("OK")->text();
            cancelText = dlg->findChild<QPushButton*>("Cancel")->text();
            QTest::keyClicks(edit, "abc12");       // replaces the selected value
            display = edit->displayText();
            dlg->grab().save("/tmp/B/inputquery.png");
            QTest::keyClick(edit, Qt::Key_Return);
        });
        QString v = "init";
        QVERIFY(InputQueryEx("密码", "请输入管理员密码：", v, true));
        QCOMPARE(v, QString("abc12"));
        QCOMPARE(shownValue, QString("init"));
        QCOMPARE(display, QString("#####"));
        QCOMPARE(okText, QString("确定"));
        QCOMPARE(cancelText, QString("取消"));

        whenModal([](QWidget* dlg) {
            QTest::keyClicks(dlg->findChild<QLineEdit*>("Edit"), "zzz");
            QTest::keyClick(dlg, Qt::Key_Escape);
        });
        QVERIFY(!InputQueryEx("密码", "请输入管理员密码：", v, false));
        QCOMPARE(v, QString("abc12"));
    }

    // A short message makes a box wide enough for its caption, which a title bar would
    // otherwise cut to "…".
    void shortMessageKeepsItsCaption()
    {
        int width = 0, needed = 0;
        QString title;
        whenModal([&](QWidget* box) {
            title = box->windowTitle();
            width = box->width();
            needed = box->fontMetrics().horizontalAdvance(title) + 100;
            QTest::keyClick(box, Qt::Key_Return);
        });
        QCOMPARE(ui::message(QStringLiteral("增加成功"), QStringLiteral("提示框"), ui::Icon::Info), ui::Answer::Ok);
        QCOMPARE(title, QString("提示框"));
        QVERIFY2(width >= needed, qPrintable(QString("%1 < %2").arg(width).arg(needed)));
    }

    // Keys typed ahead of a box (the clerk typing into its window as it came up) neither answer
    // it nor go without a word: the box names them. A key once the clerk stopped answers it.
    void keysTypedAheadOfABoxAreNamed()
    {
        QWidget window;
        auto* edit = new QLineEdit(&window);
        window.resize(300, 80);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
        bool openAfterTypedAhead = false;
        QString named;
        whenModal([&](QWidget* box) {
            QTest::keyClick(box, '5');
            QTest::keyClick(box, Qt::Key_Return);
            openAfterTypedAhead = box->isVisible();
            named = static_cast<QMessageBox*>(box)->informativeText();
            QTest::qWait(500);
            QTest::keyClick(box, Qt::Key_Return);
        });
        QTest::keyClick(edit, '4');
        QCOMPARE(ui::message(QStringLiteral("品名不能输入！"), QStringLiteral("提示框"), ui::Icon::Warning), ui::Answer::Ok);
        QVERIFY2(openAfterTypedAhead, "a key typed ahead answered the box");
        QCOMPARE(named, QStringLiteral("随后键入的 \"5\" 回车 未被接受，请看清提示后再按键。"));
        QCOMPARE(edit->text(), QStringLiteral("4"));
    }

    // A box is never empty: a failure that brought no words still says that something went wrong.
    void emptyMessageSaysSomething_data()
    {
        QTest::addColumn<QString>("given");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks") << QStringLiteral(" \n ");
    }
    void emptyMessageSaysSomething()
    {
        QFETCH(QString, given);
        qrtest::ScriptedAnswerer answers;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("message box without text"));
        ui::message(given, QStringLiteral("提示框"), ui::Icon::Error);
        QCOMPARE(answers.texts().size(), 1);
        QVERIFY(answers.texts().first().contains(QStringLiteral("操作没有成功")));
    }

    // A question the long work asks shows over every sign: the window's own panel and the work's
    // line are both down while it is answered; after it the panel is up again at once, the line
    // at the work's next step. One row per sign.
    void questionDuringWorkShowsOverTheSign_data()
    {
        QTest::addColumn<bool>("panel");
        QTest::newRow("the window's panel") << true;
        QTest::newRow("the work's line") << false;
    }
    void questionDuringWorkShowsOverTheSign()
    {
        QFETCH(bool, panel);
        QWidget window;
        window.resize(600, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QLabel* own = ui::makeBusyPanel(&window);
        const auto signs = [&] {
            QStringList up;
            for (QLabel* l : window.findChildren<QLabel*>())
                if (l->isVisible() && (l->objectName() == QLatin1String("PnlShow") || l->objectName() == QLatin1String("BusySign")))
                    up << l->objectName();
            return up;
        };
        struct Looking : qrtest::ScriptedAnswerer {
            std::function<QStringList()> look;
            QStringList seen{"-"};
            ui::Answer message(const ui::Shown& s) override
            {
                seen = look();
                return ScriptedAnswerer::message(s);
            }
        } answers;
        answers.look = signs;
        ui::fault::busyAtOnce(true);
        const auto off = qScopeGuard([] { ui::fault::busyAtOnce(false); });
        const QString sign = panel ? QStringLiteral("PnlShow") : QStringLiteral("BusySign");
        {
            std::optional<ui::BusyWork> busy;
            if (panel) busy.emplace(own);
            else busy.emplace(&window, QStringLiteral("正在审核…"));
            db::workTick();
            QCOMPARE(signs(), QStringList{sign});
            ui::info(QStringLiteral("库存不足，是否继续？"), QStringLiteral("提示框"));
            QCOMPARE(answers.seen, QStringList{});
            QCOMPARE(signs(), panel ? QStringList{sign} : QStringList{});
            db::workTick();
            QCOMPARE(signs(), QStringList{sign});
        }
        QCOMPARE(signs(), QStringList{});
    }

    // What the program queued and what the clerk gave while long work runs waits for its end,
    // whatever runs events meanwhile: the loop of a question's box, or the paint that puts a
    // window just opened on the screen. One row per road. A call queued with ui::later, a
    // program timer, a click and a close posted to the windows: none runs inside the work, all
    // run after it, the call before the clerk's click.
    void whatWaitsForTheWork_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("a question's loop") << "question";
        QTest::newRow("a window put on the screen") << "unexposed";
    }
    void whatWaitsForTheWork()
    {
        QFETCH(QString, road);
        QWidget window;
        window.resize(300, 200);
        auto* button = new QPushButton(QStringLiteral("增加"), &window);
        button->setGeometry(10, 10, 80, 30);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWidget other;
        other.resize(100, 80);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));

        QStringList ran;
        bool working = false;
        const auto note = [&](const QString& what) { ran << what + (working ? ":during" : ":after"); };
        connect(button, &QPushButton::clicked, this, [&] { note("click"); });
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, this, [&] { note("timer"); });
        qrtest::LoopingAnswerer answers;
        ui::fault::busyAtOnce(true);
        const auto off = qScopeGuard([] { ui::fault::busyAtOnce(false); });
        std::unique_ptr<QWidget> fresh;
        {
            ui::BusyWork busy(&window, QStringLiteral("正在审核…"));
            working = true;
            ui::later(&window, [&] { note("queued"); });
            timer.start(0);
            const QPointF at(20, 15);
            QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, at, button->mapToGlobal(at),
                                                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
            QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, at, button->mapToGlobal(at),
                                                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
            QCoreApplication::postEvent(&other, new QCloseEvent);
            if (road == "question") {
                ui::info(QStringLiteral("库存不足，是否继续？"), QStringLiteral("提示框"));
                QCOMPARE(answers.texts(), QStringList{QStringLiteral("库存不足，是否继续？")});
            } else {
                fresh = std::make_unique<QWidget>();
                fresh->resize(100, 80);
                fresh->show();
                QVERIFY(fresh->windowHandle() && !fresh->windowHandle()->isExposed());
                db::workTick();
                QVERIFY(fresh->windowHandle()->isExposed());
            }
            QVERIFY(other.isVisible());
            working = false;
        }
        QTRY_VERIFY(ran.size() == 3 && !other.isVisible());
        QCOMPARE(ran.first(), QStringLiteral("queued:after"));
        QCOMPARE(ran.indexOf("click:after") > ran.indexOf("queued:after"), true);
        QVERIFY(ran.contains("timer:after"));
    }

    // A call queued while a transaction is open runs once it has ended, though a question's box
    // ran the events meanwhile.
    void queuedCallWaitsForTheTransaction()
    {
        QStringList ran;
        QObject context;
        qrtest::LoopingAnswerer answers;
        {
            db::Transaction t;
            ui::later(&context, [&] { ran << (db::inTransaction() ? "inside" : "after"); });
            ui::info(QStringLiteral("是否继续？"), QStringLiteral("提示框"));
            QCOMPARE(ran, QStringList{});
            t.commit();
        }
        QTRY_COMPARE(ran, QStringList{"after"});
        // Nor does a call whose context is gone run at all.
        auto gone = std::make_unique<QObject>();
        ui::later(gone.get(), [&] { ran << "gone"; });
        gone.reset();
        QTest::qWait(30);
        QCOMPARE(ran, QStringList{"after"});
    }

    void titleStripFollowsTheHeights()
    {
        Strip s;
        core::session().SysSet.FormTopHeight = 0;
        core::session().SysSet.FormTitleHeight = 0;
        QVERIFY(SetFormTitle(s.outer, s.title, s.toolBar, "商品维护", 0));
        QCOMPARE(s.title->text(), QString("商品维护"));
        QVERIFY(s.outer->isHidden());
        QVERIFY(s.title->isHidden());
        QCOMPARE(s.title->palette().color(QPalette::Window), QColor(0x3E, 0x8B, 0xE3));
        QCOMPARE(s.title->palette().color(QPalette::WindowText), QColor(Qt::white));
        QVERIFY(s.title->font().bold());
        QCOMPARE(s.title->font().pointSize(), 12);
        QCOMPARE(s.toolBar->palette().color(QPalette::Window), QColor(0xE7, 0xE7, 0xE7));

        core::session().SysSet.FormTopHeight = 28;
        core::session().SysSet.FormTitleHeight = 25;
        QVERIFY(SetFormTitle(s.outer, s.title, s.toolBar, "商品维护", 0));
        QCOMPARE(s.outer->maximumHeight(), 28);
        QCOMPARE(s.title->maximumHeight(), 25);
        QVERIFY(!s.outer->isHidden());
        s.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.window));
        s.window.grab().save("/tmp/B/titlestrip.png");
        QVERIFY(SetFormTitle(s.outer, s.title, nullptr, "商品维护", 1));
        QCOMPARE(s.outer->maximumHeight(), 3);
        QCOMPARE(s.title->maximumHeight(), 25);
        // The tool bar's buttons keep the platform's look.
        QVERIFY(!s.button->testAttribute(Qt::WA_StyleSheet));

        core::session().SysSet.FormTitleHeight = 30;    // outer 28 - 30 < 0
        QVERIFY(!SetFormTitle(s.outer, s.title, s.toolBar, "别的", 1));
        QCOMPARE(s.title->text(), QString("商品维护"));
        QCOMPARE(s.outer->maximumHeight(), 3);

        Strip fresh;
        const QPalette before = fresh.title->palette();
        QVERIFY(!SetTitlePanel(fresh.outer, fresh.title, fresh.toolBar, "X", 10, -1));
        QCOMPARE(fresh.title->text(), QString("旧标题"));
        QCOMPARE(fresh.title->palette(), before);
        QVERIFY(SetTitlePanel(nullptr, nullptr, nullptr, "X", 1, 1));

        QVERIFY(SetPanelTitle(fresh.outer, fresh.title));
        QCOMPARE(fresh.outer->maximumHeight(), 23);
        QCOMPARE(fresh.title->maximumHeight(), 20);
    }

    void redrawOffAndOn()
    {
        Strip s;
        SetRedraw(&s.window, 0);
        QVERIFY(!s.window.updatesEnabled());
        QVERIFY(!s.button->updatesEnabled());
        SetRedraw(&s.window, 7);
        QVERIFY(!s.window.updatesEnabled());
        SetRedraw(&s.window, 1);
        QVERIFY(s.window.updatesEnabled());
        QVERIFY(s.button->updatesEnabled());
        SetRedraw(nullptr, 0);
        SetMDIRedraw(0);        // no main window: nothing to do
    }
};

QR_TEST_MAIN(TestUiHelpers)
#include "tst_uihelpers.moc"
