#pragma once
#include "families/find/PartyFindForm.h"

// The site find dialog, titled after the cash desks' name; the warehouse and daily-items
// criteria stand among the others.
class TFrmBcustomer_cd_Find : public TPartyFindDialog {
    Q_OBJECT
public:
    explicit TFrmBcustomer_cd_Find(QWidget* parent = nullptr);
    static PartyFindDesc descriptor();
};
