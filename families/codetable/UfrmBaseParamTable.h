#pragma once
#include "families/codetable/CodeTableForm.h"

class QCheckBox;

// The parametrised code-table window: a table whose columns follow one convention (ord, codeno,
// codename, remark, status, parentid), named by the member; new codes come from p_AutoNewId.
class TfrmBaseParamTable : public TCodeTableForm {
    Q_OBJECT
public:
    const QString FormCaption;
    const QString TableName;
    const QString OrdField = QStringLiteral("ord");
    const QString CodeField = QStringLiteral("codeno");
    const QString NameField = QStringLiteral("codename");
    const QString ParentField = QStringLiteral("parentid");
    const QString RemarkField = QStringLiteral("remark");
    const QString StatusField = QStringLiteral("status");
    const bool ShowStatus = false;

protected:
    TfrmBaseParamTable(const codetable::ParamTableDesc& desc, QWidget* parent);
    void applyState(bool browsing) override;
    void showCurrent() override;

    QLineEdit* Edt_ord = nullptr;
    QCheckBox* ckb_state = nullptr;
};
