/*
 * Opens the shared query form with the query descriptor of Kind::Return.
 */
#include "gifts/UfrmLP_THQuery.h"
#include "core/WindowRegistry.h"
#include "gifts/GiftDocs.h"

TfrmLP_THQuery::TfrmLP_THQuery(QWidget* parent) : TQueryForm(gifts::docs::queryDescriptor(gifts::docs::Kind::Return), parent) {}

QR_REGISTER_WINDOW(TfrmLP_THQuery, Mdi);
