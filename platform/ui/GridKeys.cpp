#include "platform/ui/GridKeys.h"
#include "platform/ui/TypedText.h"
#include "platform/db/NumberText.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ResultGrid.h"
#include "platform/ui/ScanRule.h"
#include "platform/ui/TypedLines.h"
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QRegularExpression>
#include <algorithm>
#include <QPointer>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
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

QString oneLine(const QString& text)
{
    QString t = text;
    for (QChar& c : t)
        if (isControl(c)) c = u' ';
    return t.trimmed();
}

namespace {

// The rules hold for whatever reaches the box, not only for single keys: a paste (keys,
// context menu, middle button) and an input method's commit. Text that arrives at once is taken
// whole or refused aloud: a character dropped from it would join its neighbours into another
// number or code. What a Chinese input mode types is first read as what it stands for.
constexpr const char* kKindProperty = "qrKeyKind";
constexpr const char* kNoMinusProperty = "qrNoMinus";
constexpr const char* kPercentProperty = "qrPercent";
constexpr int PlainLine = -1;   // a one-line box without a kind: only what arrives at once is seen to

const QString kCaption = QStringLiteral("提示框");

void refuse(const QString& text) { ui::message(text, kCaption, ui::Icon::Warning); }

QString notTaken(const QString& text) { return "\"" + text + "\" 含有该项不能输入的字符,请重新输入！"; }

// Pasted into one line: the line breaks at its ends go, any other control character becomes a
// space (a tab between two words keeps them apart).
QString pastedLine(const QString& text)
{
    QString t = text;
    while (!t.isEmpty() && (t.back() == u'\n' || t.back() == u'\r')) t.chop(1);
    while (!t.isEmpty() && (t.front() == u'\n' || t.front() == u'\r')) t.remove(0, 1);
    for (QChar& c : t)
        if (isControl(c)) c = u' ';
    return t;
}

class EditKeyFilter : public QObject {
public:
    EditKeyFilter(QLineEdit* edit, int kind, const KeyRules& rules, const QString& codeChars = {})
        : QObject(edit), m_kind(kind), m_rules(rules), m_codeChars(codeChars)
    {
    }

