#include "parties/UFrmBcounter_Find.h"
#include "core/Session.h"
#include "core/WindowRegistry.h"

PartyFindDesc TFrmBcounter_Find::descriptor()
{
    const QString label = core::session().Switches.CustName;
    return {
        .caption = label.isEmpty() ? QStringLiteral("会员查找") : label + QStringLiteral("查找"),
    };
}

TFrmBcounter_Find::TFrmBcounter_Find(QWidget* parent) : TPartyFindDialog(descriptor(), parent) {}

QR_REGISTER_WINDOW(TFrmBcounter_Find, Modal);
