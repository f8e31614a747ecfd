#pragma once
#include "families/frame/BaseDataForm.h"
#include "families/codetable/CodeTable.h"

class QCheckBox;
class QLineEdit;

// The code-table window: the list of a code table, the fields of its current row and the tool
// bar. One design for the flat members (edits DBEdit1, DBEdit2, ...) and, configured by
// a member, for the parametrised ones.
class TCodeTableForm : public TBaseDataForm {
    Q_OBJECT
public:
    TCodeTableForm(codetable::CodeTableDesc desc, QWidget* parent);
    const codetable::CodeTable& table() const { return m_table; }

public slots:
    void SpeedButtonAddClick() override;
    void SpeedButtonEditClick() override;
    void SpeedButtonSaveClick() override;
    void SpeedButtonCancelClick() override;
    void SpeedButtonDeleteClick() override;
    void SpeedButtonRefreshClick() override;

protected:
    // For the parametrised design: the edits carry the given names, and no row is appended on add.
    TCodeTableForm(codetable::CodeTableDesc desc, const QStringList& editNames, QWidget* parent);
    void applyState(bool browsing) override;
    void showCurrent() override;
    void reload(const QString& code);
    QString currentCode() const;

    codetable::CodeTable m_table;
    QList<QLineEdit*> m_edits;                // the text fields, in the descriptor's order
    QList<QCheckBox*> m_checks;               // the marks after them
    bool m_paramDesign = false;
    QString m_status = QStringLiteral("0");   // the loaded status of the row (parametrised)
    QString m_codeBeforeAdd;                  // the current row when 增加 was clicked

private:
    void build(const QStringList& editNames);
    QStringList fieldValues() const;
};
