#include "vip/UfrmVip_BK.h"
#include "vip/CardPanel.h"
#include "vip/CardWindows.h"
#include "vip/UFrmVip_BkSet.h"
#include "vip/VipCards.h"
#include "families/frame/FormFrame.h"
#include "families/frame/FrameRights.h"
#include "core/WindowRegistry.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ResultGrid.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

TfrmVip_BK::TfrmVip_BK(QWidget* parent) : TCardStatusForm(QStringLiteral("VIP补卡、解挂、启用"), parent)
{
    setObjectName("frmVip_BK");
    using vip::cardwin::addButton;
    connect(addButton(ToolBar1, "SpeedButtonRefresh", QStringLiteral("刷新")), &QToolButton::clicked, this, [this] {
        clearCard();
        LoadTree();
    });
    m_bk = addButton(ToolBar1, "SpeedButtonBk", QStringLiteral("补卡"));
    m_jg = addButton(ToolBar1, "SpeedButtonJg", QStringLiteral("解挂"));
    m_qy = addButton(ToolBar1, "SpeedButtonQy", QStringLiteral("启用"));
    // A change of a card's status needs the edit right.
    for (QToolButton* b : {m_bk, m_jg, m_qy}) windowRights(this)->bind(b, 2);
    connect(m_bk, &QToolButton::clicked, this, &TfrmVip_BK::SpeedButtonBkClick);
    connect(m_jg, &QToolButton::clicked, this, &TfrmVip_BK::SpeedButtonJgClick);
    connect(m_qy, &QToolButton::clicked, this, &TfrmVip_BK::SpeedButtonQyClick);
    connect(addButton(ToolBar1, "SpeedButtonExit", QStringLiteral(" 退出 ")), &QToolButton::clicked, this,
            [this] { exitForm(this); });

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName("TreeView1");
    TreeView1->setHeaderHidden(true);
    TreeView1->setStyleSheet(QStringLiteral("QTreeView::item:selected { color: white; background: blue; }"));
    m_body->insertWidget(0, TreeView1, 1);
    connect(TreeView1, &QTreeWidget::itemClicked, this, &TfrmVip_BK::nodeChosen);
    connect(Panel, &CardPanel::lookupRequested, this, [this] {
        const QString id = Panel->Edt_kh->text().trimmed();
        if (id.isEmpty()) ui::warn(QStringLiteral("请输入卡号"), QStringLiteral("提示框"));
        else LoadCard(id);
    });
    connect(Panel, &CardPanel::siteDoubleClicked, this,
            [this] { vip::cardwin::pickSite(this, QStringLiteral("123"), Panel->Edt_fkd); });
    LoadTree();
}

void TfrmVip_BK::LoadTree()
{
    TreeView1->clear();
    auto* root = new QTreeWidgetItem(TreeView1, {QStringLiteral("【卡号列表】")});
    for (const QString& c : vip::cards::blockedCards()) new QTreeWidgetItem(root, {c});
    TreeView1->collapseAll();
    root->setExpanded(true);
}

void TfrmVip_BK::nodeChosen(QTreeWidgetItem* node)
{
    if (!node) return;
    if (!node->parent()) {
        clearCard();
        return;
    }
    Panel->Edt_kh->setText(node->text(0));
    LoadCard(node->text(0));
}

void TfrmVip_BK::LoadCard(const QString& cardId)
{
    const auto card = vip::cards::blocked(cardId);
    if (!card) {
        ui::warn(QStringLiteral("卡不存在 或者 非挂失、停用卡！"), QStringLiteral("提示框"));
        return;
    }
    showCard(*card);
    const QString status = db::text(card->value("static"));
    m_beginJf = Fixed::fromVariant(card->value("beginjf")).format(QStringLiteral("0.####"));
    m_kind = db::text(card->value("stype"));
    m_jg->setEnabled(status == QLatin1String("3"));
    m_bk->setEnabled(status == QLatin1String("3"));
    m_qy->setEnabled(status == QLatin1String("4"));
}

void TfrmVip_BK::clearCard()
{
    TCardStatusForm::clearCard();
    for (QToolButton* b : {m_bk, m_jg, m_qy}) b->setEnabled(false);
    m_beginJf.clear();
    m_kind.clear();
}

void TfrmVip_BK::SpeedButtonJgClick()
{
    if (runAction(proc::CardAction::Unblock)) LoadTree();
}

void TfrmVip_BK::SpeedButtonQyClick()
{
    if (runAction(proc::CardAction::Enable)) LoadTree();
}

void TfrmVip_BK::SpeedButtonBkClick()
{
    const QString old = Panel->Edt_cardid->text().trimmed();
    if (old.isEmpty()) {
        ui::warn(QStringLiteral("请输入卡号"), QStringLiteral("提示框"));
        return;
    }
    TFrmVip_BkSet dlg(this);
    dlg.Edt_cardid->setText(old);
    dlg.Label3->setText(Panel->Edt_lbna->text());
    dlg.OldBeginJf = m_beginJf;
    dlg.OldKind = m_kind;
    dlg.ChangeMode = QStringLiteral("5");
    ui::execDialog(&dlg);
    if (dlg.Picked != 1) return;
    std::optional<core::Refusal> r;
    try {
        r = vip::cards::replace(old, dlg.Edt_newcard->text());
    } catch (const db::DbError& e) {
        ui::error(e.message(), QStringLiteral("提示框"));
        return;
    }
    if (r) {
        ui::warn(r->message, r->caption);
        return;
    }
    ui::info(QStringLiteral("补卡 成功！"), QStringLiteral("提示框"));
    clearCard();
    LoadTree();
}

QR_REGISTER_WINDOW(TfrmVip_BK, Mdi);
