/*
 * Adds member criteria to the shared ledger analysis, which runs on the description from
 * memberAnalysis(). Some boxes work in pairs: the set meal code drives the meal name, and the
 * weekday names shown have their day codes in a hidden box. Both halves of a pair have to change
 * together, in the pickers as well as in clearCriteria().
 */
#include "sales/UfrmMat_hyye.h"
#include "core/Pickers.h"
#include "core/WindowRegistry.h"
#include "families/query/CodesBox.h"
#include "sales/MemberBalance.h"
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>

QR_REGISTER_WINDOW(TfrmMat_hyye, Mdi);

TfrmMat_hyye::TfrmMat_hyye(QWidget* parent) : LedgerAnalysisForm(sales::balance::memberAnalysis(), parent)
{
    Edt_quyu = new query::CodesBox("Edt_quyu", [](QWidget* p) { return core::pick(core::AreasPick{}, p); });
    Edtzg_lb = new query::CodesBox("Edtzg_lb", [](QWidget* p) { return core::pick(core::PartyCategoriesPick{}, p); });
    Edt_SetMealNo = textBox("Edt_SetMealNo");
    Edt_SetMealName = textBox("Edt_SetMealName", true);
    Edt_psDate = textBox("Edt_psDate", true);
    Edt_psDay = textBox("Edt_psDay", true);
    // Hidden and outside the criteria, the box still needs the form as its parent, which frees it.
    Edt_psDay->setParent(this);
    Edt_psDay->hide();
    Edt_tel = textBox("Edt_tel");
    Edt_address = textBox("Edt_address");
    cbbStatic = new QComboBox;
    cbbStatic->setObjectName("cbbStatic");
    cbbStatic->addItems({QString(), QStringLiteral("可用"), QStringLiteral("停用")});
    DTPorderdate = dateBox("DTPorderdate");
    Edtmat_lb = new query::CodesBox("Edtmat_lb",
                                    [](QWidget* p) { return core::pick(core::GoodsCategoriesPick{.treeDepth = 2}, p); });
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

    for (QLineEdit* e : {Edt_SetMealNo, Edt_psDate}) e->setToolTip(QStringLiteral("双击选择"));
    onDoubleClick(Edt_SetMealNo, [this] {
        if (const auto got = core::pick(core::SetMealTemplatePick{}, this); got && !got->code.isEmpty()) {
            // Setting the code fires textChanged, whose handler looks the name up. The picked name
            // is written afterwards, so it is the one that stays; in the other order the lookup
            // would replace it.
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
    // Clearing the weekdays has to take the hidden codes along, or they would remain without any
    // sign on the screen.
    backspaceClears(Edt_psDate, {Edt_psDay});
    connect(Edt_SetMealNo, &QLineEdit::textChanged, this,
            [this](const QString& code) { Edt_SetMealName->setText(sales::balance::setMealName(code)); });
}

void TfrmMat_hyye::clearCriteria()
{
    LedgerAnalysisForm::clearCriteria();
    // The type is spelled out because the list mixes CodesBox and QLineEdit pointers, from which
    // none could be deduced. Edt_SetMealName is absent: emptying the code fires the handler that
    // sets the name again.
    for (QLineEdit* e : std::initializer_list<QLineEdit*>{Edt_quyu, Edtzg_lb, Edt_SetMealNo, Edt_psDate, Edt_psDay,
                                                          Edt_tel, Edt_address, Edtmat_lb})
        e->clear();
    cbbStatic->setCurrentIndex(0);
    clearDate(DTPorderdate);
    clearDate(DTPorderDate2);
}
