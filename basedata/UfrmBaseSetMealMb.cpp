/*
 * Edits set-meal templates: a header and goods lines kept in m_lines, which the grid shows through
 * typed columns. The template base form runs listing, checking, saving and removing through the
 * functions given to it in the constructor. A changed cell arrives in cellEdited, which looks up
 * goods, recomputes the line or works back from a typed amount. Code here that writes to m_lines
 * directly must call linesChanged afterwards so that the grid follows. Picked goods take the same
 * path as typed codes, through goodsEntered.
 */
#include "basedata/UfrmBaseSetMealMb.h"
#include "platform/ui/Later.h"
#include "core/Pickers.h"
#include "core/Session.h"
#include "core/WindowRegistry.h"
#include "families/goodsdoc/DocLookups.h"
#include "families/goodsdoc/LineMath.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/Msg.h"
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSplitter>
#include <stdexcept>

namespace sm = basedata::setmeals;
using core::EditState;
using Line = sm::Line;
using Lines = ui::TypedLines<Line>;

namespace {

// These two fix the second argument of fitsColumns so that number() can take either as a plain
// function pointer: true is for an amount typed by hand, false for the other figures.
bool fitsWorkedOut(const Line& l) { return sm::fitsColumns(l, false); }
bool fitsAmountTyped(const Line& l) { return sm::fitsColumns(l, true); }

// A number of a line; a line without goods shows none that is 0. A figure that would leave the
// line beyond its columns is refused as typed, the line unchanged.
enum class Range { Any, NotNegative, Percent };
ui::LineColumn<Line> number(const GridColumn& g, Fixed Line::*member, std::function<QString(Fixed)> format,
                            Range range = Range::Any, bool (*fits)(const Line&) = fitsWorkedOut)
{
    ui::LineColumn<Line> c = ui::numberColumn<Line>(g, member, format);
    // The member and the format are captured by value, because the column outlives this call.
    c.show = [member, format](const Line& l) {
        return !l.hasGoods() && (l.*member).isZero() ? QString() : format(l.*member);
    };
    // A price is never negative and a discount lies within 0-100: anything else is refused aloud.
    if (c.take) {
        // A column without a take function accepts no typing and must stay that way, so the range
        // check wraps only an existing one.
        auto within = goodsdoc::takeWithinColumns<Line>([member](Line& l, Fixed v) { l.*member = v; }, fits);
        c.take = [within, range](Line& l, const QString& t) -> QString {
            // The range is tested before the line is touched. For a percentage, -1 is refused as
            // negative and 101 as too large, while 0 and 100 both pass on to the column check.
            // Range::Any goes straight to that check.
            if (range != Range::Any) {
                const auto v = ui::typedNumber(t);
                if (!v) return ui::notANumber(t.trimmed());
                if (*v < Fixed(0)) return QStringLiteral("不能输入负数！");
                if (range == Range::Percent && *v > Fixed(100)) return QStringLiteral("折扣必须是0到100之间的数！");
            }
            return within(l, t);
        };
    }
    return c;
}

// The columns of the descriptor, each reading and writing its member of the line.
Lines::Columns lineColumns(const QList<GridColumn>& grid)
{
    // plain drops trailing zeros, cents always shows two decimals, and price reads the session's
    // format each time a cell is drawn.
    const auto plain = [](Fixed f) { return f.format("0.####"); };
    const auto cents = [](Fixed f) { return f.rounded(2).toString(2); };
    const auto price = [](Fixed f) { return f.format(core::session().SysSet.PriceFmt); };
    Lines::Columns out;
    for (const GridColumn& g : grid) {
        const QString f = g.field;
        // Each field name of the descriptor needs a branch here, otherwise the last one throws.
        // hsnum has no member of its own: the line works it out, so its column gets a show and a
        // number function but no take. almoney is the one figure checked with fitsAmountTyped.
        if (f == "matno") out << ui::textColumn<Line>(g, &Line::matno);
        else if (f == "matname") out << ui::textColumn<Line>(g, &Line::matname);
        else if (f == "gg") out << ui::textColumn<Line>(g, &Line::gg);
        else if (f == "colorid") out << ui::textColumn<Line>(g, &Line::colorid);
        else if (f == "zunit") out << ui::textColumn<Line>(g, &Line::zunit);
        else if (f == "unit") out << ui::textColumn<Line>(g, &Line::unit);
        else if (f == "remark") out << ui::textColumn<Line>(g, &Line::remark);
        else if (f == "hsl") out << number(g, &Line::hsl, plain);
        else if (f == "price") out << number(g, &Line::price, price, Range::NotNegative);
        else if (f == "discount") out << number(g, &Line::discount, plain, Range::Percent);
        else if (f == "num") out << number(g, &Line::num, plain);
        else if (f == "zkmoney") out << number(g, &Line::zkmoney, cents);
        else if (f == "almoney") out << number(g, &Line::almoney, cents, Range::Any, fitsAmountTyped);
        else if (f == "cbprice") out << number(g, &Line::cbprice, plain);
        else if (f == "hsnum")
            out << ui::LineColumn<Line>{
                .grid = g,
                .show = [plain](const Line& l) { return !l.hasGoods() && l.hsnum().isZero() ? QString() : plain(l.hsnum()); },
                .number = [](const Line& l) { return l.hsnum(); }};
        else throw std::logic_error("set meal: no member for column " + f.toStdString());
    }
    return out;
}

}

