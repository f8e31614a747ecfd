#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "platform/ui/DateBoxes.h"
#include "platform/ui/LineGrid.h"
#include "core/Session.h"
#include "core/UMyUtils.h"
#include "core/WindowRegistry.h"
#include <QClipboard>
#include <QDateTimeEdit>
#include <QDialog>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QStackedWidget>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

// A random walk of keys over every date and minute box of every window, as it opens and after
// 增加, and over the date cells of its line grids: digits and what a Chinese input mode types,
// separators, letters, erasing and moving keys, clicks and pastes, the wheel; each entry ended by
// Enter, Tab, a click elsewhere or a tool button. After each entry the box holds what it showed
// when the entry ended and nothing was said, or the date rule said no and the box holds what it
// held before. The seed is printed; QR_WALK_SEED replays one.
namespace {

const QStringList kRuleWords{QStringLiteral("输入的日期不存在,请重新输入！"),
                             QStringLiteral("输入的日期不完整,请重新输入！"),
                             QStringLiteral("输入的日期格式无法识别,请按年-月-日输入！")};

// Boxes whose window sets them when they are left, whatever the clerk did: the month report
// proposes the period of the warehouse's carry-over for its start.
const QStringList kSetWhenLeft{"TfrmMat_MonthReport/DTPorderdate"};

const QStringList kSigns{".", QStringLiteral("。"), "-", QStringLiteral("－"), ":", "/", QStringLiteral("、"), " "};

QString shownOf(const QDateTimeEdit* box)
{
    return box->dateTime() == box->minimumDateTime() && !box->specialValueText().isEmpty()
               ? box->specialValueText()
               : box->dateTime().toString(box->displayFormat());
}

class Walker {
public:
    Walker(quint32 seed, qrtest::ScriptedAnswerer& a) : m_rng(seed), m_a(a) {}

    QStringList faults;
    int entries = 0;
    int cells = 0;   // grid cell entries

    // A click elsewhere and a tool button that takes no focus, put on the window.
    void prepare(QWidget* window)
    {
        m_dialog = qobject_cast<QDialog*>(window) != nullptr;
        m_elsewhere = new QLineEdit(window);
        m_elsewhere->setObjectName("walkElsewhere");
        m_elsewhere->setGeometry(0, 0, 40, 20);
        m_elsewhere->show();
        m_elsewhere->raise();
        m_tool = new QToolButton(window);
        m_tool->setObjectName("walkTool");
        m_tool->setGeometry(42, 0, 20, 20);
        m_tool->show();
        m_tool->raise();
    }

    void walkBox(const QString& where, QDateTimeEdit* box)
    {
        auto* line = box->findChild<QLineEdit*>();
        for (int n = 0; n < 6; ++n) {
            ++entries;
            m_elsewhere->setFocus();
            const QDateTime before = box->dateTime();
            const QString beforeText = shownOf(box);
            m_a.clear();
            wheel(line);
            if (box->dateTime() != before) {
                faults << where + ": the wheel changed the box without the focus";
                return;
            }
            click(line);
            if (!box->hasFocus()) return;   // a box the window keeps from the clerk
            QStringList keys;
            const int count = 1 + int(m_rng.bounded(10));
            for (int i = 0; i < count && !said(); ++i) keys << act(box, line, false);
            QString shown;
            if (!said()) {
                shown = line->text();
                keys << end();
            }
            const QString trail = where + " [" + keys.join(' ') + "]";
            if (kSetWhenLeft.contains(QString(where).remove(QStringLiteral("(增加)")))) continue;
            if (said()) {
                if (box->dateTime() != before || shownOf(box) != beforeText)
                    faults << trail + ": refused, yet holds " + shownOf(box) + " (was " + beforeText + ")";
            } else if (shownOf(box) != shown) {
                faults << trail + ": showed \"" + shown + "\", holds " + shownOf(box);
            }
            if (!faults.isEmpty()) return;
        }
    }

