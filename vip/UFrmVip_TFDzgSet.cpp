#include "vip/UFrmVip_TFDzgSet.h"
#include "vip/CardWindows.h"
#include "vip/VipCards.h"
#include "core/WindowRegistry.h"
#include "platform/ui/Msg.h"
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFrmVip_TFDzgSet::TFrmVip_TFDzgSet(QWidget* parent) : QDialog(parent)
{
    setObjectName("FrmVip_TFDzgSet");
    setWindowTitle(QStringLiteral("VIP投放/回收"));
    auto* g = new QGridLayout(this);
    const auto edit = [this](const char* name, bool readOnly) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setReadOnly(readOnly);
        return e;
    };
    Edt_cardid = edit("Edt_cardid", true);
    Edt_counterno = edit("Edt_counterno", false);
    Edt_countername = edit("Edt_countername", true);
    Edt_begin = edit("Edt_begin", true);
    Edt_end = edit("Edt_end", true);
    Edt_counterno->installEventFilter(this);
    g->addWidget(new QLabel(QStringLiteral("卡   号："), this), 0, 0);
    g->addWidget(Edt_cardid, 0, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("专  柜："), this), 1, 0);
    g->addWidget(Edt_counterno, 1, 1);
    g->addWidget(Edt_countername, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("起始卡号："), this), 2, 0);
    g->addWidget(Edt_begin, 2, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("终止卡号："), this), 3, 0);
    g->addWidget(Edt_end, 3, 1, 1, 2);
    auto* box = new QGroupBox(QStringLiteral("操作行为"), this);
    auto* bl = new QHBoxLayout(box);
    CheckBox1 = new QCheckBox(QStringLiteral("单卡"), box);
    CheckBox1->setObjectName("CheckBox1");
    CheckBox2 = new QCheckBox(QStringLiteral("批量"), box);
    CheckBox2->setObjectName("CheckBox2");
    bl->addWidget(CheckBox1);
    bl->addWidget(CheckBox2);
    g->addWidget(box, 4, 0, 1, 3);
    QHBoxLayout* buttons = vip::cardwin::okExitButtons(this, BitBtn1, BitBtn2);
    g->addLayout(buttons, 5, 0, 1, 3);
    for (QCheckBox* c : {CheckBox1, CheckBox2}) c->setEnabled(false);
    connect(CheckBox1, &QCheckBox::clicked, this, [this](bool on) { tick(on); });
    connect(CheckBox2, &QCheckBox::clicked, this, [this](bool on) { tick(!on); });
    connect(BitBtn1, &QPushButton::clicked, this, &TFrmVip_TFDzgSet::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        Picked = 0;
        reject();
    });
    connect(Edt_counterno, &QLineEdit::textChanged, this,
            [this](const QString& code) { Edt_countername->setText(vip::cards::shopName(code)); });
}

void TFrmVip_TFDzgSet::presetSingle(const QString& card)
{
    CheckBox1->setChecked(true);
    CheckBox2->setChecked(false);
    Edt_cardid->setText(card);
}

void TFrmVip_TFDzgSet::presetBatch()
{
    CheckBox1->setChecked(false);
    CheckBox2->setChecked(true);
}

void TFrmVip_TFDzgSet::tick(bool single)
{
    CheckBox1->setChecked(single);
    CheckBox2->setChecked(!single);
    for (QLineEdit* e : {Edt_cardid, Edt_begin, Edt_end}) e->clear();
    Edt_cardid->setReadOnly(!single);
    Edt_begin->setReadOnly(single);
    Edt_end->setReadOnly(single);
}

void TFrmVip_TFDzgSet::showEvent(QShowEvent* e)
{
    if (RangeMode == QLatin1String("1")) {
        Edt_begin->setReadOnly(false);
        Edt_end->setReadOnly(false);
        for (QCheckBox* c : {CheckBox1, CheckBox2}) c->setEnabled(true);
    }
    QDialog::showEvent(e);
}

bool TFrmVip_TFDzgSet::eventFilter(QObject* o, QEvent* e)
{
    if (o == Edt_counterno && e->type() == QEvent::MouseButtonDblClick)
        vip::cardwin::pickSite(this, QStringLiteral("1"), Edt_counterno);
    return QDialog::eventFilter(o, e);
}

void TFrmVip_TFDzgSet::BitBtn1Click()
{
    if (auto r = vip::cards::checkPlacement({.place = PlaceMode == QLatin1String("1"), .siteName = Edt_countername->text()})) {
        ui::warn(r->message, r->caption);
        Edt_counterno->setFocus();
        return;
    }
    Picked = 1;
    accept();
}

QR_REGISTER_WINDOW(TFrmVip_TFDzgSet, Modal);
