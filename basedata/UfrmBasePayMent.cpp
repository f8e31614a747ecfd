/*
 * Opens the payment-method table as a parameter window; options left out of the descriptor keep
 * their defaults.
 */
#include "basedata/UfrmBasePayMent.h"
#include "core/WindowRegistry.h"

codetable::ParamTableDesc TfrmBasePayMent::descriptor()
{
    return {.caption = "付款方式维护", .table = "BasePayMent", .inUse = inuse::Kind::Payment};
}

TfrmBasePayMent::TfrmBasePayMent(QWidget* parent) : TfrmBaseParamTable(descriptor(), parent) {}

QR_REGISTER_WINDOW(TfrmBasePayMent, Mdi);
