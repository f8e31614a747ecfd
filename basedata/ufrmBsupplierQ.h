#pragma once
#include "families/chooser/CategoryListChooser.h"

// Picks one supplier in use. Edit1 returns supplierno.
class TfrmBsupplierQ : public TCategoryListChooser {
    Q_OBJECT
public:
    explicit TfrmBsupplierQ(QWidget* parent = nullptr);
    static ListChooserDesc descriptor();

protected:
    db::Stmt listStatement() const override;
    void keyPressEvent(QKeyEvent* e) override;
};
