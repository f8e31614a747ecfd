#include "platform/ui/GridKeys.h"
#include "platform/ui/ReadOnlyBox.h"
#include "platform/ui/EventOrder.h"
#include "platform/ui/EntryGate.h"
#include "platform/ui/TypedText.h"
#include "platform/db/NumberText.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ResultGrid.h"
#include "platform/ui/ScanRule.h"
#include "platform/ui/TypedLines.h"
#include <QAbstractSpinBox>
#include <QApplication>
#include <QHash>
#include <QCheckBox>
#include <QRegularExpression>
#include <algorithm>
#include <limits>
#include <utility>
#include <QPointer>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ui {

namespace {

std::function<bool()> g_minusRule;

constexpr int NoLimit = 1000000;

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isLetter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool isControl(QChar c) { return c.unicode() < 32 || c.unicode() == 127; }

// The shared rules for "-", "." and digits. decimals: places allowed after the point;
// noPoint: integers only.
QChar numberRules(const KeyContext& c, QChar key, int decimals, bool noPoint)
{
    const int len = c.text.size();
    const int selEnd = c.selStart + c.selLength;
    const int dotPos = c.text.indexOf(u'.') + 1;     // 1-based, 0 when absent
    const int minusPos = c.text.indexOf(u'-') + 1;
    if (key == u'-') {
        if (c.selStart > 0) return {};
        if (minusPos > 0 && selEnd == 0) return {};
        return key;
    }
    if (key == u'.') {
        if (noPoint) return {};
        if (dotPos > 0 && !(c.selStart < dotPos && selEnd >= dotPos)) return {};
        if (minusPos > 0 && c.selStart == 0 && c.selLength > 0) return {};
        if (dotPos == 0 && decimals != NoLimit && selEnd < len - decimals) return {};
        return key;
    }
    if (isDigit(key)) {
        if (dotPos > 0 && decimals != NoLimit && c.selStart >= dotPos && len - c.selLength >= dotPos + decimals)
            return {};
        return key;
    }
    return key;
}

int baseKind(int kind)
{
    if (kind >= 0 && kind <= 9) return kind;
    if (kind >= 20 && kind <= 29) return kind - 20;
    return -1;
}

} // namespace

void setMinusRule(std::function<bool()> rule) { g_minusRule = std::move(rule); }
void setMinusRestricted(bool restricted)
{
    g_minusRule = [restricted] { return restricted; };
}
bool minusRestricted() { return g_minusRule && g_minusRule(); }

QChar keyPressFilter(int kind, const KeyContext& ctx, QChar key)
{
    if (key.unicode() < 32) return key;
    if (key == u'\'') return {};
    const int base = baseKind(kind);
    if (base < 0 || base > 7) return key;
    if (base == 0 && !(isLetter(key) || isDigit(key) || key == u'-' || key == u'_')) return {};
    if (base <= 1) {
        if (ctx.selStart == 0 && (key == u'-' || key == u'_' || key == u'.')) return {};
        return key;
    }
    if (!(isDigit(key) || key == u'-' || key == u'.')) return {};
    return numberRules(ctx, key, base - 2, base == 2);
}

QChar editKeyCheck(int kind, const KeyContext& ctx, QChar key)
{
    const ushort u = key.unicode();
    const bool control = u == 8 || u == 9 || u == 13 || u == 27;
    if (!(control || key == u' ' || key == u'-' || key == u'.' || isDigit(key) || isLetter(key))) return {};
    const int base = baseKind(kind);
    if (base == 0 || base == 1) {
        if (key == u'.') return {};
        if (key == u'-' && ctx.selStart == 0) return {};
        if (base == 1 && isLetter(key)) return key.toUpper();
        return key;
    }
    if (base >= 2 && base <= 7) {
        const bool allowed = u == 8 || u == 9 || u == 13 || key == u'-' || isDigit(key) || (base > 2 && key == u'.');
        if (!allowed) return {};
        if (control) return key;
        return numberRules(ctx, key, base == 7 ? NoLimit : base - 2, base == 2);
    }
    if (control) return key;
    return numberRules(ctx, key, 0, false);
}

