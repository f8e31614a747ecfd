#include "parties/ufrmcust_inmoneyQuery.h"
#include "core/WindowRegistry.h"
#include "parties/CustReceipts.h"
#include <QLineEdit>
#include <QRegularExpressionValidator>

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
    for (const char* digits : {"EdtCust_no", "EdtBankCard"})
        box<QLineEdit>(digits)->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), this));
}
