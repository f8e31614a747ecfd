#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "tests/common/Shop.h"
#include "tests/common/GoodsDocShop.h"
#include "tests/common/DateKeys.h"
#include "tests/common/ClerkKeys.h"
#include "tests/common/MouseRoads.h"
#include "tests/pos/DeskDriver.h"
#include "families/goodsdoc/GoodsDocForm.h"
#include "platform/ui/GridKeys.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/ReadOnlyBox.h"
#include "platform/ui/EntryGate.h"
#include "platform/ui/ScanRule.h"
#include "platform/ui/TypedText.h"
#include "core/Session.h"
#include "core/UMyUtils.h"
#include "core/WindowRegistry.h"
#include "shell/UFrmMain.h"
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlRecord>
#include <QTableWidget>
#include <QTreeWidget>
#include <algorithm>
#include <optional>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QMap>
#include <QTextEdit>
#include <QPlainTextEdit>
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
//
// A second walk saves: each box of a hand-written table gets an entry in a window a fixture filled
// as a clerk does, and the window's own save (保存, 确定, 充值, a desk's settling) is pressed; the
// row the save wrote holds what the keys meant, or after a refusal what the box held before.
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

// Whether a click or Tab gives the widget the keys.
bool reachable(const QWidget* w) { return w->focusPolicy() & (Qt::ClickFocus | Qt::TabFocus); }

// The boxes of the window that take keys; takingNone: those that take none where a clerk meets
// them (read-only, reached by a click or Tab), which must look so and refuse what is typed there
// aloud.
QList<QLineEdit*> boxesOf(QWidget* window, bool takingNone = false)
{
    QList<QLineEdit*> out;
    for (QLineEdit* e : window->findChildren<QLineEdit*>()) {
        if (!e->isVisibleTo(window) || !e->isEnabled() || e->echoMode() != QLineEdit::Normal) continue;
        if (takingNone ? !(e->isReadOnly() && reachable(e)) : e->isReadOnly()) continue;
        bool part = false;
        for (QWidget* p = e->parentWidget(); p && p != window && !part; p = p->parentWidget())
            part = qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractItemView*>(p);
        if (!part) out << e;
    }
    return out;
}

// Nothing, the box's context menu opened and closed, or another window activated and this one
// again.
QString stepAway(QRandomGenerator64& rng, QWidget* w, QLineEdit* box)
{
    switch (rng.bounded(4)) {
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
        if (const QList<QLineEdit*> none = boxesOf(w, true); !none.isEmpty())
            refusedEntry(where, none.at(m_rng.bounded(int(none.size()))));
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
                const QString name = where + "/" + g->objectName() + "." + field;
                const Fixed before = g->number(0, field);
                m_a.clear();
                // Now and then the current cell clicked and a key typed at once, sooner than a
                // double-click could follow: that key opens the editor over what the cell shows,
                // and goes in.
                QChar first;
                QString opened;
                if (m_rng.bounded(3) == 0 && (g->currentIndex().flags() & Qt::ItemIsEditable)) {
                    opened = g->currentIndex().data(Qt::EditRole).toString();
                    first = kPieces.at(m_rng.bounded(int(kPieces.size()))).at(0);
                    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->currentIndex()).center());
                    QWidget* to = QApplication::focusWidget();
                    qrtest::typeKeys(to && to->window() == g->window() ? to : g, QString(first));
                    if (!qrtest::gridEditor(g)) {
                        faults << name + ": \"" + first + "\" typed at once after a click on the cell opened no editor (said: "
                                      + m_a.texts().join(" | ") + ")";
                        break;
                    }
                } else {
                    g->edit(g->currentIndex());
                }
                QLineEdit* editor = qrtest::gridEditor(g);
                if (!editor) break;
                entry(name, w, editor, tool,
                      [g, field] {
                          // A window's own key or tool button takes an editor left open first, as
                          // the documents and the desks do.
                          g->commitOpenEditor();
                          return g->number(0, field);
                      },
                      before, first, opened);
                if (QLineEdit* open = qrtest::gridEditor(g)) QTest::keyClick(open, Qt::Key_Escape);
                m_a.clear();
            }
        }
    }

    // clip pasted into the box by one of the roads a clerk has: Ctrl+V, the middle button's paste
    // of the selection (where the platform keeps one) or a drop, each at the cursor. The road.
    QString pasteBy(QLineEdit* box, const QString& clip)
    {
        const int road = m_rng.bounded(qrtest::hasSelection() ? 3 : 2);
        if (road == 1) {
            qrtest::dropText(box, clip);
            return QStringLiteral("drop");
        }
        if (road == 2) {
            qrtest::middlePaste(box, clip);
            return QStringLiteral("middle button");
        }
        QGuiApplication::clipboard()->setText(clip);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        return QStringLiteral("paste");
    }

    // Keys at a box that takes none, after a click on it: the click gives it the keys; a character,
    // a paste or an erase is refused aloud and the box keeps what it held; Backspace may instead
    // empty a box a chooser fills, without a word.
    void refusedEntry(const QString& where, QPointer<QLineEdit> box)
    {
        m_a.clear();
        // An entry before may have closed the dialog, or changed the box.
        if (!box || !box->isVisible() || !box->isEnabled() || !box->isReadOnly()) return;
        // The clerk works in the window in front (an X server without a window manager leaves
        // a window it shows in the back).
        QApplication::setActiveWindow(box->window());
        if (box->focusPolicy() & Qt::ClickFocus) QTest::mouseClick(box, Qt::LeftButton);
        else box->setFocus(Qt::TabFocusReason);
        qrtest::settle();
        if (!box || !m_a.shown.isEmpty()) {
            m_a.clear();
            return;
        }
        ++entries;
        const QString name = where + "/" + box->objectName();
        if (!ui::looksReadOnly(box)) faults << name + ": takes no keys and looks as if it took them";
        if (!box->hasFocus()) {
            faults << name + ": a click on a box that takes no keys left the keys elsewhere";
            return;
        }
        const QString before = box->text();
        clerk::Keys keys(box, true);
        QString did;
        switch (m_rng.bounded(4)) {
        case 0: {
            const QString clip = kPieces.at(m_rng.bounded(int(kPieces.size())));
            did = pasteBy(box, clip);
            // The words of a drop wait for the drag to end.
            qrtest::settle();
            break;
        }
        case 1:
            QTest::keyClick(box, Qt::Key_Backspace);
            keys.backspace();
            did = "⌫";
            break;
        default:
            did = kPieces.at(m_rng.bounded(int(kPieces.size())));
            for (QChar c : std::as_const(did)) {
                if (!box || !m_a.shown.isEmpty()) break;
                qrtest::typeKeys(box, QString(c));
                keys.type(c);
            }
        }
        if (!box) return;
        const bool emptied = did == QStringLiteral("⌫") && box->text().isEmpty() && m_a.shown.isEmpty();
        if (const QString f = keys.check(box); !f.isEmpty()) faults << name + " [" + did + "]: " + f;
        else if (!emptied && m_a.shown.size() != 1)
            faults << name + " [" + did + "]: a box that takes no keys said " + QString::number(m_a.shown.size())
                          + " words (\"" + m_a.texts().join(" | ") + "\"), holds \"" + box->text() + "\" (was \"" + before + "\")";
        else if (!emptied) ++refusals;
        m_a.clear();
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
    // the entry ends), with its value before. first: the key that opened the cell's editor over
    // the text it showed (opened), typed before the entry's other keys.
    void entry(const QString& name, QWidget* w, QPointer<QLineEdit> box, QToolButton* tool,
               const std::function<Fixed()>& cell, Fixed cellBefore, QChar first = {}, const QString& opened = {})
    {
        ++entries;
        const QString before = first.isNull() ? box->text() : opened;
        QStringList did;
        QString prePaste;
        // The walk's own account of what the keys make of the box's text; the box must show it
        // after every key.
        clerk::Keys keys = first.isNull() ? clerk::Keys(box) : clerk::Keys(box, opened);
        if (!first.isNull()) {
            keys.type(first);
            did << "click, " + QString(first) + " at once";
        }
        QString keyFault;
        // A word said while typing (a window's own, or a paste refused) ends the entry's keys:
        // what the box holds then is judged with what was said.
        const auto shows = [&] {
            if (!m_a.shown.isEmpty()) return false;
            if (keyFault.isEmpty() && box)
                if (const QString f = keys.check(box); !f.isEmpty()) keyFault = "after " + did.join(' ') + ", " + f;
            return keyFault.isEmpty();
        };
        const auto typeEach = [&](const QString& text) {
            for (QChar c : text) {
                if (!box || !shows()) return;
                qrtest::typeKeys(box, QString(c));
                keys.type(c);
            }
        };
        // Now and then a scan: a barcode's digits at the end of the entry, ended by Enter or Tab
        // as a scanner ends it.
        const bool scan = m_rng.bounded(6) == 0;
        for (int k = (scan ? 0 : 1) + m_rng.bounded(scan ? 3 : 8); k > 0 && box && shows(); --k) {
            const int pick = m_rng.bounded(20);
            if (pick < 11) {
                const QString piece = kPieces.at(m_rng.bounded(int(kPieces.size())));
                did << piece;
                typeEach(piece);
            } else if (pick < 16) {
                static const QList<std::pair<Qt::Key, const char*>> kEditing{
                    {Qt::Key_Backspace, "⌫"}, {Qt::Key_Delete, "Del"}, {Qt::Key_Home, "Home"}, {Qt::Key_End, "End"}};
                const int which = m_rng.bounded(int(kEditing.size()));
                const auto& [key, label] = kEditing.at(which);
                QTest::keyClick(box, key);
                switch (which) {
                case 0: keys.backspace(); break;
                case 1: keys.del(); break;
                case 2: keys.home(); break;
                default: keys.end(); break;
                }
                did << label;
            } else if (pick < 17) {
                QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                keys.selectAll();
                did << "^A";
            } else if (pick < 19) {
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(2 + m_rng.bounded(std::max(1, box->width() - 4)), box->height() / 2));
                keys.clicked();
                did << "click";
            } else {
                QString clip;
                for (int p = 1 + m_rng.bounded(4); p > 0; --p) clip += kPieces.at(m_rng.bounded(int(kPieces.size())));
                prePaste = box->text();
                const QString road = pasteBy(box, clip);
                // The mouse points at the cursor: the selection goes, and the text is pasted there.
                if (road != QLatin1String("paste")) keys.pointed();
                qrtest::settle();
                did << "paste[" + clip + "]" + (road == QLatin1String("paste") ? QString() : " by " + road);
                // A refused paste ends the entry.
                if (!m_a.shown.isEmpty()) {
                    if (box) keyFault = keys.pasted(clip, true, box);
                    break;
                }
                if (box) keyFault = keys.pasted(clip, false, box);
            }
        }
        if (!box) return;
        // What the clerk's keys made of the text, the scan's digits counted (a box drops those
        // past its places): over the whole text, after it, or else as the keys left it.
        QString typedText;
        if (scan && m_a.shown.isEmpty() && shows()) {
            QString code;
            for (int n = 8 + m_rng.bounded(7); n > 0; --n) code += QChar(u'0' + m_rng.bounded(10));
            const QString t = keys.text();
            if (box->hasSelectedText() && box->selectedText().size() == t.size()) typedText = code;
            else if (!box->hasSelectedText() && box->cursorPosition() == t.size()) typedText = t + code;
            did << "scan " + code;
            typeEach(code);
        }
        if (!box) return;
        const bool pasteRefused = !m_a.shown.isEmpty();
        shows();
        if (!keyFault.isEmpty()) {
            faults << name + ": " + keyFault;
            m_a.clear();
            return;
        }
        const QString shown = box->text();
        const QString made = pasteRefused ? shown : keys.text();
        const bool number = numberKind(ui::keyFilterKind(box));
        // A number box that holds a count, a price or money (not a serial) refuses a scan.
        const bool guarded = ui::refusesScans(box) && clerk::scanShaped(typedText.isEmpty() ? made : typedText);
        // What the keys mean where the entry ends: a figure the box must take, text it must
        // refuse, or (a comma the walk does not guess at) either. A digit the box dropped past its
        // places still counts for its scan rule.
        const clerk::Reading reading = clerk::read(made);
        clerk::Verdict verdict = number ? clerk::verdict(reading, keys.box()) : clerk::Verdict::Take;
        if (verdict == clerk::Verdict::Take && (keys.droppedDigit() || guarded)) verdict = clerk::Verdict::Either;
        QString road = !did.isEmpty() && did.last().startsWith(QLatin1String("paste[")) ? "paste" : "a word while typing";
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
            if (other || (pasteRefused && !shared)) return;
            if (shared) {
                ++refusals;
                if (said > 1) faults << trail + QString::number(said) + " messages for one entry";
                if (now != cellBefore) faults << trail + "refused, yet the line holds " + now.toString(4);
                if (verdict == clerk::Verdict::Take && !pasteRefused)
                    faults << trail + "the keys made \"" + made + "\", a figure the cell holds, and it was refused";
                return;
            }
            if (scan) return;
            if (verdict == clerk::Verdict::Refuse
                || (reading.what == clerk::Reading::Figure && verdict == clerk::Verdict::Take && now != reading.value)
                || (reading.what == clerk::Reading::Empty && !now.isZero()))
                faults << trail + "the keys made \"" + made + "\", the line holds " + now.toString(4) + " without a word";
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
            if (number && verdict == clerk::Verdict::Take && !pasteRefused)
                faults << trail + "the keys made \"" + made + "\", a figure the box holds, and it was refused";
            return;
        }
        const QString held = box->text();
        // Enter in a dialog presses its default button, which may empty the criteria for the next
        // search (the card finders): what was used went with the button.
        if (road.endsWith(QLatin1String("Enter")) && qobject_cast<QDialog*>(w) && held.isEmpty()) return;
        if (number) {
            if (held.trimmed().isEmpty() && reading.what == clerk::Reading::Empty) return;
            const clerk::Reading got = clerk::read(held);
            const bool wrong = verdict == clerk::Verdict::Refuse || got.what != clerk::Reading::Figure || held.contains(u',')
                               || (reading.what == clerk::Reading::Figure && verdict == clerk::Verdict::Take
                                   && got.value != reading.value);
            if (wrong) faults << trail + "the keys made \"" + made + "\", holds \"" + held + "\" without a word";
        } else if (held.trimmed() != made.trimmed() && held.trimmed().compare(clerk::fold(made).trimmed(), Qt::CaseInsensitive) != 0) {
            faults << trail + "the keys made \"" + made + "\", holds \"" + held + "\" without a word";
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

    QString focusStep(QWidget* w, QLineEdit* box) { return stepAway(m_rng, w, box); }

    QString scanEnd(QLineEdit* box)
    {
        const bool tab = m_rng.bounded(2);
        QTest::keyClick(box, tab ? Qt::Key_Tab : Qt::Key_Return);
        return tab ? "Tab" : "Enter";
    }

    QRandomGenerator64 m_rng;
    qrtest::ScriptedAnswerer& m_a;
};

