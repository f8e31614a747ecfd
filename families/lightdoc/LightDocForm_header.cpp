/*
 * Turns the member's field descriptors into header widgets, draws the document into them and takes
 * the typed text back. buildHeader has to run first, for the other methods reach the widgets
 * through the maps it fills, keyed by the field's column. showHead draws m_doc and raises
 * d->drawing meanwhile, so that codeChanged and dateMoved, which answer the widgets' change
 * signals, stay quiet. takeFields goes the other way and checks the amounts on its way into m_doc.
 * The choosers only set a code's text; the look-up of its name then runs from the text's own
 * change signal.
 */
#include "families/lightdoc/LightDocFormPrivate.h"
#include "platform/ui/DateBoxes.h"
#include "platform/ui/GridKeys.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/LookupDrop.h"
#include "platform/ui/Msg.h"
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

// The header fields of the light-document window: built from the member's fields, drawn from the
// value and taken back into it, the party's look-ups and chooser, and Enter walking the fields.

using namespace lightdoc;
using namespace lightdoc::form;

namespace {


// An invalid time gives an empty text, so a document without an audit date shows a blank box.
QString shownDate(const QDateTime& t) { return t.isValid() ? t.toString("yyyy-MM-dd") : QString(); }

QLineEdit* readOnlyEdit(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    return e;
}

} // namespace

