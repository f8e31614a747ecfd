/*
 * Declares thin classes over the tree chooser bases that differ in what their constructors set up
 * and add no methods of their own.
 */
#pragma once
#include "families/chooser/TreeChooser.h"

// Goods-category and supplier-category choosers.
class TfrmbaseMatsLbQ : public TTreeChooser {
    Q_OBJECT
public:
    explicit TfrmbaseMatsLbQ(QWidget* parent = nullptr);
};

class TfrmbmatLbDuoQ : public TMultiTreeChooser {
    Q_OBJECT
public:
    explicit TfrmbmatLbDuoQ(QWidget* parent = nullptr);
};

class TfrmBSLchoose : public TTreeChooser {
    Q_OBJECT
public:
    explicit TfrmBSLchoose(QWidget* parent = nullptr);
};