QString foldWidth(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u >= 0xFF01 && u <= 0xFF5E) c = QChar(char16_t(u - 0xFEE0));   // full-width ASCII
        else if (u == 0x3000) c = u' ';                                     // ideographic space
        else if (u == 0x3002 || u == 0xFF61) c = u'.';                      // 。 typed for "."
        else if (u == 0x2212) c = u'-';                                     // the minus sign
    }
    return out;
}

std::optional<int> wholeNumber(const QString& shown)
{
    bool ok = false;
    const QString plain = numtext::plain(foldWidth(shown).trimmed(), &ok);
    if (!ok || plain.isEmpty()) return std::nullopt;
    const Fixed f = Fixed::fromString(plain, &ok);
    if (!ok || f.raw() % Fixed::Scale != 0) return std::nullopt;
    const int64_t n = f.raw() / Fixed::Scale;
    if (n > std::numeric_limits<int>::max() || n < std::numeric_limits<int>::min()) return std::nullopt;
    return int(n);
}

namespace {

// Characters a spreadsheet or a web page leaves in one line of text that no clerk can see: line
// and paragraph separators and the no-break spaces become a plain space, the zero-width ones go.
bool isZeroWidth(char16_t u) { return u == 0x200B || u == 0x200C || u == 0x200D || u == 0x2060 || u == 0xFEFF; }
bool isSpaceLike(char16_t u)
{
    return u < 32 || u == 127 || (u >= 0x80 && u <= 0x9F) || u == 0x2028 || u == 0x2029 || u == 0xA0 || u == 0x2007
        || u == 0x202F;
}

QString cleanLine(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (isZeroWidth(c.unicode())) continue;
        out += isSpaceLike(c.unicode()) ? QChar(u' ') : c;
    }
    return out;
}

} // namespace

// One line as cleanLine leaves it, the ends trimmed.
QString oneLine(const QString& text) { return cleanLine(text).trimmed(); }

