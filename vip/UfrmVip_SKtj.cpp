#include "vip/UfrmVip_SKtj.h"
#include "core/WindowRegistry.h"
#include "vip/CardLedgers.h"

QR_REGISTER_WINDOW(TfrmVip_SKtj, Mdi);

TfrmVip_SKtj::TfrmVip_SKtj(QWidget* parent) : LedgerAnalysisForm(vip::cardledgers::incomeAnalysis(), parent) {}
