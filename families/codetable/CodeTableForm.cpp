#include "families/codetable/CodeTableForm.h"
#include "platform/ui/GridKeys.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ResultGrid.h"
#include "core/UMyUtils.h"
#include <QCheckBox>
#include <QLineEdit>
#include <QToolButton>

using codetable::EditState;

TCodeTableForm::TCodeTableForm(codetable::CodeTableDesc desc, QWidget* parent)
    : TBaseDataForm(desc.caption, parent), m_table(std::move(desc))
{
    QStringList names;
    for (int i = 0; i < m_table.desc().fields.size(); ++i) names << "DBEdit" + QString::number(i + 1);
    build(names);
    CheckBox1->setChecked(core::session().AutoCode);
    reload({});
}

TCodeTableForm::TCodeTableForm(codetable::CodeTableDesc desc, const QStringList& editNames, QWidget* parent)
    : TBaseDataForm(desc.caption, parent), m_table(std::move(desc)), m_paramDesign(true)
{
    build(editNames);
}

void TCodeTableForm::build(const QStringList& editNames)
{
    const auto& d = m_table.desc();
    setRightsId(d.rightsId);
    QList<GridColumn> cols{{.field = d.codeColumn(), .title = "编码", .width = 100, .footer = GridColumn::Count},
                           {.field = d.nameColumn(), .title = "名称", .width = 200}};
    // The other columns of the row travel hidden with it.
    QStringList hidden;
    for (int i = 2; i < d.fields.size(); ++i) hidden << d.fields[i].column;
    if (!d.statusColumn.isEmpty()) hidden << d.statusColumn;
    if (m_paramDesign) hidden << QStringLiteral("ord");
    for (const QString& f : hidden) cols << GridColumn{.field = f, .title = f, .visible = false};
    DBGridEh1->setColumns(cols);
    for (int i = 0; i < d.fields.size(); ++i) {
        if (d.fields[i].check.isEmpty()) {
            Q_ASSERT(m_checks.isEmpty());
            m_edits << addEdit(d.fields[i].label, editNames.value(i));
            continue;
        }
        auto* box = new QCheckBox(d.fields[i].check, Panel3);
        box->setObjectName("DBCheckBox" + QString::number(m_checks.size() + 1));
        addPanelRow(d.fields[i].label, box);
        m_checks << box;
    }
    if (d.codeKeyFilter) ui::installKeyFilter(m_edits[0], 0);
    if (!m_edits.isEmpty()) ui::selectOnFocus(m_edits[0]);
    setState(EditState::Browse);
}

QString TCodeTableForm::currentCode() const
{
    return DBGridEh1->currentRow() >= 0 ? DBGridEh1->value(m_table.desc().codeColumn()).toString().trimmed() : QString();
}

void TCodeTableForm::reload(const QString& code)
{
    reloadList(m_table.listSql(), m_table.listParams(), m_table.desc().codeColumn(), code);
}

void TCodeTableForm::showCurrent()
{
    const auto& d = m_table.desc();
    const bool has = DBGridEh1->currentRow() >= 0;
    for (int i = 0; i < m_edits.size(); ++i)
        m_edits[i]->setText(has ? db::text(DBGridEh1->value(d.fields[i].column)) : QString());
    for (int i = 0; i < m_checks.size(); ++i)
        m_checks[i]->setChecked(has && db::text(DBGridEh1->value(d.fields[m_edits.size() + i].column)).trimmed() == "1");
    m_status = has && !d.statusColumn.isEmpty() ? db::text(DBGridEh1->value(d.statusColumn)) : QStringLiteral("0");
    if (m_status.isEmpty()) m_status = QStringLiteral("0");
}

void TCodeTableForm::applyState(bool browsing)
{
    TBaseDataForm::applyState(browsing);
    for (QLineEdit* e : m_edits) e->setReadOnly(browsing);
    for (QCheckBox* c : m_checks) c->setEnabled(!browsing);
    // The code of a saved row never changes.
    if (m_state == EditState::Edit && !m_edits.isEmpty()) m_edits[0]->setReadOnly(true);
}

