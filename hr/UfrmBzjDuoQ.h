#pragma once
#include "families/chooser/MultiListChooser.h"

// Picks several certificates into the pick list StringGrid2 ("序号", "编号", "名称"); the caller
// may preset Edtcode and reads picks() when Picked is set. Esc does not close it.
class TfrmBzjDuoQ : public TMultiListChooser {
    Q_OBJECT
public:
    explicit TfrmBzjDuoQ(QWidget* parent = nullptr);
    static ListChooserDesc descriptor();

protected:
    db::Stmt listStatement() const override;
    void keyPressEvent(QKeyEvent* e) override;
};
