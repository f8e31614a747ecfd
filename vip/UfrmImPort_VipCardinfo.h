#pragma once
#include "vip/CardImportDialog.h"

// "Excel导入-批量修改资料": card numbers with the holder's name, sex, mobile and address.
class TfrmImPort_VipCardinfo : public CardImportDialog {
    Q_OBJECT
public:
    explicit TfrmImPort_VipCardinfo(QWidget* parent = nullptr);
    // The member-data window's "Excel导入": the dialog, then the importable rows in one
    // transaction with the outcome told. Returns the number of cards changed.
    static int ImportHolders(QWidget* parent);
};
