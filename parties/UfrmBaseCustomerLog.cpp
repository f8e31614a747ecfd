#include "parties/UfrmBaseCustomerLog.h"
#include "core/Pickers.h"
#include "core/WindowRegistry.h"
#include "families/query/CodesBox.h"
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

QR_REGISTER_WINDOW(TfrmBaseCustomerLog, Mdi);

QueryDesc TfrmBaseCustomerLog::descriptor()
{
    using query::Kind;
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
        // The statement reads the boxes itself (customerlog::statement): no criterion names a column.
        .criteria = {
            {.kind = Kind::Dates, .label = QStringLiteral("到期日期"), .box = "DTPorderdate"},
            {.kind = Kind::Code, .label = QStringLiteral("会员"), .box = "EdtCust_no", .box2 = "Edtcust_name",
             .name = customerlog::partyName,
             .pick = [](QWidget* p) { return core::pick(core::PartyPick{}, p); }},
            {.kind = Kind::Code, .label = QStringLiteral("套餐"), .box = "Edt_SetMealNo", .box2 = "Edt_SetMealName",
             .name = customerlog::setMealName,
             .pick = [](QWidget* p) { return core::pick(core::SetMealTemplatePick{}, p); }},
            {.kind = Kind::Contains, .label = QStringLiteral("联系电话"), .box = "Edt_tel"},
            {.kind = Kind::Contains, .label = QStringLiteral("联系地址"), .box = "Edt_address"},
            {.kind = Kind::Dates, .label = QStringLiteral("操作日期"), .box = "DTPmandate", .box2 = "DTPmandate2"},
            {.kind = Kind::Operator, .label = QStringLiteral("操 作 员"), .box = "Edt_man", .box2 = "Edt_manName"},
        },
    };
}

TfrmBaseCustomerLog::TfrmBaseCustomerLog(QWidget* parent) : TQueryForm(descriptor(), parent)
{
    DTPorderdate = box<QDateEdit>("DTPorderdate");
    EdtCust_no = box<QLineEdit>("EdtCust_no");
    Edtcust_name = box<QLineEdit>("Edtcust_name");
    Edt_SetMealNo = box<QLineEdit>("Edt_SetMealNo");
    Edt_SetMealName = box<QLineEdit>("Edt_SetMealName");
    Edt_tel = box<QLineEdit>("Edt_tel");
    Edt_address = box<QLineEdit>("Edt_address");
    DTPmandate = box<QDateEdit>("DTPmandate");
    DTPmandate2 = box<QDateEdit>("DTPmandate2");
    Edt_man = box<QLineEdit>("Edt_man");
    Edt_manName = box<QLineEdit>("Edt_manName");

    // The multi-picks: read-only boxes a chooser fills and Backspace empties.
    Edtzg_lb = new query::CodesBox("Edtzg_lb", [](QWidget* p) { return core::pick(core::PartyCategoriesPick{}, p); });
    Edt_quyu = new query::CodesBox("Edt_quyu", [](QWidget* p) { return core::pick(core::AreasPick{}, p); });
    Edt_psDate = textBox("Edt_psDate", true);
    Edt_psDay = textBox("Edt_psDay");
    Edt_psDay->hide();
    cbbStatic = new QComboBox;
    cbbStatic->setObjectName("cbbStatic");
    cbbStatic->addItems({QString(), QStringLiteral("可用"), QStringLiteral("停用")});
    addCriterion(QStringLiteral("会员类型"), Edtzg_lb);
    addCriterion(QStringLiteral("区域"), Edt_quyu);
    addCriterion(QStringLiteral("配送日期"), Edt_psDate);
    addCriterion(QStringLiteral("是否停用"), cbbStatic);
    Edt_psDate->setToolTip(QStringLiteral("双击选择"));

    onDoubleClick(Edt_psDate, [this] {
        const auto got = core::pick(core::WeekdaysPick{}, this);
        if (!got) return;
        Edt_psDate->setText(got->name);
        Edt_psDay->setText(got->code);
    });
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
        .areas = Edt_quyu->codes(),
        .types = Edtzg_lb->codes(),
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
    TQueryForm::clearCriteria();
    for (QLineEdit* e : std::initializer_list<QLineEdit*>{Edtzg_lb, Edt_quyu, Edt_psDate, Edt_psDay}) e->clear();
    cbbStatic->setCurrentIndex(0);
}
