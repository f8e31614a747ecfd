/*
 * Registers the request query window; descriptor() is static, so the constructor can call it
 * before the base exists.
 */
#include "purchasing/UfrmMat_SQQuery.h"
#include "core/WindowRegistry.h"
#include "purchasing/PurchaseQueries.h"

QR_REGISTER_WINDOW(TfrmMat_SQQuery, Mdi);

QueryDesc TfrmMat_SQQuery::descriptor() { return purchasing::queryDescriptor(purchasing::Kind::Request); }

TfrmMat_SQQuery::TfrmMat_SQQuery(QWidget* parent) : TQueryForm(descriptor(), parent) {}