// ---- what a window stores after its own save ----------------------------------------------------

// The keys of a box's entry: a figure as a clerk writes it, a scan with what may stand before it,
// or pieces at random; each replaces what the box held.
QString figureKeys(QRandomGenerator64& rng, QString* kind)
{
    static const QStringList figures{"9.99", "1.5", "12345.67", "1,234.5", QStringLiteral("１２０．５"), "100",
                                     "0.5", ".5", "3", "33", "12", "1000000", "0", "-5"};
    switch (rng.bounded(5)) {
    case 0:
    case 1: *kind = "figure"; return figures.at(rng.bounded(int(figures.size())));
    case 2: {
        *kind = "scan";
        if (rng.bounded(4) == 0) return QStringLiteral("00000006901234567892");
        static const QStringList before{"", "", "-", "5", "2.5", "0."};
        QString code = before.at(rng.bounded(int(before.size())));
        for (int n = 8 + rng.bounded(7); n > 0; --n) code += QChar(u'0' + rng.bounded(10));
        return code;
    }
    default: {
        *kind = "pieces";
        QString t;
        for (int p = 1 + rng.bounded(3); p > 0; --p) t += kPieces.at(rng.bounded(int(kPieces.size())));
        return t;
    }
    }
}

// A date typed over a date box's whole text, or at the right end of the date it shows, and the
// date it means (null: no date, refused); day: at the right end, the day of the date shown.
struct DateKeys {
    const char* keys;
    QDate meant;
    bool atEnd = false;
    int day = 0;
};
const DateKeys kDateKeys[] = {
    {"2026-03-05", QDate(2026, 3, 5)}, {"20261216", QDate(2026, 12, 16)}, {"2026-3-5", QDate(2026, 3, 5)},
    {"20240229", QDate(2024, 2, 29)},  {"2012345678901", {}},             {"96385074", {}},
    {"2000123012345", {}},             {"20230229", {}},                  {"202612161", {}},
    {"5", {}, true, 5},                {"2126", {}, true},                {".056", {}, true},
    {"701-1", {}, true},
};

// A box and the column its window's save writes it to, found by a query of its own: one row, or
// none when nothing was saved. before: what the fixture left in the box (a date as yyyy-MM-dd).
struct StoredBox {
    const char* fixture;
    const char* box;        // objectName; "grid.field": that cell of the first line
    const char* before;
    const char* stored;
    const char* whenEmpty = "";   // what an empty box stands for
    // A value worked out from the box's (a date, yyyy-MM-dd): what the figure meant makes stored.
    QString (*derived)(const QString& figure) = nullptr;
};

// The end of a contract begun on 2024-01-31 that runs the months given.
QString contractEnd(const QString& months)
{
    return QDate(2024, 1, 31).addMonths(months.isEmpty() ? 0 : Fixed::fromString(months).raw() / Fixed::Scale)
        .toString(Qt::ISODate);
}

// Presses a window's save by one of its roads (pick chooses), as a clerk presses it; says which.
using Press = std::function<QString(quint32 pick)>;
// Types the entry into the window's box, then presses.
using EntryThenSave = std::function<void(QWidget* window, const Press& press)>;

struct Fixture {
    const char* name;
    std::function<void()> seed;
    std::function<void(const QString& box, const EntryThenSave& entry, qrtest::ScriptedAnswerer& a)> run;
};

// A tool button pressed with the mouse when the window offers it (a saved document no longer does).
Press tool(QWidget* w, const char* name)
{
    return [w, name](quint32) {
        auto* b = w->findChild<QToolButton*>(name);
        if (b && b->isVisible() && b->isEnabled()) QTest::mouseClick(b, Qt::LeftButton);
        qrtest::settle();
        return QString::fromLatin1(name);
    };
}

// A desk dialog's confirmation while the dialog is still up: its button 确定 (ok) or 不打印
// (noPrint) clicked, or their keys F12 and F4 typed where the focus is.
Press confirmation(QDialog* d, const char* ok, const char* noPrint)
{
    return [d, ok, noPrint](quint32 pick) {
        if (!d->isVisible()) return QStringLiteral("(closed)");
        const bool receipt = pick % 2 == 0;
        QString how;
        if (pick / 2 % 2 == 0) {
            auto* b = d->findChild<QPushButton*>(receipt ? ok : noPrint);
            if (b && b->isEnabled()) QTest::mouseClick(b, Qt::LeftButton);
            how = QString::fromLatin1(receipt ? ok : noPrint);
        } else {
            QWidget* to = QApplication::focusWidget();
            QTest::keyClick(to && to->window() == d ? to : d, receipt ? Qt::Key_F12 : Qt::Key_F4);
            how = receipt ? "F12" : "F4";
        }
        qrtest::settle();
        return how;
    };
}

