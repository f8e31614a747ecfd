#include "basedata/UfrmBaseUnitMb.h"
#include "basedata/UfrmBPartQ.h"
#include "core/WindowRegistry.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/Msg.h"
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSplitter>
#include <memory>

namespace ut = basedata::unittemplates;
using core::EditState;

namespace {
const QString kBaseMark = QStringLiteral("√");
}

TemplateFormDesc TfrmBaseUnitMb::descriptor()
{
    return {.caption = "单位组模板",
            .what = "尺码组",
            .edits = {.code = "Edit1", .name = "Edit2", .remark = "Edit3", .status = "CheckBox2"},
            .listFields = {.code = "mbno", .name = "mbname", .remark = "remark", .status = "status"},
            .listColumns = {{.field = "mbno", .title = "编码", .width = 90, .footer = GridColumn::Count},
                            {.field = "mbname", .title = "名称", .width = 160},
                            {.field = "remark", .title = "备注", .visible = false},
                            {.field = "status", .title = "状态", .visible = false}},
            .lineColumns = {{.field = "unit", .title = "单位", .width = 120},
                            {.field = "hsl", .title = "换算率", .kind = GridColumn::Number, .decimals = 4,
                             .format = "0.####", .width = 90, .footer = GridColumn::Count},
                            {.field = "isBase", .title = "基本单位", .width = 70, .readOnly = true}},
            .firstField = "unit",
            .lineTable = "BaseUnitMb",
            .maintenance = {{.objectName = "N_BaseUnit", .text = "单位维护", .windowClass = "TfrmBaseUnit"}}};
}

TfrmBaseUnitMb::TfrmBaseUnitMb(QWidget* parent)
    : TTemplateForm(descriptor(), parent), Edit1(m_code), Edit2(m_name), Edit3(m_remark), CheckBox2(m_status)
{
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

    body()->setStretchFactor(0, 2);
    body()->setStretchFactor(1, 3);
    start();
}

db::Stmt TfrmBaseUnitMb::listStatement() const { return ut::listStatement(); }
QList<QSqlRecord> TfrmBaseUnitMb::templateLines(const QString& code) const { return ut::lines(code); }
QString TfrmBaseUnitMb::proposeCode() const { return ut::proposeCode(); }

std::optional<TemplateRefusal> TfrmBaseUnitMb::checkSave(TemplateHeader& header) const
{
    return ut::checkSave(m_state, header, gridLines());
}

void TfrmBaseUnitMb::writeSave(const TemplateHeader& header)
{
    ut::save(m_state, header, gridLines(), AdvstGrid1->pendingDeleteStatements());
}

void TfrmBaseUnitMb::removeTemplate(const QString& code) { ut::remove(code); }

void TfrmBaseUnitMb::linesShown(const QList<QSqlRecord>& rows)
{
    for (int i = 0; i < rows.size(); ++i)
        AdvstGrid1->setText(i, "isBase", db::text(rows[i].value("isBase")) == QLatin1String("1") ? kBaseMark : QString());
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

void TfrmBaseUnitMb::unitTyped(int line)
{
    const QList<ut::Line> lines = gridLines();
    const int other = ut::lineWithUnit(lines, lines.value(line).unit, line);
    if (line < 0 || other < 0) return;
    // The editor of the cell the cursor moved on to closes without moving again.
    AdvstGrid1->setCurrent(line, "unit");
    fill(line, "unit", QString());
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
    fill(line, "unit", unit);
}

void TfrmBaseUnitMb::toggleBase(int line)
{
    const bool on = AdvstGrid1->text(line, "isBase") != kBaseMark;
    m_filling = true;
    for (int i = 0; i < AdvstGrid1->lineCount(); ++i)
        AdvstGrid1->setText(i, "isBase", on && i == line ? kBaseMark : QString());
    m_filling = false;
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
