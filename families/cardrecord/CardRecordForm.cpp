#include "families/cardrecord/CardRecordForm.h"
#include "platform/ui/GridKeys.h"
#include "platform/ui/ReadOnlyBox.h"
#include "platform/ui/ResultGrid.h"
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

using core::EditState;

TCardRecordForm::TCardRecordForm(CategoryRecordDesc record, CardLayout card, QWidget* parent)
    : TCategoryRecordForm(std::move(record), parent), m_card(std::move(card))
{
}

QWidget* TCardRecordForm::buildField(const CardFieldLayout& f, QWidget* parent)
{
    if (f.kind == CardFieldLayout::Mark) {
        auto* box = new QCheckBox(f.boxText, parent);
        box->setObjectName(f.objectName);
        m_marks << box;
        return box;
    }
    auto* e = new QLineEdit(parent);
    e->setObjectName(f.objectName);
    if (f.maxLength > 0) e->setMaxLength(f.maxLength);
    if (!f.toolTip.isEmpty()) e->setToolTip(f.toolTip);
    if (f.keys >= 0) ui::installKeyFilter(e, f.keys, false);
    e->setEnabled(!f.disabled);
    m_edits << e;
    return e;
}

void TCardRecordForm::buildCard()
{
    if (m_ord) return;
    m_ord = new QLineEdit(Panel3);
    m_ord->setObjectName(m_card.ordEdit);
    m_ord->hide();
    const QList<CardFieldLayout>& fields = m_card.fields;
    for (int i = 0; i < fields.size(); ++i) {
        const CardFieldLayout& f = fields[i];
        if (f.hidden) {
            QWidget* w = buildField(f, Panel3);
            w->hide();
            m_widgets << w;
            continue;
        }
        const bool shared = f.kind == CardFieldLayout::Category || (i + 1 < fields.size() && fields[i + 1].beside);
        if (!shared) {
            QWidget* w = buildField(f, Panel3);
            addPanelRow(f.label, w);
            m_widgets << w;
            continue;
        }
        // A row of several boxes: the category with its name, or fields standing beside this one.
        auto* row = new QWidget(Panel3);
        auto* lay = new QHBoxLayout(row);
        lay->setContentsMargins(0, 0, 0, 0);
        QWidget* w = buildField(f, row);
        lay->addWidget(w, 1);
        m_widgets << w;
        if (f.kind == CardFieldLayout::Category) {
            m_category = static_cast<QLineEdit*>(w);
            m_categoryName = new QLineEdit(row);
            m_categoryName->setObjectName(m_card.categoryNameEdit);
            ui::neverTypedBox(m_categoryName, QStringLiteral("类别名称随类别编号带出,不能输入！"));
            lay->addWidget(m_categoryName, 2);
            connect(m_category, &QLineEdit::textChanged, this, &TCardRecordForm::showCategoryName);
        }
        for (; i + 1 < fields.size() && fields[i + 1].beside; ++i) {
            const CardFieldLayout& b = fields[i + 1];
            QWidget* bw = buildField(b, row);
            if (!b.label.isEmpty()) lay->addWidget(new QLabel(b.label, row));
            lay->addWidget(bw, 1);
            m_widgets << bw;
        }
        addPanelRow(f.label, row);
    }
    // Enter moves on from every box, those sharing a row too.
    for (QLineEdit* e : m_edits) e->installEventFilter(this);
    setCardEdits(static_cast<QLineEdit*>(m_widgets.value(0)), static_cast<QLineEdit*>(m_widgets.value(1)));
}

void TCardRecordForm::finish()
{
    buildCard();
    TCategoryRecordForm::finish();
}

QLineEdit* TCardRecordForm::cardEdit(const QString& objectName) const
{
    if (objectName == m_card.ordEdit) return m_ord;
    if (objectName == m_card.categoryNameEdit) return m_categoryName;
    for (QLineEdit* e : m_edits)
        if (e->objectName() == objectName) return e;
    return nullptr;
}

QCheckBox* TCardRecordForm::cardMark(const QString& objectName) const
{
    for (QCheckBox* b : m_marks)
        if (b->objectName() == objectName) return b;
    return nullptr;
}

QString TCardRecordForm::fieldText(int field) const { return static_cast<QLineEdit*>(m_widgets[field])->text(); }

void TCardRecordForm::setFieldText(int field, const QString& text)
{
    if (m_widgets[field] == m_category) setCategory(text);
    else static_cast<QLineEdit*>(m_widgets[field])->setText(text);
}

bool TCardRecordForm::fieldMark(int field) const { return static_cast<QCheckBox*>(m_widgets[field])->isChecked(); }
void TCardRecordForm::setFieldMark(int field, bool on) { static_cast<QCheckBox*>(m_widgets[field])->setChecked(on); }

void TCardRecordForm::showCategoryName() { m_categoryName->setText(desc().categoryName(m_category->text())); }

QString TCardRecordForm::category() const { return m_category->text().trimmed(); }

void TCardRecordForm::setCategory(const QString& code)
{
    // The same code emits no change: its name is read again all the same.
    if (m_category->text() == code) showCategoryName();
    else m_category->setText(code);
}

void TCardRecordForm::clearCard()
{
    // Every field, the hidden ones too: a new record carries nothing over from the one shown.
    for (QLineEdit* e : m_edits) e->clear();
    m_ord->clear();
    m_categoryName->clear();
    for (QCheckBox* b : m_marks) b->setChecked(false);
}

void TCardRecordForm::showCurrent()
{
    if (DBGridEh1->currentRow() < 0) ClearItem();
    else ShowItem(value("ord"));
}

void TCardRecordForm::applyState(bool browsing)
{
    TCategoryRecordForm::applyState(browsing);
    if (!m_ord) return;
    for (QLineEdit* e : m_edits) e->setReadOnly(browsing);
    // The code of a saved record never changes.
    if (m_state == EditState::Edit) codeEdit()->setReadOnly(true);
    for (QCheckBox* b : m_marks) b->setEnabled(!browsing);
}

QWidget* TCardRecordForm::fieldWidget(int field) const
{
    for (int i = 0; i < m_card.fields.size(); ++i)
        if (m_card.fields[i].refusal == field) return m_widgets[i];
    return nullptr;
}

void TCardRecordForm::pickCardCategory()
{
    if (m_state == EditState::Browse || !m_card.picker) return;
    const std::optional<QString> picked = m_card.picker({.treeDepth = m_card.pickDepth}, this);
    if (picked && !picked->isEmpty()) setCategory(*picked);
}

bool TCardRecordForm::eventFilter(QObject* o, QEvent* e)
{
    if (m_category && o == m_category && e->type() == QEvent::MouseButtonDblClick) {
        m_category->setFocus();
        pickCardCategory();
        return true;
    }
    return TCategoryRecordForm::eventFilter(o, e);
}
