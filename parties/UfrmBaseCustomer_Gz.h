#pragma once
#include "families/record/PartyRecordForm.h"

// On-account customers: their own table, kind "5", without child tables. An edit leaves the
// delivery text and the set-meal totals as stored, since the window shows neither.
class TfrmBaseCustomer_Gz : public TPartyRecordForm {
    Q_OBJECT
public:
    explicit TfrmBaseCustomer_Gz(QWidget* parent = nullptr);
    static partyrecord::PartyDesc descriptor();
};
