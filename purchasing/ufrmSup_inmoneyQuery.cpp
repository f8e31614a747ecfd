/*
 * Describes a criteria search over supplier payment vouchers and leaves the window's boxes, grid
 * and search to the shared query form it derives from.
 */
#include "purchasing/ufrmSup_inmoneyQuery.h"
#include "platform/ui/GridKeys.h"
#include "core/WindowRegistry.h"
#include "purchasing/SupplierPayment.h"
#include <QLineEdit>

QR_REGISTER_WINDOW(TfrmSup_inmoneyQuery, Mdi);

// Static because the result is an argument of the base constructor, which runs before any member
// of this object is set up. The constructor body can then look up a box by its name.
LightQueryDesc TfrmSup_inmoneyQuery::descriptor()
{
    return moneyReceiptQuery(purchasing::supplierPayment(), QStringLiteral("供应商付款单查询"), "frmSup_inmoneyQuery",
                             {.partyColumn = "sup_no",
                              .partyNameColumn = "sup_name",
                              .partyLabel = QStringLiteral("供应商："),
                              .partyTitle = QStringLiteral("供应商"),
                              .party = {.kind = query::Kind::Supplier},
                              .types = {QStringLiteral("付款"), QStringLiteral("预付款"), QStringLiteral("订金")},
                              .times = GridColumn::Date});
}

TfrmSup_inmoneyQuery::TfrmSup_inmoneyQuery(QWidget* parent) : TLightQueryForm(descriptor(), parent)
{
    ui::installCodeFilter(box<QLineEdit>("EdtBankCard"), QStringLiteral(""), 30, false);
}
