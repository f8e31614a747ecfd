/*
 * Collects goods and numbers of tags in a grid and passes them with a label template on to
 * printing or preview; the template can also be opened for design. Codes enter m_lines by typing,
 * completed in codeEntered, or from the goods chooser through AddGoodsLines and addPickedGoods,
 * and both ways refuse a code another line has. The label dialog fills the two read-only head
 * fields, one of which names the template. The grid reads the same m_lines through m_source, so
 * code that changes them directly calls linesChanged afterwards.
 */
#include "basedata/UfrmPrintTag.h"
#include "platform/ui/Later.h"
#include "core/RightsOpener.h"
#include "basedata/UFrmDP_BQ.h"
#include "core/Pickers.h"
#include "core/Session.h"
#include "core/WindowRegistry.h"
#include "families/frame/FormFrame.h"
#include "families/frame/FrameRights.h"
#include "platform/db/Fixed.h"
#include "platform/ui/Layout.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/Msg.h"
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace ht = basedata::hangtags;
using Line = ht::TagLine;
using Lines = ui::TypedLines<Line>;

namespace {
// Used for binding the actions and in mayPrint(), so both ask for the same right.
constexpr int kPrintRight = 6;

// The goods of an item into the line, its code as the item has it.
void takeGoods(Line& l, const ht::Goods& g)
{
    // num is not touched, so a line given another code keeps the number of tags already typed.
    l.matno = g.matno;
    l.matname = g.matname;
    l.gg = g.gg;
    l.colorid = g.colorid;
    l.unit = g.unit;
    l.yy = g.yy;
    l.season = g.season;
    l.price = g.price;
}

// A number of a line; a line without a code shows none that is 0.
ui::LineColumn<Line> number(GridColumn g, Fixed Line::*member, QString format)
{
    // Only show is replaced; numberColumn still supplies the rest. A line with a code shows a
    // price of 0 as a number, and a number typed on a line without a code is shown as well.
    ui::LineColumn<Line> c = ui::numberColumn<Line>(g, member, [format](Fixed f) { return f.format(format); });
    c.show = [member, format](const Line& l) {
        return l.matno.trimmed().isEmpty() && (l.*member).isZero() ? QString() : (l.*member).format(format);
    };
    return c;
}

// The number format is read from the session and copied into the columns when the window is built,
// so an open window keeps the format it started with.
Lines::Columns lineColumns()
{
    auto text = [](GridColumn g, QString Line::*m) { return ui::textColumn<Line>(g, m); };
    // A number of tags is never negative: a minus is refused aloud.
    ui::LineColumn<Line> num = number({.field = "num", .title = "数量", .kind = GridColumn::Integer,
                                       .format = core::session().SysSet.NumFmt, .footer = GridColumn::Sum,
                                       .noMinus = true},
                                      &Line::num, core::session().SysSet.NumFmt);
    // The user types only the code and the number; the other columns are read-only because
    // takeGoods fills them from the goods found.
    return {text({.field = "matno", .title = "编码", .width = 110, .keyKind = 20}, &Line::matno),
            text({.field = "matname", .title = "名称", .width = 180, .readOnly = true, .footer = GridColumn::Count},
                 &Line::matname),
            text({.field = "gg", .title = "规格", .width = 100, .readOnly = true}, &Line::gg),
            text({.field = "colorid", .title = "颜色", .visible = false, .readOnly = true}, &Line::colorid),
            text({.field = "unit", .title = "单位", .width = 60, .readOnly = true}, &Line::unit),
            text({.field = "yy", .title = "年份", .visible = false, .readOnly = true}, &Line::yy),
            text({.field = "season", .title = "季节", .visible = false, .readOnly = true}, &Line::season),
            number({.field = "price", .title = "单价", .kind = GridColumn::Number, .format = "0.####", .readOnly = true},
                   &Line::price, "0.####"),
            num};
}
}

