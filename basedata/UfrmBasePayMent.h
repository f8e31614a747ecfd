#pragma once
#include "families/codetable/UfrmBaseParamTable.h"

// Payment methods of the parties and the sales documents.
class TfrmBasePayMent : public TfrmBaseParamTable {
    Q_OBJECT
public:
    explicit TfrmBasePayMent(QWidget* parent = nullptr);
    static codetable::ParamTableDesc descriptor();
};
