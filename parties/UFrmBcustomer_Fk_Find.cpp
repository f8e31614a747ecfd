#include "parties/UFrmBcustomer_Fk_Find.h"
#include "core/WindowRegistry.h"

PartyFindDesc TFrmBcustomer_Fk_Find::descriptor()
{
    return {
        .caption = QStringLiteral("结算客户查找"),
        .morePanel = true,
        .clearKeepsCode = true,
    };
}

TFrmBcustomer_Fk_Find::TFrmBcustomer_Fk_Find(QWidget* parent) : TPartyFindDialog(descriptor(), parent) {}

QR_REGISTER_WINDOW(TFrmBcustomer_Fk_Find, Modal);
