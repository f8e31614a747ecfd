#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "platform/db/NumberText.h"
#include "platform/ui/GridKeys.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/EntryGate.h"
#include "platform/ui/ScanRule.h"
#include "platform/ui/TypedText.h"
#include "core/Session.h"
#include "core/UMyUtils.h"
#include "core/WindowRegistry.h"
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QToolButton>

// A random walk of keys over the boxes of every window, both desks among them: digits as both
// keyboards type them, separators, signs, letters, spaces, editing keys, clicks at random places
// and pastes, each entry ended by a random road (Enter, Tab, a click on another box, a tool
// button, a shortcut of the window); now and then a scan's digits ended by Enter or Tab; now and
// then the focus steps away before the ending (the box's context menu opened and closed, another
// window activated and this one again) and the entry goes on. After each entry either nothing was
// said and the box holds the figure the clerk meant by what it showed (read here, not by the
// program), or the shared rules said no once and the box holds what it held before the entry; a
// scan in a box that holds a figure is always refused. QR_WALK_SEED replays a run.
namespace {

const QStringList kPieces{"0", "1", "5", "9", QStringLiteral("１"), QStringLiteral("７"), ".", QStringLiteral("。"),
                          ",", QStringLiteral("，"), "-", QStringLiteral("－"), ":", "/", QStringLiteral("、"),
                          "a", "Q", " ", "12", "999", "0,5"};

// The words of the shared box rules; a window's own words (a code not found) are its business.
bool sharedRefusal(const QString& text)
{
    for (const char* w : {"不是有效的数字", "不能输入负数", "折扣必须是0到100", "只能输入整数", "含有该项不能输入的字符",
                          "粘贴的内容超过", "数值超出范围"})
        if (text.contains(QString::fromUtf8(w))) return true;
    return false;
}

bool numberKind(int kind)
{
    const int base = kind >= 20 ? kind - 20 : kind;
    return base >= 2 && base <= 7;
}

QList<QLineEdit*> boxesOf(QWidget* window)
{
    QList<QLineEdit*> out;
    for (QLineEdit* e : window->findChildren<QLineEdit*>()) {
        if (!e->isVisibleTo(window) || !e->isEnabled() || e->isReadOnly() || e->echoMode() != QLineEdit::Normal) continue;
        bool part = false;
        for (QWidget* p = e->parentWidget(); p && p != window && !part; p = p->parentWidget())
            part = qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractItemView*>(p);
        if (!part) out << e;
    }
    return out;
}

// The figure a clerk means by what the box showed, read here and not by the program: both
// keyboards' digits, "。" for the point, "－" for the minus, thousands written with commas in
// threes. ok false: the text means no figure the walk can tell (the program may take or refuse it).
QString meant(const QString& shown, bool* ok)
{
    QString t;
    for (QChar c : shown.trimmed()) {
        const char16_t u = c.unicode();
        if (u >= 0xFF10 && u <= 0xFF19) t += QChar(char16_t(u'0' + (u - 0xFF10)));
        else if (u == 0x3002 || u == 0xFF0E) t += u'.';
        else if (u == 0xFF0D) t += u'-';
        else if (u == 0xFF0C) t += u',';
        else t += c;
    }
    static const QRegularExpression plain(QStringLiteral("^-?(\\d+\\.?\\d*|\\.\\d+)$"));
    static const QRegularExpression grouped(QStringLiteral("^-?\\d{1,3}(,\\d{3})+(\\.\\d*)?$"));
    *ok = t.isEmpty() || plain.match(t).hasMatch() || grouped.match(t).hasMatch();
    // Other commas are read as the shop writes them, a setting of the program's.
    if (!*ok) return numtext::plain(ui::foldWidth(shown).trimmed(), ok);
    t.remove(u',');
    if (t.endsWith(u'.')) t.chop(1);
    if (t.startsWith(u'.') || t.startsWith(QLatin1String("-."))) t.insert(t.indexOf(u'.'), u'0');
    return t;
}

// Eight digits or more in a row with nothing but a sign before them, or after a point: a barcode,
// never a figure of a shop.
bool scanShaped(const QString& text)
{
    QString t;
    for (QChar c : text.trimmed()) {
        const char16_t u = c.unicode();
        t += u >= 0xFF10 && u <= 0xFF19 ? QChar(char16_t(u'0' + (u - 0xFF10))) : u == 0xFF0D ? QChar(u'-') : c;
    }
    static const QRegularExpression shape(QStringLiteral("^[-+]?(\\d{8,}|\\d*\\.\\d{8,})$"));
    return shape.match(t).hasMatch();
}

class Walk {
public:
    Walk(quint64 seed, qrtest::ScriptedAnswerer& a) : m_rng(seed), m_a(a) {}

