/*
 * Opens the shared query form with the query descriptor of Kind::In.
 */
#include "gifts/UfrmLP_RKQuery.h"
#include "core/WindowRegistry.h"
#include "gifts/GiftDocs.h"

TfrmLP_RKQuery::TfrmLP_RKQuery(QWidget* parent) : TQueryForm(gifts::docs::queryDescriptor(gifts::docs::Kind::In), parent) {}

QR_REGISTER_WINDOW(TfrmLP_RKQuery, Mdi);
