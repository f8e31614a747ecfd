#include "parties/UFrmBcustomer_cd_Find.h"
#include "core/Session.h"
#include "core/WindowRegistry.h"

PartyFindDesc TFrmBcustomer_cd_Find::descriptor()
{
    return {
        .caption = core::session().Switches.CashDeskName + QStringLiteral("查找"),
        .morePanel = true,
        .clearKeepsCode = true,
        .siteCriteria = true,
    };
}

TFrmBcustomer_cd_Find::TFrmBcustomer_cd_Find(QWidget* parent) : TPartyFindDialog(descriptor(), parent) {}

QR_REGISTER_WINDOW(TFrmBcustomer_cd_Find, Modal);
