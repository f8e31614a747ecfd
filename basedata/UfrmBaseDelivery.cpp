#include "basedata/UfrmBaseDelivery.h"
#include "core/WindowRegistry.h"

codetable::ParamTableDesc TfrmBaseDelivery::descriptor()
{
    return {.caption = "送货方式维护", .table = "BaseDelivery", .inUse = inuse::Kind::Delivery};
}

TfrmBaseDelivery::TfrmBaseDelivery(QWidget* parent) : TfrmBaseParamTable(descriptor(), parent) {}

QR_REGISTER_WINDOW(TfrmBaseDelivery, Mdi);
