#pragma once
#include "families/record/PartyRecordForm.h"

// Settlement customers: the parties of kind "5" that members are billed through.
class TfrmBaseCustomer_Fk : public TPartyRecordForm {
    Q_OBJECT
public:
    explicit TfrmBaseCustomer_Fk(QWidget* parent = nullptr);
    static partyrecord::PartyDesc descriptor();
};