TfrmPrintTag::TfrmPrintTag(QWidget* parent) : QWidget(parent)
{
    const QString caption = QStringLiteral("吊牌打印");
    setWindowTitle(caption);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    const FormFrame frame = addFormFrame(this, outer, caption);
    auto tool = [&](const char* name, const QString& text) {
        auto* b = new QToolButton(frame.ToolBar1);
        b->setObjectName(name);
        b->setText(text);
        b->setAutoRaise(true);
        frame.ToolBar1->addWidget(b);
        return b;
    };
    Tbtn_bq = tool("Tbtn_bq", QStringLiteral("标签"));
    SpeedButtonprint = tool("SpeedButtonprint", QStringLiteral(" 打印 "));
    // Splits the button: its main part prints at once and the arrow opens the menu.
    SpeedButtonprint->setPopupMode(QToolButton::MenuButtonPopup);
    auto* printMenu = new QMenu(SpeedButtonprint);
    auto entry = [&](QMenu* menu, const char* name, const QString& text, auto handler) {
        QAction* a = menu->addAction(text);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    // Printing, its preview and the template design all need the print right.
    for (QAction* a : {entry(printMenu, "N_Print", QStringLiteral("打印"), [this] { PrintTags(devices::LabelMode::Print); }),
                       entry(printMenu, "N_Preview", QStringLiteral("打印预览"), [this] { PrintTags(devices::LabelMode::Preview); }),
                       entry(printMenu, "N_Design", QStringLiteral("格式设计"), [this] { DesignTemplate(); })})
        windowRights(this)->bind(a, kPrintRight);
    SpeedButtonprint->setMenu(printMenu);
    frame.ToolBar1->addSeparator();
    QToolButton* exit = tool("SpeedButtonExit", QStringLiteral(" 退出 "));
    connect(Tbtn_bq, &QToolButton::clicked, this, &TfrmPrintTag::Tbtn_bqClick);
    // Unlike the menu entries, the button is not bound to the print right; PrintTags() asks
    // mayPrint() itself.
    connect(SpeedButtonprint, &QToolButton::clicked, this, [this] { PrintTags(devices::LabelMode::Print); });
    connect(exit, &QToolButton::clicked, this, [this] { exitForm(this); });

    auto* head = new QWidget(this);
    head->setObjectName("Panel1");
    auto* headLay = new QHBoxLayout(head);
    auto edit = [&](const QString& label, const char* name) {
        auto* e = new QLineEdit(head);
        e->setObjectName(name);
        e->setReadOnly(true);
        auto* l = new QLabel(label, head);
        l->setBuddy(e);
        headLay->addWidget(l);
        headLay->addWidget(e, 1);
        return e;
    };
    Edt_qdname = edit(QStringLiteral("标签名："), "Edt_qdname");
    Edt_wjmc = edit(QStringLiteral("模板名："), "Edt_wjmc");
    // The field is read-only, so a double click is free to open the label dialog, which
    // eventFilter does.
    Edt_qdname->installEventFilter(this);
    outer->addWidget(head);

    AdvstGrid1 = new LineGrid(this);
    AdvstGrid1->setObjectName("AdvstGrid1");
    // m_source keeps a pointer to m_lines and the grid gets a plain pointer to m_source. The
    // window stays the owner of both, which is why the destructor has to detach the grid.
    m_source = std::make_unique<Lines>(&m_lines, lineColumns());
    AdvstGrid1->setTypedLines(m_source.get());
    AdvstGrid1->setFirstField("matno");
    AdvstGrid1->setAutoNewLine(false);
    AdvstGrid1->setInsertOffset(core::session().SysSet.InsertOffset);
    AdvstGrid1->setWidthKey(metaObject()->className());
    AdvstGrid1->setFooterVisible(true);
    GridColWidths(AdvstGrid1, 3, metaObject()->className());
    GridColWidths(AdvstGrid1, 11, metaObject()->className());
    AdvstGrid1->installEventFilter(this);
    AdvstGrid1->viewport()->installEventFilter(this);
    // Enter on a goods code (not one just typed, which was looked up) opens the goods chooser.
    AdvstGrid1->setEnterHandler([this](int, const QString& field, bool fromEditor) {
        // False hands Enter back to the grid, also when no goods chooser has been provided.
        if (fromEditor || field != QLatin1String("matno") || !core::providedPicker<core::GoodsMultiPick>()) return false;
        AddGoodsLines();
        return true;
    });
    AdvstGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The job's lines are there only to be printed: without the print right they stay as they are.
    auto lineAction = [&](const char* name, const QString& text, auto handler) {
        auto* a = new QAction(text, AdvstGrid1);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, handler);
        AdvstGrid1->addAction(a);
        windowRights(this)->bind(a, kPrintRight);
    };
    lineAction("N_InsertLine", QStringLiteral("插入当前行"), [this] {
        // A negative current line means there is none; the new line then goes to the top.
        AdvstGrid1->insertLines(std::max(0, AdvstGrid1->currentLine()), 1);
    });
    lineAction("N_InsertNext", QStringLiteral("插入下一行"), [this] {
        // Below the last line there is nothing to insert before, so the grid is lengthened
        // instead: with 4 lines and the cursor on index 3, next is 4 and the count becomes 5.
        const int next = AdvstGrid1->currentLine() + 1;
        if (next >= AdvstGrid1->lineCount()) AdvstGrid1->setLineCount(next + 1);
        else AdvstGrid1->insertLines(next, 1);
        AdvstGrid1->setCurrent(next, AdvstGrid1->currentField());
    });
    lineAction("N_DeleteLine", QStringLiteral("删除当前行"), [this] { AdvstGrid1->deleteKey(); });
    outer->addWidget(AdvstGrid1, 1);

    connect(AdvstGrid1, &LineGrid::cellChanged, this, [this](int line, const QString& field) {
        if (field == QLatin1String("matno")) codeEntered(line);
    });
    // A click on a last line that has a code adds an empty one below it: last + 2 is one more than
    // the present count.
    connect(AdvstGrid1, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        const int last = AdvstGrid1->lineCount() - 1;
        if (index.row() == last && !m_lines.value(last).matno.isEmpty()) AdvstGrid1->setLineCount(last + 2);
    });
    resize(900, 560);
}