namespace {

// The rules hold for whatever reaches the box, not only for single keys: a paste (keys,
// context menu, middle button, a drop) and an input method's commit. What a Chinese input mode
// types is first read as what it stands for.
constexpr const char* kKindProperty = "qrKeyKind";
constexpr const char* kNoMinusProperty = "qrNoMinus";
constexpr const char* kPercentProperty = "qrPercent";
constexpr int PlainLine = -1;   // a one-line box without a kind: only what arrives at once is seen to

const QString kCaption = QStringLiteral("提示框");

void refuse(const QString& text) { ui::message(text, kCaption, ui::Icon::Warning); }

QString notTaken(const QString& text) { return "\"" + text + "\" 含有该项不能输入的字符,请重新输入！"; }

// Pasted into one line: the line breaks at its ends go, the rest as cleanLine says (a tab between
// two words keeps them apart).
QString pastedLine(const QString& text)
{
    QString t = text;
    while (!t.isEmpty() && (t.back() == u'\n' || t.back() == u'\r')) t.chop(1);
    while (!t.isEmpty() && (t.front() == u'\n' || t.front() == u'\r')) t.remove(0, 1);
    return cleanLine(t);
}

class EditKeyFilter : public QObject {
public:
    EditKeyFilter(QLineEdit* edit, int kind, const KeyRules& rules, const QString& codeChars = {})
        : QObject(edit), m_edit(edit), m_kind(kind), m_rules(rules), m_codeChars(codeChars), m_held(edit->text())
    {
        if (plain()) return;
        detail::gate(edit, [this] { return endEntry(); });
        // What the program puts into the box (a value shown, a line opened, the box cleared, a
        // scan given back) is what the box holds; the clerk's edits are judged where they end.
        // Qt tells an edit of the clerk's (textEdited) just before its change.
        connect(edit, &QLineEdit::textEdited, this, [this] { m_clerkEdit = true; });
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& t) {
            if (!std::exchange(m_clerkEdit, false) && !m_ownChange) hold(t);
        });
    }
    ~EditKeyFilter() override
    {
        if (!plain()) detail::ungate(m_edit);
    }

    void setLetters(bool letters) { m_letters = letters; }
    // Whether the text would be taken as a figure the box can mean: a whole-number box counts
    // (persons, months, digits), which no count beyond an int is.
    bool takes(const QString& text) const
    {
        return numeric() && judge(text).refusal.isEmpty() && (base() != 2 || wholeNumber(text).has_value());
    }

    // The one judgement of the box's text where an entry ends. Taken: the box shows the number as
    // read and holds it. Refused: said once, and the box goes back to what it held before the
    // entry, selected. False when refused.
    bool endEntry()
    {
        QLineEdit* edit = m_edit;
        // A scan is told as a scan, whatever else its text would be refused as (too long, a sign
        // before it): the rule has its word before the number is read. A cell's editor is being
        // committed here and cannot be closed under it: there only the words are the rule's.
        if (numeric() && m_kind < 20 && refuseIfScan(edit)) return false;
        if (numeric() && m_kind >= 20 && refusesScans(edit) && looksLikeScan(edit->text())) return false;
        // A code is judged key by key and paste by paste; its entry only ends here.
        if (!numeric() || edit->isReadOnly()) return true;
        if (edit->text() == m_held) {
            hold(m_held);   // nothing to take: what was typed since is over all the same
            return true;
        }
        const NumberReading v = judge(edit->text());
        // A scan the clerk left in the box is one wherever the entry is seen to end, though the
        // rule lost sight of how it came.
        const bool scan = refusesScans(edit) && looksLikeScan(edit->text());
        if (!v.refusal.isEmpty() || scan) {
            const QString typed = edit->text().trimmed();
            putBack();
            refuse(refusesScans(edit) && looksLikeScan(typed) ? scanRefusal(edit, typed) : v.refusal);
            return false;
        }
        if (v.text != edit->text()) {
            const bool modified = edit->isModified();
            const QString typed = edit->text();
            {
                const QScopedValueRollback own(m_ownChange, true);
                edit->setText(v.text);
            }
            edit->setModified(modified);
            // "12,345,678" read as 12345678 is the number typed, not a scan.
            scanEntryTaken(edit, typed);
        }
        const bool changed = edit->text() != m_held;
        hold(edit->text());
        if (changed) detail::entryTaken(edit);
        return true;
    }

    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        auto* edit = static_cast<QLineEdit*>(obj);
        switch (ev->type()) {
        case QEvent::KeyPress: return keyPress(edit, static_cast<QKeyEvent*>(ev));
        case QEvent::InputMethod: return inputMethod(edit, static_cast<QInputMethodEvent*>(ev));
        case QEvent::ContextMenu: return contextMenu(edit, static_cast<QContextMenuEvent*>(ev));
        case QEvent::MouseButtonRelease:
            if (!pastesByMouse(ev) || edit->isReadOnly()) return false;
            edit->deselect();
            paste(edit, QGuiApplication::clipboard()->text(QClipboard::Selection));
            return true;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: {
            if (!dropsText(ev) || edit->isReadOnly()) return false;
            // Copied, never moved: what is refused here stays where it was dragged from.
            auto* d = static_cast<QDropEvent*>(ev);
            d->setDropAction(Qt::CopyAction);
            d->accept();
            if (ev->type() == QEvent::Drop) {
                edit->deselect();
                edit->setCursorPosition(edit->cursorPositionAt(d->position().toPoint()));
                paste(edit, d->mimeData()->text());
            }
            return true;
        }
        default: return false;
        }
    }

