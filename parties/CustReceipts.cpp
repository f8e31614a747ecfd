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

const lightdoc::Family& custReceipt()
{
    static const lightdoc::Family f(lightdoc::moneyReceipt({.caption = "客户收款单",
                                                            .className = "TfrmCust_inmoney",
                                                            .formName = "frmCust_inmoney",
                                                            .table = "cust_imoney",
                                                            .feeTable = "Cust_Fydt",
                                                            .numberKey = "SKSTOR",
                                                            .partyColumn = "cust_no",
                                                            .partyNameColumn = "cust_name",
                                                            .partyLabel = " 客  户：",
                                                            .partyName = receiptCustomerName,
                                                            .types = {"收款", "预付款", "定金"},
                                                            .printTitle = "客户到款单",
                                                            .draftTitle = "客户到款单(草稿)",
                                                            .printParty = " 客 户 ：",
                                                            .printAmount = "到款金额：",
                                                            .printDate = "到款日期：",
                                                            .queryWindow = "TfrmCust_inmoneyQ"}));
    return f;
}

const lightdoc::Family& custReceiptGz()
{
    static const lightdoc::Family f(lightdoc::moneyReceipt({.caption = "挂单客户收款单",
                                                            .className = "TfrmCust_inmoney_Gz",
                                                            .formName = "frmCust_inmoney_Gz",
                                                            .table = "cust_imoney_Gz",
                                                            .feeTable = "Cust_Fydt_gz",
                                                            .numberKey = "GZSTOR",
                                                            .partyColumn = "cust_no",
                                                            .partyNameColumn = "cust_name",
                                                            .partyLabel = " 客  户：",
                                                            .partyName = onAccountCustomerName,
                                                            .types = {"收款", "预付款", "定金"},
                                                            .printTitle = "客户到款单",
                                                            .draftTitle = "客户到款单(草稿)",
                                                            .printParty = " 客 户 ：",
                                                            .printAmount = "到款金额：",
                                                            .printDate = "到款日期：",
                                                            .queryWindow = "TfrmCust_inmoneyQ_Gz"}));
    return f;
}

}
