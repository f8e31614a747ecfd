#pragma once
#include "families/record/PartyRecordForm.h"

// Members: the parties of kind "4", with their set meals, delivery days and contacts carried
// along with every save.
class TfrmBaseCustomer : public TPartyRecordForm {
    Q_OBJECT
public:
    explicit TfrmBaseCustomer(QWidget* parent = nullptr);
    static partyrecord::PartyDesc descriptor();
};