private:
    // The focus may stay in the box after this: the scan rule begins its next entry here (a scan
    // refused later puts back this value, not the one the box had when it took the focus). A
    // cell's editor closes with its entry.
    void hold(const QString& t)
    {
        m_held = t;
        if (m_kind < 20) scanEntryHeld(m_edit);
    }

    NumberReading judge(const QString& text) const
    {
        const bool noMinus = refusesMinus();
        const bool whole = base() == 2;
        return readNumber(text, NumberRule{.places = whole ? 0 : decimals(), .whole = whole, .noMinus = noMinus,
                                           .percent = percent(m_edit), .saysWhole = whole});
    }

    bool refusesMinus() const
    {
        return m_rules.noMinus || m_edit->property(kNoMinusProperty).toBool() || (m_rules.guardMinus && minusRestricted());
    }

    // The entry is void: the box shows what it held before it, selected.
    void putBack()
    {
        m_edit->setText(m_held);
        m_edit->selectAll();
    }

    bool keyPress(QLineEdit* edit, QKeyEvent* ke)
    {
        if (ke->matches(QKeySequence::Paste)) {
            if (edit->isReadOnly()) return false;
            paste(edit, QGuiApplication::clipboard()->text());
            return true;
        }
        const QString typed = ke->text();
        if (typed.size() != 1 || (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
        // Delete is an editing key like Backspace, whatever text the platform gives it.
        if (ke->key() == Qt::Key_Delete || edit->isReadOnly()) return false;
        const QChar raw = typed.at(0);
        if (plain()) {
            // Enter, Backspace and the like are the box's; only an unseen character is mended.
            if (isControl(raw)) return false;
            const QString clean = cleanLine(typed);
            if (clean == typed) return false;
            edit->insert(clean);
            return true;
        }
        if (isControl(raw)) {
            // Backspace, Tab, Enter and Escape as the kind says; other control keys are the box's.
            if (!QStringView(u"\b\t\r\x1b").contains(raw)) return false;
            return check(contextOf(edit), raw).isNull();
        }
        return typeKey(edit, foldWidth(typed).at(0), raw);
    }

    // A key typed, or one character committed by an input method (raw null: it cannot go on to
    // the box as it came). False: the key goes on to the box as typed.
    bool typeKey(QLineEdit* edit, QChar key, QChar raw = {})
    {
        if (isControl(key)) return true;
        QChar out;
        if (numeric()) {
            // A number is judged whole where its entry ends; only what is no character of any
            // number goes unsaid here (a letter, the quote), and a digit beyond the places.
            if (isLetter(key) || key == u'\'') return true;
            out = isDigit(key) && !digitFits(contextOf(edit)) ? QChar() : key;
        } else {
            out = check(contextOf(edit), key);
        }
        if (out.isNull()) return true;
        if (out == raw) return false;
        edit->insert(QString(out));
        return true;
    }

    // The places after a point already typed are full (a whole number takes any digit: its
    // fraction is refused as a whole).
    bool digitFits(const KeyContext& c) const
    {
        if (base() == 2 || c.text.contains(u',')) return true;
        return !numberRules(c, u'1', decimals(), false).isNull();
    }

    int decimals() const
    {
        const int b = base();
        if (b == 7) return m_rules.editCheck ? 1000 : 5;
        return b - 2;
    }

    bool inputMethod(QLineEdit* edit, QInputMethodEvent* ie)
    {
        if (m_forwarding || ie->commitString().isEmpty()) return false;
        const QString commit = ie->commitString();
        if (plain() && cleanLine(commit) == commit) return false;
        // The rest of the event (what is being composed) still reaches the box.
        QInputMethodEvent rest(ie->preeditString(), ie->attributes());
        {
            const QScopedValueRollback forwarding(m_forwarding, true);
            QCoreApplication::sendEvent(edit, &rest);
        }
        if (edit->isReadOnly()) return true;
        if (commit.size() == 1 && !plain()) typeKey(edit, foldWidth(commit).at(0));
        else paste(edit, commit);
        return true;
    }

    bool contextMenu(QLineEdit* edit, QContextMenuEvent* ce)
    {
        // A window's own menu for the box stays as it is.
        if (edit->contextMenuPolicy() != Qt::DefaultContextMenu) return false;
        QMenu* menu = edit->createStandardContextMenu();
        if (!menu) return false;
        if (QAction* paste = pasteAction(menu)) {
            QObject::disconnect(paste, nullptr, edit, nullptr);
            QObject::connect(paste, &QAction::triggered, edit,
                             [this, edit] { this->paste(edit, QGuiApplication::clipboard()->text()); });
        }
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(ce->globalPos());
        return true;
    }

    // Newer Qt names the entry; older releases are known by its (translated) caption.
    static QAction* pasteAction(QMenu* menu)
    {
        const QString caption = QCoreApplication::translate("QLineEdit", "&Paste");
        for (QAction* a : menu->actions())
            if (a->objectName() == QLatin1String("edit-paste") || a->text().section(u'\t', 0, 0) == caption) return a;
        return nullptr;
    }

    int base() const { return m_kind >= 20 ? m_kind - 20 : m_kind; }
    bool numeric() const { return m_codeChars.isNull() && base() >= 2 && base() <= 7; }
    bool code() const { return !m_codeChars.isNull() || (!plain() && base() >= 0 && base() <= 1); }
    bool plain() const { return m_kind == PlainLine; }
    static bool percent(const QLineEdit* edit) { return edit->property(kPercentProperty).toBool(); }

    // Text arriving at once: taken whole at the cursor (over the selection) or refused aloud.
    void paste(QLineEdit* edit, const QString& clip)
    {
        if (numeric()) {
            // A number is pasted whole or not at all, the box's text with it read as one number
            // (its range as a percentage is judged where the entry ends); refused, the entry is
            // void.
            const QString t = foldWidth(clip).trimmed();
            QString result = edit->text();
            if (edit->hasSelectedText()) result.replace(edit->selectionStart(), edit->selectedText().size(), t);
            else result.insert(edit->cursorPosition(), t);
            const bool noMinus = refusesMinus();
            // A whole-number cell takes a fraction in and refuses it where the entry ends.
            const int places = m_kind == 22 ? NoLimit : base() == 2 ? 0 : decimals();
            const NumberReading v = readNumber(result, NumberRule{.places = places, .whole = m_kind == 2});
            if (t.isEmpty() || !v.refusal.isEmpty() || (noMinus && t.contains(u'-'))) {
                putBack();
                refuse(notANumber(clip.trimmed()));
                return;
            }
            if (beyondLength(edit, t)) return;
            edit->insert(t);
            if (edit->text() != v.text) {
                const QScopedValueRollback own(m_ownChange, true);
                edit->setText(v.text);
                edit->setModified(true);
            }
            return;
        }
        // A code is taken as the shop's keyboard would type it (full width read, ends trimmed); in
        // free text a line break or tab becomes a space.
        const QString t = code() ? foldWidth(clip).trimmed() : pastedLine(clip);
        const QString kept = allowed(edit, t);
        if (kept.size() != t.size()) {
            // A code is judged key by key and paste by paste: refused, the paste leaves the box
            // as it was before it.
            refuse(notTaken(clip.trimmed()));
            return;
        }
        if (!kept.isEmpty() && !beyondLength(edit, kept)) edit->insert(kept);
    }

    // A paste the box cannot hold whole is refused aloud: cut to the box's length it would be
    // another code or number.
    static bool beyondLength(QLineEdit* edit, const QString& text)
    {
        const int room = edit->maxLength() - int(edit->text().size()) + int(edit->selectedText().size());
        if (edit->maxLength() >= 32767 || text.size() <= room) return false;
        refuse(QStringLiteral("粘贴的内容超过了该项的长度(%1个字符),请重新输入！").arg(edit->maxLength()));
        return true;
    }

    QChar check(const KeyContext& ctx, QChar key) const
    {
        if (!m_codeChars.isNull()) {
            // Backspace edits a code as any text.
            if (key == u'\b') return key;
            if (isLetter(key)) return m_letters ? key.toUpper() : QChar();
            if (isDigit(key)) return key;
            // As with every code: "-" never begins one.
            if (key == u'-' && ctx.selStart == 0) return {};
            return m_codeChars.contains(key) ? key : QChar();
        }
        if (plain()) return key;
        return m_rules.editCheck ? editKeyCheck(m_kind, ctx, key) : keyPressFilter(m_kind, ctx, key);
    }

    // What of the text the kind lets in at the edit's cursor (replacing its selection).
    QString allowed(QLineEdit* edit, const QString& text) const
    {
        QString line = edit->text();
        int at = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
        int replaced = edit->hasSelectedText() ? int(edit->selectedText().size()) : 0;
        QString kept;
        for (const QChar ch : text) {
            if (isControl(ch)) continue;
            const QChar out = check(KeyContext{line.trimmed(), at, replaced}, ch);
            if (out.isNull()) continue;
            line.replace(at, replaced, out);
            ++at;
            replaced = 0;
            kept += out;
        }
        return kept;
    }

    static KeyContext contextOf(QLineEdit* edit)
    {
        KeyContext c;
        c.text = edit->text().trimmed();
        if (edit->hasSelectedText()) {
            c.selStart = edit->selectionStart();
            c.selLength = edit->selectedText().size();
        } else {
            c.selStart = edit->cursorPosition();
        }
        return c;
    }

    QLineEdit* m_edit;
    int m_kind;
    KeyRules m_rules;
    QString m_codeChars;   // a code box's characters besides letters and digits; null otherwise
    bool m_letters = true;
    bool m_forwarding = false;
    QString m_held;        // what the box holds: the value last taken or shown by the program
    bool m_ownChange = false;
    bool m_clerkEdit = false;
};

} // namespace

