#include "basedata/UfrmBaseUnitMb.h"
#include "basedata/UfrmBPartQ.h"
#include "core/Session.h"
#include "core/WindowHost.h"
#include "core/WindowRegistry.h"
#include "families/frame/FormTitle.h"
#include "platform/ui/Layout.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ResultGrid.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>
#include <memory>

namespace ut = basedata::unittemplates;
using core::EditState;

namespace {
const QString kBaseMark = QStringLiteral("√");
constexpr auto kEditTriggers = QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                               | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked;
}

TemplateFormDesc TfrmBaseUnitMb::descriptor()
{
    return {.caption = "单位组模板",
            .what = "尺码组",
            .listColumns = {{.field = "mbno", .title = "编码", .width = 90, .footer = GridColumn::Count},
                            {.field = "mbname", .title = "名称", .width = 160},
                            {.field = "remark", .title = "备注", .visible = false},
                            {.field = "status", .title = "状态", .visible = false}},
            .lineColumns = {{.field = "unit", .title = "单位", .width = 120},
                            {.field = "hsl", .title = "换算率", .kind = GridColumn::Number, .decimals = 4,
                             .format = "0.####", .width = 90, .footer = GridColumn::Count},
                            {.field = "isBase", .title = "基本单位", .width = 70, .readOnly = true}},
            .lineTable = "BaseUnitMb",
            .maintenance = {{.objectName = "N_BaseUnit", .text = "单位维护", .windowClass = "TfrmBaseUnit"}}};
}

TfrmBaseUnitMb::TfrmBaseUnitMb(QWidget* parent) : TBaseDataForm(descriptor().caption, parent), m_desc(descriptor())
{
    DBGridEh1->setColumns(m_desc.listColumns);
    Edit1 = addEdit(QStringLiteral("编    号："), "Edit1");
    Edit2 = addEdit(QStringLiteral("名    称："), "Edit2");
    Edit3 = addEdit(QStringLiteral("备    注："), "Edit3");
    CheckBox2 = new QCheckBox(Panel3);
    CheckBox2->setObjectName("CheckBox2");
    addPanelRow(QStringLiteral("是否停用："), CheckBox2);
    // The stopped flag is kept but not offered.
    for (QLabel* l : Panel3->findChildren<QLabel*>())
        if (l->buddy() == CheckBox2) l->hide();
    CheckBox2->hide();

    auto* panel = static_cast<QGridLayout*>(Panel3->layout());
    Lbl_fx = new QLabel(QStringLiteral("向右"), Panel3);
    Lbl_fx->setObjectName("Lbl_fx");
    panel->setRowStretch(m_panelRow, 0);
    panel->addWidget(Lbl_fx, m_panelRow++, 1, Qt::AlignRight);
    AdvstGrid1 = new LineGrid(Panel3);
    AdvstGrid1->setObjectName("AdvstGrid1");
    AdvstGrid1->setColumns(m_desc.lineColumns);
    AdvstGrid1->setLineTable(m_desc.lineTable);
    AdvstGrid1->setFirstField("unit");
    AdvstGrid1->setWidthKey(metaObject()->className());
    AdvstGrid1->setInsertOffset(core::session().SysSet.InsertOffset);
    AdvstGrid1->setFooterVisible(true);
    GridColWidths(AdvstGrid1, 3, metaObject()->className());
    panel->setRowStretch(m_panelRow, 1);
    panel->addWidget(AdvstGrid1, m_panelRow++, 0, 1, 2);
    AdvstGrid1->installEventFilter(this);
    AdvstGrid1->viewport()->installEventFilter(this);
    connect(AdvstGrid1, &LineGrid::cellChanged, this, [this](int line, const QString& field) {
        if (m_filling) return;
        if (field == QLatin1String("unit")) {
            // After the editor has closed and the cursor moved on.
            QMetaObject::invokeMethod(this, [this, line] { unitTyped(line); }, Qt::QueuedConnection);
        } else if (field == QLatin1String("hsl") && AdvstGrid1->text(line, "hsl").contains(u'-')) {
            // A rate is never negative: the minus is dropped.
            AdvstGrid1->setText(line, "hsl", AdvstGrid1->text(line, "hsl").remove(u'-'));
        }
    });
    connect(AdvstGrid1, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        const int last = AdvstGrid1->lineCount() - 1;
        const QString field = AdvstGrid1->fieldOf(index.column());
        if (m_state != EditState::Browse && index.row() == last && (field == "hsl" || field == "isBase")
            && !AdvstGrid1->text(last, "unit").isEmpty())
            AdvstGrid1->setLineCount(last + 2);
    });

    QToolButton* wh = addToolButton("ToolButtonWh", QStringLiteral("维护"));
    wh->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(wh);
    for (const TemplateFormDesc::Entry& e : m_desc.maintenance) {
        QAction* a = menu->addAction(e.text);
        a->setObjectName(e.objectName);
        connect(a, &QAction::triggered, this, [this, cls = e.windowClass] { openChild(cls); });
    }
    wh->setMenu(menu);

    body()->setStretchFactor(0, 2);
    body()->setStretchFactor(1, 3);
    CheckBox1->setChecked(true);
    setState(EditState::Browse);
    reload({});
    DBGridEh1->setFocus();
}

