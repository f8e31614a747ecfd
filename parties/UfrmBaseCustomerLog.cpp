#include "parties/UfrmBaseCustomerLog.h"
#include "core/Pickers.h"
#include "core/WindowRegistry.h"
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

QR_REGISTER_WINDOW(TfrmBaseCustomerLog, Mdi);

QueryDesc TfrmBaseCustomerLog::descriptor()
{
    return {
        .caption = QStringLiteral("会员维护日志"),
        .objectName = "frmBaseCustomerLog",
        .columns = {
            {.field = "Emp_Name", .title = QStringLiteral("操作员"), .width = 70},
            {.field = "dt", .title = QStringLiteral("操作时间"), .kind = GridColumn::DateTime, .width = 140},
            {.field = "counterno", .title = QStringLiteral("编码 "), .width = 80, .footer = GridColumn::Count},
            {.field = "countername", .title = QStringLiteral("会员"), .width = 110},
            {.field = "quyu_na", .title = QStringLiteral("区域"), .width = 80},
            {.field = "Lb_na", .title = QStringLiteral("类型"), .width = 80},
            {.field = "D_level_na", .title = QStringLiteral("等级"), .width = 70},
            {.field = "BDate", .title = QStringLiteral("起始日期"), .kind = GridColumn::Date, .width = 80},
            {.field = "EDate", .title = QStringLiteral("到期日期"), .kind = GridColumn::Date, .width = 80},
            {.field = "SetMealName", .title = QStringLiteral("套餐"), .width = 90},
            {.field = "SetMealHjsl", .title = QStringLiteral("套餐数"), .kind = GridColumn::Number, .format = "0.##", .width = 60},
            {.field = "SetMealHjje", .title = QStringLiteral("套餐额"), .kind = GridColumn::Number, .format = "0.##", .width = 60},
            {.field = "psDate", .title = QStringLiteral("配送日期"), .width = 120},
            {.field = "tel", .title = QStringLiteral("联系方式"), .width = 90},
            {.field = "address", .title = QStringLiteral("配送地址"), .width = 140},
            {.field = "quota", .title = QStringLiteral("限额"), .kind = GridColumn::Number, .format = "#.##", .width = 60},
            {.field = "gdname", .title = QStringLiteral("跟单人"), .width = 70},
            {.field = "shname", .title = QStringLiteral("送货人"), .width = 70},
            {.field = "payMent", .title = QStringLiteral("付款方式"), .width = 70},
            {.field = "Delivery", .title = QStringLiteral("包装方式"), .width = 70},
            {.field = "Remark", .title = QStringLiteral("备注"), .width = 120},
        },
        .frozenColumns = 4,
        .exportTextColumns = 4,
    };
}

