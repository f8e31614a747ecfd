#pragma once
#include "families/chooser/ListChooser.h"

// Picks a fee code: Edit1 follows the current row's FyNo, and Picked is set only with a code.
class TFrmBaseFyQ : public TListChooser {
    Q_OBJECT
public:
    explicit TFrmBaseFyQ(QWidget* parent = nullptr);
    static ListChooserDesc descriptor();
    QLineEdit* edtItem;

protected:
    db::Stmt firstStatement() const override;
    db::Stmt listStatement() const override;
    void confirm() override;
    void listChanged() override;
};