namespace {

class SelectOnFocus : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        auto* edit = static_cast<QLineEdit*>(obj);
        if (ev->type() == QEvent::FocusIn) {
            m_fresh = !edit->isModified() && !edit->isReadOnly() && !edit->text().isEmpty();
            if (m_fresh) edit->selectAll();
        } else if (ev->type() == QEvent::MouseButtonRelease && m_fresh) {
            // The click that brought the focus placed the cursor: the selection comes after it.
            m_fresh = false;
            edit->selectAll();
        } else if (ev->type() == QEvent::KeyPress || ev->type() == QEvent::FocusOut) {
            m_fresh = false;
        }
        return false;
    }

private:
    bool m_fresh = false;
};

} // namespace

void selectOnFocus(QLineEdit* edit)
{
    if (edit) edit->installEventFilter(new SelectOnFocus(edit));
}

namespace {

// Puts every one-line box that has no filter of its own under the plain one as it is first shown.
class OneLineGuard : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (ev->type() != QEvent::Polish) return false;
        auto* edit = qobject_cast<QLineEdit*>(obj);
        if (!edit || edit->property(kKindProperty).isValid() || qobject_cast<QAbstractSpinBox*>(edit->parentWidget()))
            return false;
        edit->setProperty(kKindProperty, PlainLine);
        edit->installEventFilter(new EditKeyFilter(edit, PlainLine, KeyRules{}));
        return false;
    }
};

} // namespace

