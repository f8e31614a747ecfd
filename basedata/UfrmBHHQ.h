#pragma once
#include "families/chooser/ListChooser.h"

// Picks an item number of basesizes: Edit1 returns it; InUseOnly keeps the rows in use.
class TfrmBHHQ : public TListChooser {
    Q_OBJECT
    // Set by callers that reach the window through the registry.
    Q_PROPERTY(bool InUseOnly MEMBER InUseOnly)
public:
    explicit TfrmBHHQ(QWidget* parent = nullptr);
    static ListChooserDesc descriptor();
    bool InUseOnly = false;
    QLineEdit* Edtcode;
    QLineEdit* Edtname;     // not shown: the item numbers have no name

protected:
    db::Stmt listStatement() const override;
};
