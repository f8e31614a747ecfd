#pragma once
#include "families/chooser/TreeChooser.h"

// The gift category chooser: one category (a node without children); every caller asks for the
// first level only.
class TfrmLPLbQ : public TTreeChooser {
    Q_OBJECT
public:
    explicit TfrmLPLbQ(QWidget* parent = nullptr);
    static TreeChooserDesc descriptor();
};
