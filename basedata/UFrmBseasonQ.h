#pragma once
#include "families/chooser/ListChooser.h"

class QTableWidget;

// Several seasons as a list of quoted names ('春季','秋季') in Edit1; no Picked: an empty
// Edit1 means no choice.
class TFrmBseasonQ : public TChooserDialog {
    Q_OBJECT
public:
    explicit TFrmBseasonQ(QWidget* parent = nullptr);
    static ListChooserDesc descriptor();
    QTableWidget* StringGrid2;

protected:
    void confirm() override;
    void reject() override;
};
