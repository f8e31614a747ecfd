#pragma once
#include "families/chooser/CategoryListChooser.h"

// Picks one on-account customer (baseCounter_gz) by area, part of its code or part of its name.
// The caller sets ChooseMode (every caller: "customer_Fk") and/or KindMode (see
// parties::gzchooser::modeOf); when Picked is set and Edit1 is not empty, Edit1 holds the
// chosen counterno. CustomerMode is another name of ChooseMode. The list starts empty: a click
// on an area lists the customers of that area, typing lists those of every area.
class TfrmBCounterQ_Gz : public TCategoryListChooser {
    Q_OBJECT
    Q_PROPERTY(QString ChooseMode MEMBER ChooseMode)
    Q_PROPERTY(QString CustomerMode MEMBER ChooseMode)
    Q_PROPERTY(QString KindMode MEMBER KindMode)
public:
    explicit TfrmBCounterQ_Gz(QWidget* parent = nullptr);
    static ListChooserDesc descriptor();
    QString ChooseMode;
    QString KindMode;

protected:
    db::Stmt listStatement() const override;
    void showEvent(QShowEvent* e) override;
};