void TCodeTableForm::SpeedButtonAddClick()
{
    m_codeBeforeAdd = currentCode();
    setState(EditState::Insert);
    for (QLineEdit* e : m_edits) e->clear();
    for (QCheckBox* c : m_checks) c->setChecked(false);
    m_status = QStringLiteral("0");
    if (!m_paramDesign) {
        // The new row shows at the end of the list while it is entered.
        QList<QVariantList> rows;
        for (int r = 0; r < DBGridEh1->rowCount(); ++r) {
            QVariantList row;
            for (int c = 0; c < DBGridEh1->columnCount(); ++c) row << DBGridEh1->valueAt(r, c);
            rows << row;
        }
        rows << QVariantList(DBGridEh1->columnCount());
        const QSignalBlocker block(DBGridEh1);
        DBGridEh1->setRows(rows);
        DBGridEh1->setCurrentRow(int(rows.size()) - 1);
    }
    if (!CheckBox1->isChecked()) {
        m_edits[0]->setFocus();
        return;
    }
    QString code;
    try {
        code = m_table.proposeCode();
    } catch (const std::exception& e) {
        ui::error(QString::fromUtf8(e.what()));
    }
    m_edits[0]->setText(code);
    (code.isEmpty() ? m_edits[0] : m_edits[1])->setFocus();
}

void TCodeTableForm::SpeedButtonEditClick()
{
    if (m_edits[0]->text().trimmed().isEmpty()) return;
    setState(EditState::Edit);
    m_edits[1]->setFocus();
}

void TCodeTableForm::SpeedButtonSaveClick()
{
    if (m_state == EditState::Browse) return;
    QStringList values = fieldValues();
    if (auto r = m_table.checkSave(m_state, values)) {
        refuse(r->message, m_edits.value(r->field));
        return;
    }
    m_edits[0]->setText(values[0]);
    try {
        m_table.save(m_state, values, m_status);
    } catch (const db::DbError& e) {
        refuse(m_table.errorMessage(e), nullptr);
        return;
    }
    setState(EditState::Browse);
    reload(values[0]);
}

void TCodeTableForm::SpeedButtonCancelClick()
{
    if (m_state == EditState::Browse) return;
    if (!ui::ask(QStringLiteral("是否确认放弃保存数据"), QStringLiteral("提示框"))) return;
    // An edit stays on its row; a cancelled add goes back to the row it started from.
    const QString keep = m_state == EditState::Edit ? m_edits[0]->text().trimmed() : m_codeBeforeAdd;
    setState(EditState::Browse);
    reload(keep);
}

void TCodeTableForm::SpeedButtonDeleteClick()
{
    const QString code = m_edits[0]->text().trimmed();
    if (m_state != EditState::Browse || code.isEmpty()) return;
    if (auto r = m_table.checkDelete(code, m_edits[1]->text())) {
        refuse(r->message, nullptr, r->caption);
        return;
    }
    if (!ui::ask(QStringLiteral("是否确认删除该数据"), QStringLiteral("提示框"))) return;
    const int row = DBGridEh1->currentRow();
    try {
        m_table.remove(code);
    } catch (const db::DbError& e) {
        refuse(m_table.errorMessage(e), nullptr);
        return;
    }
    reload({});
    // The flat list keeps its place; the parametrised one starts again at the top.
    if (!m_paramDesign && DBGridEh1->rowCount() > 0) DBGridEh1->setCurrentRow(qMin(row, DBGridEh1->rowCount() - 1));
}

QStringList TCodeTableForm::fieldValues() const
{
    QStringList values;
    for (QLineEdit* e : m_edits) values << e->text();
    for (QCheckBox* c : m_checks) values << (c->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    return values;
}

void TCodeTableForm::SpeedButtonRefreshClick() { reload(currentCode()); }
