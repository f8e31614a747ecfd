#pragma once
#include "families/record/PartyRecordForm.h"

// Sites: the parties of kind "1", each with its supply warehouse; every save puts the price
// fields of the site's service items right.
class TfrmBaseCustomer_cd : public TPartyRecordForm {
    Q_OBJECT
public:
    explicit TfrmBaseCustomer_cd(QWidget* parent = nullptr);
    static partyrecord::PartyDesc descriptor();
};
