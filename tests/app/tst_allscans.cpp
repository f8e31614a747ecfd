/*
 * Opens each registered window as its own test row and types long digit strings into the number
 * boxes and into the first line of the line grids. Each attempt compares two things: whether the
 * scripted answerer was shown a message, and whether the text afterwards equals the text before.
 * Table row counts are taken around a whole pass, and a second pass follows when an add button can
 * be pressed. Faults pile up during a row and are asserted together at its end, while the box and
 * cell counters run on over all rows until the suite closes.
 */
#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "platform/ui/GridKeys.h"
#include "core/Session.h"
#include "core/UMyUtils.h"
#include "core/WindowRegistry.h"
#include <QAbstractSpinBox>
#include <QComboBox>

// Every number box and every number cell of every window, the two desks among them, as the window
// opens and after 增加, meets a scan in each shape and ended in each way a clerk ends an entry: it
// is refused aloud, the box or cell holds what it held, and no table gains a row.
namespace {

const QString kScan = QStringLiteral("6901234567892");

// One attempt: the keys to type and the word that end() turns into a key or a click. The keys may
// not be empty and must start with a Latin-1 character, because a grid cell gets the first one by
// itself.
struct Road {
    const char* name;
    QString keys;
    QString ending;   // enter, tab, click (another box), f2, save (the tool button 保存)
};

const QList<Road>& roads()
{
    // The joined roads make one unbroken entry: "-6901234567892" and "2.56901234567892".
    static const QList<Road> r{
        {"scan, Enter", kScan, "enter"},
        {"scan, Tab", kScan, "tab"},
        {"scan, a click elsewhere", kScan, "click"},
        {"scan, F2", kScan, "f2"},
        {"scan, 保存", kScan, "save"},
        {"minus and a scan", "-" + kScan, "enter"},
        {"2.5 and a scan", "2.5" + kScan, "enter"},
        {"18 digits with leading zeros", "000000001234567890", "enter"},
        {"EAN-8", "69012345", "tab"},
    };
    return r;
}

// Boxes whose whole number names something: a long number there is typed, not scanned.
const QStringList kSerials{"TfrmVip_zhika/Edt_kws", "TfrmVip_zhika/Edt_qsbh", "TfrmVip_zhika/Edt_zzbh", "TfrmBaseEmployee/Edt_cardid"};

// Kinds 2 to 7 count as numbers, and so do the same kinds raised by 20: 24 becomes 4 and passes,
// 20 becomes 0 and does not.
bool numberKind(int kind)
{
    const int base = kind >= 20 ? kind - 20 : kind;
    return base >= 2 && base <= 7;
}

// A spin or combo box is looked for only as the direct parent, an item view at any depth below the
// window.
bool insideGridOrPart(QWidget* window, QLineEdit* e)
{
    QWidget* p = e->parentWidget();
    if (qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QComboBox*>(p)) return true;
    for (QWidget* a = p; a && a != window; a = a->parentWidget())
        if (qobject_cast<QAbstractItemView*>(a)) return true;
    return false;
}

// The boxes a clerk can type into, outside grids and the parts of other boxes.
QList<QLineEdit*> typable(QWidget* window)
{
    QList<QLineEdit*> out;
    for (QLineEdit* e : window->findChildren<QLineEdit*>())
        if (e->isVisibleTo(window) && e->isEnabled() && !e->isReadOnly() && e->echoMode() == QLineEdit::Normal
            && !insideGridOrPart(window, e))
            out << e;
    return out;
}

} // namespace

class TestAllScans : public QObject {
    Q_OBJECT

    QStringList m_faults;
    int m_boxes = 0, m_cells = 0;
    // A row leaves the rows of every table as it found them: one database for the suite's rows.
    qrtest::DatabasePerFunction m_db;

    // Without another box to click, the click lands on the window itself, as it does for grid
    // cells, which pass null. "save" falls back to Enter where the button is absent, hidden or
    // disabled.
    void end(QWidget* window, QWidget* focus, QLineEdit* elsewhere, const QString& how)
    {
        if (how == QLatin1String("enter")) QTest::keyClick(focus, Qt::Key_Return);
        else if (how == QLatin1String("tab")) QTest::keyClick(focus, Qt::Key_Tab);
        else if (how == QLatin1String("f2")) QTest::keyClick(focus, Qt::Key_F2);
        else if (how == QLatin1String("click")) QTest::mouseClick(elsewhere ? static_cast<QWidget*>(elsewhere) : window, Qt::LeftButton);
        else if (how == QLatin1String("save")) {
            auto* b = window->findChild<QToolButton*>("SpeedButtonSave");
            if (b && b->isVisibleTo(window) && b->isEnabled()) QTest::mouseClick(b, Qt::LeftButton);
            else QTest::keyClick(focus, Qt::Key_Return);
        }
        qrtest::settle();
    }

    // Silence is a fault even when the text stayed the same; a changed text is looked at only once
    // a message was shown.
    void check(const QString& name, const Road& road, bool said, const QString& before, const QString& after)
    {
        if (!said) m_faults << name + " " + road.name + ": taken without a word as \"" + after + "\"";
        else if (after != before) m_faults << name + " " + road.name + ": \"" + before + "\" became \"" + after + "\"";
    }

