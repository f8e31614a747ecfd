#pragma once
#include "families/codetable/UfrmBaseParamTable.h"

// Delivery methods; opened by both "送货方式" and "包装方式".
class TfrmBaseDelivery : public TfrmBaseParamTable {
    Q_OBJECT
public:
    explicit TfrmBaseDelivery(QWidget* parent = nullptr);
    static codetable::ParamTableDesc descriptor();
};
