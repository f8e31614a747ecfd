#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "tests/common/Kills.h"
#include "core/UMyUtils.h"
#include "db/schema/MenuTable.h"
#include "platform/db/Db.h"
#include "shell/Application.h"
#include "shell/UFrmMain.h"
#include <QAbstractButton>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QToolButton>

// The server stops while the program runs: every window of the menu either opens or says that
// the link to the database is lost; each of its buttons does what needs no server or says so,
// and so does closing it; no database error ends the program.
namespace {

const QString kLost = QStringLiteral("与数据库的连接已断开");

using qrtest::serverGoesAway;

// The buttons a person would press, the one that closes the window last (it is closed anyway).
QList<QPointer<QAbstractButton>> buttonsOf(QWidget* w)
{
    QList<QPointer<QAbstractButton>> out;
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(w) || !b->isEnabled() || b->isCheckable()) continue;
        // A menu of its own would wait for a choice.
        if (auto* t = qobject_cast<QToolButton*>(b); t && t->menu()) continue;
        const QString name = b->objectName();
        if (name.contains("Exit", Qt::CaseInsensitive) || name.contains("Close", Qt::CaseInsensitive) ||
            b->text().contains(QStringLiteral("退出")) || b->text().contains(QStringLiteral("关闭")))
            continue;
        out << b;
    }
    return out;
}

// What the program's net caught: a database error that left a window's handler uncaught.
QStringList g_leaks;
QtMessageHandler g_passOn = nullptr;
void watchTheNet(QtMsgType type, const QMessageLogContext& ctx, const QString& text)
{
    if (type == QtWarningMsg && text.contains(QLatin1String("left an event handler"))) g_leaks << text;
    if (g_passOn) g_passOn(type, ctx, text);
}

// Each button pressed in turn; a window that closed itself ends the round.
void pressAll(QWidget* w)
{
    const QPointer<QWidget> alive(w);
    for (const QPointer<QAbstractButton>& b : buttonsOf(w)) {
        if (!alive || !w->isVisible()) return;
        if (!b || !b->isVisible() || !b->isEnabled()) continue;
        // As the mouse presses it: through the application, as the program gets it.
        QTest::mouseClick(b, Qt::LeftButton);
        qrtest::settle();
    }
}

}

class TestServerAway : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        qrtest::freshDatabase();
        ResetUnitStart();
        qrtest::loginAs("Admin");
    }
    void cleanup() { db::fault::setServerAway(false); }

    void everyMenuWindow_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("modal");
        for (const menu::MenuEntry& e : menu::menuEntries()) {
            if (e.kind != menu::OpenKind::Mdi && e.kind != menu::OpenKind::Modal) continue;
            QTest::newRow(qPrintable(QString::fromUtf8(e.group) + "/" + QString::fromUtf8(e.caption)))
                << QString::fromUtf8(e.caption) << QString::fromUtf8(e.group) << (e.kind == menu::OpenKind::Modal);
        }
    }
    void everyMenuWindow()
    {
        QFETCH(QString, caption);
        QFETCH(QString, group);
        QFETCH(bool, modal);
        qrtest::ScriptedAnswerer answers;
        TFrmMain main;
        main.resize(1366, 768);
        main.show();
        qrtest::settle();
        bool shown = false;
        if (modal)
            answers.dialogs << [&](QDialog* d) {
                // Shown as the menu shows it: its buttons, then its close box.
                d->show();
                qrtest::settle();
                shown = d->isVisible();
                pressAll(d);
                d->close();
                qrtest::settle();
                return int(QDialog::Rejected);
            };
        g_leaks.clear();
        serverGoesAway();
        main.OpenModule(caption, group);
        qrtest::settle();
        const auto said = [&] {
            return std::any_of(answers.shown.cbegin(), answers.shown.cend(),
                               [](const ui::Shown& s) { return s.text.contains(kLost); });
        };
        if (modal) {
            QVERIFY2(shown || said(), "the window neither opened nor said why");
        } else {
            auto* mdi = main.findChild<QMdiArea*>();
            QVERIFY(mdi);
            QMdiSubWindow* sub = mdi->activeSubWindow();
            QVERIFY2(sub || said(), "the window neither opened nor said why");
            if (sub) {
                const QPointer<QMdiSubWindow> open(sub);
                pressAll(sub->widget());
                if (open) open->close();
                qrtest::settle();
            }
        }
        // Opened and walked with the server away, a window says something: the lost link, or
        // what its buttons refuse before they need the server (an empty field). Silence leaves
        // an empty window that looks like an empty shop.
        QVERIFY2(!answers.shown.isEmpty(), "the window opened and said nothing with the server away");
        QVERIFY2(g_leaks.isEmpty(), qPrintable(g_leaks.join('\n')));
    }
};

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QR_FAST_PWHASH", "1");
    // The program's own application: its net for database errors that leave a handler.
    shell::Application app(argc, argv);
    g_passOn = qInstallMessageHandler(watchTheNet);
    TestServerAway tc;
    return qrtest::runTests(argc, argv, &tc);
}

#include "tst_serveraway.moc"
