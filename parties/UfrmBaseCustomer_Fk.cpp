#include "parties/UfrmBaseCustomer_Fk.h"
#include "core/RightsOpener.h"
#include "parties/Party.h"
#include "core/InUse.h"
#include "core/WindowRegistry.h"

partyrecord::PartyDesc TfrmBaseCustomer_Fk::descriptor()
{
    return {
        .caption = QStringLiteral("结算客户维护"),
        .stype = party::kSettlement,
        .codeStart = QStringLiteral("00001"),
        .findDialog = QStringLiteral("TFrmBcustomer_Fk_Find"),
        .logWindow = QStringLiteral("TfrmBaseCustomerLog"),
        .datesRequired = true,
        .dayItemField = true,
        .hiddenListFields = {"Discount", "Quyu", "Bdate", "Edate", "Manager", "setMealname", "setMealHjsl", "psDate",
                             "payment", "delivery", "Cldate", "Mark_Na"},
        .hiddenCard = {"BDate", "Edate", "gdno", "payment", "shno", "delivery", "mark", "discount", "Manager", "Area",
                       "Cldate", "Fkno", "Stype"},
        .maintenance = party::maintenanceEntries(),
        .inUse = proc::p_delCounter,
    };
}

TfrmBaseCustomer_Fk::TfrmBaseCustomer_Fk(QWidget* parent) : TPartyRecordForm(descriptor(), parent) {}

QR_REGISTER_WINDOW(TfrmBaseCustomer_Fk, Mdi);
// Opened from here, without a menu entry of their own: they work under this window's rights.
QR_WINDOW_RIGHTS_FROM(TfrmBaseCustomerLog, TfrmBaseCustomer_Fk);
