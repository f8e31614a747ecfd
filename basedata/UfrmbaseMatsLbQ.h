#pragma once
#include "families/chooser/TreeChooser.h"

// The goods-category chooser: one category.
class TfrmbaseMatsLbQ : public TTreeChooser {
    Q_OBJECT
public:
    explicit TfrmbaseMatsLbQ(QWidget* parent = nullptr);
    static TreeChooserDesc descriptor();
};