    void setLetters(bool letters) { m_letters = letters; }

    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        auto* edit = static_cast<QLineEdit*>(obj);
        switch (ev->type()) {
        case QEvent::KeyPress: return keyPress(edit, static_cast<QKeyEvent*>(ev));
        case QEvent::InputMethod: return inputMethod(edit, static_cast<QInputMethodEvent*>(ev));
        case QEvent::ContextMenu: return contextMenu(edit, static_cast<QContextMenuEvent*>(ev));
        case QEvent::FocusIn:
            m_entered = edit->text();
            m_haveEntered = true;
            return false;
        case QEvent::FocusOut:
            m_soft = -1;
            // A percentage outside 0-100 is not left behind in the box.
            if (percent(edit) && !edit->isReadOnly() && !withinPercent(edit->text())) edit->setText(m_entered);
            m_haveEntered = false;
            return false;
        case QEvent::MouseButtonRelease: {
            auto* me = static_cast<QMouseEvent*>(ev);
            if (me->button() != Qt::MiddleButton || edit->isReadOnly() || !QGuiApplication::clipboard()->supportsSelection())
                return false;
            edit->deselect();
            paste(edit, QGuiApplication::clipboard()->text(QClipboard::Selection));
            return true;
        }
        default: return false;
        }
    }

private:
    bool keyPress(QLineEdit* edit, QKeyEvent* ke)
    {
        // What the box held before the clerk's first key (a box filled by the window and typed
        // into without a focus change of its own).
        if (!m_haveEntered) {
            m_entered = edit->text();
            m_haveEntered = true;
        }
        if (ke->matches(QKeySequence::Paste)) {
            if (edit->isReadOnly()) return false;
            paste(edit, QGuiApplication::clipboard()->text());
            return true;
        }
        if (plain()) return false;
        if (percent(edit) && (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && !edit->isReadOnly()
            && !withinPercent(edit->text())) {
            edit->setText(m_entered);
            edit->selectAll();
            return true;
        }
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) m_entered = edit->text();
        // Delete is an editing key like Backspace, whatever text the platform gives it.
        if (ke->key() == Qt::Key_Delete) return false;
        const QString typed = ke->text();
        if (typed.size() != 1 || (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
        const QChar raw = typed.at(0);
        if (isControl(raw)) {
            // Backspace, Tab, Enter and Escape as the kind says; other control keys are the box's.
            if (!QStringView(u"\b\t\r\x1b").contains(raw)) return false;
            return check(contextOf(edit), raw).isNull();
        }
        if (edit->isReadOnly()) return false;
        return typeKey(edit, foldWidth(typed).at(0), raw);
    }

    // A key typed, or one character committed by an input method (raw null: it cannot go on to
    // the box as it came), as the rules say. False: the key goes on to the box (and the filters
    // of its window) as typed. A code's key the box cannot take is not typed, as ever.
    bool typeKey(QLineEdit* edit, QChar key, QChar raw = {})
    {
        if (isControl(key)) return true;
        if (numeric()) return numberKey(edit, key, raw);
        const QChar out = check(contextOf(edit), key);
        if (out.isNull()) return true;
        if (out == raw) return false;
        edit->insert(QString(out));
        return true;
    }

    // A key in a number box. Digits beyond the places the box keeps are not typed, as ever; any
    // other key the box cannot take is refused aloud, since without it the digits around it
    // would close up into another number. A comma is the decimal point until three digits
    // follow it: then it separates the thousands, as the shop writes them.
    bool numberKey(QLineEdit* edit, QChar key, QChar raw)
    {
        const QString text = edit->text();
        const bool atEnd = !edit->hasSelectedText() && edit->cursorPosition() == text.size();
        const bool soft = m_soft >= 0 && atEnd && text == m_softText;
        if (!soft) m_soft = -1;
        if (key == u'-' && (m_rules.noMinus || (m_rules.guardMinus && minusRestricted()))) {
            refuse(QStringLiteral("不能输入负数！"));
            return true;
        }
        if (wholeBox() && (key == u'.' || key == u',')) {
            // Dropped without a word, the point would turn 1.5 into 15.
            refuse(QStringLiteral("只能输入整数！"));
            return true;
        }
        if (key == u',') {
            commaKey(edit, text, atEnd);
            return true;
        }
        if (soft && isDigit(key) && softDigit(edit, text, key)) return true;
        static const QRegularExpression fullGroup(QStringLiteral("^[^.]*,\\d{3}$"));
        if (!soft && atEnd && isDigit(key) && fullGroup.match(text).hasMatch()) {
            // A thousands group holds three digits.
            refuse(notANumber(text + key));
            return true;
        }
        if (soft && key == u'.' && text.at(m_soft) == u',') m_soft = -1;
        const KeyContext ctx = contextOf(edit);
        QChar out;
        if (wholeCell() && key == u'.') out = ctx.text.contains(u'.') ? QChar() : key;
        else if (wholeCell() && isDigit(key) && ctx.text.contains(u'.')) out = key;
        else out = m_rules.editCheck ? editKeyCheck(m_kind, ctx, key) : keyPressFilter(m_kind, ctx, key);
        if (out.isNull()) {
            // A sign, a separator or what an input mode typed is said; a Latin letter or the quote,
            // no character of any number, goes unsaid as ever.
            if (!isDigit(key) && !isLetter(key) && key != u'\'') refuse(notANumber(withTyped(edit, key)));
            return true;
        }
        // As typed: on to the box, past the filters of its window.
        if (out == raw && m_soft < 0) return false;
        edit->insert(QString(out));
        if (m_soft >= 0) m_softText = edit->text();
        return true;
    }

    void commaKey(QLineEdit* edit, const QString& text, bool atEnd)
    {
        static const QRegularExpression groups(QStringLiteral("^-?[1-9]\\d{0,2}(,\\d{3})+$"));
        if (atEnd && !text.contains(u'.') && !text.contains(u',') && !text.trimmed().isEmpty()) {
            if (check(contextOf(edit), u'.').isNull()) {
                refuse(notANumber(text + u','));
                return;
            }
            m_soft = int(text.size());
            edit->insert(QStringLiteral("."));
            m_softText = edit->text();
            return;
        }
        if (atEnd && groups.match(text).hasMatch()) {
            m_soft = -1;
            edit->insert(QStringLiteral(","));
            return;
        }
        if (!atEnd && !text.contains(u'.') && !text.contains(u',')) {
            // Inside the digits a comma can only be the point.
            const QChar out = check(contextOf(edit), u'.');
            if (!out.isNull()) {
                edit->insert(QString(out));
                return;
            }
        }
        refuse(notANumber(withTyped(edit, u',')));
    }

    // A digit after a comma typed at the end: the third makes the comma a thousands separator
    // (refused as unclear where the digits before it are no first group), a fourth makes it the
    // decimal point again. True when the digit was dealt with here.
    bool softDigit(QLineEdit* edit, const QString& text, QChar key)
    {
        static const QRegularExpression firstGroup(QStringLiteral("^-?[1-9]\\d{0,2}$"));
        const QString head = text.left(m_soft);
        const QString digits = text.mid(m_soft + 1) + key;
        QString next;
        if (text.at(m_soft) == u'.' && digits.size() == 3) {
            if (!firstGroup.match(head).hasMatch()) {
                refuse(notANumber(head + u',' + digits));
                return true;
            }
            next = head + u',' + digits;
        } else if (text.at(m_soft) == u',' && digits.size() == 4) {
            next = head + u'.' + digits;
            const int places = decimals();
            if (places < 4) {
                refuse(notANumber(head + u',' + digits));
                return true;
            }
        } else {
            return false;
        }
        edit->setText(next);
        edit->setModified(true);
        m_softText = next;
        return true;
    }

    int decimals() const
    {
        const int b = base();
        if (b == 7) return m_rules.editCheck ? 1000 : 5;
        return b - 2;
    }

    bool withinPercent(const QString& text) const
    {
        bool ok = false;
        const Fixed v = Fixed::fromString(text, &ok);
        if (!ok || (v >= Fixed(0) && v <= Fixed(100))) return true;
        refuse(QStringLiteral("折扣必须是0到100之间的数！"));
        return false;
    }

    // The box's text with key typed at the cursor (over the selection).
    static QString withTyped(QLineEdit* edit, QChar key)
    {
        QString t = edit->text();
        if (edit->hasSelectedText()) t.replace(edit->selectionStart(), edit->selectedText().size(), key);
        else t.insert(edit->cursorPosition(), key);
        return t.trimmed();
    }

    bool inputMethod(QLineEdit* edit, QInputMethodEvent* ie)
    {
        if (m_forwarding || ie->commitString().isEmpty()) return false;
        const QString commit = ie->commitString();
        if (plain() && std::none_of(commit.begin(), commit.end(), isControl)) return false;
        // The rest of the event (what is being composed) still reaches the box.
        QInputMethodEvent rest(ie->preeditString(), ie->attributes());
        {
            const QScopedValueRollback forwarding(m_forwarding, true);
            QCoreApplication::sendEvent(edit, &rest);
        }
        if (edit->isReadOnly()) return true;
        if (commit.size() == 1) typeKey(edit, foldWidth(commit).at(0));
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
    bool wholeBox() const { return m_kind == 2; }
    bool wholeCell() const { return m_kind == 22; }

    // Text arriving at once: taken whole at the cursor (over the selection) or refused aloud.
    void paste(QLineEdit* edit, const QString& clip)
    {
        m_soft = -1;
        if (numeric()) {
            // A number is pasted whole or not at all: its commas read as the shop writes them, and
            // text that is no number as a whole is refused, never turned into another number.
            const QString shown = clip.trimmed();
            bool ok = false;
            const QString t = numtext::plain(foldWidth(clip).trimmed(), &ok);
            QString result = edit->text();
            if (edit->hasSelectedText()) result.replace(edit->selectionStart(), edit->selectedText().size(), t);
            else result.insert(edit->cursorPosition(), t);
            if (ok) Fixed::fromString(result.trimmed(), &ok);
            if (t.isEmpty() || allowed(edit, t) != t || !ok) {
                refuse(notANumber(shown));
                return;
            }
            if (!beyondLength(edit, t)) edit->insert(t);
            return;
        }
        // A code is taken as the shop's keyboard would type it (full width read, ends trimmed); in
        // free text a line break or tab becomes a space.
        const QString t = code() ? foldWidth(clip).trimmed() : pastedLine(clip);
        const QString kept = allowed(edit, t);
        if (kept.size() != t.size()) {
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
        if (m_rules.noMinus && key == u'-') return {};
        if (m_rules.guardMinus && key == u'-' && minusRestricted()) return {};
        // A point in a whole-number cell reaches the cell, which refuses the fraction as a whole.
        if (wholeCell() && key == u'.') return ctx.text.contains(u'.') ? QChar() : key;
        if (wholeCell() && isDigit(key) && ctx.text.contains(u'.')) return key;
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

    int m_kind;
    KeyRules m_rules;
    QString m_codeChars;   // a code box's characters besides letters and digits; null otherwise
    bool m_letters = true;
    bool m_forwarding = false;
    int m_soft = -1;       // where a comma typed at the end stands, while it may still group thousands
    QString m_softText;    // the box's text when it was typed; another text ends it
    QString m_entered;     // the box's text when the clerk entered it, or last confirmed it by Enter
    bool m_haveEntered = false;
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
    qApp->installEventFilter(guard);
}

void installKeyFilter(QLineEdit* edit, int kind, bool useEditKeyCheck, bool guardMinus)
{
    installKeyFilter(edit, kind, KeyRules{.editCheck = useEditKeyCheck, .guardMinus = guardMinus});
}

void installKeyFilter(QLineEdit* edit, int kind, const KeyRules& rules)
{
    if (!edit) return;
    edit->setAcceptDrops(false);
    edit->setProperty(kKindProperty, kind);
    edit->setProperty(kNoMinusProperty, rules.noMinus);
    edit->installEventFilter(new EditKeyFilter(edit, kind, rules));
    // A number box holds a count, a price, an amount, a tender or persons: never a scan.
    const int base = kind >= 20 ? kind - 20 : kind;
    if (rules.refusesScan || (base >= 2 && base <= 7)) refuseScans(edit);
}

void installCodeFilter(QLineEdit* edit, const QString& extraChars, int maxLength, bool letters)
{
    if (!edit) return;
    edit->setAcceptDrops(false);
    edit->setMaxLength(maxLength);
    edit->setProperty(kKindProperty, 0);
    edit->setProperty(kNoMinusProperty, true);
    auto* filter = new EditKeyFilter(edit, 0, KeyRules{}, extraChars.isNull() ? QString("") : extraChars);
    filter->setLetters(letters);
    edit->installEventFilter(filter);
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
