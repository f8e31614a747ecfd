#pragma once
#include "families/chooser/TreeChooser.h"

// Area and member-type choosers: one code (TreeDepth, SkipCode) or a quoted list.
class TfrmAreachoose : public TTreeChooser {
    Q_OBJECT
public:
    explicit TfrmAreachoose(QWidget* parent = nullptr);
};

class TfrmBquyuDuoQ : public TMultiTreeChooser {
    Q_OBJECT
public:
    explicit TfrmBquyuDuoQ(QWidget* parent = nullptr);
};

// Caption: the main window's CustName followed by " 类型选择".
class TfrmCounterLbQ : public TTreeChooser {
    Q_OBJECT
public:
    explicit TfrmCounterLbQ(QWidget* parent = nullptr);
};

class TfrmCounterLbDuoQ : public TMultiTreeChooser {
    Q_OBJECT
public:
    explicit TfrmCounterLbDuoQ(QWidget* parent = nullptr);
};