void guardOneLineBoxes()
{
    static QPointer<OneLineGuard> guard;
    if (guard || !qApp) return;
    guard = new OneLineGuard(qApp);
    filterEvents(EventPlace::Boxes, guard);
}

void installKeyFilter(QLineEdit* edit, int kind, bool useEditKeyCheck, bool guardMinus)
{
    installKeyFilter(edit, kind, KeyRules{.editCheck = useEditKeyCheck, .guardMinus = guardMinus});
}

void installKeyFilter(QLineEdit* edit, int kind, const KeyRules& rules)
{
    if (!edit) return;
    edit->setProperty(kKindProperty, kind);
    edit->setProperty(kNoMinusProperty, rules.noMinus || edit->property(kNoMinusProperty).toBool());
    edit->installEventFilter(new EditKeyFilter(edit, kind, rules));
    // A number box holds a count, a price, an amount, a tender or persons: never a scan.
    const int base = kind >= 20 ? kind - 20 : kind;
    if (rules.refusesScan || (base >= 2 && base <= 7)) refuseScans(edit);
}

void installCodeFilter(QLineEdit* edit, const QString& extraChars, int maxLength, bool letters)
{
    if (!edit) return;
    edit->setMaxLength(maxLength);
    edit->setProperty(kKindProperty, 0);
    edit->setProperty(kNoMinusProperty, true);
    auto* filter = new EditKeyFilter(edit, 0, KeyRules{}, extraChars.isNull() ? QString("") : extraChars);
    filter->setLetters(letters);
    edit->installEventFilter(filter);
}

