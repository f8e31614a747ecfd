#pragma once
#include "families/find/PartyFindForm.h"

// The settlement-customer find dialog.
class TFrmBcustomer_Fk_Find : public TPartyFindDialog {
    Q_OBJECT
public:
    explicit TFrmBcustomer_Fk_Find(QWidget* parent = nullptr);
    static PartyFindDesc descriptor();
};