    QStringList faults;
    int entries = 0, refusals = 0;

    void walkWindow(const QString& where, QWidget* w)
    {
        QList<QLineEdit*> boxes = boxesOf(w);
        auto* tool = new QToolButton(w);
        tool->setObjectName("walkTool");
        tool->setGeometry(0, 0, 8, 8);
        tool->show();
        auto* shortcut = new QAction(w);
        shortcut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F11));
        w->addAction(shortcut);
        // The number cells of the line grids.
        walkCells(where, w, tool);
        for (int n = 0; n < 2 && !boxes.isEmpty(); ++n) {
            QPointer<QLineEdit> box = boxes.takeAt(m_rng.bounded(int(boxes.size())));
            for (int i = 0; i < 3 && box && box->isVisible() && box->isEnabled() && !box->isReadOnly(); ++i)
                entry(where, w, box, tool);
        }
    }

private:
    // A number cell of each line grid of the window, on its first line: the keys go to the cell's
    // editor; what the line holds is checked against what the editor showed.
    void walkCells(const QString& where, QWidget* w, QToolButton* tool)
    {
        for (LineGrid* g : w->findChildren<LineGrid*>()) {
            if (!g->isVisibleTo(w) || !g->isEnabled() || g->lineCount() == 0) continue;
            QStringList fields;
            for (const GridColumn& c : g->columns())
                if (c.numeric() && c.visible && !c.readOnly && c.width > 0) fields << c.field;
            if (fields.isEmpty()) continue;
            const QString field = fields.at(m_rng.bounded(int(fields.size())));
            for (int i = 0; i < 2; ++i) {
                if (QLineEdit* open = qrtest::gridEditor(g)) QTest::keyClick(open, Qt::Key_Escape);
                g->setFocus();
                g->setCurrent(0, field);
                g->edit(g->currentIndex());
                QLineEdit* editor = qrtest::gridEditor(g);
                if (!editor) break;
                const Fixed before = g->number(0, field);
                m_a.clear();
                entry(where + "/" + g->objectName() + "." + field, w, editor, tool,
                      [g, field] {
                          // A window's own key or tool button takes an editor left open first, as
                          // the documents and the desks do.
                          g->commitOpenEditor();
                          return g->number(0, field);
                      },
                      before);
                if (QLineEdit* open = qrtest::gridEditor(g)) QTest::keyClick(open, Qt::Key_Escape);
                m_a.clear();
            }
        }
    }

    void entry(const QString& where, QWidget* w, QPointer<QLineEdit> box, QToolButton* tool)
    {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(2 + m_rng.bounded(std::max(1, box->width() - 4)), box->height() / 2));
        qrtest::settle();
        if (!box || !box->hasFocus() || !m_a.shown.isEmpty()) {
            m_a.clear();
            return;
        }
        entry(where + "/" + box->objectName(), w, box, tool, {}, Fixed());
    }

    // One entry into the box; cell: what the line behind a grid cell holds (the editor closes as
    // the entry ends), with its value before.
    void entry(const QString& name, QWidget* w, QPointer<QLineEdit> box, QToolButton* tool,
               const std::function<Fixed()>& cell, Fixed cellBefore)
    {
        ++entries;
        const QString before = box->text();
        QStringList did;
        QString prePaste;
        // Now and then a scan: a barcode's digits at the end of the entry, ended by Enter or Tab
        // as a scanner ends it.
        const bool scan = m_rng.bounded(6) == 0;
        for (int k = (scan ? 0 : 1) + m_rng.bounded(scan ? 3 : 8); k > 0 && box; --k) {
            const int pick = m_rng.bounded(20);
            if (pick < 11) {
                const QString piece = kPieces.at(m_rng.bounded(int(kPieces.size())));
                qrtest::typeKeys(box, piece);
                did << piece;
            } else if (pick < 16) {
                static const QList<std::pair<Qt::Key, const char*>> keys{
                    {Qt::Key_Backspace, "⌫"}, {Qt::Key_Delete, "Del"}, {Qt::Key_Home, "Home"}, {Qt::Key_End, "End"}};
                const auto& [key, label] = keys.at(m_rng.bounded(int(keys.size())));
                QTest::keyClick(box, key);
                did << label;
            } else if (pick < 17) {
                QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                did << "^A";
            } else if (pick < 19) {
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(2 + m_rng.bounded(std::max(1, box->width() - 4)), box->height() / 2));
                did << "click";
            } else {
                QString clip;
                for (int p = 1 + m_rng.bounded(4); p > 0; --p) clip += kPieces.at(m_rng.bounded(int(kPieces.size())));
                QGuiApplication::clipboard()->setText(clip);
                prePaste = box->text();
                QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
                did << "paste[" + clip + "]";
                // A refused paste ends the entry.
                if (!m_a.shown.isEmpty()) break;
            }
        }
        if (!box) return;
        // What the clerk's keys made of the text, the scan's digits counted (a box drops those
        // past its places): over the whole text, after it, or else as the box shows it.
        QString typedText;
        if (scan && m_a.shown.isEmpty()) {
            QString code;
            for (int n = 8 + m_rng.bounded(7); n > 0; --n) code += QChar(u'0' + m_rng.bounded(10));
            const QString t = box->text();
            if (box->hasSelectedText() && box->selectedText().size() == t.size()) typedText = code;
            else if (!box->hasSelectedText() && box->cursorPosition() == t.size()) typedText = t + code;
            qrtest::typeKeys(box, code);
            did << "scan " + code;
        }
        if (!box) return;
        const QString shown = box->text();
        const bool number = numberKind(ui::keyFilterKind(box));
        // A number box that holds a count, a price or money (not a serial) refuses a scan.
        const bool guarded = ui::refusesScans(box) && scanShaped(typedText.isEmpty() ? shown : typedText);
        const bool pasteRefused = !m_a.shown.isEmpty();
        QString road = "paste";
        if (!pasteRefused) {
            // Now and then the focus steps away and back before the entry ends: the same entry.
            const QString step = focusStep(w, box);
            if (!box) return;
            if (!m_a.shown.isEmpty() || box->text() != shown) {
                faults << name + " [" + did.join(' ') + "] " + step + ": the step away ended the entry (\"" + box->text()
                        + "\", said: " + m_a.texts().join(" | ") + ")";
                m_a.clear();
                return;
            }
            road = step + (scan ? scanEnd(box) : end(w, box, tool));
        }
        qrtest::settle();
        const QString trail = name + " [" + did.join(' ') + "] " + road + ": ";
        // QR_WALK_TELL=1: each entry, what the box holds after it and what was said.
        if (qEnvironmentVariableIsSet("QR_WALK_TELL"))
            qInfo().noquote() << trail << "holds" << (box ? box->text() : QStringLiteral("(gone)")) << "| said:" << m_a.texts().join(" | ");
        if (cell) {
            // What the line holds once the window has taken the editor (its own refusal said by then).
            const Fixed now = cell();
            bool shared = false, other = false;
            for (const ui::Shown& s : m_a.shown) (sharedRefusal(s.text) ? shared : other) = true;
            const int said = int(m_a.shown.size());
            m_a.clear();
            if (scan && guarded && !shared) faults << trail + "a scan, and no refusal: the line holds " + now.toString(4);
            if (other || (road == "paste" && !shared)) return;
            if (shared) {
                ++refusals;
                if (said > 1) faults << trail + QString::number(said) + " messages for one entry";
                if (now != cellBefore) faults << trail + "refused, yet the line holds " + now.toString(4);
                return;
            }
            if (scan) return;
            bool ok = false;
            const QString read = meant(shown, &ok);
            if (!ok || now != (read.isEmpty() ? Fixed() : Fixed::fromString(read)))
                faults << trail + "showed \"" + shown + "\", the line holds " + now.toString(4) + " without a word";
            return;
        }
        if (!box) return;
        bool shared = false, other = false;
        bool longPaste = false;
        for (const ui::Shown& s : m_a.shown) {
            (sharedRefusal(s.text) ? shared : other) = true;
            longPaste = longPaste || s.text.contains(QStringLiteral("粘贴的内容超过"));
        }
        const int said = int(m_a.shown.size());
        m_a.clear();
        // A scan typed into a number box is no figure: refused aloud, whatever the window is.
        if (scan && guarded && !shared) {
            faults << trail + "a scan, and no refusal: holds \"" + box->text() + "\"";
            return;
        }
        if (other) return;   // the window's own word; what it does then is its own
        if (shared) {
            ++refusals;
            if (said > 1) faults << trail + QString::number(said) + " messages for one entry";
            // A paste longer than the box, or into a code (judged paste by paste), is refused and
            // the box left as it was before it.
            if (box->text() != before && !(road == "paste" && box->text() == prePaste && (longPaste || !number))) faults << trail + "refused, yet holds \"" + box->text() + "\" (was \"" + before + "\")";
            return;
        }
        const QString held = box->text();
        // Enter in a dialog presses its default button, which may empty the criteria for the next
        // search (the card finders): what was used went with the button.
        if (road.endsWith(QLatin1String("Enter")) && qobject_cast<QDialog*>(w) && held.isEmpty()) return;
        if (number) {
            bool ok = false;
            const QString read = meant(shown, &ok);
            bool heldOk = false;
            const Fixed v = Fixed::fromString(held.trimmed(), &heldOk);
            if (held.trimmed().isEmpty() && read.isEmpty()) return;
            if (!ok || !heldOk || v != Fixed::fromString(read) || held.contains(u','))
                faults << trail + "showed \"" + shown + "\", holds \"" + held + "\" without a word";
        } else if (held.trimmed() != shown.trimmed() && held.trimmed().compare(ui::foldWidth(shown).trimmed(), Qt::CaseInsensitive) != 0) {
            faults << trail + "showed \"" + shown + "\", holds \"" + held + "\" without a word";
        }
    }

    QString end(QWidget* w, QLineEdit* box, QToolButton* tool)
    {
        switch (m_rng.bounded(5)) {
        case 0: QTest::keyClick(box, Qt::Key_Return); return "Enter";
        case 1: QTest::keyClick(box, Qt::Key_Tab); return "Tab";
        case 2: QTest::mouseClick(tool, Qt::LeftButton); return "tool button";
        case 3: QTest::keyClick(box, Qt::Key_F11, Qt::ControlModifier); return "shortcut";
        default: {
            for (QLineEdit* other : boxesOf(w))
                if (other != box) {
                    QTest::mouseClick(other, Qt::LeftButton);
                    return "click on " + other->objectName();
                }
            QTest::mouseClick(tool, Qt::LeftButton);
            return "tool button";
        }
        }
    }

    // Nothing, the box's context menu opened and closed, or another window activated and this
    // one again.
    QString focusStep(QWidget* w, QLineEdit* box)
    {
        switch (m_rng.bounded(4)) {
        case 0:
            // A window's own menu for a box is the window's business.
            if (box->contextMenuPolicy() != Qt::DefaultContextMenu) return {};
            qrtest::contextMenuAndBack(box);
            return "menu, ";
        case 1:
            qrtest::otherWindowAndBack(w->window());
            if (box && !box->hasFocus()) box->setFocus(Qt::ActiveWindowFocusReason);
            return "window, ";
        default: return {};
        }
    }

    QString scanEnd(QLineEdit* box)
    {
        const bool tab = m_rng.bounded(2);
        QTest::keyClick(box, tab ? Qt::Key_Tab : Qt::Key_Return);
        return tab ? "Tab" : "Enter";
    }

    QRandomGenerator64 m_rng;
    qrtest::ScriptedAnswerer& m_a;
};

} // namespace

