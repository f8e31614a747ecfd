/*
 * Registers the order query window; descriptor() is static, so the constructor can call it before
 * the base exists.
 */
#include "purchasing/UfrmMat_CgQuery.h"
#include "core/WindowRegistry.h"
#include "purchasing/PurchaseQueries.h"

QR_REGISTER_WINDOW(TfrmMat_CgQuery, Mdi);

QueryDesc TfrmMat_CgQuery::descriptor() { return purchasing::queryDescriptor(purchasing::Kind::Order); }

TfrmMat_CgQuery::TfrmMat_CgQuery(QWidget* parent) : TQueryForm(descriptor(), parent) {}
