#pragma once
#include "families/chooser/TreeChooser.h"

// The department chooser: the tree of baseDept under "【部门】" down to TreeDepth, without
// SkipCode and what lies below it. Other subsystems reach it through core::pickDept.
class TfrmDptchoose : public TTreeChooser {
    Q_OBJECT
public:
    explicit TfrmDptchoose(QWidget* parent = nullptr);
};