// Decimals and formats are copied from the session settings when the descriptor is built, so an
// open window keeps the column settings it started with. The field names under lineColumns must
// match those in the function of that name above.
TemplateFormDesc TfrmBaseSetMealMb::descriptor()
{
    const TSysSet& s = core::session().SysSet;
    return {.caption = "套餐组模板",
            .what = "套餐组",
            .edits = {.code = "Edt_Mbno", .name = "Edt_Mbname", .remark = "Edt_MbRemark", .status = "ckb_Status"},
            .listFields = {.code = "mbno", .name = "mbname", .remark = "mbremark", .status = "mbstatus"},
            .listColumns = {{.field = "mbno", .title = "编码", .width = 90, .footer = GridColumn::Count},
                            {.field = "mbname", .title = "名称", .width = 160},
                            {.field = "mbremark", .title = "备注", .visible = false},
                            {.field = "mbstatus", .title = "状态", .visible = false}},
            .lineColumns = {{.field = "matno", .title = "物料编号", .width = 90},
                            {.field = "matname", .title = "品名", .width = 130, .readOnly = true, .footer = GridColumn::Count},
                            {.field = "gg", .title = "规格", .width = 70, .readOnly = true},
                            {.field = "colorid", .title = "颜色", .width = 0, .visible = false, .readOnly = true},
                            {.field = "zunit", .title = "单位", .width = 50, .readOnly = true},
                            {.field = "unit", .title = "采购单位", .width = 60, .readOnly = true},
                            {.field = "hsl", .title = "换算率", .kind = GridColumn::Number, .decimals = 4,
                             .format = "0.####", .width = 60, .readOnly = true},
                            {.field = "price", .title = "单价", .kind = GridColumn::Number, .decimals = s.PriceDec,
                             .format = s.PriceFmt, .width = 70},
                            {.field = "discount", .title = "折扣%", .kind = GridColumn::Integer, .decimals = 0, .width = 50},
                            {.field = "num", .title = "数量", .kind = GridColumn::Number, .decimals = s.NumDec,
                             .format = "0.####", .width = 60, .footer = GridColumn::Sum},
                            {.field = "hsnum", .title = "换算数", .kind = GridColumn::Number, .decimals = 4,
                             .format = "0.####", .width = 60, .readOnly = true, .footer = GridColumn::Sum},
                            {.field = "zkmoney", .title = "折扣金额", .kind = GridColumn::Number, .decimals = 2,
                             .format = s.MoneyFmt, .width = 80, .readOnly = true, .footer = GridColumn::Sum},
                            {.field = "almoney", .title = "金额", .kind = GridColumn::Number, .decimals = s.MoneyDec,
                             .format = s.MoneyFmt, .width = 80, .footer = GridColumn::Sum},
                            {.field = "cbprice", .title = "成本价", .kind = GridColumn::Number, .decimals = s.PriceDec,
                             .width = 0, .visible = false, .readOnly = true},
                            {.field = "remark", .title = "备注", .width = 120}},
            .firstField = "matno",
            .lineTable = "BaseSetMealMb",
            .maintenance = {{.objectName = "N_BaseMats", .text = "商品维护", .windowClass = "TfrmBaseMats"}}};
}

