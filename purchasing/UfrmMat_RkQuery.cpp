/*
 * Registers the receipt query window; descriptor() is static, so the constructor can call it
 * before the base exists.
 */
#include "purchasing/UfrmMat_RkQuery.h"
#include "core/WindowRegistry.h"
#include "purchasing/PurchaseQueries.h"

QR_REGISTER_WINDOW(TfrmMat_RkQuery, Mdi);

QueryDesc TfrmMat_RkQuery::descriptor() { return purchasing::queryDescriptor(purchasing::Kind::Receipt); }

TfrmMat_RkQuery::TfrmMat_RkQuery(QWidget* parent) : TQueryForm(descriptor(), parent) {}
