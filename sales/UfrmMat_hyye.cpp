#include "sales/UfrmMat_hyye.h"
#include "core/Pickers.h"
#include "core/WindowRegistry.h"
#include "families/chooser/TreeChooser.h"
#include "platform/ui/Msg.h"
#include "sales/MemberBalance.h"
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <memory>

QR_REGISTER_WINDOW(TfrmMat_hyye, Mdi);

TfrmMat_hyye::TfrmMat_hyye(QWidget* parent) : LedgerAnalysisForm(sales::balance::memberAnalysis(), parent)
{
    Edt_quyu = textBox("Edt_quyu", true);
    Edtzg_lb = textBox("Edtzg_lb", true);
    Edt_SetMealNo = textBox("Edt_SetMealNo");
    Edt_SetMealName = textBox("Edt_SetMealName", true);
    Edt_psDate = textBox("Edt_psDate", true);
    Edt_psDay = textBox("Edt_psDay", true);
    Edt_psDay->setParent(this);
    Edt_psDay->hide();
    Edt_tel = textBox("Edt_tel");
    Edt_address = textBox("Edt_address");
    cbbStatic = new QComboBox;
    cbbStatic->setObjectName("cbbStatic");
    cbbStatic->addItems({QString(), QStringLiteral("可用"), QStringLiteral("停用")});
    DTPorderdate = dateBox("DTPorderdate");
    Edtmat_lb = textBox("Edtmat_lb", true);
    DTPorderDate2 = dateBox("DTPorderDate2");

    addCriterion(QStringLiteral("区 域："), Edt_quyu);
    addCriterion(QStringLiteral("会员类型："), Edtzg_lb);
    addCriterion(QStringLiteral("套  餐："), Edt_SetMealNo, Edt_SetMealName);
    addCriterion(QStringLiteral("配送日期："), Edt_psDate);
    addCriterion(QStringLiteral("联系电话："), Edt_tel);
    addCriterion(QStringLiteral("联系地址:"), Edt_address);
    addCriterion(QStringLiteral("是否停用:"), cbbStatic);
    addCriterion(QStringLiteral("到期日期："), DTPorderdate);
    addCriterion(QStringLiteral("商品类别："), Edtmat_lb);
    addCriterion(QStringLiteral("<font color=blue>历史日期：</font>"), DTPorderDate2);

    codesBox(Edt_quyu, [](QWidget* p) { return core::pick(core::AreasPick{}, p); });
    codesBox(Edtzg_lb, [](QWidget* p) { return core::pick(core::PartyCategoriesPick{}, p); });
    for (QLineEdit* e : {Edt_SetMealNo, Edt_psDate, Edtmat_lb}) e->setToolTip(QStringLiteral("双击选择"));
    onDoubleClick(Edt_SetMealNo, [this] {
        if (const auto got = core::pick(core::SetMealTemplatePick{}, this); got && !got->code.isEmpty()) {
            Edt_SetMealNo->setText(got->code.trimmed());
            Edt_SetMealName->setText(got->name.trimmed());
        }
    });
    onDoubleClick(Edt_psDate, [this] {
        if (const auto got = core::pick(core::WeekdaysPick{}, this); got && !got->name.isEmpty()) {
            Edt_psDate->setText(got->name);
            Edt_psDay->setText(got->code);
        }
    });
    onDoubleClick(Edtmat_lb, [this] {
        std::unique_ptr<QWidget> w(core::createWindow("TfrmbmatLbDuoQ", this));
        auto* chooser = qobject_cast<TMultiTreeChooser*>(w.get());
        if (!chooser) return;
        chooser->TreeDepth = 2;
        ui::execDialog(chooser);
        if (chooser->Picked && !chooser->Edit1->text().trimmed().isEmpty()) Edtmat_lb->setText(chooser->Edit1->text());
    });
    backspaceClears(Edt_psDate, {Edt_psDay});
    backspaceClears(Edtmat_lb);
    connect(Edt_SetMealNo, &QLineEdit::textChanged, this,
            [this](const QString& code) { Edt_SetMealName->setText(sales::balance::setMealName(code)); });
}

void TfrmMat_hyye::clearCriteria()
{
    LedgerAnalysisForm::clearCriteria();
    for (QLineEdit* e : {Edt_quyu, Edtzg_lb, Edt_SetMealNo, Edt_psDate, Edt_psDay, Edt_tel, Edt_address, Edtmat_lb})
        e->clear();
    cbbStatic->setCurrentIndex(0);
    clearDate(DTPorderdate);
    clearDate(DTPorderDate2);
}
