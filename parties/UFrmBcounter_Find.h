#pragma once
#include "families/find/PartyFindForm.h"

// The member find dialog; WhereText is the condition the member window appends to its list.
class TFrmBcounter_Find : public TPartyFindDialog {
    Q_OBJECT
public:
    explicit TFrmBcounter_Find(QWidget* parent = nullptr);
    static PartyFindDesc descriptor();
    const SqlFragment& WhereText = FindWhere;
};