// The named edits are second pointers to widgets the base form has already created, not widgets of
// their own. The save function drops the edit state, since sm::save works from the header, the
// lines and the pending deletes alone.
TfrmBaseSetMealMb::TfrmBaseSetMealMb(QWidget* parent)
    : TTemplateFormOf(descriptor(),
                      {.listStatement = sm::listStatement,
                       .lines = sm::lines,
                       .lineOf = sm::lineOf,
                       .proposeCode = sm::proposeCode,
                       .columns = lineColumns,
                       .check = sm::checkSave,
                       .save = [](EditState, const sm::Header& header, const QList<Line>& lines,
                                  const QList<db::Stmt>& pendingDeletes) { sm::save(header, lines, pendingDeletes); },
                       .remove = sm::remove},
                      parent),
      Edt_Mbno(m_code), Edt_Mbname(m_name), Edt_MbRemark(m_remark),
      ckb_Status(m_status), m_useCgUnit(core::session().UserMode.UseCgUnit)
{
    // Without purchase units a line is always in the goods' base unit.
    for (const char* f : {"unit", "hsl", "hsnum"}) AdvstGrid1->setColumnVisible(f, m_useCgUnit);
    // Both objects are watched because key presses are handled on the grid itself and double
    // clicks on its viewport.
    AdvstGrid1->installEventFilter(this);
    AdvstGrid1->viewport()->installEventFilter(this);
    connect(AdvstGrid1, &LineGrid::cellChanged, this, [this](int line, const QString& field) {
        // Changes signalled while m_filling is set start no lookup and no recalculation.
        if (m_filling) return;
        // A code is looked up as it is taken, so that the Enter that took it finds the goods.
        if (field == QLatin1String("matno")) {
            cellEdited(line, field);
            return;
        }
        // After the editor has closed and the cursor moved on.
        ui::later(this, [this, line, field] { cellEdited(line, field); });
    });
    AdvstGrid1->setEnterHandler([this](int line, const QString& field, bool) { return enterInCell(line, field); });
    // A figure typed on a line before its goods would go nowhere: its cells open once it has them.
    AdvstGrid1->lockFiguresWithout(
        [this](int line) { return line < 0 || line >= m_lines.size() || m_lines[line].hasGoods(); });
    connect(AdvstGrid1, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (m_state == EditState::Browse) return;
        const int last = AdvstGrid1->lineCount() - 1;
        const int codeColumn = AdvstGrid1->columnOf("matno");
        // A click to the right of the code on a line without goods is sent back to the code cell,
        // since the code has to come first. value() gives a default line when the row lies outside
        // m_lines, so the test needs no bounds check.
        if (index.column() > codeColumn && !m_lines.value(index.row()).hasGoods()) {
            AdvstGrid1->setCurrent(index.row(), "matno");
            return;
        }
        // Clicking past the code on the last line opens an empty one below it, provided the last
        // line has a code. With three lines last is 2 and the count becomes 4.
        if (index.row() == last && index.column() > codeColumn && m_lines.value(last).hasCode())
            AdvstGrid1->setLineCount(last + 2);
    });

    // Extra room is shared one part to the first pane and four parts to the second.
    body()->setStretchFactor(0, 1);
    body()->setStretchFactor(1, 4);
    // Comes last, when the column visibility, handlers and event filters are all in place.
    start();
}


// Sends an edit to the calculation it calls for. Price, discount and quantity lead forward to the
// amounts, a typed amount leads back to the price, and other fields need nothing.
void TfrmBaseSetMealMb::cellEdited(int line, const QString& field)
{
    // Most edits arrive here delayed, and the line may have gone by then.
    if (line < 0 || line >= m_lines.size()) return;
    if (field == QLatin1String("matno")) goodsEntered(line);
    else if (field == QLatin1String("almoney")) amountEdited(line);
    else if (field == QLatin1String("price") || field == QLatin1String("discount") || field == QLatin1String("num")) {
        sm::recompute(m_lines[line]);
        AdvstGrid1->linesChanged();
    }
}

// Checks for a duplicate first, so a refused code costs no lookup. The line then loses both code
// and goods, and after the message the cursor moves to the line that already holds the goods. l
// refers into m_lines, so nothing here may resize the list while it is in use.
void TfrmBaseSetMealMb::goodsEntered(int line)
{
    Line& l = m_lines[line];
    const int other = sm::duplicateLine(m_lines, line, m_useCgUnit);
    if (other >= 0) {
        AdvstGrid1->setCurrent(line, "matno");
        l.matno.clear();
        sm::dropGoods(l);
        AdvstGrid1->linesChanged();
        refuse(QStringLiteral("该 商品编号-采购单位 已存在,请输入下一条数据"), AdvstGrid1);
        AdvstGrid1->setCurrent(other, "matno");
        return;
    }
    // g stays empty in three cases: the code is empty, the goods are not found, or the query fails
    // and its error has been shown. All three end in dropGoods, so a line never keeps the goods of
    // its previous code.
    std::optional<sm::Goods> g;
    try {
        if (l.hasCode()) g = sm::goods(l.matno);
    } catch (const db::DbError& e) {
        ui::error(e.message());
    }
    // Unknown goods, or goods outside the operator's categories, leave the line without any.
    if (g) sm::takeGoods(l, *g);
    else sm::dropGoods(l);
    AdvstGrid1->linesChanged();
}

// Works the price back from the typed amount, which cannot be done with a discount of 0. The grid
// is refreshed before the result is tested, so it shows the line as it stands even after a
// refusal; the cursor then goes to the discount to be corrected.
void TfrmBaseSetMealMb::amountEdited(int line)
{
    const bool taken = sm::takeAmount(m_lines[line]);
    AdvstGrid1->linesChanged();
    if (taken) return;
    refuse(QStringLiteral("折扣为0,不能由金额计算单价"), AdvstGrid1);
    AdvstGrid1->setCurrent(line, "discount");
}