QLineEdit* edit(QWidget* w, const char* name) { return w->findChild<QLineEdit*>(name); }

// A box typed as a clerk types it: clicked, its text replaced, Tab.
void fillBox(QWidget* w, const char* name, const QString& text)
{
    QLineEdit* e = edit(w, name);
    if (!e) return;
    qrtest::retype(e, text);
    if (text.isEmpty()) QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClick(e, Qt::Key_Tab);
    qrtest::settle();
}

void fillDate(QWidget* w, const char* name, const QString& keys)
{
    auto* d = w->findChild<QDateTimeEdit*>(name);
    if (!d) return;
    qrtest::retypeDate(d, keys);
    QTest::keyClick(d, Qt::Key_Tab);
    qrtest::settle();
}

LineGrid* gridOf(QWidget* w) { return w->findChild<LineGrid*>("AdvstGrid1"); }

void seedGoodsDocs() { qrtest::goodsDocShop(Fixed(8)); }

void seedParties()
{
    db::execute("insert into baseSupplier(SupplierNo, SupplierName) values('P01','供货一厂')");
    db::execute("insert into baseJies(CodeNo, CodeName, Bank, BankCard) values('J1','转账','工商银行','6222 0001')");
    db::execute("insert into basefy(FyNo, FyName) values('F1','运费')");
    db::execute("insert into BaseCounter(CounterNo, CounterName, Stype) values('S01','一店','1')");
}

void seedCards()
{
    qrtest::Shop()
        .payMethod("01", "现金")
        .site({.code = "S01", .name = "一店"})
        .cardCategory({.lb = "G1", .name = "金卡", .discount = Fixed(95), .beginJf = Fixed(), .months = 12})
        .card({.cardId = "V1", .lb = "G1", .cdNo = "101", .cdName = "张三", .balance = Fixed(50), .points = Fixed(30),
               .site = "S01", .endDt = "2099-12-31"});
}

// Checkout: site S01 with item X01 at 33.00, cashier C1 there, on-account customer K1.
void seedCheckout()
{
    qrtest::Shop()
        .site({.code = "S01", .name = "一号厅", .mark = 0})
        .serviceItem({.site = "S01", .code = "X01", .name = "洗浴", .price = Fixed(33), .sort = 1})
        .onAccountCustomer("K1", QStringLiteral("挂账客户甲"));
    db::execute("insert into dict_employee(Emp_code, Emp_name) values('C1','收银员')");
    db::execute("insert into Oper_Counter(Emp_Code, CounterNO) values('C1','S01')");
    db::execute("insert into Operator(syscode, Emp_Code, SN, PrintNo) select '1', 'C1', SN, '1' from Modules "
                "where Frm_ID = 'TfrmVip_jzPos'");
    qrtest::loginAs("C1", QStringLiteral("收银员"));
}

// The payment dialog of a desk: the other tenders left empty, the cash (or the box of the row)
// covering what is due, then the entry and 确定.
std::function<int(QDialog*)> payment(const QString& box, const QString& due, const EntryThenSave& entry)
{
    return [box, due, entry](QDialog* d) {
        if (!d->findChild<QLineEdit*>("EdtZ_XJ")) return int(QDialog::Rejected);
        d->show();
        d->activateWindow();
        (void)QTest::qWaitForWindowActive(d);
        qrtest::settle();
        // Bank card, online and card money cover the bill alone; the rest beside cash.
        const bool alone = box == QLatin1String("EdtZ_SK") || box == QLatin1String("EdtZ_WY") || box == QLatin1String("Edt_hyk");
        fillBox(d, alone ? qPrintable(box) : "EdtZ_XJ", due);
        entry(d, confirmation(d, "Button1", "BtnPrintNo"));
        const int r = d->result();
        if (d->isVisible()) d->reject();
        return r;
    };
}

std::function<int(QDialog*)> onAccount(const EntryThenSave& entry)
{
    return [entry](QDialog* d) {
        if (!d->findChild<QLineEdit*>("Edt_gzno")) return int(QDialog::Rejected);
        d->show();
        d->activateWindow();
        (void)QTest::qWaitForWindowActive(d);
        qrtest::settle();
        fillBox(d, "Edt_gzno", "K1");
        entry(d, confirmation(d, "BBtn_OK", "BBtn_printNO"));
        const int r = d->result();
        if (d->isVisible()) d->reject();
        return r;
    };
}

// What a fixture does in a window before the entry, as a clerk does it: a date or a box typed
// and left with Tab, a box typed and Enter, a cell of the first line, a goods document's code
// box, a list moved one down, a button clicked (a check box cleared), a tree's node clicked.
enum class Act { Date, Box, Enter, Cell, Code, Down, Click, Uncheck, Node };
struct Step {
    Act act;
    const char* name;
    QString text = {};
};

void perform(QWidget* w, const Step& s)
{
    switch (s.act) {
    case Act::Date: fillDate(w, s.name, s.text); break;
    case Act::Box: fillBox(w, s.name, s.text); break;
    case Act::Enter:
        if (QLineEdit* e = edit(w, s.name)) {
            qrtest::retype(e, s.text);
            QTest::keyClick(e, Qt::Key_Return);
        }
        break;
    case Act::Cell: qrtest::typeDocCell(gridOf(w), 0, QString::fromLatin1(s.name), s.text); break;
    case Act::Code:
        if (auto* form = qobject_cast<GoodsDocForm*>(w))
            if (QLineEdit* e = form->codeEdit(QString::fromLatin1(s.name))) {
                qrtest::retype(e, s.text);
                QTest::keyClick(e, Qt::Key_Tab);
            }
        break;
    case Act::Down:
        if (auto* list = w->findChild<QComboBox*>(s.name)) {
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Down);
        }
        break;
    case Act::Click:
    case Act::Uncheck:
        if (auto* b = w->findChild<QAbstractButton*>(s.name); b && (s.act == Act::Click || b->isChecked()))
            QTest::mouseClick(b, Qt::LeftButton);
        break;
    case Act::Node: qrtest::clickNode(w->findChild<QTreeWidget*>(s.name), s.text); break;
    }
    qrtest::settle();
}

// The payment dialog paid in cash to the amount it asks, without a receipt.
std::function<int(QDialog*)> paidInCash()
{
    return [](QDialog* d) {
        auto* z = qobject_cast<TFrmVip_JZ_Zfjs*>(d);
        if (!z) return int(QDialog::Rejected);
        d->show();
        d->activateWindow();
        (void)QTest::qWaitForWindowActive(d);
        qrtest::settle();
        // A bill that gives money back (a count typed below zero) is paid out of the drawer:
        // nothing is tendered.
        if (Fixed::fromString(z->EdtYS->text()) > Fixed()) fillBox(d, "EdtZ_XJ", z->EdtYS->text());
        confirmation(d, "Button1", "BtnPrintNo")(1);
        const int r = d->result();
        if (d->isVisible()) d->reject();
        return r;
    };
}

// F2 at a desk, its bill paid in cash.
Press settleInCash(QWidget* desk, qrtest::ScriptedAnswerer& a)
{
    return [desk, &a](quint32) {
        a.dialogs.clear();
        a.dialogs << paidInCash();
        QTest::keyClick(desk, Qt::Key_F2);
        qrtest::settle();
        // A key that opened no dialog leaves none waiting for the next.
        a.dialogs.clear();
        return QStringLiteral("F2");
    };
}

// A window of a save: opened, the steps done, then the entry and the save button.
Fixture form(const char* name, std::function<void()> seed, const char* cls, const QList<Step>& steps,
             const char* save = "SpeedButtonSave")
{
    return {name, std::move(seed), [cls, steps, save](const QString&, const EntryThenSave& entry, qrtest::ScriptedAnswerer&) {
                auto w = qrtest::openWindow(cls);
                for (const Step& s : steps) perform(w.get(), s);
                entry(w.get(), tool(w.get(), save));
            }};
}

// A goods document of the family: its date, its header codes, a line of G1 with its price (where
// given) and count.
Fixture goodsDoc(const char* name, const char* cls, const QList<std::pair<const char*, const char*>>& codes,
                 const QString& count = QStringLiteral("1.5"), const QString& price = {})
{
    QList<Step> steps{{Act::Date, "DTPOrderDate", "2026-12-10"}};
    for (const auto& [column, code] : codes) steps << Step{Act::Code, column, code};
    steps << Step{Act::Cell, "Matno", "G1"};
    if (!price.isEmpty()) steps << Step{Act::Cell, "price", price};
    steps << Step{Act::Cell, "num", count};
    return form(name, seedGoodsDocs, cls, steps);
}

// The retail desk with G9 scanned.
std::unique_ptr<QWidget> retailWithG9()
{
    auto w = qrtest::openWindow("TfrmMat_XchuPos");
    QLineEdit* barcode = edit(w.get(), "EdtBarcode");
    qrtest::typeKeysInto(barcode, "6909");
    QTest::keyClick(barcode, Qt::Key_Return);
    qrtest::settle();
    return w;
}

