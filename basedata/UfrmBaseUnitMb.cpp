/*
 * Maintains templates that consist of a code, a name, a remark and a grid of unit lines, each with
 * a rate and a base mark. The constructor hands the descriptor and the functions of
 * basedata::unittemplates to the template base class, and the code here adds the behaviour of the
 * grid. Units arrive by typing, checked afterwards in unitTyped, or through PickUnit, and both
 * refuse a unit that another line has. These handlers write straight into m_lines, so they call
 * linesChanged before the grid can show the result.
 */
#include "basedata/UfrmBaseUnitMb.h"
#include "platform/ui/Later.h"
#include "core/RightsOpener.h"
#include "basedata/UfrmBPartQ.h"
#include "core/WindowRegistry.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/Msg.h"
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSplitter>

namespace ut = basedata::unittemplates;
using core::EditState;
using Line = ut::Line;
using Lines = ui::TypedLines<Line>;

namespace {
const QString kBaseMark = QStringLiteral("√");

// Columns are taken by position, so the order of lineColumns in descriptor() has to stay unit,
// rate, base mark.
Lines::Columns lineColumns(const QList<GridColumn>& grid)
{
    ui::LineColumn<Line> rate = ui::numberColumn<Line>(grid.at(1), &Line::hsl, [](Fixed f) { return f.format("0.####"); });
    // A line without a unit shows no rate until one is typed.
    rate.show = [](const Line& l) { return l.unit.trimmed().isEmpty() && l.hsl.isZero() ? QString() : l.hsl.format("0.####"); };
    // A rate is never negative: a minus is refused aloud, never dropped into another rate.
    const auto take = ui::takeNumber<Line>([](Line& l, Fixed v) { l.hsl = v; });
    // The sign is tested before anything is stored: typing -2 returns the refusal and leaves hsl
    // as it was. Text that is no number goes on to the usual take.
    rate.take = [take](Line& l, const QString& t) -> QString {
        if (const auto v = ui::typedNumber(t); v && *v < Fixed(0)) return QStringLiteral("不能输入负数！");
        return take(l, t);
    };
    // The base mark gets a show function but no take, in keeping with its readOnly flag;
    // toggleBase changes it.
    return {ui::textColumn<Line>(grid.at(0), &Line::unit), rate,
            {.grid = grid.at(2), .show = [](const Line& l) { return l.base ? kBaseMark : QString(); }}};
}
}

// Static because the constructor calls it while initializing the base class, before the members of
// this class exist.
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

// The base class is built first, so its edit fields can be copied here; both names then lead to
// the same widget.
TfrmBaseUnitMb::TfrmBaseUnitMb(QWidget* parent)
    : TTemplateFormOf(descriptor(),
                      {.listStatement = ut::listStatement,
                       .lines = ut::lines,
                       .lineOf = ut::lineOf,
                       .proposeCode = ut::proposeCode,
                       .columns = lineColumns,
                       .check = ut::checkSave,
                       .save = ut::save,
                       .remove = ut::remove},
                      parent),
      Edit1(m_code), Edit2(m_name), Edit3(m_remark), CheckBox2(m_status)
{
    // Keys reach the grid itself and mouse events its viewport, so the filter sits on both and
    // eventFilter tells them apart by the object.
    AdvstGrid1->installEventFilter(this);
    AdvstGrid1->viewport()->installEventFilter(this);
    // Enter on a unit cell still empty offers the units, then moves on.
    AdvstGrid1->setEnterHandler([this](int line, const QString& field, bool fromEditor) {
        if (!fromEditor && m_state != EditState::Browse && field == QLatin1String("unit")
            && m_lines.value(line).unit.trimmed().isEmpty())
            PickUnit();
        // False leaves the Enter key to the grid, whether or not a unit was picked.
        return false;
    });
    connect(AdvstGrid1, &LineGrid::cellChanged, this, [this](int line, const QString& field) {
        if (m_filling || field != QLatin1String("unit")) return;
        // After the editor has closed and the cursor moved on.
        ui::later(this, [this, line] { unitTyped(line); });
    });
    // A click on the rate or base cell of a last line that has a unit adds an empty line below:
    // with 3 lines last is 2 and the new count is 4.
    connect(AdvstGrid1, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        const int last = AdvstGrid1->lineCount() - 1;
        const QString field = AdvstGrid1->fieldOf(index.column());
        if (m_state != EditState::Browse && index.row() == last && (field == "hsl" || field == "isBase")
            && !m_lines.value(last).unit.trimmed().isEmpty())
            AdvstGrid1->setLineCount(last + 2);
    });

    body()->setStretchFactor(0, 2);
    body()->setStretchFactor(1, 3);
    start();
}


