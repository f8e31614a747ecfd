#include "basedata/UfrmBaseCodes.h"
#include "basedata/CodeTables.h"
#include "platform/ui/ResultGrid.h"
#include "core/WindowRegistry.h"

using namespace basedata;

TfrmBaseRemark::TfrmBaseRemark(QWidget* parent) : TCodeTableForm(remarkDesc(), parent) {}
TfrmStoreType::TfrmStoreType(QWidget* parent) : TCodeTableForm(storeTypeDesc(), parent) {}
TfrmBaseSupplierLevel::TfrmBaseSupplierLevel(QWidget* parent) : TCodeTableForm(supplierLevelDesc(), parent) {}
TfrmBaseJies::TfrmBaseJies(QWidget* parent) : TCodeTableForm(settlementDesc(), parent) {}

TfrmBaseFy::TfrmBaseFy(QWidget* parent) : TCodeTableForm(feeDesc(), parent)
{
    DBGridEh1->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

QR_REGISTER_WINDOW(TfrmBaseRemark, Mdi);
QR_REGISTER_WINDOW(TfrmStoreType, Mdi);
QR_REGISTER_WINDOW(TfrmBaseSupplierLevel, Mdi);
QR_REGISTER_WINDOW(TfrmBaseFy, Mdi);
QR_REGISTER_WINDOW(TfrmBaseJies, Mdi);
