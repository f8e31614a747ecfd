/*
 * Opens the shared goods document form with the descriptor of Kind::Loss.
 */
#include "gifts/UfrmLP_SY.h"
#include "core/WindowRegistry.h"
#include "gifts/GiftDocs.h"

TfrmLP_SY::TfrmLP_SY(QWidget* parent) : GoodsDocForm(gifts::docs::descriptor(gifts::docs::Kind::Loss), parent) {}

QR_REGISTER_WINDOW(TfrmLP_SY, Mdi);