const Fixture kFixtures[] = {
    goodsDoc("商品入库单", "TfrmMat_RK", {{"sup_no", "P1"}, {"storeno", "01"}}, "1.5", "9.99"),
    goodsDoc("商品退货单", "TfrmMat_TH", {{"sup_no", "P1"}, {"storeno", "01"}}),
    goodsDoc("采购订单", "TfrmMat_Cg", {{"sup_no", "P1"}, {"storeno", "01"}}),
    goodsDoc("采购申请单", "TfrmMat_SQ", {{"sqno", "E1"}}),
    goodsDoc("商品调拨单", "TfrmMat_YK", {{"storeno", "01"}, {"storeRno", "02"}}),
    goodsDoc("商品损益单", "TfrmMat_SY", {{"storeno", "01"}}),
    goodsDoc("商品领料单", "TfrmMat_LL", {{"storeno", "01"}, {"LLno", "E1"}}),
    goodsDoc("商品退料单", "TfrmMat_TL", {{"storeno", "01"}, {"LLno", "E1"}}),
    goodsDoc("会员退货单", "TfrmMat_Xth", {{"storeno", "01"}, {"custno", "M1"}}),
    goodsDoc("商品盘点单", "TfrmMat_PD", {{"storeno", "01"}}, "12"),
    form("销售出库单", seedGoodsDocs, "TfrmMat_Xchu",
         {{Act::Date, "DTPOrderDate", "2026-12-10"}, {Act::Code, "storeno", "01"}, {Act::Code, "custno", "M1"},
          {Act::Cell, "Matno", "G1"}, {Act::Cell, "num", "1.5"}, {Act::Box, "Edt_FkMoney", "10"},
          {Act::Box, "Edt_yhMoney", "0.99"}}),
    form("供应商付款单", seedParties, "TfrmSup_inmoney",
         {{Act::Date, "DTPOrderDate", "2026-12-10"}, {Act::Box, "Edtcust_no", "P01"}, {Act::Box, "DBlcPayno", "J1"},
          {Act::Box, "Edt_Inmoney", "9.99"}, {Act::Cell, "FyNo", "F1"}, {Act::Cell, "je", "30.5"}}),
    form("存款单", seedParties, "TfrmBaseCounter_zzd",
         {{Act::Date, "DTPOrderDate", "2026-12-10"}, {Act::Box, "Edtcust_no", "S01"}, {Act::Box, "Edt_zc", "100"},
          {Act::Box, "Edt_zr", "1.5"}, {Act::Box, "DBlcPayno", "J1"}, {Act::Down, "Cmbb_Stype"}}),
    // The card read with Enter, the pay method the first after the empty one; 充值 saves.
    form("VIP充值", seedCards, "TfrmVip_CZ",
         {{Act::Enter, "Edt_kah", "V1"}, {Act::Down, "DBlcPayno"}, {Act::Box, "Edt_addje", "10"},
          {Act::Box, "Edt_zsje", "2.5"}, {Act::Box, "EdtDept_no", "S01"}},
         "SpeedButtonAdd"),
    // One cash card (现金卡), made alone.
    form("VIP制卡", seedCards, "TfrmVip_zhika",
         {{Act::Click, "SpeedButtonAdd"}, {Act::Click, "CheckBoxSingle"}, {Act::Click, "RadioButton3"},
          {Act::Box, "Edt_cardid", "C9"}, {Act::Box, "Edt_lb", "G1"}, {Act::Box, "Edt_initje", "12.5"}}),
    form("商品维护",
         [] {
             db::execute("insert into baseMats_lb(codeno,codename,Parentid) values('01','食品','')");
             core::session().AutoCode = true;
         },
         "TfrmBaseMats",
         {{Act::Node, "TreeView1", "01"}, {Act::Click, "SpeedButtonAdd"}, {Act::Box, "Edt_Matname", QStringLiteral("苹果汁")},
          {Act::Box, "Edt_unit", QStringLiteral("瓶")}, {Act::Box, "Edt_cgprice", "2.5"}, {Act::Box, "Edt_xsprice", "3.8"},
          {Act::Box, "Edt_pfPrice2", "3.2"}}),
    form("员工维护", [] { db::execute("insert into baseDept(Dept_no,Dept_Name,Parentid,Remark) values('01','部01','','')"); },
         "TfrmBaseEmployee",
         {{Act::Uncheck, "CheckBox1"}, {Act::Node, "TreeView1", "01"}, {Act::Click, "SpeedButtonAdd"},
          {Act::Box, "Edt_gh", "N1"}, {Act::Box, "Edt_code", "N1"}, {Act::Box, "Edt_name", QStringLiteral("新人")},
          {Act::Date, "Edt_Rzdate", "2025-06-01"}, {Act::Date, "Edt_birthday", "1990-05-20"},
          {Act::Date, "Edt_htbdate", "2024-01-31"}, {Act::Box, "Edt_htnum", "12"}}),
    {"Pos零售", qrtest::retailShop,
     [](const QString& box, const EntryThenSave& entry, qrtest::ScriptedAnswerer& a) {
         auto w = retailWithG9();
         QLineEdit* barcode = edit(w.get(), "EdtBarcode");
         a.dialogs << payment(box, "100", entry);
         QTest::keyClick(barcode, Qt::Key_F2);
         qrtest::settle();
     }},
    {"Pos零售会员",
     [] {
         qrtest::retailShop();
         qrtest::Shop()
             .cardCategory({.lb = "L1", .name = "金卡"})
             .card({.cardId = "V1", .cdNo = "101", .cdName = "张三", .discount = Fixed(100), .balance = Fixed(200)});
     },
     [](const QString& box, const EntryThenSave& entry, qrtest::ScriptedAnswerer& a) {
         auto w = retailWithG9();
         QLineEdit* barcode = edit(w.get(), "EdtBarcode");
         QLineEdit* card = edit(w.get(), "Edt_Card_id");
         qrtest::retype(card, "V1");
         QTest::keyClick(card, Qt::Key_Return);
         qrtest::settle();
         a.dialogs << payment(box, "100", entry);
         QTest::keyClick(barcode, Qt::Key_F2);
         qrtest::settle();
     }},
    {"Pos零售挂账",
     [] {
         qrtest::retailShop();
         qrtest::Shop().onAccountCustomer("K1", QStringLiteral("挂账客户甲"));
     },
     [](const QString&, const EntryThenSave& entry, qrtest::ScriptedAnswerer& a) {
         auto w = retailWithG9();
         QLineEdit* barcode = edit(w.get(), "EdtBarcode");
         a.dialogs << onAccount(entry);
         QTest::keyClick(barcode, Qt::Key_F8);
         qrtest::settle();
     }},
    {"Pos收银", seedCheckout,
     [](const QString& box, const EntryThenSave& entry, qrtest::ScriptedAnswerer& a) {
         auto w = qrtest::openWindow("TfrmVip_jzPos");
         qrtest::clickTile(qobject_cast<TfrmVip_jzPos*>(w.get()), "X01");
         a.dialogs << payment(box, "33", entry);
         QTest::keyClick(w.get(), Qt::Key_F2);
         qrtest::settle();
     }},
    // The count a scan or a tile made, typed over before F2.
    {"Pos零售数量", qrtest::retailShop,
     [](const QString&, const EntryThenSave& entry, qrtest::ScriptedAnswerer& a) {
         auto w = retailWithG9();
         entry(w.get(), settleInCash(w.get(), a));
     }},
    {"Pos收银数量", seedCheckout,
     [](const QString&, const EntryThenSave& entry, qrtest::ScriptedAnswerer& a) {
         auto w = qrtest::openWindow("TfrmVip_jzPos");
         qrtest::clickTile(qobject_cast<TfrmVip_jzPos*>(w.get()), "X01");
         entry(w.get(), settleInCash(w.get(), a));
     }},
    {"挂账", seedCheckout,
     [](const QString&, const EntryThenSave& entry, qrtest::ScriptedAnswerer& a) {
         auto w = qrtest::openWindow("TfrmVip_jzPos");
         qrtest::clickTile(qobject_cast<TfrmVip_jzPos*>(w.get()), "X01");
         a.dialogs << onAccount(entry);
         QTest::keyClick(w.get(), Qt::Key_F8);
         qrtest::settle();
     }},
};