// Runs deferred, so the lines may have changed since the edit and the index is tested again. Until
// that test, value(line) gives an empty line for an index out of range.
void TfrmBaseUnitMb::unitTyped(int line)
{
    const int other = ut::lineWithUnit(m_lines, m_lines.value(line).unit, line);
    if (line < 0 || line >= m_lines.size() || other < 0) return;
    // The editor of the cell the cursor moved on to closes without moving again.
    AdvstGrid1->setCurrent(line, "unit");
    m_lines[line].unit.clear();
    AdvstGrid1->linesChanged();
    refuse(QStringLiteral("该单位 已经输入数据,请输入下一条数据"), AdvstGrid1);
    AdvstGrid1->setCurrent(other, "unit");
}

// Works on the current line, and only with the cursor in the unit column. The state is not tested
// here: the Enter handler and eventFilter rule out Browse before they call.
void TfrmBaseUnitMb::PickUnit()
{
    const int line = AdvstGrid1->currentLine();
    if (line < 0 || line >= m_lines.size() || AdvstGrid1->currentField() != QLatin1String("unit")) return;
    auto q = std::make_unique<TfrmBPartQ>(this);
    q->ChooseTitle = QStringLiteral("单位选择");
    q->TableName = "BaseUnit";
    q->CodeField = "codeno";
    q->NameField = "codename";
    q->ExtraWhere = SqlFragment("status='0'");
    q->Edtname->setText(m_lines[line].unit.trimmed());
    ui::execDialog(q.get());
    if (!q->Picked || q->Edit1->text().trimmed().isEmpty()) return;
    const QString unit = db::text(q->value("codename"));
    // Tested before the line is written, so a duplicate leaves the old unit standing; unitTyped
    // has to clear its text because there it is already stored.
    const int other = ut::lineWithUnit(m_lines, unit, line);
    if (other >= 0) {
        refuse("单位" + m_lines[other].unit + "与第" + QString::number(other + 1) + "行重复", AdvstGrid1);
        AdvstGrid1->setCurrent(other, "unit");
        return;
    }
    m_lines[line].unit = unit;
    AdvstGrid1->linesChanged();
}

void TfrmBaseUnitMb::toggleBase(int line)
{
    if (line < 0 || line >= m_lines.size()) return;
    const bool on = !m_lines[line].base;
    for (int i = 0; i < m_lines.size(); ++i) m_lines[i].base = on && i == line;
    AdvstGrid1->linesChanged();
}

// Double clicks open the unit chooser or move the base mark outside Browse, while in Browse the
// editing keys are swallowed. Events of other objects go to the base class.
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
        // Qt reports the main key as Key_Return and the one on the number pad as Key_Enter, so
        // both are tested.
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // While browsing the lines are only looked at.
        if (browsing) return enter || key == Qt::Key_Delete || key == Qt::Key_Insert;
    }
    // False lets the grid handle the event itself, so arrow keys still move the cursor in Browse.
    return false;
}

QR_REGISTER_WINDOW(TfrmBaseUnitMb, Mdi);
// Its "单位维护" works under the rights this window works under.
QR_WINDOW_RIGHTS_FROM(TfrmBaseUnit, TfrmBaseUnitMb);
