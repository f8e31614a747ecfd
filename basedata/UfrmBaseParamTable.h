#pragma once
#include "families/codetable/CodeTableForm.h"

class QCheckBox;
class QLabel;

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
    TfrmBaseParamTable(const QString& caption, const QString& table, bool uniqueName, bool ordered,
                       inuse::Kind kind, bool autoCode, QWidget* parent);
    QString proposeCode() override;
    void applyState(bool browsing) override;
    void showCurrent() override;

    QLineEdit* Edt_ord = nullptr;
    QCheckBox* ckb_state = nullptr;
};

class TfrmBaseUnit : public TfrmBaseParamTable {
    Q_OBJECT
public:
    explicit TfrmBaseUnit(QWidget* parent = nullptr);
};

class TfrmBasePayMent : public TfrmBaseParamTable {
    Q_OBJECT
public:
    explicit TfrmBasePayMent(QWidget* parent = nullptr);
};

// Opened by both "送货方式" and "包装方式".
class TfrmBaseDelivery : public TfrmBaseParamTable {
    Q_OBJECT
public:
    explicit TfrmBaseDelivery(QWidget* parent = nullptr);
};
