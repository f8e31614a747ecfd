#include "parties/ufrmcust_inmoneyQuery.h"
#include "platform/ui/GridKeys.h"
#include "core/WindowRegistry.h"
#include "parties/CustReceipts.h"
#include <QLineEdit>

QR_REGISTER_WINDOW(Tfrmcust_inmoneyQuery, Mdi);

LightQueryDesc Tfrmcust_inmoneyQuery::descriptor()
{
    return moneyReceiptQuery(
        parties::custReceipt(), QStringLiteral("客户收款单查询"), "frmcust_inmoneyQuery",
        {.partyColumn = "cust_no",
         .partyNameColumn = "cust_name",
         .partyLabel = QStringLiteral("客  户："),
         .partyTitle = QStringLiteral("客 户"),
         .party = {.kind = query::Kind::Code,
                   .name = parties::receiptCustomerName,
                   .pick = [](QWidget* p) { return core::pick(core::ReceiptCustomerPick{}, p); }},
         .types = {QStringLiteral("到款"), QStringLiteral("预付款"), QStringLiteral("订金")},
         .areaTable = "BaseCounter"});
}

Tfrmcust_inmoneyQuery::Tfrmcust_inmoneyQuery(QWidget* parent) : TLightQueryForm(descriptor(), parent)
{
    ui::installCodeFilter(box<QLineEdit>("EdtCust_no"), QStringLiteral(""), 15, false);
    ui::installCodeFilter(box<QLineEdit>("EdtBankCard"), QStringLiteral(""), 30, false);
}
