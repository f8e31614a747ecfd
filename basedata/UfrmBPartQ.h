#pragma once
#include "families/chooser/ListChooser.h"
#include "core/SqlFragment.h"

// Picks a code from any table with a surrogate key ord: the caller names the table and its code
// and name columns, may add a condition and a title, and may pre-fill the filters.
class TfrmBPartQ : public TListChooser {
    Q_OBJECT
public:
    explicit TfrmBPartQ(QWidget* parent = nullptr);
    static ListChooserDesc descriptor();
    QString ChooseTitle;
    QString TableName;
    QString CodeField;
    QString NameField;
    // A further condition with its own bound values (e.g. {"status='0'"}).
    SqlFragment ExtraWhere;
    QLineEdit* Edtcode;
    QLineEdit* Edtname;

protected:
    db::Stmt listStatement() const override;
    QString resultField() const override { return CodeField; }
    void showEvent(QShowEvent* e) override;
    void confirm() override;
};
