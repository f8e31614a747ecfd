#pragma once
#include "families/codetable/CodeTableForm.h"

// Remark texts, picked into the remark cells of the documents.
class TfrmBaseRemark : public TCodeTableForm {
    Q_OBJECT
public:
    explicit TfrmBaseRemark(QWidget* parent = nullptr);
    static codetable::CodeTableDesc descriptor();
};
