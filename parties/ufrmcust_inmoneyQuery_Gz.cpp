#include "parties/ufrmcust_inmoneyQuery_Gz.h"
#include "platform/ui/GridKeys.h"
#include "core/WindowRegistry.h"
#include "parties/CustReceipts.h"
#include <QLineEdit>

QR_REGISTER_WINDOW(Tfrmcust_inmoneyQuery_Gz, Mdi);

LightQueryDesc Tfrmcust_inmoneyQuery_Gz::descriptor()
{
    return moneyReceiptQuery(
        parties::custReceiptGz(), QStringLiteral("挂单客户收款单查询"), "frmcust_inmoneyQuery_Gz",
        {.partyColumn = "cust_no",
         .partyNameColumn = "cust_name",
         .partyLabel = QStringLiteral("客  户："),
         .partyTitle = QStringLiteral("客 户"),
         .party = {.kind = query::Kind::Code,
                   .name = parties::onAccountCustomerName,
                   .pick = [](QWidget* p) { return core::pick(core::OnAccountCustomerPick{}, p); }},
         .types = {QStringLiteral("到款"), QStringLiteral("预付款"), QStringLiteral("订金")},
         .areaTable = "baseCounter_gz"});
}

Tfrmcust_inmoneyQuery_Gz::Tfrmcust_inmoneyQuery_Gz(QWidget* parent) : TLightQueryForm(descriptor(), parent)
{
    ui::installCodeFilter(box<QLineEdit>("EdtBankCard"), QStringLiteral(""), 30, false);
}
