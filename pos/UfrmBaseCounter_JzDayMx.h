#pragma once
#include "families/ledger/LedgerDetailForm.h"

// 日结转-单据明细: the documents behind a figure of the day carry-over.
class TfrmBaseCounter_JzDayMx : public LedgerDetailForm {
    Q_OBJECT
public:
    explicit TfrmBaseCounter_JzDayMx(QWidget* parent = nullptr);
    static LedgerDetailDesc descriptor();
};
