#pragma once
#include "families/chooser/ListChooser.h"

class QDateEdit;

// Picks a production number: Edit1 returns sgh; callers also read value("hh"). Opens on the
// numbers taken in the last 14 days.
class TfrmBSghQ : public TListChooser {
    Q_OBJECT
public:
    explicit TfrmBSghQ(QWidget* parent = nullptr);
    static ListChooserDesc descriptor();
    QLineEdit* Edtsgh;
    QLineEdit* Edthh;
    QDateEdit* DTPOrderDate;

protected:
    db::Stmt listStatement() const override;
    void showEvent(QShowEvent* e) override;
};
