#pragma once
#include "families/chooser/TreeChooser.h"

// The supplier-category chooser: one category.
class TfrmBSLchoose : public TTreeChooser {
    Q_OBJECT
public:
    explicit TfrmBSLchoose(QWidget* parent = nullptr);
    static TreeChooserDesc descriptor();
};
