#pragma once
#include "families/chooser/ListChooser.h"

// Picks a unit-group template: Edit1 returns its code. Stopped templates are offered until a
// filter is typed.
class TfrmBUnitMbQ : public TListChooser {
    Q_OBJECT
public:
    explicit TfrmBUnitMbQ(QWidget* parent = nullptr);
    static ListChooserDesc descriptor();
    QLineEdit* Edtcode;
    QLineEdit* Edtname;

protected:
    db::Stmt firstStatement() const override;
    db::Stmt listStatement() const override;
};
