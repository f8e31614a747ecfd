#include "admin/UfrmTLogoperQ.h"
#include "admin/LogQuery.h"
#include "core/WindowRegistry.h"
#include <QToolButton>

QR_REGISTER_WINDOW(TfrmTLogoperQ, Mdi);

QueryDesc TfrmTLogoperQ::descriptor()
{
    using query::Kind;
    return {
        .caption = QStringLiteral("操作日志查询"),
        .objectName = "frmTLogoperQ",
        .columns = {{.field = "Emp_name", .title = QStringLiteral("操作员"), .width = 90, .footer = GridColumn::Count},
                    {.field = "Formname", .title = QStringLiteral("窗体"), .width = 130},
                    {.field = "Oper", .title = QStringLiteral("操作"), .width = 60},
                    {.field = "dt", .title = QStringLiteral("操作时间"), .kind = GridColumn::DateTime, .width = 140},
                    {.field = "lsh", .title = QStringLiteral("流水号"), .width = 130},
                    {.field = "orderdate", .title = QStringLiteral("日期"), .kind = GridColumn::Date, .width = 90},
                    {.field = "Manname", .title = QStringLiteral("制单人"), .width = 80},
                    {.field = "Mandate", .title = QStringLiteral("制单日期"), .kind = GridColumn::Date, .width = 90}},
        .exportTextColumns = 4,
        .criteriaWidth = 260,
        .criteria = {
            {.kind = Kind::Operator, .label = QStringLiteral("操作员："), .box = "Edtman", .box2 = "Edtman_name",
             .column = "a.man"},
            {.kind = Kind::Dates, .label = QStringLiteral("操作日期："), .box = "DTPorderdate", .box2 = "DTPorderDate2",
             .column = "a.dt"},
            {.kind = Kind::Text, .label = QStringLiteral("流水号:"), .box = "Edt_lsh", .column = "a.lsh",
             .enterSearches = true},
            {.kind = Kind::Text, .label = QStringLiteral("窗体名称:"), .box = "Edtfrmname", .column = "a.Formname",
             .enterSearches = true},
            {.kind = Kind::Choice, .label = QStringLiteral("操 作:"), .box = "wwCB_oper", .column = "a.Oper",
             .items = [] { return QStringList{QString()} + admin::logOperations(); }},
        },
    };
}

TfrmTLogoperQ::TfrmTLogoperQ(QWidget* parent) : TQueryForm(descriptor(), parent)
{
    // "保存" and "载入" have no stored criteria to work with.
    addCriteriaButton(QStringLiteral("保存"), "BtnSave", 1)->setEnabled(false);
    addCriteriaButton(QStringLiteral("载入"), "BtnLoad", 2)->setEnabled(false);
}

db::Stmt TfrmTLogoperQ::statement() const { return admin::logStatement(criteriaWhere()); }