    void tryWindow(const QString& where, QWidget* w, qrtest::ScriptedAnswerer& a)
    {
        // Taken anew on each pass, so whatever pressing 增加 did to the tables is not charged to the
        // boxes.
        const QStringList rows = qrtest::tableRowCounts();
        const QList<QLineEdit*> boxes = typable(w);
        for (QLineEdit* e : boxes) {
            const QString name = where + "/" + e->objectName();
            // The part from "(" on is cut off, so "TfrmVip_zhika(增加)" still matches its entry in
            // kSerials.
            if (!numberKind(ui::keyFilterKind(e)) || kSerials.contains(where.section(u'(', 0, 0) + "/" + e->objectName()))
                continue;
            ++m_boxes;
            QLineEdit* elsewhere = nullptr;
            // The last box without number rules wins, so a click there does not bring a second
            // number box into play; null when there is none.
            for (QLineEdit* o : boxes)
                if (o != e && !numberKind(ui::keyFilterKind(o))) elsewhere = o;
            for (const Road& road : roads()) {
                // An earlier road may have hidden or locked the box.
                if (!e->isVisible() || e->isReadOnly()) break;
                e->setFocus();
                QCoreApplication::processEvents();
                // Read after the focus events have run, so a change made on entering the box is
                // not blamed on the scan.
                const QString before = e->text();
                e->selectAll();
                // Messages of earlier roads must go first, since any message left in shown would
                // count as this road's refusal.
                a.clear();
                qrtest::typeKeys(e, road.keys);
                end(w, e, elsewhere, road.ending);
                check(name, road, !a.shown.isEmpty(), before, e->text());
            }
        }
        for (LineGrid* g : w->findChildren<LineGrid*>()) {
            if (!g->isVisibleTo(w) || g->lineCount() < 1) continue;
            for (const GridColumn& col : g->columns()) {
                const int at = g->columnOf(col.field);
                if (!col.numeric() || col.readOnly || !col.visible || at < 0 || g->isColumnHidden(at) || g->columnWidth(at) == 0)
                    continue;
                const QString name = where + "/" + g->objectName() + "." + col.field;
                bool counted = false;
                for (const Road& road : roads()) {
                    // An editor left open by the road before would take the keys meant for the
                    // grid.
                    if (QLineEdit* open = qrtest::gridEditor(g)) QTest::keyClick(open, Qt::Key_Escape);
                    g->setFocus();
                    g->setCurrent(0, col.field);
                    const QString before = g->text(0, col.field);
                    a.clear();
                    // The first key goes to the grid to open the editor and the rest to the
                    // editor: "6", then "901234567892".
                    QTest::keyClick(g, road.keys.at(0).toLatin1());
                    QLineEdit* editor = qrtest::gridEditor(g);
                    // A locked cell (a line without goods) takes no keys at all.
                    if (!editor) break;
                    // Counted once per column, however many roads run, and only if an editor
                    // opened.
                    if (!counted) ++m_cells;
                    counted = true;
                    qrtest::typeKeys(editor, road.keys.mid(1));
                    end(w, editor, nullptr, road.ending);
                    check(name, road, !a.shown.isEmpty(), before, g->text(0, col.field));
                    if (qrtest::gridEditor(g)) m_faults << name + " " + road.name + ": the editor stayed open";
                }
            }
        }
        if (qrtest::tableRowCounts() != rows) m_faults << where + ": a table gained or lost rows";
    }

    static void eachWindow()
    {
        QTest::addColumn<QString>("cls");
        for (const QString& cls : core::registeredWindows()) QTest::newRow(qPrintable(cls)) << cls;
    }

private slots:
    void init()
    {
        m_db.begin();
        ResetUnitStart();
        qrtest::loginAs("Admin");
        core::applyStartupSettings();
        // The same test object serves every row, so faults of the window before would fail this
        // one too.
        m_faults.clear();
    }

    void cleanup() { m_db.end(); }

    void everyNumberRefusesAScan_data() { eachWindow(); }
    void everyNumberRefusesAScan()
    {
        QFETCH(QString, cls);
        qrtest::ScriptedAnswerer answers;
        std::unique_ptr<QWidget> w(core::createWindow(cls, nullptr));
        // A class that yields no window passes its row unchecked.
        if (!w) return;
        w->resize(1200, 800);
        w->show();
        // Qt gives keyboard focus only within the active window, and the focus changes that end an
        // entry depend on it.
        QApplication::setActiveWindow(w.get());
        qrtest::settle();
        tryWindow(cls, w.get(), answers);
        // findChild matches case exactly, hence both spellings; the break keeps 增加 to one press.
        for (const char* add : {"SpeedButtonAdd", "speedbuttonAdd"}) {
            auto* b = w->findChild<QToolButton*>(add);
            if (!b || !b->isVisibleTo(w.get()) || !b->isEnabled()) continue;
            QTest::mouseClick(b, Qt::LeftButton);
            qrtest::settle();
            tryWindow(cls + "(增加)", w.get(), answers);
            break;
        }
        w->hide();
        QVERIFY2(m_faults.isEmpty(), qPrintable("\n" + m_faults.join('\n')));
    }

    void cleanupTestCase()
    {
        qInfo("%d number boxes, %d number cells", m_boxes, m_cells);
        // Guards against a run that passes because it met no number box; the cells are only
        // reported.
        QVERIFY(m_boxes > 0);
    }
};

QR_TEST_MAIN(TestAllScans)
#include "tst_allscans.moc"