    void walkCell(const QString& where, LineGrid* g, const QString& field)
    {
        g->setText(0, field, "2026-03-05");
        // Few windows let a date be typed into a grid (document and report grids show theirs):
        // those that do are walked the longer.
        for (int n = 0; n < 16; ++n) {
            const QString before = g->text(0, field);
            m_a.clear();
            g->setFocus();
            g->setCurrent(0, field);
            QStringList keys{digit()};
            auto* box = qobject_cast<QDateTimeEdit*>(QApplication::focusWidget());
            if (!box) return;   // a cell the window keeps locked
            ++entries;
            ++cells;
            auto* line = box->findChild<QLineEdit*>();
            const int count = int(m_rng.bounded(8));
            for (int i = 0; i < count && !said(); ++i) keys << act(box, line, true);
            QString shown;
            if (!said()) {
                shown = line->text();
                keys << end();
                // A window's tool button takes an editor left open first.
                if (keys.last() == QLatin1String("{tool button}")) g->commitOpenEditor();
                qrtest::settle();
            }
            const QString trail = where + " [" + keys.join(' ') + "]";
            const QString now = g->text(0, field);
            if (said() ? now != before : now != shown) {
                faults << trail + ": " + (said() ? "refused" : "showed \"" + shown + "\"") + ", the cell holds "
                              + now + " (was " + before + ")";
                return;
            }
        }
    }

private:
    bool said() const
    {
        for (const QString& t : m_a.texts())
            if (kRuleWords.contains(t)) return true;
        return false;
    }

    QString digit()
    {
        const QChar d(u'0' + m_rng.bounded(10));
        QTest::keyClick(QApplication::focusWidget(), d.toLatin1());
        return d;
    }

    void type(const QString& text)
    {
        QWidget* w = QApplication::focusWidget();
        if (text == ":") {
            QTest::keyClick(w, Qt::Key_Colon, Qt::ShiftModifier);
        } else if (text.at(0).unicode() < 0x80) {
            QTest::keyClick(w, text.at(0).toLatin1());
        } else {
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, text, Qt::NoModifier);
        }
    }

    void click(QLineEdit* line)
    {
        const int x = 1 + int(m_rng.bounded(std::max(2, line->width() - 2)));
        QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(x, line->height() / 2));
    }

    void wheel(QWidget* at)
    {
        const QPoint p(at->width() / 2, at->height() / 2);
        QWheelEvent ev(p, at->mapToGlobal(p), QPoint(), QPoint(0, m_rng.bounded(2) ? 120 : -120), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
        // As the mouse sends it: a wheel the box does not take goes on to the form.
        QSpontaneKeyEvent::setSpontaneous(&ev);
        QApplication::sendEvent(at, &ev);
    }

    QString pasteText()
    {
        switch (m_rng.bounded(4)) {
        case 0: {
            const QDate d = QDate(2020, 1, 1).addDays(m_rng.bounded(3000));
            return d.toString(m_rng.bounded(2) ? "yyyy-MM-dd" : "yyyyMMdd") + (m_rng.bounded(2) ? " 10:30" : "");
        }
        case 1: return QStringLiteral("２０２６。１２。２６");
        case 2: return QStringLiteral("2026年12月26日");
        default: {
            QString t;
            for (int i = 0, n = 1 + int(m_rng.bounded(12)); i < n; ++i)
                t += m_rng.bounded(3) ? QString(QChar(u'0' + m_rng.bounded(10))) : kSigns.at(m_rng.bounded(kSigns.size()));
            return t;
        }
        }
    }

    // One action of the clerk in the box; what it was, for the trail.
    QString act(QDateTimeEdit* box, QLineEdit* line, bool inGrid)
    {
        QWidget* w = QApplication::focusWidget();
        switch (m_rng.bounded(inGrid ? 15 : 17)) {
        case 0: case 1: case 2: case 3: return digit();
        case 4: {
            const QString d(QChar(0xFF10 + m_rng.bounded(10)));
            type(d);
            return d;
        }
        case 5: case 6: {
            const QString s = kSigns.at(m_rng.bounded(kSigns.size()));
            type(s);
            return "'" + s + "'";
        }
        case 7: {
            const QString l(QChar(u'a' + m_rng.bounded(26)));
            type(l);
            return l;
        }
        case 8: QTest::keyClick(w, Qt::Key_Backspace); return "{bs}";
        case 9: QTest::keyClick(w, Qt::Key_Delete); return "{del}";
        case 10: QTest::keyClick(w, Qt::Key_Home); return "{home}";
        case 11: QTest::keyClick(w, Qt::Key_End); return "{end}";
        case 12: QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier); return "{all}";
        case 13: {
            const QString t = pasteText();
            QGuiApplication::clipboard()->setText(t);
            if (m_rng.bounded(2)) QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
            else QTest::keyClick(w, Qt::Key_Insert, Qt::ShiftModifier);
            return "{paste " + t + "}";
        }
        case 14: wheel(line); return "{wheel}";
        default: click(line); return "{click}";
        }
        Q_UNUSED(box);
    }

    // The entry ends by a route a clerk takes.
    QString end()
    {
        QWidget* w = QApplication::focusWidget();
        int route = int(m_rng.bounded(4));
        // Enter in a dialog presses its default button, which may clear the criteria.
        if (route == 0 && m_dialog) route = 1;
        switch (route) {
        case 0: QTest::keyClick(w, Qt::Key_Return); return "{enter}";
        case 1: QTest::keyClick(w, Qt::Key_Tab); return "{tab}";
        case 2: QTest::mouseClick(m_elsewhere, Qt::LeftButton); return "{click elsewhere}";
        default: QTest::mouseClick(m_tool, Qt::LeftButton); return "{tool button}";
        }
    }

    QRandomGenerator m_rng;
    qrtest::ScriptedAnswerer& m_a;
    QLineEdit* m_elsewhere = nullptr;
    QToolButton* m_tool = nullptr;
    bool m_dialog = false;
};

} // namespace

