#pragma once
#include "families/chooser/TreeChooser.h"

// The area chooser: one area (TreeDepth, SkipCode).
class TfrmAreachoose : public TTreeChooser {
    Q_OBJECT
public:
    explicit TfrmAreachoose(QWidget* parent = nullptr);
    static TreeChooserDesc descriptor();
};
