#include "vip/UfrmVip_HistoryBalance.h"
#include "core/WindowRegistry.h"
#include "vip/CardLedgers.h"
#include "vip/CardWindows.h"
#include "vip/RechargeStats.h"
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>

QR_REGISTER_WINDOW(TfrmVip_HistoryBalance, Mdi);

TfrmVip_HistoryBalance::TfrmVip_HistoryBalance(QWidget* parent)
    : LedgerAnalysisForm(vip::cardledgers::balanceAnalysis(), parent)
{
    ckb_zero = new QCheckBox(QStringLiteral("显示 不全为0"));
    ckb_zero->setObjectName("ckb_zero");
    addCriterion(QString(), ckb_zero);
    box<QLineEdit>("Edt_cardid")->installEventFilter(this);
}

void TfrmVip_HistoryBalance::LookUpCard()
{
    if (const auto m = vip::cardwin::lookUpMember(box<QLineEdit>("Edt_cardid")))
        box<QLineEdit>("Edt_cdname")->setText(m->name);
}

bool TfrmVip_HistoryBalance::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && o == box<QLineEdit>("Edt_cardid")) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            LookUpCard();
            return true;
        }
    }
    return LedgerAnalysisForm::eventFilter(o, e);
}