class TestDateWalk : public QObject {
    Q_OBJECT

    void walkWindow(Walker& walker, const QString& where, QWidget* w, int& boxes)
    {
        for (QDateTimeEdit* d : w->findChildren<QDateTimeEdit*>()) {
            if (!d->isVisibleTo(w) || !d->isEnabled() || d->isReadOnly() || qobject_cast<QAbstractItemView*>(d->parentWidget()->parentWidget()))
                continue;
            ++boxes;
            walker.walkBox(where + "/" + d->objectName(), d);
            if (!walker.faults.isEmpty()) return;
        }
        for (LineGrid* g : w->findChildren<LineGrid*>()) {
            // A grid on a page of its window is walked with its page shown.
            for (QWidget* p = g; p && p != w; p = p->parentWidget())
                if (auto* pages = qobject_cast<QStackedWidget*>(p->parentWidget())) pages->setCurrentWidget(p);
            if (!g->isVisibleTo(w) || !g->isEnabled() || g->isReadOnly() || g->editTriggers() == QAbstractItemView::NoEditTriggers)
                continue;
            for (const GridColumn& c : g->columns()) {
                if (c.kind != GridColumn::Date || c.readOnly || !c.visible || c.width <= 0) continue;
                walker.walkCell(where + "/" + g->objectName() + "." + c.field, g, c.field);
                if (!walker.faults.isEmpty()) return;
            }
        }
    }

private slots:
    void init()
    {
        qrtest::freshDatabase();
        ResetUnitStart();
        qrtest::loginAs("Admin");
        core::applyStartupSettings();
    }

    void everyDateBoxHoldsWhatItShowed()
    {
        bool fixed = false;
        // Unsigned: half the seeds printed are past what an int holds.
        const quint32 seed = qEnvironmentVariable("QR_WALK_SEED").toUInt(&fixed);
        const quint32 used = fixed ? seed : QRandomGenerator::global()->generate();
        qInfo("seed %u (QR_WALK_SEED replays it)", used);
        qrtest::ScriptedAnswerer answers;
        Walker walker(used, answers);
        int boxes = 0;
        for (const QString& cls : core::registeredWindows()) {
            std::unique_ptr<QWidget> w(core::createWindow(cls, nullptr));
            if (!w) continue;
            w->show();
            w->activateWindow();
            QTest::qWaitForWindowActive(w.get());
            qrtest::settle();
            walker.prepare(w.get());
            walkWindow(walker, cls, w.get(), boxes);
            for (const char* add : {"SpeedButtonAdd", "speedbuttonAdd"}) {
                auto* b = w->findChild<QToolButton*>(add);
                if (!walker.faults.isEmpty() || !b || !b->isVisibleTo(w.get()) || !b->isEnabled()) continue;
                QTest::mouseClick(b, Qt::LeftButton);
                qrtest::settle();
                walkWindow(walker, cls + "(增加)", w.get(), boxes);
                break;
            }
            w->hide();
            QVERIFY2(walker.faults.isEmpty(), qPrintable(QString("seed %1\n").arg(used) + walker.faults.join('\n')));
        }
        qInfo("%d date boxes, %d entries, %d of them in grid date cells", boxes, walker.entries, walker.cells);
        QVERIFY(boxes > 0 && walker.cells > 0);
    }
};

QR_TEST_MAIN(TestDateWalk)
#include "tst_datewalk.moc"
