#pragma once
#include "families/chooser/CategoryListChooser.h"

// Picks one service item. The caller sets ChooseMode "all" (the only mode) and may preset the
// code filter; when Picked is set and Edit1 is not empty, Edit1 holds the chosen xm_no.
// Stopped items are never offered. The list starts empty until something is typed or a
// category clicked; arrow keys move in it, Enter or a double click confirms.
class TfrmXM_infoQ : public TCategoryListChooser {
    Q_OBJECT
    Q_PROPERTY(QString ChooseMode MEMBER ChooseMode)
public:
    explicit TfrmXM_infoQ(QWidget* parent = nullptr);
    static ListChooserDesc descriptor();
    QString ChooseMode;

protected:
    db::Stmt listStatement() const override;
};
