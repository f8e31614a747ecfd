#include "parties/UfrmBaseCustomer_Gz.h"
#include "parties/Party.h"
#include "core/InUse.h"
#include "core/WindowRegistry.h"

partyrecord::PartyDesc TfrmBaseCustomer_Gz::descriptor()
{
    return {
        .caption = QStringLiteral("挂单客户维护"),
        .table = QStringLiteral("baseCounter_gz"),
        .logTable = QStringLiteral("baseCounter_GzLog"),
        .view = QStringLiteral("v_baseCounter_gz"),
        .stype = party::kSettlement,
        .codeStart = QStringLiteral("00001"),
        .findDialog = QStringLiteral("TFrmBcustomer_Gz_Find"),
        .datesRequired = true,
        .dayItemField = true,
        .soleTypeAndLevel = true,
        .withChildren = false,
        .keptOnEdit = {"psDate", "setMealHjsl", "setMealHjje"},
        .hiddenListFields = {"setMealname", "setMealHjsl", "psDate", "Mark_Na"},
        .hiddenCard = {"BDate", "Edate", "gdno", "payment", "shno", "delivery", "mark", "discount", "Manager", "Area",
                       "Cldate", "Fkno", "Stype"},
        .maintenance = party::maintenanceEntries(),
        .inUse = proc::p_delCounter_gz,
    };
}

TfrmBaseCustomer_Gz::TfrmBaseCustomer_Gz(QWidget* parent) : TPartyRecordForm(descriptor(), parent) {}

QR_REGISTER_WINDOW(TfrmBaseCustomer_Gz, Mdi);
