/*
 * Registers the return query window; descriptor() is static, so the constructor can call it before
 * the base exists.
 */
#include "purchasing/UfrmMat_THQuery.h"
#include "core/WindowRegistry.h"
#include "purchasing/PurchaseQueries.h"

QR_REGISTER_WINDOW(TfrmMat_THQuery, Mdi);

QueryDesc TfrmMat_THQuery::descriptor() { return purchasing::queryDescriptor(purchasing::Kind::Return); }

TfrmMat_THQuery::TfrmMat_THQuery(QWidget* parent) : TQueryForm(descriptor(), parent) {}
