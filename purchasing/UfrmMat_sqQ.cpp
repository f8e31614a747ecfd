#include "purchasing/UfrmMat_sqQ.h"
#include "core/WindowRegistry.h"
#include "purchasing/PurchaseStats.h"
#include <QLineEdit>

QR_REGISTER_WINDOW(TfrmMat_sqQ, Mdi);

TfrmMat_sqQ::TfrmMat_sqQ(QWidget* parent) : TStatForm(purchasing::stats::requestReport(), parent)
{
    // 项目 takes the item number of a chosen production number only; 清空 empties it.
    if (auto* hh = box<QLineEdit>("Edt_hh")) hh->setReadOnly(true);
}
