/*
 * Opens the shared goods document form with the descriptor of Kind::Return.
 */
#include "gifts/UfrmLP_TH.h"
#include "core/WindowRegistry.h"
#include "gifts/GiftDocs.h"

TfrmLP_TH::TfrmLP_TH(QWidget* parent) : GoodsDocForm(gifts::docs::descriptor(gifts::docs::Kind::Return), parent) {}

QR_REGISTER_WINDOW(TfrmLP_TH, Mdi);