// One row a box, written by hand: where the window's own save puts what the box holds.
// 商品入库单 shows no 总折扣 box (the shop keeps discounts off the receipt), so it has no row.
const StoredBox kStored[] = {
    {"商品入库单", "AdvstGrid1.num", "1.5", "select num from Mat_RKdt"},
    {"商品入库单", "AdvstGrid1.price", "9.99", "select price from Mat_RKdt"},
    {"商品入库单", "DTPOrderDate", "2026-12-10", "select orderdate from Mat_RKmt"},
    {"商品退货单", "AdvstGrid1.num", "1.5", "select num from Mat_THdt"},
    {"商品退货单", "DTPOrderDate", "2026-12-10", "select orderdate from Mat_THmt"},
    {"采购订单", "AdvstGrid1.num", "1.5", "select num from Mat_CGdt"},
    {"采购订单", "DTPOrderDate", "2026-12-10", "select orderdate from Mat_CGmt"},
    {"采购申请单", "AdvstGrid1.num", "1.5", "select num from Mat_Sqdt"},
    {"采购申请单", "DTPOrderDate", "2026-12-10", "select orderdate from Mat_Sqmt"},
    {"商品调拨单", "AdvstGrid1.num", "1.5", "select num from Mat_YKdt"},
    {"商品调拨单", "DTPOrderDate", "2026-12-10", "select orderdate from Mat_YKmt"},
    {"商品损益单", "AdvstGrid1.num", "1.5", "select num from Mat_SYdt"},
    {"商品损益单", "DTPOrderDate", "2026-12-10", "select orderdate from Mat_SYmt"},
    {"商品领料单", "AdvstGrid1.num", "1.5", "select num from Mat_LLdt"},
    {"商品领料单", "DTPOrderDate", "2026-12-10", "select orderdate from Mat_LLmt"},
    {"商品退料单", "AdvstGrid1.num", "1.5", "select num from Mat_TLdt"},
    {"商品退料单", "DTPOrderDate", "2026-12-10", "select orderdate from Mat_TLmt"},
    {"会员退货单", "AdvstGrid1.num", "1.5", "select num from Mat_Xthdt"},
    {"会员退货单", "DTPOrderDate", "2026-12-10", "select orderdate from Mat_Xthmt"},
    {"商品盘点单", "AdvstGrid1.num", "12", "select num from Mat_PDdt"},
    {"商品盘点单", "DTPOrderDate", "2026-12-10", "select orderdate from Mat_PDmt"},
    {"销售出库单", "Edt_FkMoney", "10", "select fkMoney from mat_xchumt"},
    {"销售出库单", "Edt_yhMoney", "0.99", "select yhMoney from mat_xchumt"},
    {"销售出库单", "AdvstGrid1.num", "1.5", "select num from mat_xchudt"},
    {"销售出库单", "DTPOrderDate", "2026-12-10", "select orderdate from mat_xchumt"},
    {"供应商付款单", "Edt_Inmoney", "9.99", "select inmoney from sup_imoney"},
    {"供应商付款单", "Edt_yhMoney", "", "select yhmoney from sup_imoney"},
    {"供应商付款单", "AdvstGrid1.je", "30.5", "select je from sup_Fydt"},
    {"供应商付款单", "DTPOrderDate", "2026-12-10", "select orderdate from sup_imoney"},
    {"存款单", "Edt_zc", "100", "select zc from basecounter_zzd"},
    {"存款单", "Edt_zr", "1.5", "select zr from basecounter_zzd"},
    {"存款单", "DTPOrderDate", "2026-12-10", "select orderdate from basecounter_zzd"},
    {"VIP充值", "Edt_addje", "10", "select Add_je from Vip_Cz"},
    {"VIP充值", "Edt_zsje", "2.5", "select ZSje from Vip_Cz"},
    // The card takes the recharge and its gift onto the 50.00 it held.
    {"VIP充值", "Edt_addje", "10",
     "select c.Cardvalue - 50 - z.ZSje from Vip_Cardinfo c, Vip_Cz z where c.card_id = 'V1' and z.Card_id = 'V1'"},
    {"VIP制卡", "Edt_initje", "12.5", "select initje from Vip_Cardinfo where card_id = 'C9'"},
    // A card made with its discount left empty has its category's.
    {"VIP制卡", "Edt_discount", "95", "select Discount from Vip_Cardinfo where card_id = 'C9'", "95"},
    {"商品维护", "Edt_cgprice", "2.5", "select cbprice from BaseMats"},
    {"商品维护", "Edt_xsprice", "3.8", "select price from BaseMats"},
    {"商品维护", "Edt_pfPrice2", "3.2", "select pfprice2 from BaseMats"},
    {"商品维护", "Edt_pfPrice", "", "select pfprice from BaseMats"},
    {"员工维护", "Edt_htnum", "12", "select htnum from BaseEmployee where Emp_code = 'N1'"},
    {"员工维护", "Edt_htnum", "12", "select htedate from BaseEmployee where Emp_code = 'N1'", "", contractEnd},
    {"员工维护", "Edt_Rzdate", "2025-06-01", "select rzDate from BaseEmployee where Emp_code = 'N1'"},
    {"员工维护", "Edt_birthday", "1990-05-20", "select birthday from BaseEmployee where Emp_code = 'N1'"},
    {"员工维护", "Edt_htbdate", "2024-01-31", "select htbdate from BaseEmployee where Emp_code = 'N1'"},
    {"Pos零售", "EdtZ_XJ", "100", "select xjM from mat_xchumt"},
    // The change is what the cash gave over the 100.00 due.
    {"Pos零售", "EdtZ_XJ", "100", "select zhM + 100 from mat_xchumt"},
    {"Pos零售", "EdtZ_SK", "100", "select hyCardM from mat_xchumt"},
    {"Pos零售", "EdtZ_WY", "100", "select wyCardM from mat_xchumt"},
    {"Pos零售", "Edt_RenCi", "1", "select RenCi from mat_xchumt"},
    {"Pos零售会员", "Edt_hyk", "100", "select cardM from mat_xchumt"},
    // The card gives what the bill took from it.
    {"Pos零售会员", "Edt_hyk", "100", "select 200 - c.Cardvalue from Vip_Cardinfo c, mat_xchumt m where c.card_id = 'V1'"},
    {"Pos零售挂账", "Edt_RenCi", "1", "select RenCi from mat_xchumt"},
    {"Pos零售数量", "AdvstGrid1.num", "1", "select num from mat_xchudt"},
    {"Pos收银数量", "AdvstGrid1.num", "1", "select num from Vip_JZDt"},
    {"Pos收银", "EdtZ_XJ", "33", "select xjM from Vip_JZMt"},
    {"Pos收银", "EdtZ_SK", "33", "select hyCardM from Vip_JZMt"},
    {"Pos收银", "EdtZ_ML", "", "select molingM from Vip_JZMt"},
    {"Pos收银", "Edt_RenCi", "1", "select RenCi from Vip_JZMt"},
    {"挂账", "Edt_RenCi", "1", "select RenCi from Vip_JZMt"},
};

// A tender the payment dialog refuses by its own rule: the box emptied for the amount again.
bool tenderRefused(const QString& text) { return text.contains(QStringLiteral("不能为负数")); }

bool dateRuleSaid(const QStringList& texts)
{
    for (const QString& t : texts)
        if (t.contains(QStringLiteral("日期"))) return true;
    return false;
}

// Each row of the table in a fresh shop: the fixture fills the window, an entry of random keys
// goes into the row's box and is ended by Enter, Tab, a click on another box or nothing (the save
// ends it), now and then after the focus stepped away and back; the window's own save is pressed
// (again after a refusal). The oracle comes from the keys: a scan or a refusal leaves the value
// before (or nothing saved, with a word), an entry taken leaves the figure or date the clerk meant.
class SaveWalk {
public:
    SaveWalk(quint64 seed, qrtest::ScriptedAnswerer& a) : m_rng(seed), m_a(a) {}

    QStringList faults;
    int saved = 0, refused = 0, unsaved = 0;

