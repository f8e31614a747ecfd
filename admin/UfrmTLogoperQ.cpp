#include "admin/UfrmTLogoperQ.h"
#include "platform/ui/Msg.h"
#include "admin/UfrmBUserQ.h"
#include "core/WindowRegistry.h"
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QShowEvent>
#include <QToolButton>

QR_REGISTER_WINDOW(TfrmTLogoperQ, Mdi);

QueryDesc TfrmTLogoperQ::descriptor()
{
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
    };
}

TfrmTLogoperQ::TfrmTLogoperQ(QWidget* parent) : TQueryForm(descriptor(), parent)
{
    // "保存" and "载入" have no stored criteria to work with.
    addCriteriaButton(QStringLiteral("保存"), "BtnSave", 1)->setEnabled(false);
    addCriteriaButton(QStringLiteral("载入"), "BtnLoad", 2)->setEnabled(false);

    Edtman = textBox("Edtman");
    Edtman->setToolTip(QStringLiteral("双击选择操作员"));
    Edtman_name = textBox("Edtman_name", true);
    DTPorderdate = dateBox("DTPorderdate");
    DTPorderDate2 = dateBox("DTPorderDate2");
    Edt_lsh = textBox("Edt_lsh");
    Edtfrmname = textBox("Edtfrmname");
    wwCB_oper = new QComboBox;
    wwCB_oper->setObjectName("wwCB_oper");
    wwCB_oper->setEditable(true);

    addCriterion(QStringLiteral("操作员："), Edtman, Edtman_name);
    addCriterion(QStringLiteral("操作日期："), DTPorderdate);
    addCriterion(QStringLiteral("至"), DTPorderDate2);
    addCriterion(QStringLiteral("流水号:"), Edt_lsh);
    addCriterion(QStringLiteral("窗体名称:"), Edtfrmname);
    addCriterion(QStringLiteral("操 作:"), wwCB_oper);

    connect(Edt_lsh, &QLineEdit::returnPressed, this, &TfrmTLogoperQ::BtnQueryClick);
    connect(Edtfrmname, &QLineEdit::returnPressed, this, &TfrmTLogoperQ::BtnQueryClick);
    connect(Edtman, &QLineEdit::textChanged, this, &TfrmTLogoperQ::lookUpOperator);
    onDoubleClick(Edtman, [this] { EdtmanDblClick(); });
}

void TfrmTLogoperQ::showEvent(QShowEvent* e)
{
    TQueryForm::showEvent(e);
    if (!e->spontaneous() && wwCB_oper->count() == 0) loadOperations();
}

void TfrmTLogoperQ::loadOperations()
{
    try {
        const QString keep = wwCB_oper->currentText();
        wwCB_oper->clear();
        wwCB_oper->addItem(QString());
        wwCB_oper->addItems(admin::logOperations());
        wwCB_oper->setCurrentText(keep);
    } catch (const std::exception& e) {
        ui::error(QString::fromStdString(e.what()));
    }
}

admin::LogCriteria TfrmTLogoperQ::criteria() const
{
    return {.from = dateOf(DTPorderdate),
            .to = dateOf(DTPorderDate2),
            .operatorCode = Edtman->text(),
            .number = Edt_lsh->text(),
            .formName = Edtfrmname->text(),
            .oper = wwCB_oper->currentText()};
}

db::Stmt TfrmTLogoperQ::statement() const { return admin::logStatement(criteria()); }

void TfrmTLogoperQ::clearCriteria()
{
    clearDate(DTPorderdate);
    clearDate(DTPorderDate2);
    Edtman->clear();
    Edt_lsh->clear();
    wwCB_oper->setCurrentText(QString());
    Edtfrmname->clear();
}

void TfrmTLogoperQ::lookUpOperator()
{
    const QString code = Edtman->text().trimmed();
    Edtman_name->setText(code.isEmpty() ? QString() : admin::operatorName(code));
}

void TfrmTLogoperQ::EdtmanDblClick()
{
    TfrmBUserQ chooser(this);
    ui::execDialog(&chooser);
    const QString code = chooser.pickedCode();
    if (!code.isEmpty()) Edtman->setText(code);
}
