#pragma once
#include "families/codetable/UfrmBaseParamTable.h"

// Units of measure; opened from the unit-group template window. Names are unique.
class TfrmBaseUnit : public TfrmBaseParamTable {
    Q_OBJECT
public:
    explicit TfrmBaseUnit(QWidget* parent = nullptr);
    static codetable::ParamTableDesc descriptor();
};