QString TfrmBaseUnitMb::currentCode() const
{
    return DBGridEh1->currentRow() >= 0 ? db::text(DBGridEh1->value("mbno")) : QString();
}

void TfrmBaseUnitMb::reload(const QString& code)
{
    const db::Stmt list = ut::listStatement();
    try {
        reloadList(list.sql, list.params, "mbno", code);
    } catch (const db::DbError& e) {
        ui::error(e.message());
    }
}

void TfrmBaseUnitMb::clearDocument()
{
    m_filling = true;
    for (QLineEdit* e : {Edit1, Edit2, Edit3}) e->clear();
    CheckBox2->setChecked(false);
    AdvstGrid1->clearLines();
    m_filling = false;
}

void TfrmBaseUnitMb::showCurrent()
{
    clearDocument();
    if (DBGridEh1->currentRow() < 0) return;
    Edit1->setText(currentCode());
    Edit2->setText(db::text(DBGridEh1->value("mbname")));
    Edit3->setText(db::text(DBGridEh1->value("remark")));
    CheckBox2->setChecked(db::text(DBGridEh1->value("status")) == QLatin1String("1"));
    QList<QSqlRecord> rows;
    try {
        rows = ut::lines(Edit1->text());
    } catch (const db::DbError& e) {
        ui::error(e.message());
        return;
    }
    m_filling = true;
    AdvstGrid1->setLines(rows, "ord");
    for (int i = 0; i < rows.size(); ++i)
        AdvstGrid1->setText(i, "isBase", db::text(rows[i].value("isBase")) == QLatin1String("1") ? kBaseMark : QString());
    m_filling = false;
}

void TfrmBaseUnitMb::applyState(bool browsing)
{
    TBaseDataForm::applyState(browsing);
    if (!AdvstGrid1) return;
    for (QLineEdit* e : {Edit1, Edit2, Edit3}) e->setReadOnly(browsing);
    if (m_state == EditState::Edit) Edit1->setReadOnly(true);
    CheckBox2->setEnabled(!browsing);
    AdvstGrid1->setEditTriggers(browsing ? QAbstractItemView::NoEditTriggers : kEditTriggers);
    AdvstGrid1->setAutoNewLine(!browsing);
    if (browsing) AdvstGrid1->clearPendingDeletes();
}

QWidget* TfrmBaseUnitMb::fieldWidget(int field) const
{
    switch (field) {
    case ut::Code: return Edit1;
    case ut::Name: return Edit2;
    case ut::Grid: return AdvstGrid1;
    default: return nullptr;
    }
}

QList<ut::Line> TfrmBaseUnitMb::gridLines() const
{
    QList<ut::Line> out;
    for (int i = 0; i < AdvstGrid1->lineCount(); ++i)
        out << ut::Line{.ord = AdvstGrid1->ord(i),
                        .lineNo = QString::number(i + 1),
                        .unit = AdvstGrid1->text(i, "unit"),
                        .hsl = AdvstGrid1->text(i, "hsl"),
                        .base = AdvstGrid1->text(i, "isBase") == kBaseMark};
    return out;
}

void TfrmBaseUnitMb::SpeedButtonAddClick()
{
    setState(EditState::Insert);
    clearDocument();
    if (!CheckBox1->isChecked()) {
        Edit1->setFocus();
        return;
    }
    try {
        Edit1->setText(ut::proposeCode());
    } catch (const std::exception& e) {
        ui::error(QString::fromUtf8(e.what()));
    }
    Edit2->setFocus();
}

void TfrmBaseUnitMb::SpeedButtonEditClick()
{
    if (Edit1->text().trimmed().isEmpty()) {
        refuse("没有选中相应的" + m_desc.what + ",不能修改" + m_desc.what + "信息");
        return;
    }
    setState(EditState::Edit);
    Edit2->setFocus();
}

void TfrmBaseUnitMb::SpeedButtonSaveClick()
{
    if (m_state == EditState::Browse) return;
    ut::Header header{.Mbno = Edit1->text(),
                      .Mbname = Edit2->text(),
                      .remark = Edit3->text(),
                      .status = CheckBox2->isChecked() ? "1" : "0"};
    const QList<ut::Line> lines = gridLines();
    if (auto r = ut::checkSave(m_state, header, lines)) {
        refuse(r->refusal.message, fieldWidget(r->refusal.field), r->refusal.caption);
        if (r->line >= 0) AdvstGrid1->setCurrent(r->line, r->lineField);
        return;
    }
    try {
        ut::save(m_state, header, lines, AdvstGrid1->pendingDeleteStatements());
    } catch (const db::DbError& e) {
        refuse(ut::errorText(e));
        return;
    }
    setState(EditState::Browse);
    reload(header.Mbno);
    Edit1->setFocus();
}

