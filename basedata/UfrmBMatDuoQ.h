#pragma once
#include "families/chooser/MultiListChooser.h"

class QCheckBox;

// Picks several goods items into the pick list StringGrid2 (code, name, specification, unit,
// rate, purchase and sales price, colour, year, season; picks() gives them by field). The
// caller sets ChooseMode ("all", "matlb", "Kc", "Kc_matlb"), KcStoreNo for the warehouse
// modes, and may preset Edt_Matno; with ckb1 shown and ticked, CustWhere narrows the list.
class TfrmBMatDuoQ : public TMultiListChooser {
    Q_OBJECT
    Q_PROPERTY(QString ChooseMode MEMBER ChooseMode)
    Q_PROPERTY(QString KcStoreNo MEMBER KcStoreNo)
public:
    explicit TfrmBMatDuoQ(QWidget* parent = nullptr);
    static ListChooserDesc descriptor();
    QString ChooseMode;
    QString KcStoreNo;
    SqlFragment CustWhere;
    // CustWhere for callers that reach the chooser through the window registry.
    Q_INVOKABLE void setCustWhere(const QString& sql, const QVariantMap& params) { CustWhere = {sql, params}; }
    QLineEdit* Edt_Matno;
    QCheckBox* ckb1;    // "客户二次筛选", hidden unless the caller shows it

protected:
    db::Stmt listStatement() const override;
};
