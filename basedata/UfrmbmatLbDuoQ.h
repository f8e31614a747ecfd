#pragma once
#include "families/chooser/TreeChooser.h"

// The goods-category multi-pick chooser.
class TfrmbmatLbDuoQ : public TMultiTreeChooser {
    Q_OBJECT
public:
    explicit TfrmbmatLbDuoQ(QWidget* parent = nullptr);
    static TreeChooserDesc descriptor();
};
