/*
 * Opens the shared query form with the query descriptor of Kind::Back.
 */
#include "gifts/UfrmLP_HSQuery.h"
#include "core/WindowRegistry.h"
#include "gifts/GiftDocs.h"

TfrmLP_HSQuery::TfrmLP_HSQuery(QWidget* parent) : TQueryForm(gifts::docs::queryDescriptor(gifts::docs::Kind::Back), parent) {}

QR_REGISTER_WINDOW(TfrmLP_HSQuery, Mdi);
