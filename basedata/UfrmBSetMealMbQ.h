#pragma once
#include "families/chooser/ListChooser.h"

// Picks a set-meal template: Edit1 returns its code, the hidden Edit2 its name. Stopped
// templates are offered until a filter is typed.
class TfrmBSetMealMbQ : public TListChooser {
    Q_OBJECT
public:
    explicit TfrmBSetMealMbQ(QWidget* parent = nullptr);
    static ListChooserDesc descriptor();
    QLineEdit* Edtcode;
    QLineEdit* Edtname;
    QLineEdit* Edit2;

protected:
    db::Stmt firstStatement() const override;
    db::Stmt listStatement() const override;
    void confirm() override;
};
