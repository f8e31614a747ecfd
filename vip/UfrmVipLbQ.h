#pragma once
#include "families/chooser/TreeChooser.h"

// The card-category chooser: one category from the tree of Vip_Lb.
class TfrmVipLbQ : public TTreeChooser {
    Q_OBJECT
public:
    explicit TfrmVipLbQ(QWidget* parent = nullptr);
    static TreeChooserDesc descriptor();
};
