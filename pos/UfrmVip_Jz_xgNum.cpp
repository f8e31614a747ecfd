#include "pos/UfrmVip_Jz_xgNum.h"
#include "pos/PosDialogs.h"
#include "core/WindowRegistry.h"
#include "platform/ui/GridKeys.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ScanRule.h"
#include <QGridLayout>
#include <algorithm>
#include <QLineEdit>
#include <QPushButton>

TfrmVip_Jz_xgNum::TfrmVip_Jz_xgNum(QWidget* parent)
    : TPosDialog(QStringLiteral("frmVip_Jz_xgNum"), QStringLiteral("修改数量"), parent)
{
    auto* g = new QGridLayout;
    Edt_matno = addEdit(g, 0, 0, QStringLiteral("商  品："), "Edt_matno", true);
    Edt_Matname = new QLineEdit(this);
    Edt_Matname->setObjectName("Edt_Matname");
    Edt_Matname->setReadOnly(true);
    g->addWidget(Edt_Matname, 0, 2, 1, 2);
    Edt_zunit = addEdit(g, 1, 0, QStringLiteral("单  位："), "Edt_zunit", true);
    Edt_unit = new QLineEdit(this);
    Edt_unit->setObjectName("Edt_unit");
    Edt_unit->setReadOnly(true);
    g->addWidget(Edt_unit, 1, 2, 1, 2);
    Edt_price = addEdit(g, 2, 0, QStringLiteral("价  格："), "Edt_price", true);
    Edt_Num = addEdit(g, 3, 0, QStringLiteral("数  量:"), "Edt_Num");
    // A signed number with the quantity's four places; the minus only where the operator may type it.
    ui::installKeyFilter(Edt_Num, 6, false, true);
    ui::refuseScans(Edt_Num);

    BBtn_OK = addButton("BBtn_OK", QStringLiteral("确定(F12 或 回车)"));
    BBtn_Cancle = addButton("BBtn_Cancle", QStringLiteral("取消(ESC)"));
    finishButtons(g);
    bindKey(Qt::Key_F12, BBtn_OK);
    bindKey(Qt::Key_Escape, BBtn_Cancle);
    bindEnter(Edt_Num, BBtn_OK);
    connect(BBtn_OK, &QPushButton::clicked, this, &TfrmVip_Jz_xgNum::BBtn_OKClick);
    connect(BBtn_Cancle, &QPushButton::clicked, this, &TfrmVip_Jz_xgNum::reject);
    // The goods name gets the width: codes are short, names long.
    g->setColumnStretch(1, 1);
    g->setColumnStretch(2, 2);
    resize(520, 180);
}

void TfrmVip_Jz_xgNum::showEvent(QShowEvent* e)
{
    TPosDialog::showEvent(e);
    // A name or code longer than its box shows from its start; the box grows up to the screen.
    const int need = Edt_Matname->fontMetrics().horizontalAdvance(Edt_Matname->text()) + 24;
    if (need > Edt_Matname->width()) resize(std::min(width() + need - Edt_Matname->width(), 900), height());
    for (QLineEdit* t : {Edt_matno, Edt_Matname, Edt_zunit, Edt_unit, Edt_price}) t->setCursorPosition(0);
    Edt_Num->setFocus();
    Edt_Num->selectAll();
}

void TfrmVip_Jz_xgNum::BBtn_OKClick()
{
    // An empty or broken quantity would reach the line as it stands.
    if (!pos::dialogs::quantityOf(Edt_Num->text())) {
        ui::message(QStringLiteral("数量必须是数字,请重输"), QStringLiteral("提示"), ui::Icon::Warning);
        Edt_Num->setFocus();
        Edt_Num->selectAll();
        return;
    }
    Picked = true;
    accept();
}

QR_REGISTER_WINDOW(TfrmVip_Jz_xgNum, Modal);
