#include "gifts/UfrmLp_XSTJ.h"
#include "core/WindowRegistry.h"
#include "gifts/GiftStats.h"
#include <QCheckBox>

QR_REGISTER_WINDOW(TfrmLp_XSTJ, Mdi);

TfrmLp_XSTJ::TfrmLp_XSTJ(QWidget* parent) : TStatForm(gifts::stats::givingReport(), parent)
{
    connect(option("ckb1"), &QCheckBox::clicked, this, &TfrmLp_XSTJ::keepTypesEnabled);
}

// 明细显示 disables only the splitting boxes: the kinds still choose what is counted.
void TfrmLp_XSTJ::keepTypesEnabled()
{
    option("ckb_hdlp")->setEnabled(true);
    option("ckb_jfhg")->setEnabled(true);
}

void TfrmLp_XSTJ::clearCriteria()
{
    TStatForm::clearCriteria();
    keepTypesEnabled();
}
