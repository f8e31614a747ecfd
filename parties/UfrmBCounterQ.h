#pragma once
#include "families/chooser/CategoryListChooser.h"

// Picks one party (site, member or settlement customer). The caller sets ChooseMode and/or
// CustMode (see parties::partychoosers::modeOf); when Picked is set and Edit1 is not empty,
// Edit1 holds the chosen counterno. The list starts empty: a click on an area lists the
// parties of that area, typing into Edt_code or Edtname lists those of every area whose code
// and name contain the texts.
class TfrmBCounterQ : public TCategoryListChooser {
    Q_OBJECT
    Q_PROPERTY(QString ChooseMode MEMBER ChooseMode)
    Q_PROPERTY(QString CustMode MEMBER CustMode)
public:
    explicit TfrmBCounterQ(QWidget* parent = nullptr);
    static ListChooserDesc descriptor();
    QString ChooseMode;
    QString CustMode;

protected:
    db::Stmt listStatement() const override;
    void showEvent(QShowEvent* e) override;
};
