#pragma once
#include "families/chooser/TreeChooser.h"

// The service-item category chooser: one category (a node without children).
class TfrmXM_LbQ : public TTreeChooser {
    Q_OBJECT
public:
    explicit TfrmXM_LbQ(QWidget* parent = nullptr);
    static TreeChooserDesc descriptor();
};
