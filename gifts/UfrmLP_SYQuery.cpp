/*
 * Opens the shared query form with the query descriptor of Kind::Loss.
 */
#include "gifts/UfrmLP_SYQuery.h"
#include "core/WindowRegistry.h"
#include "gifts/GiftDocs.h"

TfrmLP_SYQuery::TfrmLP_SYQuery(QWidget* parent) : TQueryForm(gifts::docs::queryDescriptor(gifts::docs::Kind::Loss), parent) {}

QR_REGISTER_WINDOW(TfrmLP_SYQuery, Mdi);
