/*
 * Opens the shared goods document form with the descriptor of Kind::Back.
 */
#include "gifts/UfrmLP_HS.h"
#include "core/WindowRegistry.h"
#include "gifts/GiftDocs.h"

TfrmLP_HS::TfrmLP_HS(QWidget* parent) : GoodsDocForm(gifts::docs::descriptor(gifts::docs::Kind::Back), parent) {}

QR_REGISTER_WINDOW(TfrmLP_HS, Mdi);
