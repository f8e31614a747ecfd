/*
 * Opens the shared query form with the query descriptor of Kind::Out.
 */
#include "gifts/UfrmLP_FFQuery.h"
#include "core/WindowRegistry.h"
#include "gifts/GiftDocs.h"

TfrmLP_FFQuery::TfrmLP_FFQuery(QWidget* parent) : TQueryForm(gifts::docs::queryDescriptor(gifts::docs::Kind::Out), parent) {}

QR_REGISTER_WINDOW(TfrmLP_FFQuery, Mdi);
