#pragma once
#include "families/chooser/CategoryListChooser.h"

// The card chooser: a card by a part of its number, holder name or mobile number, or by its
// category. The caller sets ChooseMode "all" (and StatusMode "1" for lost and stopped cards
// too) and may preset one search edit; when Picked is set and Edit1 is not empty, Edit1 to
// Edit4 hold the card number, member number, holder name and mobile number.
class TfrmVip_CardinfoQ : public TCategoryListChooser {
    Q_OBJECT
    Q_PROPERTY(QString ChooseMode MEMBER ChooseMode)
    Q_PROPERTY(QString StatusMode MEMBER StatusMode)
public:
    explicit TfrmVip_CardinfoQ(QWidget* parent = nullptr);
    static ListChooserDesc descriptor();
    QString ChooseMode;
    QString StatusMode;
    QLineEdit* Edt_name = nullptr;
    QLineEdit* Edt_tel = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* Edit4 = nullptr;

protected:
    db::Stmt listStatement() const override;
    void confirm() override;
    void done(int r) override;
};
