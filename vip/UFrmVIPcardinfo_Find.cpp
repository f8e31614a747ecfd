#include "vip/UFrmVIPcardinfo_Find.h"
#include "vip/CardWindows.h"
#include "vip/MemberData.h"
#include "core/WindowRegistry.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

TFrmVIPcardinfo_Find::TFrmVIPcardinfo_Find(QWidget* parent) : TFrmVipzhika_Find(parent)
{
    setObjectName("FrmVIPcardinfo_Find");
    auto* g = static_cast<QGridLayout*>(layout());
    // The further rows go between the making's criteria and the buttons.
    int r = g->rowCount() - 1;
    QLayoutItem* buttons = g->itemAtPosition(r, 0);
    g->removeItem(buttons);
    const auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        return e;
    };
    const auto row = [&](const QString& label, QWidget* w) {
        g->addWidget(new QLabel(label, this), r, 0, Qt::AlignRight);
        g->addWidget(w, r++, 1);
    };
    row(QStringLiteral("会员名称："), Edt_cdname = edit("Edt_cdname"));
    row(QStringLiteral("手机号："), Edt_tel = edit("Edt_tel"));
    row(QStringLiteral("生日日期："), DTP_birthday = vip::cardwin::emptyDateEdit(this, "DTP_birthday"));
    row(QStringLiteral("QQ/MSN："), Edt_qq = edit("Edt_qq"));
    row(QStringLiteral("EMAIL："), Edt_email = edit("Edt_email"));
    row(QStringLiteral("证件号："), Edt_zjhao = edit("Edt_zjhao"));
    row(QStringLiteral("电  话："), Edt_tel2 = edit("Edt_tel2"));
    Chk_stop = new QCheckBox(this);
    Chk_stop->setObjectName("Chk_stop");
    row(QStringLiteral("停 用："), Chk_stop);
    Cmb_pwd = new QComboBox(this);
    Cmb_pwd->setObjectName("Cmb_pwd");
    Cmb_pwd->addItems({QStringLiteral("全部"), QStringLiteral("未启用"), QStringLiteral("已启用")});
    row(QStringLiteral("启用密码："), Cmb_pwd);
    g->addItem(buttons, r, 0, 1, 3);
}

void TFrmVIPcardinfo_Find::BitBtnQueryClick()
{
    using vip::cardwin::dayOf;
    FindWhere = vip::memberdata::findFilter({.cardStart = Edt_cardid->text(),
                                             .first = Edt_begin->text(),
                                             .last = Edt_end->text(),
                                             .lb = Edt_lb->text(),
                                             .madeFrom = dayOf(DateTimePicker1),
                                             .madeTo = dayOf(DateTimePicker2),
                                             .zkLow = Edt_zk1->text(),
                                             .zkHigh = Edt_zk2->text(),
                                             .kind = Cmb_stype->currentIndex(),
                                             .name = Edt_cdname->text(),
                                             .tel = Edt_tel->text(),
                                             .qq = Edt_qq->text(),
                                             .email = Edt_email->text(),
                                             .zjhao = Edt_zjhao->text(),
                                             .tel2 = Edt_tel2->text(),
                                             .birthday = dayOf(DTP_birthday),
                                             .stopped = Chk_stop->isChecked(),
                                             .password = Cmb_pwd->currentIndex()});
    Picked = 1;
    accept();
}

void TFrmVIPcardinfo_Find::BitBtnClearClick()
{
    // Kind, stopped and password stay as chosen.
    TFrmVipzhika_Find::BitBtnClearClick();
    for (QLineEdit* e : {Edt_cdname, Edt_tel, Edt_qq, Edt_email, Edt_zjhao, Edt_tel2}) e->clear();
    DTP_birthday->setDate(DTP_birthday->minimumDate());
}

QR_REGISTER_WINDOW(TFrmVIPcardinfo_Find, Modal);