void TfrmBaseUnitMb::SpeedButtonCancelClick()
{
    if (m_state == EditState::Browse) return;
    if (!ui::ask(QStringLiteral("是否确认放弃保存数据"), QStringLiteral("提示框"))) return;
    setState(EditState::Browse);
    Edit1->setFocus();
    showCurrent();
}

void TfrmBaseUnitMb::SpeedButtonDeleteClick()
{
    const QString code = Edit1->text().trimmed();
    if (code.isEmpty()) {
        refuse("没有选中相应的" + m_desc.what + ",不能删除" + m_desc.what + "信息");
        return;
    }
    if (!ui::ask(QStringLiteral("是否确认删除该数据"), QStringLiteral("提示框"))) return;
    try {
        ut::remove(code);
    } catch (const db::DbError& e) {
        refuse(ut::errorText(e));
        return;
    }
    // The list stands on its first template; the panel stays empty until the next move.
    reload({});
    clearDocument();
}

void TfrmBaseUnitMb::SpeedButtonRefreshClick() { reload(currentCode()); }

void TfrmBaseUnitMb::unitTyped(int line)
{
    const QList<ut::Line> lines = gridLines();
    const int other = ut::lineWithUnit(lines, lines.value(line).unit, line);
    if (line < 0 || other < 0) return;
    // The editor of the cell the cursor moved on to closes without moving again.
    AdvstGrid1->setCurrent(line, "unit");
    m_filling = true;
    AdvstGrid1->setText(line, "unit", QString());
    m_filling = false;
    refuse(QStringLiteral("该单位 已经输入数据,请输入下一条数据"), AdvstGrid1);
    AdvstGrid1->setCurrent(other, "unit");
}

void TfrmBaseUnitMb::PickUnit()
{
    const int line = AdvstGrid1->currentLine();
    if (line < 0 || AdvstGrid1->currentField() != QLatin1String("unit")) return;
    auto q = std::make_unique<TfrmBPartQ>(this);
    q->ChooseTitle = QStringLiteral("单位选择");
    q->TableName = "BaseUnit";
    q->CodeField = "codeno";
    q->NameField = "codename";
    q->ExtraWhere = SqlFragment("status='0'");
    q->Edtname->setText(AdvstGrid1->text(line, "unit").trimmed());
    ui::execDialog(q.get());
    if (!q->Picked || q->Edit1->text().trimmed().isEmpty()) return;
    const QString unit = db::text(q->value("codename"));
    const int other = ut::lineWithUnit(gridLines(), unit, line);
    if (other >= 0) {
        refuse("单位" + AdvstGrid1->text(other, "unit") + "与第" + QString::number(other + 1) + "行重复", AdvstGrid1);
        AdvstGrid1->setCurrent(other, "unit");
        return;
    }
    m_filling = true;
    AdvstGrid1->setText(line, "unit", unit);
    m_filling = false;
}

void TfrmBaseUnitMb::toggleBase(int line)
{
    const bool on = AdvstGrid1->text(line, "isBase") != kBaseMark;
    m_filling = true;
    for (int i = 0; i < AdvstGrid1->lineCount(); ++i)
        AdvstGrid1->setText(i, "isBase", on && i == line ? kBaseMark : QString());
    m_filling = false;
}

void TfrmBaseUnitMb::openChild(const QString& windowClass)
{
    core::WindowHost* host = core::host();
    if (!host) return;
    SetMDIRedraw(0);
    host->showMdiForm(windowClass);
    SetMDIRedraw(1);
    host->refreshBorder();
}

bool TfrmBaseUnitMb::eventFilter(QObject* o, QEvent* e)
{
    if (!AdvstGrid1 || (o != AdvstGrid1 && o != AdvstGrid1->viewport())) return TBaseDataForm::eventFilter(o, e);
    const bool browsing = m_state == EditState::Browse;
    if (o == AdvstGrid1->viewport() && e->type() == QEvent::MouseButtonDblClick && !browsing) {
        const QModelIndex index = AdvstGrid1->indexAt(static_cast<QMouseEvent*>(e)->position().toPoint());
        const QString field = AdvstGrid1->fieldOf(index.column());
        if (field == QLatin1String("unit")) {
            AdvstGrid1->setCurrent(index.row(), field);
            PickUnit();
            return true;
        }
        if (field == QLatin1String("isBase")) {
            toggleBase(index.row());
            return true;
        }
    }
    // A key a cell editor leaves travels on to the grid; only the grid's own keys count here.
    if (o == AdvstGrid1 && e->type() == QEvent::KeyPress && !AdvstGrid1->viewport()->isAncestorOf(window()->focusWidget())) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // While browsing the lines are only looked at.
        if (browsing) return enter || key == Qt::Key_Delete || key == Qt::Key_Insert;
        if (enter && AdvstGrid1->currentField() == QLatin1String("unit")
            && AdvstGrid1->text(AdvstGrid1->currentLine(), "unit").isEmpty())
            PickUnit();
    }
    return false;
}

QR_REGISTER_WINDOW(TfrmBaseUnitMb, Mdi);
