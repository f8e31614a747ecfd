#pragma once
#include "families/chooser/TreeChooser.h"

// The member-type chooser: one type. Caption: the main window's CustName followed by " 类型选择".
class TfrmCounterLbQ : public TTreeChooser {
    Q_OBJECT
public:
    explicit TfrmCounterLbQ(QWidget* parent = nullptr);
    static TreeChooserDesc descriptor();
};