// Cells are handed out by a running slot, three to a row, and each takes three grid columns:
// label, field and one left free. Slot 4 gives row 4 / 3 = 1 and column (4 % 3) * 3 = 3, so its
// label stands in column 3 and its field in column 4. The order of the descriptor's fields is
// therefore the order on the form.
void LightDocForm::buildHeader(QGridLayout* g)
{
    const Desc& desc = m_family.desc();
    int slot = 0;
    auto place = [&](const QString& text, QWidget* w, QWidget* beside = nullptr) {
        const int row = slot / 3, col = (slot % 3) * 3;
        auto* l = new QLabel(text, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->addWidget(l, row, col);
        // A code and its name share one cell, the name twice as wide; the slot count moves by one
        // either way.
        if (beside) {
            auto* box = new QHBoxLayout;
            box->setSpacing(2);
            box->addWidget(w, 1);
            box->addWidget(beside, 2);
            g->addLayout(box, row, col + 1);
        } else {
            g->addWidget(w, row, col + 1);
        }
        ++slot;
    };
    // Hidden and never placed, so it uses no slot; showHead still writes to it.
    EdtOrd = readOnlyEdit(this, "EdtOrd");
    EdtOrd->hide();
    Edt_lsh = readOnlyEdit(this, "Edt_lsh");
    place(QStringLiteral("流 水 号："), Edt_lsh);
    for (const Field& f : desc.fields) {
        // A field without an object name gets no widget and no entry in d->fields. showHead and
        // takeFields then pass over it, and its value in m_doc stays as it was loaded or set.
        if (f.objectName.isEmpty()) continue;
        QWidget* w = nullptr;
        switch (f.kind) {
        case Kind::Date: {
            w = new ui::DateBox(this, ui::Blank::Allowed);
            break;
        }
        case Kind::Index: {
            auto* c = new QComboBox(this);
            c->addItems(f.items);
            w = c;
            break;
        }
        default: {
            auto* e = new QLineEdit(this);
            if (!f.typed) e->setReadOnly(true);
            // Amounts take a number with at most two decimals, so what is saved is what is shown.
            if (f.kind == Kind::Money) {
                ui::installKeyFilter(e, 4, ui::KeyRules{.editCheck = false, .noMinus = f.noMinus});
            }
            // The drop keeps a pointer to the descriptor's own field, so the fields list must not
            // change while the window lives. The rows come later, from loadLists.
            if (f.rows) d->drops.append({&f, new ui::LookupDrop(e, {QStringLiteral("编码"), QStringLiteral("名称")})});
            w = e;
            break;
        }
        }
        w->setObjectName(f.objectName);
        d->fields.insert(f.column, w);
        // The cast in the connection is unchecked: dateColumn must name a field of kind Date.
        if (desc.sideByDate && f.column == desc.dateColumn)
            connect(static_cast<QDateEdit*>(w), &QDateEdit::dateChanged, this, [this] { dateMoved(); });
        if (f.typed) {
            d->order << w;
            w->installEventFilter(this);
            // A date box hands its keys to the edit inside it.
            for (QLineEdit* inner : w->findChildren<QLineEdit*>()) inner->installEventFilter(this);
        }
        if (f.pick) {
            // The index is the distance from the start of the list, which works because f refers
            // to the list's own element; the third field gives 2.
            d->choosers.insert(w, int(&f - desc.fields.constData()));
            w->setToolTip(QStringLiteral("双击选择"));
        }
        QLineEdit* name = nullptr;
        // A field with a name column must be a line edit, for its widget is cast to one without a
        // check.
        if (!f.nameColumn.isEmpty()) {
            name = readOnlyEdit(this, f.nameObjectName);
            d->names.insert(f.column, name);
            auto* code = static_cast<QLineEdit*>(w);
            connect(code, &QLineEdit::textChanged, this, [this, f] { codeChanged(f); });
        }
        place(f.label, w, name);
    }
    if (!desc.feeTable.isEmpty()) {
        Edt_Fkmoney = readOnlyEdit(this, "Edt_Fkmoney");
        place(QStringLiteral("其他费用："), Edt_Fkmoney);
    }
    Edtman = readOnlyEdit(this, "Edtman");
    Edtman_name = readOnlyEdit(this, "Edtman_name");
    place(QStringLiteral("制单人："), Edtman, Edtman_name);
    Edtmandate = readOnlyEdit(this, "Edtmandate");
    place(QStringLiteral("制单日期："), Edtmandate);
    Edtcheckman = readOnlyEdit(this, "Edtcheckman");
    Edtcheckman_name = readOnlyEdit(this, "Edtcheckman_name");
    place(QStringLiteral("审核人："), Edtcheckman, Edtcheckman_name);
    EdtCheckDate = readOnlyEdit(this, "EdtCheckDate");
    place(QStringLiteral("审核日期："), EdtCheckDate);
    // Made for every member, because showHead sets its text without testing for null.
    Edtisprint = readOnlyEdit(this, "Edtisprint");
    if (desc.print.sheet.isEmpty()) Edtisprint->hide();     // kept, never shown without a print
    else place(QStringLiteral("打印次数："), Edtisprint);

    // The three slots of a row end at grid column 8, so the mark stands in column 9, beside the
    // first two rows. It starts hidden.
    StaticText9 = new QLabel(QStringLiteral("已审"), this);
    StaticText9->setObjectName("StaticText9");
    QFont big = StaticText9->font();
    big.setPointSize(22);
    big.setBold(true);
    StaticText9->setFont(big);
    StaticText9->setStyleSheet("color: red;");
    g->addWidget(StaticText9, 0, 9, 2, 1, Qt::AlignCenter);
    StaticText9->hide();
}

void LightDocForm::showHead()
{
    // Setting texts and dates sends the same signals as typing. Without the flag every redraw
    // would look the names up again, and could run back into showHead through codeChanged.
    d->drawing = true;
    EdtOrd->setText(m_doc.ord ? QString::number(m_doc.ord) : QString());
    Edt_lsh->setText(m_doc.lsh);
    for (const Field& f : m_family.desc().fields) {
        QWidget* w = d->fields.value(f.column);
        if (!w) continue;
        const QVariant v = m_doc.values.value(f.column);
        // The widget's type decides how the value is drawn. A list stores its index, so "2"
        // selects the third item and a missing value the first; a missing amount shows blank,
        // while a stored zero shows 0.00.
        if (auto* de = qobject_cast<QDateEdit*>(w)) {
            if (v.toDate().isValid()) de->setDate(v.toDate());
            else ui::clearDate(de);
        }
        else if (auto* c = qobject_cast<QComboBox*>(w)) c->setCurrentIndex(v.isValid() ? v.toString().toInt() : 0);
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setText(f.kind == Kind::Money ? (v.isValid() ? v.value<Fixed>().format("0.00") : QString()) : v.toString());
        // The name is the one held in the document, not a fresh look-up.
        if (QLineEdit* n = d->names.value(f.column)) n->setText(m_doc.text(f.nameColumn));
    }
    Edtman->setText(m_doc.man);
    Edtman_name->setText(m_doc.manName);
    Edtmandate->setText(shownDate(m_doc.mandate));
    Edtcheckman->setText(m_doc.checkman);
    Edtcheckman_name->setText(m_doc.checkmanName);
    EdtCheckDate->setText(shownDate(m_doc.checkdate));
    Edtisprint->setText(QString::number(m_doc.isprint));
    d->drawing = false;
    CalcTotals();
}

// The first failing list ends the loop with one message; the drops after it are not refilled.
void LightDocForm::loadLists()
{
    try {
        for (const auto& [f, drop] : std::as_const(d->drops)) drop->setRows(f->rows());
    } catch (const db::DbError& e) {
        ui::message(e.message(), kBox, ui::Icon::Error);
    }
}

// A new date while the party is shown: the party's rows of that date.
void LightDocForm::dateMoved()
{
    if (d->drawing || !editing()) return;
    for (const Field& f : m_family.desc().fields)
        if (f.pick) {
            // Only the first field with a chooser counts as the party. The search ends there even
            // when its name is blank and nothing is looked up.
            if (QLineEdit* name = d->names.value(f.column); name && !name->text().trimmed().isEmpty()) codeChanged(f);
            return;
        }
}

// Runs on each change of the text, so also for half-typed codes, whose name may come back empty. f
// must have a name column, since its name box is used without a check. When a look-up throws, the
// method returns before anything reaches m_doc.
void LightDocForm::codeChanged(const Field& f)
{
    if (d->drawing || !editing()) return;
    auto* code = static_cast<QLineEdit*>(d->fields.value(f.column));
    QString name;
    try {
        name = f.nameOf ? f.nameOf(code->text().trimmed()) : QString();
        d->names.value(f.column)->setText(name);
        if (f.column == QLatin1String("pay_no") && m_family.desc().bankOf) {
            const auto [bank, card] = m_family.desc().bankOf(code->text().trimmed());
            QStringList filled;
            for (const Field& g : m_family.desc().fields)
                if (g.filledByCode) filled << g.column;
            // The two fields are told apart by their order in the descriptor: the first takes the
            // bank, the second the card. With any other number of them nothing is filled in.
            if (filled.size() == 2) {
                static_cast<QLineEdit*>(d->fields.value(filled[0]))->setText(bank);
                static_cast<QLineEdit*>(d->fields.value(filled[1]))->setText(card);
            }
        }
    } catch (const db::DbError& e) {
        ui::message(e.message(), kBox, ui::Icon::Error);
        return;
    }
    if (&f == &m_family.desc().fields.constFirst() || f.column == QLatin1String("counterno")) {
        m_doc.set(f.column, code->text().trimmed());
        m_doc.set(f.nameColumn, name);
        // takeFields stores the dates too, but runs only where the member has partyEntered;
        // without this loop the other members would reach showSide with the old dates in m_doc.
        for (const Field& g : m_family.desc().fields)
            if (auto* de = qobject_cast<QDateEdit*>(d->fields.value(g.column)))
                m_doc.set(g.column, ui::dateOf(de));
        if (!name.isEmpty()) {
            // What is typed so far must be in m_doc before showHead redraws, or the redraw would
            // put the old values back. A bad amount skips partyEntered and the redraw, but
            // showSide still runs.
            if (m_family.desc().partyEntered && takeFields()) {
                m_family.desc().partyEntered(m_doc);
                showHead();
            }
            showSide();
        }
    }
}

// Stops at the first bad amount, with a message and the focus on it. The fields before it are then
// already in m_doc and those after it are not, so a caller must not save after false.
bool LightDocForm::takeFields()
{
    for (const Field& f : m_family.desc().fields) {
        QWidget* w = d->fields.value(f.column);
        if (!w) continue;
        if (auto* de = qobject_cast<QDateEdit*>(w)) {
            m_doc.set(f.column, ui::dateOf(de));
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            m_doc.set(f.column, QString::number(c->currentIndex()));
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            if (f.kind == Kind::Money) {
                const std::optional<Fixed> v = amountOf(e->text());
                if (!v) {
                    QString label = f.label;
                    label.remove(QChar(u'：'));
                    ui::message(label.trimmed() + QStringLiteral(" 输入错误,请输入数字!"), kBox, ui::Icon::Warning);
                    e->setFocus();
                    return false;
                }
                // 12.345 differs from its value rounded to two places and is refused; 12.30 is
                // equal to it and passes.
                if (v->rounded(2) != *v) {
                    QString label = f.label;
                    label.remove(QChar(u'：'));
                    ui::message(label.trimmed() + QStringLiteral(" 最多两位小数!"), kBox, ui::Icon::Warning);
                    e->setFocus();
                    return false;
                }
                m_doc.set(f.column, QVariant::fromValue(*v));
            } else {
                m_doc.set(f.column, e->text().trimmed());
            }
        }
        if (QLineEdit* n = d->names.value(f.column)) m_doc.set(f.nameColumn, n->text().trimmed());
    }
    return true;
}

// False means that o is no typed header field, and the focus has not moved.
bool LightDocForm::enterMovesOn(QObject* o)
{
    int i = -1;
    // In a date box the key reaches the inner edit, so an ancestor of o counts as a match too.
    for (int j = 0; j < d->order.size() && i < 0; ++j)
        if (o == d->order[j] || d->order[j]->isAncestorOf(qobject_cast<QWidget*>(o))) i = j;
    if (i < 0) return false;
    // Past the last field the fee lines follow, where the member has them.
    for (int j = i + 1; j < d->order.size(); ++j)
        if (d->order[j]->isVisible() && d->order[j]->isEnabled()) {
            d->order[j]->setFocus(Qt::TabFocusReason);
            return true;
        }
    // Without a fee grid the walk starts again at the first field.
    if (AdvstGrid1) {
        AdvstGrid1->setFocus(Qt::TabFocusReason);
        AdvstGrid1->setCurrent(0, kFeeCode);
    } else if (!d->order.isEmpty()) {
        d->order.constFirst()->setFocus(Qt::TabFocusReason);
    }
    return true;
}

// A cancelled chooser or a blank code leaves the field alone. Choosing the code already shown
// changes no text, so no new look-up runs.
void LightDocForm::pickParty(const Field& f)
{
    auto* code = qobject_cast<QLineEdit*>(d->fields.value(f.column));
    if (!code || !f.pick) return;
    if (const std::optional<core::Picked> p = f.pick(this); p && !p->code.trimmed().isEmpty())
        code->setText(p->code.trimmed());   // its look-up follows as if typed
}
