#pragma once
#include "families/chooser/TreeChooser.h"

// The service-item category multi-pick chooser: Edit1 returns the codes, each quoted, joined by
// commas.
class TfrmXM_LbDuoQ : public TMultiTreeChooser {
    Q_OBJECT
public:
    explicit TfrmXM_LbDuoQ(QWidget* parent = nullptr);
    static TreeChooserDesc descriptor();
};
