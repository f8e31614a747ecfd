/*
 * Opens the shared goods document form with the descriptor of Kind::SiteLoss.
 */
#include "gifts/UfrmLP_ZGSY.h"
#include "core/WindowRegistry.h"
#include "gifts/GiftDocs.h"

TfrmLP_ZGSY::TfrmLP_ZGSY(QWidget* parent) : GoodsDocForm(gifts::docs::descriptor(gifts::docs::Kind::SiteLoss), parent) {}

QR_REGISTER_WINDOW(TfrmLP_ZGSY, Mdi);
