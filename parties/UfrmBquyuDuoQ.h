#pragma once
#include "families/chooser/TreeChooser.h"

// The area multi-pick chooser: a quoted list of areas.
class TfrmBquyuDuoQ : public TMultiTreeChooser {
    Q_OBJECT
public:
    explicit TfrmBquyuDuoQ(QWidget* parent = nullptr);
    static TreeChooserDesc descriptor();
};
