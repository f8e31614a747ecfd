#pragma once
#include "families/chooser/TreeChooser.h"

// The member-type multi-pick chooser.
class TfrmCounterLbDuoQ : public TMultiTreeChooser {
    Q_OBJECT
public:
    explicit TfrmCounterLbDuoQ(QWidget* parent = nullptr);
    static TreeChooserDesc descriptor();
};
