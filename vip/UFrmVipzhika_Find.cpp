#include "vip/UFrmVipzhika_Find.h"
#include "platform/ui/GridKeys.h"
#include "platform/ui/TypedText.h"
#include "vip/CardWindows.h"
#include "vip/VipCards.h"
#include "vip/VipLb.h"
#include "core/WindowRegistry.h"
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>


TFrmVipzhika_Find::TFrmVipzhika_Find(QWidget* parent) : QDialog(parent)
{
    setObjectName("FrmVipzhika_Find");
    setWindowTitle(QStringLiteral("VIP制卡查找条件"));
    auto* g = new QGridLayout(this);
    const auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        return e;
    };
    Edt_cardid = edit("Edt_cardid");
    Edt_begin = edit("Edt_begin");
    Edt_end = edit("Edt_end");
    Edt_lb = edit("Edt_lb");
    Edt_lb->installEventFilter(this);
    Lab_lbna = new QLabel(this);
    Lab_lbna->setObjectName("Lab_lbna");
    DateTimePicker1 = vip::cardwin::emptyDateEdit(this, "DateTimePicker1");
    DateTimePicker2 = vip::cardwin::emptyDateEdit(this, "DateTimePicker2");
    Edt_zk1 = edit("Edt_zk1");
    Edt_zk2 = edit("Edt_zk2");
    for (QLineEdit* z : {Edt_zk1, Edt_zk2}) {
        ui::installKeyFilter(z, 2, ui::KeyRules{.noMinus = true});
        ui::percentBox(z);
    }
    Cmb_stype = new QComboBox(this);
    Cmb_stype->setObjectName("Cmb_stype");
    Cmb_stype->addItems({QStringLiteral("全部"), QStringLiteral("VIP卡"), QStringLiteral("换券卡"), QStringLiteral("现金卡")});
    const auto pair = [this](QWidget* a, QWidget* b) {
        auto* w = new QWidget(this);
        auto* l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(a);
        l->addWidget(new QLabel(QStringLiteral("至"), w));
        l->addWidget(b);
        return w;
    };
    int r = 0;
    const auto row = [&](const QString& label, QWidget* w, QWidget* beside = nullptr) {
        g->addWidget(new QLabel(label, this), r, 0, Qt::AlignRight);
        g->addWidget(w, r, 1);
        if (beside) g->addWidget(beside, r, 2);
        ++r;
    };
    row(QStringLiteral("卡号："), Edt_cardid);
    row(QStringLiteral("起始卡号："), Edt_begin);
    row(QStringLiteral("终止卡号："), Edt_end);
    row(QStringLiteral("类别："), Edt_lb, Lab_lbna);
    row(QStringLiteral("制卡日期："), pair(DateTimePicker1, DateTimePicker2));
    row(QStringLiteral("折扣："), pair(Edt_zk1, Edt_zk2));
    row(QStringLiteral("性质："), Cmb_stype);
    auto* buttons = new QHBoxLayout;
    BitBtnClear = new QPushButton(QStringLiteral("清空"), this);
    BitBtnClear->setObjectName("BitBtnClear");
    BitBtnQuery = new QPushButton(QStringLiteral("查询"), this);
    BitBtnQuery->setObjectName("BitBtnQuery");
    BitBtnExit = new QPushButton(QStringLiteral("退出"), this);
    BitBtnExit->setObjectName("BitBtnExit");
    buttons->addWidget(BitBtnClear);
    buttons->addStretch(1);
    buttons->addWidget(BitBtnQuery);
    buttons->addWidget(BitBtnExit);
    g->addLayout(buttons, r, 0, 1, 3);
    connect(BitBtnClear, &QPushButton::clicked, this, &TFrmVipzhika_Find::BitBtnClearClick);
    connect(BitBtnQuery, &QPushButton::clicked, this, &TFrmVipzhika_Find::BitBtnQueryClick);
    connect(BitBtnExit, &QPushButton::clicked, this, [this] {
        Picked = 0;
        reject();
    });
    connect(Edt_lb, &QLineEdit::textChanged, this, [this](const QString& code) {
        const auto c = vip::lb::category(code);
        Lab_lbna->setText(c ? c->name : QString());
    });
}

void TFrmVipzhika_Find::BitBtnQueryClick()
{
    using vip::cardwin::dayOf;
    FindWhere = vip::cards::makeFindFilter({.cardStart = Edt_cardid->text(),
                                            .first = Edt_begin->text(),
                                            .last = Edt_end->text(),
                                            .lb = Edt_lb->text(),
                                            .from = dayOf(DateTimePicker1),
                                            .to = dayOf(DateTimePicker2),
                                            .zkLow = Edt_zk1->text(),
                                            .zkHigh = Edt_zk2->text(),
                                            .kind = Cmb_stype->currentIndex()});
    Picked = 1;
    accept();
}

void TFrmVipzhika_Find::BitBtnClearClick()
{
    for (QLineEdit* e : {Edt_cardid, Edt_begin, Edt_end, Edt_lb, Edt_zk1, Edt_zk2}) e->clear();
    for (QDateEdit* d : {DateTimePicker1, DateTimePicker2}) d->setDate(d->minimumDate());
}

bool TFrmVipzhika_Find::eventFilter(QObject* o, QEvent* e)
{
    if (o == Edt_lb && e->type() == QEvent::MouseButtonDblClick) vip::cardwin::pickCategory(this, Edt_lb);
    return QDialog::eventFilter(o, e);
}

QR_REGISTER_WINDOW(TFrmVipzhika_Find, Modal);
