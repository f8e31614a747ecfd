/*
 * Runs a template maintenance window: a list of templates beside a panel with the header fields
 * and a line grid, all laid out from one TemplateFormDesc. The edit state decides what can be
 * typed: setState moves between Browse, Insert and Edit, and applyState locks or unlocks the
 * widgets. Reading goes from reload, which fills the list, to showCurrent, which copies a list row
 * and its lines into the panel. Saving goes through checkSave and writeSave, then back to Browse
 * and a reload. start() has to follow construction, as it sets the widths and loads the list.
 */
#include "families/template/TemplateForm.h"
#include "platform/ui/GridKeys.h"
#include "core/Session.h"
#include "core/WindowHost.h"
#include "families/frame/FormTitle.h"
#include "families/frame/FrameRights.h"
#include "platform/ui/Layout.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ResultGrid.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>

using core::EditState;

namespace {
constexpr auto kEditTriggers = QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                               | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked;

QString errorText(const db::DbError& e) { return QStringLiteral(" 数据存贮错误!(") + e.message() + ")"; }
}

// The base is initialized before m_desc, so desc.caption is read before desc is moved from; the
// body must use m_desc, not desc.
TTemplateForm::TTemplateForm(TemplateFormDesc desc, QWidget* parent)
    : TBaseDataForm(desc.caption, parent), m_desc(std::move(desc))
{
    setRightsId(m_desc.rightsId);
    DBGridEh1->setColumns(m_desc.listColumns);
    m_code = addEdit(QStringLiteral("编    号："), m_desc.edits.code);
    ui::selectOnFocus(m_code);
    m_name = addEdit(QStringLiteral("名    称："), m_desc.edits.name);
    m_remark = addEdit(QStringLiteral("备    注："), m_desc.edits.remark);
    m_status = new QCheckBox(Panel3);
    m_status->setObjectName(m_desc.edits.status);
    addPanelRow(QStringLiteral("是否停用："), m_status);
    // The stopped flag is kept but not offered.
    for (QLabel* l : Panel3->findChildren<QLabel*>())
        if (l->buddy() == m_status) l->hide();
    // Hidden, the box still carries the flag: showCurrent loads it and a save writes it back, so
    // editing a stopped template leaves it stopped.
    m_status->hide();

    auto* panel = static_cast<QGridLayout*>(Panel3->layout());
    Lbl_fx = new QLabel(QStringLiteral("向右"), Panel3);
    Lbl_fx->setObjectName("Lbl_fx");
    // Stretch moves from the label's row to the grid's, so the grid takes the spare height.
    panel->setRowStretch(m_panelRow, 0);
    panel->addWidget(Lbl_fx, m_panelRow++, 1, Qt::AlignRight);
    AdvstGrid1 = new LineGrid(Panel3);
    AdvstGrid1->setObjectName("AdvstGrid1");
    AdvstGrid1->setColumns(m_desc.lineColumns);
    AdvstGrid1->setLineTable(m_desc.lineTable);
    AdvstGrid1->setFirstField(m_desc.firstField);
    AdvstGrid1->setInsertOffset(core::session().SysSet.InsertOffset);
    AdvstGrid1->setFooterVisible(true);
    panel->setRowStretch(m_panelRow, 1);
    panel->addWidget(AdvstGrid1, m_panelRow++, 0, 1, 2);

    QToolButton* wh = addToolButton("ToolButtonWh", QStringLiteral("维护"));
    wh->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(wh);
    for (const TemplateFormDesc::Entry& e : m_desc.maintenance) {
        QAction* a = menu->addAction(e.text);
        a->setObjectName(e.objectName);
        // The class name is captured by value because e is gone when the menu entry is clicked.
        connect(a, &QAction::triggered, this, [this, cls = e.windowClass] { openChild(cls); });
    }
    wh->setMenu(menu);
    CheckBox1->setChecked(true);
}

// Not part of the constructor: there metaObject() would still answer for the class under
// construction, and derived windows would get the wrong width key.
void TTemplateForm::start()
{
    // The member's widths: the class name is known only now.
    AdvstGrid1->setWidthKey(metaObject()->className());
    GridColWidths(AdvstGrid1, 3, metaObject()->className());
    setState(EditState::Browse);
    reload({});
    DBGridEh1->setFocus();
}

// The first list column must be the template's code: it is the key here and in reload. Without a
// current row the result is empty.
QString TTemplateForm::currentCode() const
{
    return DBGridEh1->currentRow() >= 0 ? db::text(DBGridEh1->value(m_desc.listColumns.first().field)) : QString();
}

void TTemplateForm::reload(const QString& code)
{
    try {
        const db::Stmt list = listStatement();
        reloadList(list.sql, list.params, m_desc.listColumns.first().field, code);
    } catch (const db::DbError& e) {
        ui::error(e.message());
    }
}

void TTemplateForm::clearDocument()
{
    // A plain flag, not a counter: whoever clears or fills inside another filling block finds it
    // down afterwards. showCurrent therefore clears first and raises it again itself.
    m_filling = true;
    for (QLineEdit* e : {m_code, m_name, m_remark}) e->clear();
    m_status->setChecked(false);
    AdvstGrid1->clearLines();
    m_filling = false;
}

void TTemplateForm::fill(int line, const QString& field, const QString& text)
{
    m_filling = true;
    AdvstGrid1->setText(line, field, text);
    m_filling = false;
}