void refuseMinus(QObject* box)
{
    if (box) box->setProperty(kNoMinusProperty, true);
}

void percentBox(QLineEdit* edit)
{
    if (edit) edit->setProperty(kPercentProperty, true);
}

int keyFilterKind(const QLineEdit* edit)
{
    const QVariant k = edit ? edit->property(kKindProperty) : QVariant();
    return k.isValid() ? k.toInt() : -1;
}

bool boxTakes(const QLineEdit* edit, const QString& text)
{
    if (!edit) return false;
    for (QObject* c : edit->children())
        if (const auto* f = dynamic_cast<const EditKeyFilter*>(c)) return f->takes(text);
    return false;
}

bool keyFilterRefusesMinus(const QLineEdit* edit) { return edit && edit->property(kNoMinusProperty).toBool(); }

bool GridColumnFilter(ResultGrid* grid, const QList<int>& hide)
{
    if (!grid || grid->columnCount() < 1) return false;
    QDialog dlg(grid->window());
    dlg.setObjectName("frmColumnFilter");
    dlg.setWindowTitle(QStringLiteral("列过滤"));
    auto* table = new QTableWidget(&dlg);
    table->setObjectName("ColumnList");
    table->setColumnCount(2);
    table->setHorizontalHeaderLabels({QString(), QStringLiteral("列名")});
    table->verticalHeader()->hide();
    table->setColumnWidth(0, 30);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setStyleSheet("QTableWidget::item:selected { background: #B6CAEA; color: black; }");
    QList<int> listed;   // grid column of each list row
    for (int c = 0; c < grid->columnCount(); ++c) {
        if (c < hide.size() && hide.at(c) != -1) continue;
        const int r = table->rowCount();
        table->insertRow(r);
        auto* check = new QTableWidgetItem;
        check->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        check->setCheckState(grid->isColumnVisible(c) ? Qt::Checked : Qt::Unchecked);
        table->setItem(r, 0, check);
        QString title = grid->column(c).title.trimmed();
        title.replace(u'|', u' ');
        table->setItem(r, 1, new QTableWidgetItem(title));
        listed << c;
    }
    QObject::connect(table->horizontalHeader(), &QHeaderView::sectionClicked, table, [table](int section) {
        if (section != 0 || table->rowCount() == 0) return;
        bool allOn = true;
        for (int r = 0; r < table->rowCount(); ++r) allOn = allOn && table->item(r, 0)->checkState() == Qt::Checked;
        for (int r = 0; r < table->rowCount(); ++r) table->item(r, 0)->setCheckState(allOn ? Qt::Unchecked : Qt::Checked);
    });
    table->resizeColumnToContents(1);
    table->setColumnWidth(1, std::max(85, table->columnWidth(1) + 10));
    int h = table->horizontalHeader()->height();
    for (int r = 0; r < table->rowCount(); ++r) h += table->rowHeight(r);
    h = h > 234 ? h + 15 : 250;
    table->setFixedSize(table->columnWidth(0) + table->columnWidth(1) + 20, std::min(h, 500));

    auto* ok = new QPushButton(QStringLiteral("确定"), &dlg);
    ok->setObjectName("BtnOk");
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), &dlg);
    cancel->setObjectName("BtnCancel");
    QObject::connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dlg, &QDialog::reject);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto* lay = new QHBoxLayout(&dlg);
    lay->addWidget(table);
    lay->addLayout(buttons);

    if (execDialog(&dlg) != QDialog::Accepted) return false;
    for (int r = 0; r < listed.size(); ++r)
        grid->setColumnVisible(listed.at(r), table->item(r, 0)->checkState() == Qt::Checked);
    return true;
}

bool OpenSql(ResultGrid* grid, const QString& sql, const db::Params& params)
{
    static const QString failed = QStringLiteral("查询语句为空! 或 数据集不存在 ");
    if (!grid || sql.trimmed().isEmpty()) throw GridError(failed);
    try {
        grid->load(sql, params);
    } catch (const db::DbError&) {
        throw GridError(failed);
    }
    return true;
}

} // namespace ui
