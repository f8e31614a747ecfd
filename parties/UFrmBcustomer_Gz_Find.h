#pragma once
#include "families/find/PartyFindForm.h"

// The on-account customer find dialog.
class TFrmBcustomer_Gz_Find : public TPartyFindDialog {
    Q_OBJECT
public:
    explicit TFrmBcustomer_Gz_Find(QWidget* parent = nullptr);
    static PartyFindDesc descriptor();
};
