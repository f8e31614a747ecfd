#include "parties/UfrmBaseCustomer_cd.h"
#include "parties/Sites.h"
#include "core/InUse.h"
#include "core/Session.h"
#include "core/WindowRegistry.h"

partyrecord::PartyDesc TfrmBaseCustomer_cd::descriptor()
{
    const bool dayItems = core::session().Switches.DayXmVisible;
    QStringList hiddenList{"setMealname", "setMealHjsl", "psDate"};
    QStringList hiddenCard{"BDate", "Edate", "gdno", "payment", "shno", "delivery", "discount", "Manager", "Area",
                           "Cldate", "Fkno", "Stype"};
    // Only where daily items are in use can a site be given the mark.
    if (!dayItems) {
        hiddenList << "Mark_Na";
        hiddenCard << "mark";
    }
    return {
        .caption = core::session().Switches.CashDeskName + QStringLiteral("维护"),
        .stype = QStringLiteral("1"),
        .codeStart = QStringLiteral("001"),
        .findDialog = QStringLiteral("TFrmBcustomer_cd_Find"),
        .dayItemField = true,
        .supplyChannel = true,
        .soleTypeAndLevel = true,
        .hiddenListFields = hiddenList,
        .hiddenCard = hiddenCard,
        .inUse = proc::p_delCounter,
        .afterSave = sites::itemPriceStatements,
    };
}

TfrmBaseCustomer_cd::TfrmBaseCustomer_cd(QWidget* parent) : TPartyRecordForm(descriptor(), parent) {}

QR_REGISTER_WINDOW(TfrmBaseCustomer_cd, Mdi);
