/*
 * Maintains operator accounts: a grid lists them and a side panel shows or edits the current one.
 * m_state decides what each handler may do and which fields are open. Add and edit leave the
 * browse state, and save or cancel return to it and reload the list on a fitting row. Checks and
 * database work sit in admin::operators; the handlers here collect input, show refusals and keep
 * the form in step.
 */
#include "admin/UfrmUser_add.h"
#include "admin/Operators.h"
#include "core/WindowHost.h"
#include "core/WindowRegistry.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ResultGrid.h"
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>

namespace ops = admin::operators;
using core::EditState;

TfrmUser_add::TfrmUser_add(QWidget* parent) : TBaseDataForm(ops::Caption, parent)
{
    m_stateTexts = {QStringLiteral("浏览"), QStringLiteral("增加"), QStringLiteral("修改")};
    // The department and stop flag are hidden but must stay in the column list, because
    // showCurrent() reads them from the current row.
    DBGridEh1->setColumns({{.field = "Emp_Code", .title = QStringLiteral("编号"), .width = 100, .footer = GridColumn::Count},
                           {.field = "Emp_Name", .title = QStringLiteral("名称"), .width = 160},
                           {.field = "Dept_No", .title = "Dept_No", .visible = false},
                           {.field = "static", .title = "static", .visible = false}});
    // The automatic code of the record frame does not apply: a code is an employee's.
    CheckBox1->setVisible(false);
    // The box's label is known only through its buddy link; left visible, it would stand beside
    // nothing.
    for (QLabel* l : Panel3->findChildren<QLabel*>())
        if (l->buddy() == CheckBox1) l->setVisible(false);

    Ckb_static = new QCheckBox(Panel3);
    Ckb_static->setObjectName("Ckb_static");
    addPanelRow(QStringLiteral("停用"), Ckb_static);
    DBEdit1 = new QComboBox(Panel3);
    DBEdit1->setObjectName("DBEdit1");
    DBEdit1->setEditable(true);
    // A typed code must not become a new entry of the employee list.
    DBEdit1->setInsertPolicy(QComboBox::NoInsert);
    // A tree view lets the drop-down show both model columns, code and name, while the box itself
    // takes only the code.
    auto* view = new QTreeView(DBEdit1);
    view->setRootIsDecorated(false);
    DBEdit1->setView(view);
    addPanelRow(QStringLiteral("编号"), DBEdit1);
    DBEdit2 = addEdit(QStringLiteral("名称"), "DBEdit2");
    DBEdit2->setReadOnly(true);
    Edt_pwd = addEdit(QStringLiteral("口令"), "Edt_pwd");
    Edt_pwd->setEchoMode(QLineEdit::Password);
    DBEdit3 = new QLineEdit(Panel3);
    DBEdit3->setObjectName("DBEdit3");
    // Never shown: it only carries the department from the employee lookup or the current row to
    // the save.
    DBEdit3->setVisible(false);
    connect(DBEdit1, &QComboBox::currentTextChanged, this, &TfrmUser_add::codeChanged);

    ToolButtonInit = addToolButton("ToolButtonInit", QStringLiteral("初始"), "SpeedButtonExcel");
    ToolButtonInit->setToolTip(QStringLiteral("初始密码"));
    connect(ToolButtonInit, &QToolButton::clicked, this, &TfrmUser_add::ToolButtonInitClick);
    // A new password changes the account: the edit right.
    bindRight(ToolButtonInit, 2);

    setState(EditState::Browse);
    reload({});
}

// Empty when no row is current; edit-free actions such as delete and password reset take that as
// nothing to do.
QString TfrmUser_add::currentCode() const
{
    return DBGridEh1->currentRow() >= 0 ? DBGridEh1->value("Emp_Code").toString().trimmed() : QString();
}

void TfrmUser_add::reload(const QString& code)
{
    const db::Stmt s = ops::listStatement();
    reloadList(s.sql, s.params, "Emp_Code", code);
}

// Rebuilds the choice for a new account. Signals are blocked because setting the model selects its
// first row, which would run codeChanged() for an employee nobody chose; the index and text are
// then cleared. The combo box is the model's parent and deletes the previous one when it is
// replaced.
void TfrmUser_add::fillEmployees()
{
    auto* model = new QStandardItemModel(DBEdit1);
    model->setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("名称")});
    for (const QStringList& e : ops::employees())
        model->appendRow({new QStandardItem(e[0]), new QStandardItem(e[1])});
    const QSignalBlocker block(DBEdit1);
    DBEdit1->setModel(model);
    DBEdit1->setModelColumn(0);
    DBEdit1->setCurrentIndex(-1);
    DBEdit1->setEditText(QString());
}

// Keeps the name in step with the code. On add, both name and department come from the employee
// record; while browsing, only the name is looked up.
void TfrmUser_add::codeChanged(const QString& text)
{
    if (m_state == EditState::Browse) {
        DBEdit2->setText(ops::operatorName(text));
        return;
    }
    if (m_state == EditState::Edit) return;   // name and department stay those of the account
    const ops::Employee e = ops::lookUpEmployee(text);
    DBEdit2->setText(e.name);
    DBEdit3->setText(e.dept);
}