class TestBoxWalk : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qrtest::freshDatabase();
        ResetUnitStart();
        qrtest::loginAs("Admin");
        core::applyStartupSettings();
    }

    void randomKeysOverEveryBox()
    {
        const quint64 seed = qEnvironmentVariableIsSet("QR_WALK_SEED") ? qEnvironmentVariable("QR_WALK_SEED").toULongLong()
                                                                       : QRandomGenerator::global()->generate64();
        qrtest::ScriptedAnswerer answers;
        Walk walk(seed, answers);
        // QR_WALK_WINDOW walks one window only, to look for a fault in it.
        const QString only = qEnvironmentVariable("QR_WALK_WINDOW");
        for (const QString& cls : core::registeredWindows()) {
            if (!only.isEmpty() && cls != only) continue;
            std::unique_ptr<QWidget> w(core::createWindow(cls, nullptr));
            if (!w) continue;
            w->show();
            w->activateWindow();
            qrtest::settle();
            for (const char* add : {"SpeedButtonAdd", "speedbuttonAdd"}) {
                auto* b = w->findChild<QToolButton*>(add);
                if (!b || !b->isVisibleTo(w.get()) || !b->isEnabled()) continue;
                QTest::mouseClick(b, Qt::LeftButton);
                qrtest::settle();
                break;
            }
            answers.clear();
            walk.walkWindow(cls, w.get());
            w->hide();
        }
        qInfo("seed %llu: %d entries, %d refused", seed, walk.entries, walk.refusals);
        if (only.isEmpty()) QVERIFY2(walk.entries > 100 && walk.refusals > 0, qPrintable(QString("seed %1").arg(seed)));
        QVERIFY2(walk.faults.isEmpty(),
                 qPrintable(QString("seed %1 (QR_WALK_SEED replays it)\n").arg(seed) + walk.faults.join('\n')));
    }
};

QR_TEST_MAIN(TestBoxWalk)
#include "tst_boxwalk.moc"
