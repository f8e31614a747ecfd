#include "vip/UFrmVip_BkSet.h"
#include "vip/CardWindows.h"
#include "vip/VipCards.h"
#include "core/WindowRegistry.h"
#include "platform/ui/Msg.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFrmVip_BkSet::TFrmVip_BkSet(QWidget* parent) : QDialog(parent)
{
    setObjectName("FrmVip_BkSet");
    setWindowTitle(QStringLiteral("VIP补卡选择"));
    auto* g = new QGridLayout(this);
    Edt_cardid = new QLineEdit(this);
    Edt_cardid->setObjectName("Edt_cardid");
    Edt_cardid->setReadOnly(true);
    Label3 = new QLabel(this);
    Label3->setObjectName("Label3");
    Edt_newcard = new QLineEdit(this);
    Edt_newcard->setObjectName("Edt_newcard");
    Label4 = new QLabel(this);
    Label4->setObjectName("Label4");
    g->addWidget(new QLabel(QStringLiteral("卡   号："), this), 0, 0);
    g->addWidget(Edt_cardid, 0, 1);
    g->addWidget(Label3, 0, 2);
    g->addWidget(new QLabel(QStringLiteral(" 新卡号："), this), 1, 0);
    g->addWidget(Edt_newcard, 1, 1);
    g->addWidget(Label4, 1, 2);
    QHBoxLayout* buttons = vip::cardwin::okExitButtons(this, BitBtn1, BitBtn2);
    g->addLayout(buttons, 2, 0, 1, 3);
    connect(BitBtn1, &QPushButton::clicked, this, &TFrmVip_BkSet::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        Picked = 0;
        reject();
    });
    connect(Edt_newcard, &QLineEdit::textChanged, this, [this](const QString& id) {
        const auto c = vip::cards::replacementCandidate(id, OldKind);
        Label4->setText(c ? c->lbName : QString());
        m_newBeginJf = c ? c->beginJf : QString();
    });
}

void TFrmVip_BkSet::BitBtn1Click()
{
    const auto refuse = [this](const QString& m) {
        ui::warn(m, QStringLiteral("提示框"));
        Edt_newcard->setFocus();
    };
    if (Edt_newcard->text().trimmed().isEmpty()) return refuse(QStringLiteral("新卡为空，请先输入！"));
    const auto c = vip::cards::replacementCandidate(Edt_newcard->text(), OldKind);
    if (!c) return refuse(QStringLiteral("卡号不存在或者已失效，请先输入！"));
    if (c->beginJf != OldBeginJf || c->lbName != Label3->text())
        return refuse(QStringLiteral("非同等级卡无法补卡，请先输入！"));
    Picked = 1;
    accept();
}

QR_REGISTER_WINDOW(TFrmVip_BkSet, Modal);
