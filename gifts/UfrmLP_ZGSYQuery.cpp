/*
 * Opens the shared query form with the query descriptor of Kind::SiteLoss.
 */
#include "gifts/UfrmLP_ZGSYQuery.h"
#include "core/WindowRegistry.h"
#include "gifts/GiftDocs.h"

TfrmLP_ZGSYQuery::TfrmLP_ZGSYQuery(QWidget* parent) : TQueryForm(gifts::docs::queryDescriptor(gifts::docs::Kind::SiteLoss), parent) {}

QR_REGISTER_WINDOW(TfrmLP_ZGSYQuery, Mdi);
