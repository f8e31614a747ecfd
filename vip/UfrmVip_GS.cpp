#include "vip/UfrmVip_GS.h"
#include "vip/CardPanel.h"
#include "vip/CardWindows.h"
#include "vip/VipCards.h"
#include "families/frame/FormFrame.h"
#include "families/frame/FrameRights.h"
#include "core/WindowRegistry.h"
#include "platform/ui/Msg.h"
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>

TfrmVip_GS::TfrmVip_GS(QWidget* parent) : TCardStatusForm(QStringLiteral("VIP挂失、停用"), parent)
{
    setObjectName("frmVip_GS");
    using vip::cardwin::addButton;
    QToolButton* gs = addButton(ToolBar1, "SpeedButtonGs", QStringLiteral("挂失"));
    connect(gs, &QToolButton::clicked, this, &TfrmVip_GS::SpeedButtonGsClick);
    QToolButton* ty = addButton(ToolBar1, "SpeedButtonTy", QStringLiteral("停用"));
    connect(ty, &QToolButton::clicked, this, &TfrmVip_GS::SpeedButtonTyClick);
    // A change of a card's status needs the edit right.
    for (QToolButton* b : {gs, ty}) windowRights(this)->bind(b, 2);
    connect(addButton(ToolBar1, "SpeedButtonExit", QStringLiteral(" 退出 ")), &QToolButton::clicked, this,
            [this] { exitForm(this); });
    connect(Panel, &CardPanel::lookupRequested, this, &TfrmVip_GS::LookUp);
    connect(Panel, &CardPanel::siteDoubleClicked, this,
            [this] { vip::cardwin::pickSite(this, QStringLiteral("123"), Panel->Edt_fkd); });
    connect(Panel, &CardPanel::cardDoubleClicked, this, [this] { vip::cardwin::pickCard(this, Panel->Edt_kh); });
    Panel->Edt_kh->setFocus();
}

void TfrmVip_GS::LookUp()
{
    const QString id = Panel->Edt_kh->text().trimmed();
    if (id.isEmpty()) {
        ui::warn(QStringLiteral("请输入卡号"), QStringLiteral("提示框"));
        return;
    }
    const auto card = vip::cards::active(id);
    if (!card) {
        ui::warn(QStringLiteral("卡不存在 或者 已失效！"), QStringLiteral("提示框"));
        return;
    }
    if (vip::cards::expired(*card)) {
        ui::warn(QStringLiteral("卡有效日期已过！"), QStringLiteral("提示框"));
        return;
    }
    showCard(*card);
}

void TfrmVip_GS::SpeedButtonGsClick() { runAction(proc::CardAction::Lose); }
void TfrmVip_GS::SpeedButtonTyClick() { runAction(proc::CardAction::Stop); }

QR_REGISTER_WINDOW(TfrmVip_GS, Mdi);
