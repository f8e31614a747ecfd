#include "platform/ui/GridKeys.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ResultGrid.h"
#include "platform/ui/ScanRule.h"
#include "platform/ui/TypedLines.h"
#include <QCheckBox>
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

namespace {

// The rules hold for whatever reaches the box, not only for single keys: a paste (keys,
// context menu, middle button) and an input method's commit are filtered as if their
// characters were typed one by one at the cursor. Drops are not taken.
constexpr const char* kKindProperty = "qrKeyKind";
constexpr const char* kNoMinusProperty = "qrNoMinus";

class EditKeyFilter : public QObject {
public:
    EditKeyFilter(QLineEdit* edit, int kind, const KeyRules& rules, const QString& codeChars = {})
        : QObject(edit), m_kind(kind), m_editCheck(rules.editCheck), m_guardMinus(rules.guardMinus),
          m_noMinus(rules.noMinus), m_codeChars(codeChars)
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
        if (ke->matches(QKeySequence::Paste)) {
            if (edit->isReadOnly()) return false;
            paste(edit, QGuiApplication::clipboard()->text());
            return true;
        }
        const QString typed = ke->text();
        if (typed.size() != 1 || (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
        const QChar key = typed.at(0);
        if (key.unicode() < 32 && key.unicode() != 8 && key.unicode() != 9 && key.unicode() != 13 && key.unicode() != 27)
            return false;
        if (wholeBox() && (key == u'.' || key == u',') && !edit->isReadOnly()) {
            // Dropped without a word, the point would turn 1.5 into 15.
            ui::message(QStringLiteral("只能输入整数！"), QStringLiteral("提示框"), ui::Icon::Warning);
            return true;
        }
        const QChar out = check(contextOf(edit), key);
        if (out.isNull()) return true;
        if (out != key) {
            edit->insert(QString(out));
            return true;
        }
        return false;
    }

    bool inputMethod(QLineEdit* edit, QInputMethodEvent* ie)
    {
        if (m_forwarding || ie->commitString().isEmpty()) return false;
        const QString kept = allowed(edit, ie->commitString());
        if (kept == ie->commitString()) return false;
        QInputMethodEvent filtered(ie->preeditString(), ie->attributes());
        filtered.setCommitString(kept, ie->replacementStart(), ie->replacementLength());
        const QScopedValueRollback forwarding(m_forwarding, true);
        QCoreApplication::sendEvent(edit, &filtered);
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
    bool numeric() const { return base() >= 2 && base() <= 7; }
    bool wholeBox() const { return m_kind == 2; }
    bool wholeCell() const { return m_kind == 22; }

    void paste(QLineEdit* edit, const QString& clip)
    {
        if (numeric()) {
            // A number is pasted whole or not at all: a decimal comma is its point, and text that
            // is no number as a whole is refused, never turned into another number.
            QString t = clip.trimmed();
            if (t.count(u',') == 1 && !t.contains(u'.')) t.replace(u',', u'.');
            QString result = edit->text();
            if (edit->hasSelectedText()) result.replace(edit->selectionStart(), edit->selectedText().size(), t);
            else result.insert(edit->cursorPosition(), t);
            bool ok = false;
            Fixed::fromString(result.trimmed(), &ok);
            if (t.isEmpty() || allowed(edit, t) != t || !ok) {
                ui::message(notANumber(clip.trimmed()), QStringLiteral("提示框"), ui::Icon::Warning);
                return;
            }
            if (!beyondLength(edit, t)) edit->insert(t);
            return;
        }
        // As with typed keys, what the box cannot take changes nothing (an emptied quantity would be a 0).
        const QString kept = allowed(edit, clip);
        if (!kept.isEmpty() && !beyondLength(edit, kept)) edit->insert(kept);
    }

    // A paste the box cannot hold whole is refused aloud: cut to the box's length it would be
    // another code or number.
    static bool beyondLength(QLineEdit* edit, const QString& text)
    {
        const int room = edit->maxLength() - int(edit->text().size()) + int(edit->selectedText().size());
        if (edit->maxLength() >= 32767 || text.size() <= room) return false;
        ui::message(QStringLiteral("粘贴的内容超过了该项的长度(%1个字符),请重新输入！").arg(edit->maxLength()),
                    QStringLiteral("提示框"), ui::Icon::Warning);
        return true;
    }

    QChar check(const KeyContext& ctx, QChar key) const
    {
        if (!m_codeChars.isNull()) {
            if (isLetter(key)) return m_letters ? key.toUpper() : QChar();
            if (isDigit(key)) return key;
            // As with every code: "-" never begins one.
            if (key == u'-' && ctx.selStart == 0) return {};
            return m_codeChars.contains(key) ? key : QChar();
        }
        if (m_noMinus && key == u'-') return {};
        // A decimal comma is the point; it never joins the digits around it.
        if (numeric() && key == u',') key = u'.';
        if (m_guardMinus && key == u'-' && minusRestricted()) return {};
        // A point in a whole-number cell reaches the cell, which refuses the fraction as a whole.
        if (wholeCell() && key == u'.') return ctx.text.contains(u'.') ? QChar() : key;
        if (wholeCell() && isDigit(key) && ctx.text.contains(u'.')) return key;
        return m_editCheck ? editKeyCheck(m_kind, ctx, key) : keyPressFilter(m_kind, ctx, key);
    }

    // What of the text the kind lets in at the edit's cursor (replacing its selection).
    QString allowed(QLineEdit* edit, const QString& text) const
    {
        QString line = edit->text();
        int at = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
        int replaced = edit->hasSelectedText() ? int(edit->selectedText().size()) : 0;
        QString kept;
        for (const QChar ch : text) {
            // Line breaks and tabs of a pasted text are no characters of a field.
            if (ch.unicode() < 32 || ch.unicode() == 127) continue;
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
    bool m_editCheck;
    bool m_guardMinus;
    bool m_noMinus;
    QString m_codeChars;   // a code box's characters besides letters and digits; null otherwise
    bool m_letters = true;
    bool m_forwarding = false;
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
    if (rules.refusesScan) refuseScans(edit);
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
