#include "parties/CustReceipts.h"

namespace parties {

QString receiptCustomerName(const QString& code)
{
    return db::text(db::scalar("SELECT CounterName FROM BaseCounter WHERE CounterNo = :c AND Stype IN ('4', '5')",
                               {{"c", code.trimmed()}}));
}

QString onAccountCustomerName(const QString& code)
{
    return db::text(db::scalar("SELECT CounterName FROM baseCounter_gz WHERE CounterNo = :c AND Stype IN ('4', '5')",
                               {{"c", code.trimmed()}}));
}

namespace {

lightdoc::Desc customerReceipt(const char* caption, const char* className, const char* table, const char* feeTable,
                               const char* key, std::function<QString(const QString&)> name,
                               std::function<std::optional<core::Picked>(QWidget*)> pick, const char* query)
{
    return lightdoc::moneyReceipt({.caption = caption,
                                   .className = className,
                                   .formName = QString(className).mid(1),
                                   .table = table,
                                   .feeTable = feeTable,
                                   .numberKey = key,
                                   .partyColumn = "cust_no",
                                   .partyNameColumn = "cust_name",
                                   .partyLabel = " 客  户：",
                                   .partyName = std::move(name),
                                   .partyPick = std::move(pick),
                                   .types = {"收款", "预付款", "定金"},
                                   .printTitle = "客户到款单",
                                   .draftTitle = "客户到款单(草稿)",
                                   .printParty = " 客 户 ：",
                                   .printAmount = "到款金额：",
                                   .printDate = "到款日期：",
                                   .queryWindow = query});
}

} // namespace

const lightdoc::Family& custReceipt()
{
    static const lightdoc::Family f(customerReceipt("客户收款单", "TfrmCust_inmoney", "cust_imoney", "Cust_Fydt", "SKSTOR",
                                                    receiptCustomerName,
                                                    [](QWidget* p) { return core::pick(core::ReceiptCustomerPick{}, p); },
                                                    "Tfrmcust_inmoneyQuery"));
    return f;
}

const lightdoc::Family& custReceiptGz()
{
    static const lightdoc::Family f(customerReceipt("挂单客户收款单", "TfrmCust_inmoney_Gz", "cust_imoney_Gz",
                                                    "Cust_Fydt_gz", "GZSTOR", onAccountCustomerName,
                                                    [](QWidget* p) { return core::pick(core::OnAccountCustomerPick{}, p); },
                                                    "Tfrmcust_inmoneyQuery_Gz"));
    return f;
}

}