    void run(const StoredBox& row, const Fixture& f)
    {
        m_trail.clear();
        m_scan = false;
        m_entryKept = false;
        m_meant.reset();
        m_mustRefuse = false;
        m_keyFault.clear();
        m_entry.clear();
        m_a.clear();
        f.run(QString::fromLatin1(row.box), [&](QWidget* w, const Press& press) { entryThenSave(row, w, press); }, m_a);
        qrtest::settle();
        const QStringList said = m_entry + m_a.texts();
        m_a.clear();
        const QString trail = QStringLiteral("%1 %2 [%3]: ").arg(QString::fromUtf8(f.name), row.box, m_trail);
        // QR_WALK_TELL=1: each entry, what was said and stored.
        if (qEnvironmentVariableIsSet("QR_WALK_TELL"))
            qInfo().noquote() << trail << "said:" << said.join(" | ") << "| stored:"
                              << qrtest::rowsText(QString::fromLatin1(row.stored)).join(',');
        if (m_trail.isEmpty()) {
            faults << trail + "the box was not reached (said: " + said.join(" | ") + ")";
            return;
        }
        if (!m_keyFault.isEmpty()) {
            faults << trail + m_keyFault;
            return;
        }
        const QList<QSqlRecord> rows = db::records(QString::fromLatin1(row.stored));
        bool shared = false, cleared = false;
        for (const QString& t : said) {
            shared = shared || sharedRefusal(t) || (m_date && dateRuleSaid({t}));
            cleared = cleared || tenderRefused(t);
        }
        if (m_scan && !shared) faults << trail + "a scan, and no refusal (said: " + said.join(" | ") + ")";
        if (rows.isEmpty()) {
            ++unsaved;
            if (said.isEmpty()) faults << trail + "nothing saved without a word";
            // What the box held before is one its save takes: pressed again after the refusal,
            // the save stores it.
            else if (shared && !cleared && !m_entryKept) faults << trail + "refused, and the save pressed again stored nothing (said: " + said.join(" | ") + ")";
            return;
        }
        ++saved;
        // Refused: what the box held before (the payment dialog empties a tender it refuses);
        // taken: what the clerk meant; else the window's own word.
        QString expected;
        if (shared || m_scan) {
            ++refused;
            expected = QString::fromUtf8(row.before);
        } else if (cleared) {
            expected.clear();
        } else if (m_meant) {
            expected = *m_meant;
        } else {
            // No figure, and neither the shared rules nor the window said a word.
            if (m_mustRefuse && said.isEmpty())
                faults << trail + "no figure in the keys, and the save stored " + rows.first().value(0).toString()
                                  + " without a word";
            return;
        }
        if (expected.trimmed().isEmpty()) expected = QString::fromUtf8(row.whenEmpty);
        if (row.derived) expected = row.derived(expected);
        const QVariant v = rows.first().value(0);
        if (m_date || row.derived) {
            const QDate got = db::toDate(v);
            if (got != QDate::fromString(expected, Qt::ISODate))
                faults << trail + "stored " + got.toString(Qt::ISODate) + ", meant " + expected + " (said: " + said.join(" | ") + ")";
            return;
        }
        const Fixed got = Fixed::fromVariant(v);
        if (got != (expected.isEmpty() ? Fixed() : Fixed::fromString(expected)))
            faults << trail + "stored " + got.toString(4) + ", meant " + (expected.isEmpty() ? "0" : expected) + " (said: "
                          + said.join(" | ") + ")";
    }

private:
    void entryThenSave(const StoredBox& row, QWidget* w, const Press& press)
    {
        const QString name = QString::fromLatin1(row.box);
        m_date = false;
        QPointer<QLineEdit> box;
        // A cell clicked and typed at once, sooner than a double-click could follow: the first
        // key opens the editor over what the cell showed (opened), and goes in.
        QPointer<LineGrid> atOnce;
        bool clicked = false;
        QString opened;
        if (name.contains(u'.')) {
            LineGrid* g = w->findChild<LineGrid*>(name.section(u'.', 0, 0));
            if (!g) return;
            const QString field = name.section(u'.', 1);
            if (QLineEdit* open = qrtest::gridEditor(g)) QTest::keyClick(open, Qt::Key_Escape);
            g->setFocus();
            g->setCurrent(0, field);
            if (m_rng.bounded(3) == 0 && (g->currentIndex().flags() & Qt::ItemIsEditable)) {
                atOnce = g;
                clicked = true;
                opened = g->currentIndex().data(Qt::EditRole).toString();
                QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->currentIndex()).center());
            } else {
                g->edit(g->currentIndex());
                box = qrtest::gridEditor(g);
            }
        } else if (auto* d = w->findChild<QDateTimeEdit*>(name)) {
            m_date = true;
            dateEntry(row, w, d, press);
            return;
        } else {
            box = w->findChild<QLineEdit*>(name);
            if (box) QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(2 + m_rng.bounded(std::max(1, box->width() - 4)), box->height() / 2));
        }
        if (!clicked && (!box || !box->hasFocus())) return;
        m_a.clear();
        QString kind;
        const QString keys = figureKeys(m_rng, &kind);
        QString typing = keys;
        std::optional<clerk::Keys> keysMade;
        if (clicked) {
            if (!atOnce) return;
            QWidget* to = QApplication::focusWidget();
            qrtest::typeKeys(to && to->window() == w->window() ? to : atOnce.data(), keys.left(1));
            box = atOnce ? qrtest::gridEditor(atOnce) : nullptr;
            m_trail = kind + " " + keys + " clicked, typed at once";
            if (!box) {
                m_keyFault = "\"" + keys.left(1) + "\" typed at once after a click on the cell opened no editor (said: "
                             + m_a.texts().join(" | ") + ")";
                return;
            }
            keysMade.emplace(box, opened);
            keysMade->type(keys.at(0));
            if (const QString f = keysMade->check(box); !f.isEmpty()) m_keyFault = f;
            typing = keys.mid(1);
        } else {
            box->selectAll();
            keysMade.emplace(box);
        }
        // The walk's own account of the keys: the box shows it after each of them.
        clerk::Keys& made = *keysMade;
        for (QChar c : typing) {
            if (!box) return;
            qrtest::typeKeys(box, QString(c));
            made.type(c);
            if (!m_keyFault.isEmpty() || !box) continue;
            if (const QString f = made.check(box); !f.isEmpty()) m_keyFault = f;
        }
        if (!clicked) m_trail = kind + " " + keys;
        if (!box) return;
        const QString shown = box->text();
        if (shown != keys) m_trail += " (shown \"" + shown + "\")";
        m_scan = ui::refusesScans(box) && clerk::scanShaped(keys);
        if (m_a.shown.isEmpty()) {
            m_trail += " " + stepAway(m_rng, w, box);
            if (!box) return;
            switch (m_rng.bounded(4)) {
            case 0: QTest::keyClick(box, Qt::Key_Return); m_trail += "Enter"; break;
            case 1: QTest::keyClick(box, Qt::Key_Tab); m_trail += "Tab"; break;
            case 2:
                // A cell's entry is ended by its window's save alone, as by nothing.
                if (name.contains(u'.')) {
                    m_trail += "nothing";
                    break;
                }
                for (QLineEdit* other : boxesOf(w))
                    if (other != box) {
                        QTest::mouseClick(other, Qt::LeftButton);
                        m_trail += "click on " + other->objectName();
                        break;
                    }
                break;
            default: m_trail += "nothing"; break;
            }
            qrtest::settle();
        }
        // What the keys mean: a figure the box must take, or no figure it must refuse.
        const clerk::Reading reading = clerk::read(made.text());
        const clerk::Verdict verdict = clerk::verdict(reading, made.box());
        if (verdict == clerk::Verdict::Take && !made.droppedDigit())
            m_meant = reading.what == clerk::Reading::Empty ? QString() : reading.value.toString(4);
        m_mustRefuse = verdict == clerk::Verdict::Refuse;
        save(press);
        // The save refused what the box holds (its own check, the box left as typed for the
        // clerk to mend): nothing saved, with a word, is its answer.
        m_entryKept = box && box->text() == shown;
    }

    void dateEntry(const StoredBox& row, QWidget* w, QDateTimeEdit* d, const Press& press)
    {
        const DateKeys& k = kDateKeys[m_rng.bounded(int(std::size(kDateKeys)))];
        m_a.clear();
        const QDate before = QDate::fromString(QString::fromLatin1(row.before), Qt::ISODate);
        if (k.atEnd) {
            d->setFocus(Qt::MouseFocusReason);
            qrtest::clickIntoDate(d);
            qrtest::typeIntoDate(QString::fromLatin1(k.keys));
        } else {
            qrtest::retypeDate(d, QString::fromLatin1(k.keys));
        }
        m_trail = QStringLiteral("date %1%2").arg(k.atEnd ? "at the end " : "", k.keys);
        if (m_a.shown.isEmpty()) {
            if (m_rng.bounded(4) == 0) {
                qrtest::otherWindowAndBack(w->window());
                m_trail += " window,";
            }
            switch (m_rng.bounded(3)) {
            case 0: QTest::keyClick(d, Qt::Key_Return); m_trail += " Enter"; break;
            case 1: QTest::keyClick(d, Qt::Key_Tab); m_trail += " Tab"; break;
            default: m_trail += " nothing"; break;
            }
            qrtest::settle();
        }
        if (k.day) m_meant = QDate(before.year(), before.month(), k.day).toString(Qt::ISODate);
        else if (k.meant.isValid()) m_meant = k.meant.toString(Qt::ISODate);
        else m_scan = true;   // no date: refused aloud, the date before kept
        save(press);
    }

    // The save pressed, and again after a refusal, as a clerk presses it once the box holds its
    // value again.
    void save(const Press& press)
    {
        m_entry = m_a.texts();
        m_a.clear();
        m_trail += ", " + press(quint32(m_rng.generate()));
        if (refusal(m_entry + m_a.texts())) m_trail += ", " + press(quint32(m_rng.generate()));
        m_entry += m_a.texts();
        m_a.clear();
    }

    bool refusal(const QStringList& texts) const
    {
        for (const QString& t : texts)
            if (sharedRefusal(t) || tenderRefused(t) || (m_date && dateRuleSaid({t}))) return true;
        return false;
    }

    QRandomGenerator64 m_rng;
    qrtest::ScriptedAnswerer& m_a;
    QString m_trail;
    bool m_scan = false, m_date = false, m_entryKept = false, m_mustRefuse = false;
    std::optional<QString> m_meant;
    QString m_keyFault;
    QStringList m_entry;
};

// The seed of a walk: QR_WALK_SEED replays one.
quint64 walkSeed()
{
    return qEnvironmentVariableIsSet("QR_WALK_SEED") ? qEnvironmentVariable("QR_WALK_SEED").toULongLong()
                                                     : QRandomGenerator::global()->generate64();
}

// ---- boxes that take no keys ----------------------------------------------------------------

// The families; a window that is a member of none stands alone. The more particular first.
const char* const kFamilies[] = {
    "TCardRecordForm", "TCategoryRecordForm", "TPartyRecordForm", "TTemplateForm", "TCodeTableForm",
    "TCategoryTreeForm", "TBaseDataForm", "TRecordFrame", "GoodsDocForm", "LightDocForm", "LedgerAnalysisForm",
    "LedgerDetailForm", "TLightQueryForm", "TStatForm", "TQueryForm", "TMultiListChooser", "TCategoryListChooser",
    "TListChooser", "TTreeChooser", "TMultiTreeChooser", "TPartyFindDialog", "SheetImportDialog", "TPickListForm",
    "CashDesk"};

// The family of a window class, or empty when it stands alone.
QString familyOf(const QString& cls)
{
    std::unique_ptr<QWidget> w(core::createWindow(cls, nullptr));
    if (!w) return {};
    QStringList chain;
    for (const QMetaObject* m = w->metaObject(); m; m = m->superClass())
        chain << QString::fromLatin1(m->className()).section("::", -1);
    for (const char* f : kFamilies)
        if (chain.contains(QLatin1String(f))) return QString::fromLatin1(f);
    return {};
}

// A box as a clerk meets it: a one-line box of its own (not the edit inside a date, number or
// list box, nor a cell's editor), a date or number box, a text box; and whether it takes keys.
bool isBox(const QWidget* w, bool* readOnly)
{
    if (auto* e = qobject_cast<const QLineEdit*>(w)) {
        const QWidget* p = e->parentWidget();
        if (qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p)
            || (p && qobject_cast<const QAbstractItemView*>(p->parentWidget())))
            return false;
        *readOnly = e->isReadOnly();
        return e->echoMode() == QLineEdit::Normal;
    }
    if (auto* b = qobject_cast<const QAbstractSpinBox*>(w)) return *readOnly = b->isReadOnly(), true;
    if (auto* t = qobject_cast<const QPlainTextEdit*>(w)) return *readOnly = t->isReadOnly(), true;
    if (auto* t = qobject_cast<const QTextEdit*>(w)) return *readOnly = t->isReadOnly(), true;
    return false;
}

