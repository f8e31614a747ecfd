/*
 * Describes the supplier payment voucher to the shared light-document code as data, with no window
 * code of its own. supplierPayment() fills the money-receipt template with table, column, label
 * and print texts, and passes supplierName as the callback that turns a supplier code into a name.
 * TfrmSup_inmoney takes the resulting family in its constructor.
 */
#include "purchasing/SupplierPayment.h"

namespace purchasing {

QString supplierName(const QString& code)
{
    // The code is trimmed and bound as :c, so " S01 " looks up "S01" and quotes in it cannot alter
    // the SQL.
    return db::text(db::scalar("SELECT SupplierName FROM baseSupplier WHERE SupplierNo = :c", {{"c", code.trimmed()}}));
}

const lightdoc::Family& supplierPayment()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for windows that hold it. The table, column and window names are plain strings the
    // compiler can't check; className has to follow the class if it is renamed.
    static const lightdoc::Family f(lightdoc::moneyReceipt({.caption = "供应商付款单",
                                                            .className = "TfrmSup_inmoney",
                                                            .formName = "frmSup_inmoney",
                                                            .table = "sup_imoney",
                                                            .feeTable = "sup_Fydt",
                                                            .numberKey = "FKSTOR",
                                                            .feeParty = "sup_no",
                                                            .partyColumn = "sup_no",
                                                            .partyNameColumn = "sup_name",
                                                            .partyLabel = "供 应 商：",
                                                            .partyName = supplierName,
                                                            .partyPick = [](QWidget* p) { return core::pick(core::SupplierPick{}, p); },
                                                            .amountLabel = "付款金额：",
                                                            .dateMissing = "付款日期不能为空!",
                                                            .types = {"付款", "预付款", "定金"},
                                                            .printTitle = "供应商付款单",
                                                            .draftTitle = "供应商付款(草稿)",
                                                            .printParty = " 供应商 ：",
                                                            .printAmount = "付款金额：",
                                                            .printDate = "付款日期：",
                                                            .queryWindow = "TfrmSup_inmoneyQuery"}));
    return f;
}

}