// The grid outlives the lines: an editor still open commits into its own cells.
TfrmPrintTag::~TfrmPrintTag() { AdvstGrid1->dropTypedLines(); }

// Returns a copy in which each line carries its row index, so that an outcome of printing can
// point back to a row of the grid. m_lines stays unchanged.
QList<ht::TagLine> TfrmPrintTag::tagLines() const
{
    QList<ht::TagLine> out = m_lines;
    for (int i = 0; i < out.size(); ++i) out[i].line = i;
    return out;
}

// Finds the first line other than the given one with the same code, ignoring case and outer
// spaces, so "ab1 " equals "AB1"; -1 means none. A blank code matches nothing, so several empty
// lines may stand side by side.
int TfrmPrintTag::lineWithCode(const QString& code, int line) const
{
    for (int i = 0; i < m_lines.size() && !code.trimmed().isEmpty(); ++i)
        if (i != line && m_lines[i].matno.trimmed().compare(code.trimmed(), Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// Completes a line from its code. The test for a duplicate comes before the lookup, so a repeated
// code is never fetched and its line is cleared later by refuseCode().
void TfrmPrintTag::codeEntered(int line)
{
    if (line < 0 || line >= m_lines.size()) return;
    const QString code = m_lines[line].matno;
    if (const int other = lineWithCode(code, line); other >= 0) {
        // Once the editor has closed and the cursor moved on.
        ui::later(this, [this, line, other] { refuseCode(line, other); });
        return;
    }
    // Stays empty for a blank code, for one not found and after a database error. In all three
    // cases the line gets a Goods with only the code set, which removes the name and other details
    // of the goods it had before.
    std::optional<ht::Goods> g;
    try {
        if (!code.isEmpty()) g = ht::goods(code);
    } catch (const db::DbError& e) {
        ui::error(e.message());
    }
    // A code that finds no goods keeps its text and shows a price of 0.
    takeGoods(m_lines[line], g.value_or(ht::Goods{.matno = code}));
    AdvstGrid1->linesChanged();
}

// Runs after the event that found the duplicate, so both indexes are tested against the size
// again. Neither can be negative, as codeEntered() has made sure of that.
void TfrmPrintTag::refuseCode(int line, int other)
{
    if (line >= m_lines.size() || other >= m_lines.size()) return;
    // The editor the cursor moved on to closes without moving again.
    AdvstGrid1->setCurrent(line, "matno");
    // Clears the goods fields including the code, before the message appears and the cursor goes
    // to the line that keeps the code.
    takeGoods(m_lines[line], {});
    AdvstGrid1->linesChanged();
    ui::message(QStringLiteral("该 商品编号 已存在,请输入下一条数据"), QStringLiteral("提示框"), ui::Icon::Warning);
    AdvstGrid1->setCurrent(other, "matno");
}

// Cancelling or an empty choice leaves both fields as they were. Printing and design read
// Edt_wjmc; Edt_qdname only shows the user which label was chosen.
void TfrmPrintTag::Tbtn_bqClick()
{
    TFrmDP_BQ d(this);
    // Has to come before the dialog runs, so that it opens with the rights id of this window.
    inheritRights(&d, windowRights(this)->rightsId());
    ui::execDialog(&d);
    if (!d.Picked || d.Edit1->text().trimmed().isEmpty()) return;
    Edt_qdname->setText(d.Edt_qdname->text());
    Edt_wjmc->setText(d.Edit1->text());
}

// An empty message shows nothing. plain chooses an ordinary notice over a warning, which
// PrintTags() does when there is no template.
void TfrmPrintTag::showOutcome(const QString& message, bool plain)
{
    if (message.isEmpty()) return;
    if (plain) ui::info(message);
    else ui::message(message, QStringLiteral("提示框"), ui::Icon::Warning);
}

// True as well while no rights have been applied to the window; after that the print right
// decides. The cast is there because this method is const and windowRights is given a plain widget
// pointer.
bool TfrmPrintTag::mayPrint() const
{
    WindowRights* r = windowRights(const_cast<TfrmPrintTag*>(this));
    return !r->applied() || r->granted(kPrintRight);
}

void TfrmPrintTag::PrintTags(devices::LabelMode mode)
{
    if (!mayPrint()) return;
    // The label program and the printer are waited for: a few seconds for a large job.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ht::Outcome o = ht::print(tagLines(), Edt_wjmc->text(), mode);
    // Restored before any message is shown, so that the user does not answer it under a wait
    // cursor.
    QApplication::restoreOverrideCursor();
    // The line comes from the index set in tagLines(); the cursor goes there first, so the row is
    // already current when the message appears.
    if (o.kind == ht::Outcome::MissingName) AdvstGrid1->setCurrent(o.line, "matno");
    showOutcome(o.message, o.kind == ht::Outcome::NoTemplate);
}

void TfrmPrintTag::DesignTemplate()
{
    if (!mayPrint()) return;
    // A result with a value is the text of a failure; without one there is nothing to show.
    if (const auto failed = ht::design(Edt_wjmc->text())) showOutcome(*failed, false);
}

void TfrmPrintTag::AddGoodsLines()
{
    const int start = std::max(0, AdvstGrid1->currentLine());
    const auto picked =
        core::pick(core::GoodsMultiPick{.mode = QStringLiteral("matlb"), .text = m_lines.value(start).matno.trimmed()}, this);
    if (!picked) return;
    // All codes are looked up before any line is changed, so a database error halfway leaves the
    // grid as it was. A code without goods is still passed on, with only its code.
    QList<ht::Goods> goods;
    try {
        for (const QString& code : picked->codes) goods << ht::goods(code).value_or(ht::Goods{.matno = code});
    } catch (const db::DbError& e) {
        ui::error(e.message());
        return;
    }
    addPickedGoods(goods);
}

void TfrmPrintTag::addPickedGoods(const QList<ht::Goods>& picks)
{
    int line = std::max(0, AdvstGrid1->currentLine());
    const int first = line;
    for (const ht::Goods& p : picks) {
        const QString code = p.matno.trimmed();
        if (code.isEmpty()) continue;
        // The target line is left out of the search, so picking the code it already has is
        // accepted. A code that occurs twice among the picks is caught too, since the first is in
        // m_lines by then. Picks placed before the duplicate stay, the rest are dropped, and the
        // grid is refreshed before the message so that it shows them.
        if (const int other = lineWithCode(code, line); other >= 0) {
            AdvstGrid1->linesChanged();
            ui::message("\"商品编码\"" + m_lines[other].matno + "与第" + QString::number(other + 1) + "行重复",
                        QStringLiteral("提示框"), ui::Icon::Warning);
            AdvstGrid1->setCurrent(other, "matno");
            return;
        }
        // Adds an empty line when the last one has a code, then makes sure the target row exists:
        // in a list without lines the first pick needs a size of 1.
        if (!m_lines.isEmpty() && !m_lines.last().matno.isEmpty()) m_lines << Line{};
        if (line >= m_lines.size()) m_lines.resize(line + 1);
        takeGoods(m_lines[line], p);
        // Replaces the code takeGoods has just copied with the trimmed one that was tested for
        // duplicates.
        m_lines[line].matno = code;
        ++line;
    }
    AdvstGrid1->linesChanged();
    // The number of tags is what remains to be typed, so the cursor goes to that cell in the first
    // line filled.
    AdvstGrid1->setCurrent(first, "num");
}

void TfrmPrintTag::closeEvent(QCloseEvent* e) { closeRecordForm(this, e, false); }

bool TfrmPrintTag::eventFilter(QObject* o, QEvent* e)
{
    if (o == Edt_qdname && e->type() == QEvent::MouseButtonDblClick) {
        Tbtn_bqClick();
        return true;
    }
    // Edt_qdname has its filter before the grid is created, so an event may come in while there is
    // no grid yet.
    if (!AdvstGrid1 || !core::providedPicker<core::GoodsMultiPick>()) return QWidget::eventFilter(o, e);
    if (o == AdvstGrid1->viewport() && e->type() == QEvent::MouseButtonDblClick) {
        const QModelIndex index = AdvstGrid1->indexAt(static_cast<QMouseEvent*>(e)->position().toPoint());
        // A double click in another column is left to the grid.
        if (AdvstGrid1->fieldOf(index.column()) == QLatin1String("matno")) {
            AdvstGrid1->setCurrent(index.row(), "matno");
            AddGoodsLines();
            return true;
        }
    }
    // A key a cell editor leaves travels on to the grid; only the grid's own keys count here.
    if (o == AdvstGrid1 && e->type() == QEvent::KeyPress && !AdvstGrid1->viewport()->isAncestorOf(window()->focusWidget())) {
        // Insert and Delete reach the grid without passing through the bound menu actions, so the
        // right is asked for here too; true swallows the key.
        const int key = static_cast<QKeyEvent*>(e)->key();
        if ((key == Qt::Key_Insert || key == Qt::Key_Delete) && !mayPrint()) return true;
    }
    return QWidget::eventFilter(o, e);
}

QR_REGISTER_WINDOW(TfrmPrintTag, Mdi);
// The label dialog keeps the templates under the rights the hang tags work under.
QR_WINDOW_RIGHTS_FROM(TFrmDP_BQ, TfrmPrintTag);