TfrmBaseCustomerLog::TfrmBaseCustomerLog(QWidget* parent) : TQueryForm(descriptor(), parent)
{
    DTPorderdate = dateBox("DTPorderdate");
    EdtCust_no = textBox("EdtCust_no");
    Edtcust_name = textBox("Edtcust_name", true);
    Edtzg_lb = textBox("Edtzg_lb", true);
    Edt_quyu = textBox("Edt_quyu", true);
    Edt_SetMealNo = textBox("Edt_SetMealNo");
    Edt_SetMealName = textBox("Edt_SetMealName", true);
    Edt_psDate = textBox("Edt_psDate", true);
    Edt_psDay = textBox("Edt_psDay");
    Edt_psDay->hide();
    Edt_tel = textBox("Edt_tel");
    Edt_address = textBox("Edt_address");
    cbbStatic = new QComboBox;
    cbbStatic->setObjectName("cbbStatic");
    cbbStatic->addItems({QString(), QStringLiteral("可用"), QStringLiteral("停用")});
    DTPmandate = dateBox("DTPmandate");
    DTPmandate2 = dateBox("DTPmandate2");
    Edt_man = textBox("Edt_man");
    Edt_manName = textBox("Edt_manName", true);

    addCriterion(QStringLiteral("到期日期"), DTPorderdate);
    addCriterion(QStringLiteral("会员"), EdtCust_no, Edtcust_name);
    addCriterion(QStringLiteral("会员类型"), Edtzg_lb);
    addCriterion(QStringLiteral("区域"), Edt_quyu);
    addCriterion(QStringLiteral("套餐"), Edt_SetMealNo, Edt_SetMealName);
    addCriterion(QStringLiteral("配送日期"), Edt_psDate);
    addCriterion(QStringLiteral("联系电话"), Edt_tel);
    addCriterion(QStringLiteral("联系地址"), Edt_address);
    addCriterion(QStringLiteral("是否停用"), cbbStatic);
    addCriterion(QStringLiteral("操作日期"), DTPmandate);
    addCriterion(QStringLiteral("至"), DTPmandate2);
    addCriterion(QStringLiteral("操 作 员"), Edt_man, Edt_manName);
    for (QLineEdit* e : {EdtCust_no, Edtzg_lb, Edt_quyu, Edt_SetMealNo, Edt_psDate, Edt_man})
        e->setToolTip(QStringLiteral("双击选择"));

    connect(EdtCust_no, &QLineEdit::textChanged, this,
            [this](const QString& c) { Edtcust_name->setText(customerlog::partyName(c)); });
    connect(Edt_SetMealNo, &QLineEdit::textChanged, this,
            [this](const QString& c) { Edt_SetMealName->setText(customerlog::setMealName(c)); });
    connect(Edt_man, &QLineEdit::textChanged, this,
            [this](const QString& c) { Edt_manName->setText(customerlog::operatorName(c)); });

    auto codeOn = [this](QLineEdit* box, auto request) {
        onDoubleClick(box, [this, box, request] {
            if (const auto got = core::pick(request, this)) box->setText(got->code);
        });
    };
    codeOn(EdtCust_no, core::PartyPick{});
    codeOn(Edt_quyu, core::AreasPick{});
    codeOn(Edtzg_lb, core::PartyCategoriesPick{});
    onDoubleClick(Edt_SetMealNo, [this] {
        const auto got = core::pick(core::SetMealTemplatePick{}, this);
        if (!got) return;
        Edt_SetMealNo->setText(got->code);
        Edt_SetMealName->setText(got->name);
    });
    onDoubleClick(Edt_psDate, [this] {
        const auto got = core::pick(core::WeekdaysPick{}, this);
        if (!got) return;
        Edt_psDate->setText(got->name);
        Edt_psDay->setText(got->code);
    });
    codeOn(Edt_man, core::EmployeePick{});
    backspaceClears(Edt_quyu);
    backspaceClears(Edtzg_lb);
    backspaceClears(Edt_psDate, {Edt_psDay});
}

customerlog::Criteria TfrmBaseCustomerLog::criteria() const
{
    return {
        .operatorCode = Edt_man->text(),
        .operatorName = Edt_manName->text(),
        .changedFrom = dateOf(DTPmandate),
        .changedTo = dateOf(DTPmandate2),
        .expiresFrom = dateOf(DTPorderdate),
        .counterNo = EdtCust_no->text(),
        .areas = Edt_quyu->text(),
        .types = Edtzg_lb->text(),
        .tel = Edt_tel->text(),
        .setMealNo = Edt_SetMealNo->text(),
        .setMealName = Edt_SetMealName->text(),
        .psDays = Edt_psDay->text(),
        .psDate = Edt_psDate->text(),
        .address = Edt_address->text(),
        .stopped = cbbStatic->currentIndex(),
    };
}

db::Stmt TfrmBaseCustomerLog::statement() const { return customerlog::statement(criteria()); }

void TfrmBaseCustomerLog::clearCriteria()
{
    for (QDateEdit* d : {DTPorderdate, DTPmandate, DTPmandate2}) clearDate(d);
    for (QLineEdit* e : {EdtCust_no, Edtcust_name, Edtzg_lb, Edt_quyu, Edt_SetMealNo, Edt_SetMealName, Edt_psDate,
                         Edt_psDay, Edt_tel, Edt_address, Edt_man, Edt_manName})
        e->clear();
    cbbStatic->setCurrentIndex(0);
}
