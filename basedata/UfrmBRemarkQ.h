#pragma once
#include "families/chooser/ListChooser.h"

// Picks a remark text: Edit1 returns its codename.
class TfrmBRemarkQ : public TListChooser {
    Q_OBJECT
public:
    explicit TfrmBRemarkQ(QWidget* parent = nullptr);
    static ListChooserDesc descriptor();
    QLineEdit* Edtcode;
    QLineEdit* Edtname;

protected:
    db::Stmt firstStatement() const override;
    db::Stmt listStatement() const override;
};