void TTemplateForm::showCurrent()
{
    // Cleared first, so that with no current row, or when reading the lines fails, nothing of the
    // previous template stays in the panel.
    clearDocument();
    if (DBGridEh1->currentRow() < 0) return;
    m_code->setText(currentCode());
    m_name->setText(db::text(DBGridEh1->value(m_desc.listFields.name)));
    m_remark->setText(db::text(DBGridEh1->value(m_desc.listFields.remark)));
    m_status->setChecked(db::text(DBGridEh1->value(m_desc.listFields.status)) == QLatin1String("1"));
    QList<QSqlRecord> rows;
    try {
        rows = templateLines(m_code->text());
    } catch (const db::DbError& e) {
        ui::error(e.message());
        return;
    }
    m_filling = true;
    AdvstGrid1->setLines(rows, "ord");
    linesShown(rows);
    m_filling = false;
}

void TTemplateForm::applyState(bool browsing)
{
    TBaseDataForm::applyState(browsing);
    // The base can ask for a state before the grid exists. The edits and the status box are
    // created earlier, so a grid that is set means they are too.
    if (!AdvstGrid1) return;
    for (QLineEdit* e : {m_code, m_name, m_remark}) e->setReadOnly(browsing);
    // Must follow the loop, which has just unlocked the code: it identifies the template and can
    // be typed only while inserting.
    if (m_state == EditState::Edit) m_code->setReadOnly(true);
    m_status->setEnabled(!browsing);
    AdvstGrid1->setEditTriggers(browsing ? QAbstractItemView::NoEditTriggers : kEditTriggers);
    AdvstGrid1->setReadOnly(browsing);
    AdvstGrid1->setAutoNewLine(!browsing);
    // Pending deletes end with the editing, so a save has to use them before it calls
    // setState(Browse).
    if (browsing) AdvstGrid1->clearPendingDeletes();
}

QWidget* TTemplateForm::fieldWidget(int field) const
{
    switch (field) {
    case TemplateCode: return m_code;
    case TemplateName: return m_name;
    case TemplateGrid: return AdvstGrid1;
    default: return nullptr;
    }
}

void TTemplateForm::SpeedButtonAddClick()
{
    setState(EditState::Insert);
    clearDocument();
    if (!CheckBox1->isChecked()) {
        m_code->setFocus();
        return;
    }
    // A failed proposal does not end the insert: the code stays empty and can be typed by hand.
    try {
        m_code->setText(proposeCode());
    } catch (const std::exception& e) {
        ui::error(QString::fromUtf8(e.what()));
    }
    m_name->setFocus();
}

void TTemplateForm::SpeedButtonEditClick()
{
    // The panel decides, not the list: after a delete the list has a current row but the panel is
    // empty, and editing is refused.
    if (m_code->text().trimmed().isEmpty()) {
        refuse("没有选中相应的" + m_desc.what + ",不能修改" + m_desc.what + "信息");
        return;
    }
    setState(EditState::Edit);
    m_name->setFocus();
}

void TTemplateForm::SpeedButtonSaveClick()
{
    if (m_state == EditState::Browse) return;
    TemplateHeader header{.Mbno = m_code->text(),
                          .Mbname = m_name->text(),
                          .remark = m_remark->text(),
                          .status = m_status->isChecked() ? "1" : "0"};
    // An empty result means the save may go on. A line of 0 or more also points at the grid cell
    // at fault; a negative one concerns no line.
    if (auto r = checkSave(header)) {
        refuse(r->refusal.message, fieldWidget(r->refusal.field), r->refusal.caption);
        if (r->line >= 0) AdvstGrid1->setCurrent(r->line, r->lineField);
        return;
    }
    try {
        writeSave(header);
    } catch (const db::DbError& e) {
        // The state is left alone, so the input stays editable for another try.
        refuse(errorText(e));
        return;
    }
    setState(EditState::Browse);
    reload(header.Mbno);
    m_code->setFocus();
}

void TTemplateForm::SpeedButtonCancelClick()
{
    if (m_state == EditState::Browse) return;
    if (!ui::ask(QStringLiteral("是否确认放弃保存数据"), QStringLiteral("提示框"))) return;
    setState(EditState::Browse);
    m_code->setFocus();
    // Reads the current list row again, which drops what was typed; after a cancelled insert the
    // panel returns to that row.
    showCurrent();
}

void TTemplateForm::SpeedButtonDeleteClick()
{
    const QString code = m_code->text().trimmed();
    if (code.isEmpty()) {
        refuse("没有选中相应的" + m_desc.what + ",不能删除" + m_desc.what + "信息");
        return;
    }
    if (!ui::ask(QStringLiteral("是否确认删除该数据"), QStringLiteral("提示框"))) return;
    try {
        removeTemplate(code);
    } catch (const db::DbError& e) {
        refuse(errorText(e));
        return;
    }
    // The list stands on its first template; the panel stays empty until the next move.
    reload({});
    clearDocument();
}

void TTemplateForm::SpeedButtonRefreshClick() { reload(currentCode()); }

void TTemplateForm::openChild(const QString& windowClass)
{
    core::WindowHost* host = core::host();
    if (!host) return;
    SetMDIRedraw(0);
    inheritRights(host->showMdiForm(windowClass), rightsId());
    SetMDIRedraw(1);
    host->refreshBorder();
}

#include "moc_TemplateForm.cpp"
