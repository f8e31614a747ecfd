#include "parties/UFrmBcustomer_Gz_Find.h"
#include "core/WindowRegistry.h"

PartyFindDesc TFrmBcustomer_Gz_Find::descriptor()
{
    return {
        .caption = QStringLiteral("挂单客户查找"),
        .morePanel = true,
        .clearKeepsCode = true,
    };
}

TFrmBcustomer_Gz_Find::TFrmBcustomer_Gz_Find(QWidget* parent) : TPartyFindDialog(descriptor(), parent) {}

QR_REGISTER_WINDOW(TFrmBcustomer_Gz_Find, Modal);
