/*
 * Opens the shared goods document form with the descriptor of Kind::In.
 */
#include "gifts/UfrmLP_RK.h"
#include "core/WindowRegistry.h"
#include "gifts/GiftDocs.h"

TfrmLP_RK::TfrmLP_RK(QWidget* parent) : GoodsDocForm(gifts::docs::descriptor(gifts::docs::Kind::In), parent) {}

QR_REGISTER_WINDOW(TfrmLP_RK, Mdi);