QString textOf(const QWidget* box)
{
    if (auto* e = qobject_cast<const QLineEdit*>(box)) return e->text();
    if (auto* b = qobject_cast<const QAbstractSpinBox*>(box)) return b->text();
    if (auto* t = qobject_cast<const QPlainTextEdit*>(box)) return t->toPlainText();
    if (auto* t = qobject_cast<const QTextEdit*>(box)) return t->toPlainText();
    return {};
}

// The boxes of the window that take no keys where a clerk meets them: shown, enabled, read-only,
// and given the keys by a click or by Tab.
QList<QPointer<QWidget>> takingNoneOf(QWidget* window)
{
    QList<QPointer<QWidget>> out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        bool readOnly = false;
        if (isBox(w, &readOnly) && readOnly && w->isVisibleTo(window) && w->isEnabled() && reachable(w)) out << w;
    }
    return out;
}

// The keys a clerk may try in a box: a digit, a letter, a paste, an erase, a scan.
enum class Try { Digit, Letter, Paste, Erase, Scan };
const char* const kTries[] = {"digit", "letter", "paste", "erase", "scan"};

// Each box of the window that takes no keys, reached as a clerk reaches it, must look so, hold
// the keys, and refuse what is typed, pasted or erased there with one word (a box its chooser
// fills may instead be emptied by the erase, without one); what it showed stays.
void noKeysTaken(const QString& where, QWidget* w, qrtest::ScriptedAnswerer& a, int& boxes, QStringList& faults)
{
    int n = 0;
    for (const QPointer<QWidget>& box : takingNoneOf(w)) {
        if (!box || !box->isVisible() || !box->isEnabled()) continue;
        const QString name = where + "/" + box->objectName() + " (" + box->metaObject()->className() + ")";
        const Try t = Try(n++ % 5);
        const QString tried = QString::fromLatin1(kTries[int(t)]);
        if (!ui::looksReadOnly(box)) faults << name + ": takes no keys and looks as if it took them";
        a.clear();
        if (box->focusPolicy() & Qt::ClickFocus)
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(std::min(6, box->width() / 2), box->height() / 2));
        else
            box->setFocus(Qt::TabFocusReason);
        qrtest::settle();
        // A box whose click is the window's own (a chooser, a word) is the window's business.
        if (!box || !a.shown.isEmpty() || !a.dialogTitles.isEmpty()) continue;
        if (QApplication::focusWidget() != box) {
            faults << name + ": reached, and the keys went elsewhere";
            continue;
        }
        ++boxes;
        const QString before = textOf(box);
        switch (t) {
        case Try::Digit: QTest::keyClick(box, Qt::Key_5); break;
        case Try::Letter: QTest::keyClicks(box, "a"); break;
        case Try::Paste:
            QGuiApplication::clipboard()->setText("12");
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            break;
        case Try::Erase: QTest::keyClick(box, Qt::Key_Backspace); break;
        case Try::Scan:
            // Its digits at a scanner's pace: the first refused says so, and so stops the scan.
            for (QChar c : QStringLiteral("6901234567892")) {
                if (!box || !a.shown.isEmpty()) break;
                QTest::keyClicks(box, QString(c));
            }
            break;
        }
        qrtest::settle();
        if (!box) continue;
        const bool emptied = t == Try::Erase && a.shown.isEmpty() && textOf(box).isEmpty();
        if (!emptied && textOf(box) != before)
            faults << name + " [" + tried + "]: held \"" + before + "\", holds \"" + textOf(box) + "\"";
        if (!emptied && a.shown.size() != 1)
            faults << name + " [" + tried + "]: " + QString::number(a.shown.size()) + " words (\"" + a.texts().join(" | ") + "\")";
        a.clear();
    }
}

// The families whose 修改 keeps the record's code: the walk's shop holds a record for each member.
const char* const kEditFamilies[] = {"TCardRecordForm", "TCategoryRecordForm", "TPartyRecordForm", "TTemplateForm",
                                     "TCodeTableForm"};

bool inEditFamily(const QString& cls)
{
    const QString f = familyOf(cls);
    return std::any_of(std::begin(kEditFamilies), std::end(kEditFamilies),
                       [&](const char* e) { return f == QLatin1String(e); });
}

// The least a window lists: one record for each window 修改 opens on, under a category or area
// of its tree where the window lists by one.
void seedRecords()
{
    qrtest::Shop().goods({.matno = "G1", .name = QStringLiteral("可乐"), .unit = QStringLiteral("个"),
                          .units = {{.unit = QStringLiteral("个"), .barcode = "6901", .xsprice = Fixed(3)}}});
    for (const char* sql : {
             "insert into basestoreLb(Lb, Lbname, ParentId) values('L1','门店','')",
             "insert into basestore(StoreNo, StoreName, Lb) values('01','总仓','L1')",
             "insert into baseSupplierLb(Lb, Lbname, Parentid) values('S1','食品','')",
             "insert into baseSupplier(SupplierNo, SupplierName, Lb, static) values('0001','甲食品','S1','0')",
             "insert into LP_lb(LB, Lbname, Parentid) values('01','礼品','')",
             "insert into lp_info(lp_no, lp_name, lb) values('001','水杯','01')",
             "insert into XM_Lb(Lb, Lbname, ParentID) values('01','洗浴','')",
             "insert into xm_info(xm_no, xm_name, lb) values('001','搓背','01')",
             "insert into basequyu(CodeNo, CodeName, ParentID) values('Q1','东区','')",
             "insert into basecounterlb(lb, lbname, ParentID) values('C1','普通','')",
             "insert into baseCounterLevel(lev, levName) values('A','一级')",
             "insert into BaseCounter(CounterNo, CounterName, Stype, Quyu, Lb, D_level, mark) values"
             "('M1','王五','4','Q1','C1','A',0),('F1','结算一','5','Q1','C1','A',0),('S1','一店','1','Q1','C1','A',1)",
             "insert into baseCounter_gz(CounterNo, CounterName, Stype, Quyu, Lb, D_level) "
             "values('K1','挂账甲','5','Q1','C1','A')",
             "insert into basefy(FyNo, FyName) values('F1','运费')",
             "insert into baseJies(CodeNo, CodeName) values('J1','现金')",
             "insert into baseRemark(CodeNo, CodeName) values('R1','加急')",
             "insert into BaseSupplierLevel(lev, levName) values('A','一级')",
             "insert into Vip_Lb(Lb, LbName) values('V1','金卡')",
             "insert into basecode(code, codename, remark, mark, flag) values('01','一','','0','0'),"
             "('02','二','','0','1'),('03','三','','0','2'),('04','四','','0','4'),('05','五','','0','5'),"
             "('06','六','','0','6')",
             "insert into BaseUnit(codeno, codename, status) values('001','个','0')",
             "insert into BaseDelivery(codeno, codename) values('D1','自提')",
             "insert into BasePayMent(codeno, codename) values('P1','月结')",
             "insert into BaseUnitMb(Mbno, Mbname, status, unit, hsl, isBase) values('01','标准','0','个',1,1)",
             "insert into BaseSetMealMb(mbno, mbname, matno) values('01','套餐一','G1')"})
        db::execute(QString::fromUtf8(sql));
}

// The clerk clicks the first category (or area) of the window's tree, where it lists by one.
void chooseFirstNode(QWidget* w)
{
    auto* tree = w->findChild<QTreeWidget*>("TreeView1");
    if (!tree || !tree->isVisibleTo(w) || tree->topLevelItemCount() == 0) return;
    QTreeWidgetItem* root = tree->topLevelItem(0);
    QTreeWidgetItem* node = root->childCount() > 0 ? root->child(0) : root;
    tree->scrollToItem(node);
    // On the part of the node the tree shows, however narrow the tree.
    const QRect shown = tree->visualItemRect(node).intersected(tree->viewport()->rect());
    if (shown.isEmpty()) return;
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, shown.center());
    qrtest::settle();
}

// A window of the class, shown and active.
std::unique_ptr<QWidget> opened(const QString& cls)
{
    std::unique_ptr<QWidget> w(core::createWindow(cls, nullptr));
    if (!w) return w;
    w->show();
    w->activateWindow();
    qrtest::settle();
    return w;
}

// Presses the window's tool button when a clerk could; false when it is not there.
bool pressed(QWidget* w, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        auto* b = w->findChild<QToolButton*>(name);
        if (!b || !b->isVisibleTo(w) || !b->isEnabled()) continue;
        QTest::mouseClick(b, Qt::LeftButton);
        qrtest::settle();
        return true;
    }
    return false;
}

// Whether the window is out of browsing, as the clerk sees it: 保存 can be pressed.
bool saving(QWidget* window)
{
    for (const char* name : {"SpeedButtonSave", "speedbuttonSave"})
        if (auto* b = window->findChild<QToolButton*>(name); b && b->isVisibleTo(window) && b->isEnabled()) return true;
    return false;
}

// A dialog no window list opens, reached from its window as the clerk reaches it; box is a box
// of it that takes no keys, so the walk is seen to reach it.
struct DialogWay {
    const char* dialog;
    const char* window;   // empty: the main window
    std::function<void(QWidget*)> open;
    const char* box;
};

const DialogWay kDialogs[] = {
    {"TFrmSys_gxPwd", "", [](QWidget* w) { QTest::mouseClick(w->findChild<QToolButton*>("spbtn_pwd"), Qt::LeftButton); },
     "Edt_name"},
    // The batch recharge drops down from 导出.
    {"SheetImportDialog", "TfrmVip_CZ", [](QWidget* w) { w->findChild<QAction*>("N_ExcelImport")->trigger(); },
     "Edt_FilePath"},
    {"TPartyFindDialog", "TfrmBaseCustomer",
     [](QWidget* w) { QTest::mouseClick(w->findChild<QToolButton*>("SpeedButtonSearch"), Qt::LeftButton); },
     "Edt_psDate"},
};