void TfrmUser_add::showCurrent()
{
    const bool has = DBGridEh1->currentRow() >= 0;
    Ckb_static->setChecked(has && db::text(DBGridEh1->value("static")) == "1");
    {
        // The name is set from the row just below, so the lookup in codeChanged() would be a
        // wasted query.
        const QSignalBlocker block(DBEdit1);
        DBEdit1->setEditText(currentCode());
    }
    DBEdit2->setText(has ? db::text(DBGridEh1->value("Emp_Name")) : QString());
    DBEdit3->setText(has ? db::text(DBGridEh1->value("Dept_No")) : QString());
    Edt_pwd->clear();
}

void TfrmUser_add::applyState(bool browsing)
{
    TBaseDataForm::applyState(browsing);
    // The code identifies the account, so it is open only while adding.
    DBEdit1->setEnabled(m_state == EditState::Insert);
    Ckb_static->setEnabled(!browsing);
    Edt_pwd->setReadOnly(browsing);
    // The pointer is null until the constructor has made the button. The reset works on the
    // current row, hence only while browsing.
    if (ToolButtonInit) ToolButtonInit->setEnabled(browsing);
}

QWidget* TfrmUser_add::fieldWidget(int field) const
{
    return field == ops::CodeField ? static_cast<QWidget*>(DBEdit1) : field == ops::NameField ? DBEdit2 : nullptr;
}

void TfrmUser_add::SpeedButtonAddClick()
{
    // The state comes first: it enables the code box, and a disabled box could not take the focus
    // at the end.
    setState(EditState::Insert);
    fillEmployees();
    Ckb_static->setChecked(false);
    DBEdit2->clear();
    DBEdit3->clear();
    Edt_pwd->clear();
    DBEdit1->setFocus();
}

void TfrmUser_add::SpeedButtonEditClick()
{
    if (DBEdit1->currentText().trimmed().isEmpty()) return;
    setState(EditState::Edit);
    // The box is emptied because a stored password is not shown; what it holds at the save is what
    // was typed since.
    Edt_pwd->clear();
    DBEdit2->setFocus();
}

void TfrmUser_add::SpeedButtonSaveClick()
{
    if (m_state == EditState::Browse) return;
    ops::OperatorEdit e{.code = DBEdit1->currentText(), .name = DBEdit2->text(), .dept = DBEdit3->text(),
                        .password = Edt_pwd->text(), .stopped = Ckb_static->isChecked()};
    // After a refusal or a database error the state is left alone, so the input stays for
    // correction.
    if (auto r = ops::checkSave(m_state, e)) {
        refuse(*r);
        return;
    }
    try {
        ops::save(m_state, e);
    } catch (const db::DbError& err) {
        refuse(ops::saveErrorText(err));
        return;
    }
    setState(EditState::Browse);
    reload(e.code);
}

void TfrmUser_add::SpeedButtonCancelClick()
{
    if (m_state == EditState::Browse) return;
    if (!ui::ask(QStringLiteral("是否确认放弃保存数据"), QStringLiteral("提示框"))) return;
    // An abandoned edit returns to its own account. An abandoned add returns to the grid's row,
    // since the code box then holds a code that may have no account.
    const QString keep = m_state == EditState::Edit ? DBEdit1->currentText().trimmed() : currentCode();
    setState(EditState::Browse);
    reload(keep);
}

void TfrmUser_add::SpeedButtonDeleteClick()
{
    const QString code = currentCode();
    // Protected accounts are passed over silently, before any question is asked.
    if (m_state != EditState::Browse || code.isEmpty() || ops::isProtected(code)) return;
    if (!ui::ask(QStringLiteral("是否确认删除该数据"), QStringLiteral("提示框"))) return;
    if (auto r = ops::checkDelete(code)) {
        refuse(*r);
        return;
    }
    try {
        ops::remove(code);
    } catch (const db::DbError& err) {
        refuse(core::deleteErrorText(err));
        return;
    }
    // The deleted code can no longer be found, so none is given.
    reload({});
}

void TfrmUser_add::SpeedButtonRefreshClick() { reload(currentCode()); }

void TfrmUser_add::ToolButtonInitClick()
{
    const QString code = currentCode();
    if (m_state != EditState::Browse || code.isEmpty()) return;
    // Resetting changes another person's account, so the right to do so is checked for this code
    // and not just through the button.
    if (!ops::mayChange(code)) {
        refuse(ops::NotYours);
        return;
    }
    try {
        ops::resetPasswordOf(code);
    } catch (const db::DbError& err) {
        refuse(ops::saveErrorText(err));
        return;
    }
    ui::message(QStringLiteral("初始化成功！"), QStringLiteral("提示框"), ui::Icon::Info, ui::Buttons::Ok);
}

void TfrmUser_add::closeEvent(QCloseEvent* e)
{
    if (m_state != EditState::Browse) {
        ui::message(QStringLiteral("您还没保存，不能退出！"), QStringLiteral("提示框"), ui::Icon::Info, ui::Buttons::Ok);
        // Unsaved input blocks closing altogether; the user must save or cancel first.
        e->ignore();
        return;
    }
    e->accept();
    if (core::WindowHost* host = core::host()) host->childClosing(this);
}

QR_REGISTER_WINDOW(TfrmUser_add, Mdi);