// Writes the picked codes to consecutive lines from the current one, replacing what those lines
// held. Three codes picked on line index 2 fill 2, 3 and 4.
void TfrmBaseSetMealMb::AddGoodsLines()
{
    // Without a current line the index is negative and filling starts at the first line. The
    // chooser opens with the code already on that line, or with no text if the line does not exist
    // yet.
    const int start = std::max(0, AdvstGrid1->currentLine());
    const auto picked = core::pick(core::GoodsMultiPick{.mode = QStringLiteral("all"), .text = m_lines.value(start).matno.trimmed()}, this);
    if (!picked) return;
    int line = start;
    for (const QString& code : picked->codes) {
        if (line >= m_lines.size()) m_lines.resize(line + 1);
        // The duplicate test runs on a copy, so a refused code never reaches m_lines. Codes
        // entered before it stay, and those after it are not entered.
        QList<Line> probe = m_lines;
        probe[line].matno = code;
        if (const int other = sm::duplicateLine(probe, line, m_useCgUnit); other >= 0) {
            AdvstGrid1->linesChanged();
            refuse("\"材料编码\"" + code + "与第" + QString::number(other + 1) + "行重复", AdvstGrid1);
            AdvstGrid1->setCurrent(other, "matno");
            return;
        }
        m_lines[line].matno = code;
        goodsEntered(line);
        ++line;
    }
    AdvstGrid1->linesChanged();
    // line is now one past the last line filled: starting at 2 with three codes it is 5, and the
    // cursor goes to 4. The maximum keeps the cursor on the start line if no code was picked.
    AdvstGrid1->setCurrent(std::max(start, line - 1), "price");
}

// Returns true when the Enter has been dealt with here, which includes a chooser closed without a
// choice.
bool TfrmBaseSetMealMb::enterInCell(int line, const QString& field)
{
    if (m_state == EditState::Browse || line < 0 || line >= m_lines.size()) return false;
    if (field == QLatin1String("matno")) {
        // To the right on a line without goods, or down from the last line: the goods chooser.
        const bool right = AdvstGrid1->enterDirection() == LineGrid::EnterRight;
        // When Enter moves right, a line that has its goods is passed over. In the other direction
        // only the last line counts: with five lines that is index 4.
        const bool due = right ? !m_lines[line].hasGoods() : line == AdvstGrid1->lineCount() - 1;
        if (!due || !core::providedPicker<core::GoodsMultiPick>()) return false;
        AddGoodsLines();
        return true;
    }
    if (field == QLatin1String("remark") && !m_lines[line].remark.trimmed().isEmpty()) {
        try {
            // A text that matches no remark code gives an empty result and stays as typed. If the
            // lookup fails, the error is shown and the remark is left unchanged.
            const QString text = goodsdoc::remarkText(m_lines[line].remark.trimmed());
            if (!text.isEmpty()) {
                m_lines[line].remark = text;
                AdvstGrid1->linesChanged();
            }
        } catch (const db::DbError& e) {
            ui::error(e.message());
            return true;
        }
    }
    return false;
}

bool TfrmBaseSetMealMb::eventFilter(QObject* o, QEvent* e)
{
    // Events of other objects, and those arriving before the grid exists, go to the base form. The
    // grid's own events are decided below and do not reach the base filter.
    if (!AdvstGrid1 || (o != AdvstGrid1 && o != AdvstGrid1->viewport())) return TBaseDataForm::eventFilter(o, e);
    const bool browsing = m_state == EditState::Browse;
    if (o == AdvstGrid1->viewport() && e->type() == QEvent::MouseButtonDblClick && !browsing) {
        const QModelIndex index = AdvstGrid1->indexAt(static_cast<QMouseEvent*>(e)->position().toPoint());
        const QString field = AdvstGrid1->fieldOf(index.column());
        if ((field == QLatin1String("matno") || field == QLatin1String("matname"))
            && core::providedPicker<core::GoodsMultiPick>()) {
            // AddGoodsLines fills from the current line, so the clicked row must become current
            // first.
            AdvstGrid1->setCurrent(index.row(), "matno");
            AddGoodsLines();
            return true;
        }
    }
    // An open cell editor is a child of the viewport. While it has the focus, its keys are left
    // alone.
    if (o == AdvstGrid1 && e->type() == QEvent::KeyPress && !AdvstGrid1->viewport()->isAncestorOf(window()->focusWidget())) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // While browsing the lines are only looked at.
        if (browsing) return enter || key == Qt::Key_Delete || key == Qt::Key_Insert;
    }
    return false;
}

QR_REGISTER_WINDOW(TfrmBaseSetMealMb, Mdi);