// The delivery days are picked in the week chooser (a double-click), never typed: a key is
// refused in the find's own words, Backspace empties them.
void deliveryDaysPickedOnly(QDialog* d, qrtest::ScriptedAnswerer& a, QStringList& faults)
{
    auto* days = d->findChild<QLineEdit*>("Edt_psDate");
    a.dialogs << [](QDialog* week) {
        week->show();
        qrtest::settle();
        auto* grid = week->findChild<QTableWidget*>("StringGrid2");
        qrtest::doubleClick(grid, grid->model()->index(1, 1));
        QTest::mouseClick(week->findChild<QPushButton*>("BitBtn1"), Qt::LeftButton);
        return week->result();
    };
    QTest::mouseDClick(days, Qt::LeftButton);
    qrtest::settle();
    const QString picked = days->text();
    if (picked.isEmpty()) faults << "Edt_psDate: the week chooser filled nothing";
    a.clear();
    QTest::keyClick(days, Qt::Key_3);
    qrtest::settle();
    if (a.texts() != QStringList{QStringLiteral("配送日期只能双击选择,不能输入！")})
        faults << "Edt_psDate [digit]: said \"" + a.texts().join(" | ") + "\"";
    if (days->text() != picked) faults << "Edt_psDate [digit]: holds \"" + days->text() + "\"";
    a.clear();
    QTest::keyClick(days, Qt::Key_Backspace);
    qrtest::settle();
    if (!a.shown.isEmpty() || !days->text().isEmpty())
        faults << "Edt_psDate [erase]: holds \"" + days->text() + "\", said \"" + a.texts().join(" | ") + "\"";
}

// A fresh database with Admin logged in and the settings the program sets at start-up.
void freshShop()
{
    qrtest::freshDatabase();
    ResetUnitStart();
    qrtest::loginAs("Admin");
    core::applyStartupSettings();
}

// Opens the dialog from its window as the clerk does and walks its boxes that take no keys.
void walkDialog(const QString& name, qrtest::ScriptedAnswerer& a, int& boxes, QStringList& faults)
{
    const DialogWay* way = nullptr;
    for (const DialogWay& d : kDialogs)
        if (name == QLatin1String(d.dialog)) way = &d;
    std::unique_ptr<QWidget> w;
    if (*way->window) w = opened(QString::fromLatin1(way->window));
    else {
        w = std::make_unique<TFrmMain>();
        w->show();
        qrtest::settle();
    }
    if (!w) return void(faults << name + ": its window did not open");
    bool reached = false;
    a.clear();
    a.dialogs << [&](QDialog* d) {
        if (!d->inherits(way->dialog)) {
            faults << name + ": opened " + d->metaObject()->className();
            return int(QDialog::Rejected);
        }
        d->show();
        d->activateWindow();
        qrtest::settle();
        for (const QPointer<QWidget>& box : takingNoneOf(d))
            if (box && box->objectName() == QLatin1String(way->box)) reached = true;
        a.clear();
        noKeysTaken(name, d, a, boxes, faults);
        if (name == QLatin1String("TPartyFindDialog")) deliveryDaysPickedOnly(d, a, faults);
        d->hide();
        return int(QDialog::Rejected);
    };
    way->open(w.get());
    qrtest::settle();
    if (!reached) faults << name + ": " + way->box + " not met as a box that takes no keys";
}

} // namespace

class TestBoxWalk : public QObject {
    Q_OBJECT
private slots:
    void init() { freshShop(); }

    void randomKeysOverEveryBox()
    {
        const quint64 seed = walkSeed();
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
            pressed(w.get(), {"SpeedButtonAdd", "speedbuttonAdd"});
            answers.clear();
            walk.walkWindow(cls, w.get());
            w->hide();
        }
        qInfo("seed %llu: %d entries, %d refused", seed, walk.entries, walk.refusals);
        if (only.isEmpty()) QVERIFY2(walk.entries > 100 && walk.refusals > 0, qPrintable(QString("seed %1").arg(seed)));
        QVERIFY2(walk.faults.isEmpty(),
                 qPrintable(QString("seed %1 (QR_WALK_SEED replays it)\n").arg(seed) + walk.faults.join('\n')));
    }

    // One row per family (every member of it walked) and per window that stands alone: each box
    // that takes no keys where a clerk meets it, as the window opens, after 增加 and after 修改 on
    // the record the shop holds; one row per dialog no window list opens, reached from its window.
    void boxesThatTakeNoKeys_data()
    {
        QTest::addColumn<QStringList>("windows");
        QTest::addColumn<QString>("dialog");
        freshShop();
        qrtest::ScriptedAnswerer a;
        QMap<QString, QStringList> families;
        QStringList alone;
        for (const QString& cls : core::registeredWindows()) {
            const QString f = familyOf(cls);
            if (f.isEmpty()) alone << cls;
            else families[f] << cls;
        }
        for (auto it = families.cbegin(); it != families.cend(); ++it)
            QTest::newRow(qPrintable(it.key())) << it.value() << QString();
        for (const QString& cls : std::as_const(alone)) QTest::newRow(qPrintable(cls)) << QStringList{cls} << QString();
        for (const DialogWay& d : kDialogs)
            QTest::newRow(qPrintable(QString::fromLatin1(d.dialog) + " dialog"))
                << QStringList{QString::fromLatin1(d.window)} << QString::fromLatin1(d.dialog);
    }
    void boxesThatTakeNoKeys()
    {
        QFETCH(QStringList, windows);
        QFETCH(QString, dialog);
        seedRecords();
        qrtest::ScriptedAnswerer a;
        QStringList faults;
        int boxes = 0;
        if (!dialog.isEmpty()) {
            walkDialog(dialog, a, boxes, faults);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
            return;
        }
        for (const QString& cls : windows) {
            std::unique_ptr<QWidget> w = opened(cls);
            QVERIFY2(w, qPrintable(cls));
            a.clear();
            noKeysTaken(cls, w.get(), a, boxes, faults);
            a.clear();
            if (pressed(w.get(), {"SpeedButtonAdd", "speedbuttonAdd"})) {
                a.clear();
                noKeysTaken(cls + " 增加", w.get(), a, boxes, faults);
            }
            w->hide();
            // 修改 in a window opened afresh, on the record it shows.
            w = opened(cls);
            a.clear();
            chooseFirstNode(w.get());
            const bool edits = pressed(w.get(), {"SpeedButtonEdit", "speedbuttonEdit"});
            if (inEditFamily(cls) && (!edits || !a.shown.isEmpty() || !saving(w.get())))
                faults << cls + ": 修改 reached no record (\"" + a.texts().join(" | ") + "\")";
            else if (edits && a.shown.isEmpty() && a.dialogTitles.isEmpty()) {
                a.clear();
                noKeysTaken(cls + " 修改", w.get(), a, boxes, faults);
            }
            w->hide();
        }
        qInfo("%d boxes that take no keys", boxes);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    // Screenshots for a look by eye at boxes that take no keys beside boxes that take them, as the
    // windows open and after 增加: set QR_SHOTS to a folder.
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("QR_SHOTS");
        if (dir.isEmpty()) QSKIP("QR_SHOTS not set");
        qrtest::ScriptedAnswerer a;
        for (const char* cls : {"TfrmSup_inmoney", "TFrmJZ_NO", "TfrmVip_zhika", "TfrmVip_CZ", "TfrmBaseMats_lb"}) {
            std::unique_ptr<QWidget> w(core::createWindow(cls, nullptr));
            QVERIFY2(w, cls);
            w->resize(1100, 650);
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w.get()));
            pressed(w.get(), {"SpeedButtonAdd", "speedbuttonAdd"});
            QVERIFY(w->grab().save(dir + "/" + cls + ".png"));
        }
    }

    // What each box's window stores after its own save, against what the keys meant.
    void whatTheSaveStores()
    {
        const quint64 seed = walkSeed();
        qrtest::ScriptedAnswerer answers;
        SaveWalk walk(seed, answers);
        const QString only = qEnvironmentVariable("QR_WALK_WINDOW");
        // QR_WALK_ROUNDS: how many entries each box gets.
        const int rounds = qEnvironmentVariableIsSet("QR_WALK_ROUNDS") ? qEnvironmentVariable("QR_WALK_ROUNDS").toInt() : 2;
        for (int r = 0; r < rounds; ++r)
            for (const StoredBox& row : kStored) {
                const QString window = QString::fromUtf8(row.fixture);
                if (!only.isEmpty() && window != only) continue;
                const Fixture* f = nullptr;
                for (const Fixture& x : kFixtures)
                    if (window == QString::fromUtf8(x.name)) f = &x;
                QVERIFY2(f, qPrintable(window));
                core::resetSession();
                freshShop();
                f->seed();
                walk.run(row, *f);
            }
        qInfo("seed %llu: %d saved (%d of them after a refusal), %d not saved", seed, walk.saved, walk.refused,
              walk.unsaved);
        if (only.isEmpty()) QVERIFY2(walk.saved > int(std::size(kStored)) / 2, qPrintable(QString("seed %1").arg(seed)));
        QVERIFY2(walk.faults.isEmpty(),
                 qPrintable(QString("seed %1 (QR_WALK_SEED replays it)\n").arg(seed) + walk.faults.join('\n')));
    }
};

QR_TEST_MAIN(TestBoxWalk)
#include "tst_boxwalk.moc"
