/*
 * Opens the shared goods document form with the descriptor of Kind::Out.
 */
#include "gifts/UfrmLP_FF.h"
#include "core/WindowRegistry.h"
#include "gifts/GiftDocs.h"

TfrmLP_FF::TfrmLP_FF(QWidget* parent) : GoodsDocForm(gifts::docs::descriptor(gifts::docs::Kind::Out), parent) {}

QR_REGISTER_WINDOW(TfrmLP_FF, Mdi);
