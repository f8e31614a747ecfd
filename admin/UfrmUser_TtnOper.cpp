/*
 * Shows the button rights of one operator as a grid of ticks, one row per entry and one column per
 * right, and stores the edited ticks. Choosing or pasting an operator loads rows into m_rows and
 * rebuilds the grid. From then on edits live only in the cell texts, and the save turns those
 * texts back into rights strings. Because a right's place in such a string is not its grid column,
 * loading, defaults and saving all translate through columnOf().
 */
#include "admin/UfrmUser_TtnOper.h"
#include "admin/DeptOperatorList.h"
#include "core/Session.h"
#include "core/WindowHost.h"
#include "core/WindowRegistry.h"
#include "core/powerCK.h"
#include "families/frame/FormFrame.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ResultGrid.h"
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace rt = admin::rights;

namespace {
// The cell text is the state itself: loading, toggling, defaults and saving all use this one
// string, so a cell with different text counts as not granted.
const QString Tick = QStringLiteral("√");
// Columns 0 to 3 hold order, row number, code and name. The 18 - 4 = 14 columns left must match
// the 14 entries of shownRights, and titles needs 18 entries, since loops index both arrays by
// these constants.
constexpr int FirstRight = 4;
constexpr int Columns = 18;
// Grid columns 4..17 and the right each shows (by name, as PowerColumns() spells it).
const char* const shownRights[] = {"AddNo",    "UpdateNO", "DelNO",   "CheckNO",    "NoCheckNo",    "PrintNo", "TallyNo",
                                   "APriceNo", "GaiDanNo", "GaiDelNo", "GaicheckNo", "GaiUncheckNo", "AQueryNo", "ADeptNo"};
const char* const titles[] = {"",     "序号", "编码", "窗体名", "增加", "修改", "删除",   "审核",     "反审",
                              "打印", "记账", "单价", "改单",   "删除", "审核", "反审核", "查询他人", "分部门"};
QString directionText(const QString& dir) { return QStringLiteral("注：F2切换回车方向,当前方向为：") + dir; }
}

// Matches by name, not by position, so the order of PowerColumns() may differ from that of the
// grid. A right named "DelNO" is entry 2 of shownRights and lands in column 4 + 2 = 6. An index
// outside the list yields an empty name, which matches nothing and gives -1.
int TfrmUser_TtnOper::columnOf(int rightIndex)
{
    const QString name = PowerColumns().value(rightIndex);
    for (int i = 0; i < Columns - FirstRight; ++i)
        if (name.compare(QLatin1String(shownRights[i]), Qt::CaseInsensitive) == 0) return FirstRight + i;
    return -1;
}

TfrmUser_TtnOper::TfrmUser_TtnOper(QWidget* parent) : QWidget(parent)
{
    operators = new DeptOperatorList(this, QStringLiteral("复制"), QStringLiteral("粘贴"));
    const RightsLayout lay = layOutRightsWindow(this, QStringLiteral("操作员按钮权限"), operators, 4);
    BitBtnSave = lay.save;
    BitBtnExit = lay.exit;
    m_panel3 = lay.status;
    stringGrid1 = new QTableWidget(0, Columns, this);
    stringGrid1->setObjectName("stringGrid1");
    stringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    stringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    stringGrid1->verticalHeader()->setVisible(false);
    for (int c = 0; c < Columns; ++c) {
        auto* head = new QTableWidgetItem(QString::fromUtf8(titles[c]));
        // The group of a right (buttons, then data) shows as the title's tip.
        if (c >= FirstRight) head->setToolTip(c >= 12 ? QStringLiteral("数据权限") : QStringLiteral("按钮权限"));
        stringGrid1->setHorizontalHeaderItem(c, head);
    }
    // Every title shows whole: a column is as wide as its title needs, at least its design width.
    const QFontMetrics titleFont(stringGrid1->horizontalHeader()->font());
    const int pad = 2 * stringGrid1->style()->pixelMetric(QStyle::PM_HeaderMargin) + 12;
    // Column 0 is left out because it is hidden below.
    for (int c = 1; c < Columns; ++c) {
        const int design = c == 1 ? 40 : c == 3 ? 140 : c >= FirstRight ? 50 : 80;
        stringGrid1->setColumnWidth(c, std::max(design, titleFont.horizontalAdvance(QString::fromUtf8(titles[c])) + pad));
    }
    // Saved widths over the design ones; the four columns stay hidden whatever was saved.
    GridColWidths(stringGrid1, 3, metaObject()->className());
    // The hidden right columns 13 to 15 still get cells and are read back by shownRows(), so their
    // loaded values survive a save although nobody sees them.
    for (int c : {0, 13, 14, 15}) stringGrid1->setColumnHidden(c, true);
    // The table has the focus while ticks are edited and would handle Enter and Space itself, so
    // its keys are caught before they reach it.
    stringGrid1->installEventFilter(this);
    connect(stringGrid1, &QTableWidget::cellDoubleClicked, this, &TfrmUser_TtnOper::toggle);
    lay.part->addWidget(stringGrid1);

    BitBtnDefault = new QPushButton(QStringLiteral("默认值"), this);
    BitBtnDefault->setObjectName("BitBtnDefault");
    lay.buttons->insertWidget(1, BitBtnDefault);

    Lbl_fx = new QLabel(QStringLiteral("向右"), this);
    Lbl_fx->setObjectName("Lbl_fx");
    // The hidden label is the store of the Enter direction; the status text only repeats it.
    Lbl_fx->setVisible(false);
    m_panel3->setText(directionText(Lbl_fx->text()));

    // Connected before fill() at the end, so that a choice signalled while the list fills already
    // reaches showRights().
    connect(operators, &DeptOperatorList::operatorChosen, this, [this](const QString& c) { showRights(c); });
    // Paste shows the source's rights under the current operator; nothing is stored until the
    // save.
    connect(operators, &DeptOperatorList::pasteRequested, this,
            [this](const QString& source) { showRights(operators->currentOperator(), source); });
    connect(BitBtnDefault, &QPushButton::clicked, this, &TfrmUser_TtnOper::BitBtnDefaultClick);
    connect(BitBtnSave, &QPushButton::clicked, this, &TfrmUser_TtnOper::BitBtnSaveClick);
    resize(1100, 600);
    operators->fill();
}

QString TfrmUser_TtnOper::statusText() const { return m_panel3->text(); }

// Replaces m_rows and the grid together, because row r of one must stay row r of the other. An
// empty code clears both. Edits not yet saved are dropped.
void TfrmUser_TtnOper::showRights(const QString& code, const QString& source)
{
    m_rows = code.isEmpty() ? QList<rt::ButtonRow>{} : rt::loadButtons(code, source);
    stringGrid1->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        const rt::ButtonRow& row = m_rows[r];
        const QStringList fixed{QString::number(row.ord), QString::number(r + 1), row.sn, row.name};
        for (int c = 0; c < fixed.size(); ++c) {
            auto* item = new QTableWidgetItem(fixed[c]);
            if (c == 1) item->setTextAlignment(Qt::AlignCenter);
            stringGrid1->setItem(r, c, item);
        }
        for (int i = 0; i < row.rights.size(); ++i) {
            const int c = columnOf(i);
            // A right without a column is not shown but stays in m_rows, from where shownRows()
            // carries it on.
            if (c < 0) continue;
            auto* item = new QTableWidgetItem(row.rights[i] == '1' ? Tick : QString());
            item->setTextAlignment(Qt::AlignCenter);
            stringGrid1->setItem(r, c, item);
        }
    }
}

// Starts from a copy of the loaded rows, so rights without a column keep their loaded value, and
// overwrites each shown right from its cell. A tick in column 6 sets the "DelNO" position to '1';
// an empty or missing cell sets '0'.
QList<rt::ButtonRow> TfrmUser_TtnOper::shownRows() const
{
    QList<rt::ButtonRow> out = m_rows;
    for (int r = 0; r < out.size(); ++r)
        for (int i = 0; i < out[r].rights.size(); ++i)
            if (const int c = columnOf(i); c >= 0)
                out[r].rights[i] = stringGrid1->item(r, c) && stringGrid1->item(r, c)->text() == Tick ? '1' : '0';
    return out;
}

void TfrmUser_TtnOper::toggle(int row, int col)
{
    // Turns away the four fixed columns and the -1 that the table reports when no cell is current.
    if (row < 0 || col < FirstRight || col >= Columns) return;
    QTableWidgetItem* item = stringGrid1->item(row, col);
    if (item) item->setText(item->text() == Tick ? QString() : Tick);
}

// Puts the same default string on every row, hidden right columns included. Only the cells change,
// so reloading the operator without saving undoes it.
void TfrmUser_TtnOper::BitBtnDefaultClick()
{
    const QString d = rt::defaultRights(core::session().SwitchStr);
    for (int r = 0; r < m_rows.size(); ++r)
        for (int i = 0; i < d.size(); ++i)
            if (const int c = columnOf(i); c >= 0 && stringGrid1->item(r, c))
                stringGrid1->item(r, c)->setText(d[i] == '1' ? Tick : QString());
}

void TfrmUser_TtnOper::BitBtnSaveClick()
{
    const QString code = operators->currentOperator();
    if (code.isEmpty()) return;
    // Checked again at the moment of writing, against the logged-in user, before anything is sent
    // to the database.
    if (!rt::mayManage(core::session().CurrUser.Emp_Code, code)) {
        ui::message(rt::NotYours, QStringLiteral("提示框"), ui::Icon::Warning, ui::Buttons::Ok);
        return;
    }
    int changed = 0;
    try {
        changed = rt::saveButtons(code, shownRows());
    } catch (const db::DbError& e) {
        ui::message(e.message(), QStringLiteral("提示框"), ui::Icon::Warning, ui::Buttons::Ok);
        // The grid is not reloaded after a failure, so the ticks stay for another try.
        return;
    }
    ui::message(changed > 0 ? rt::Saved : rt::NothingChanged, QStringLiteral("提示"), ui::Icon::Warning, ui::Buttons::Ok);
    // A right the granter does not hold was kept back: show what is stored.
    showRights(code);
}

// The direction is kept as the label's text, and eventFilter() compares with the same two words;
// changing one here means changing it there.
void TfrmUser_TtnOper::switchDirection()
{
    Lbl_fx->setText(Lbl_fx->text() == QStringLiteral("向右") ? QStringLiteral("向下") : QStringLiteral("向右"));
    m_panel3->setText(directionText(Lbl_fx->text()));
}

void TfrmUser_TtnOper::keyPressEvent(QKeyEvent* e)
{
    // Serves F2 when the focus is outside the grid; inside it eventFilter() has already taken the
    // key.
    if (e->key() == Qt::Key_F2) {
        switchDirection();
        return;
    }
    QWidget::keyPressEvent(e);
}

bool TfrmUser_TtnOper::eventFilter(QObject* o, QEvent* e)
{
    if (o == stringGrid1 && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_F2) {
            switchDirection();
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Enter moves on in the chosen direction, over the visible cells.
            int r = stringGrid1->currentRow(), c = stringGrid1->currentColumn();
            if (Lbl_fx->text() == QStringLiteral("向下")) {
                if (r + 1 < stringGrid1->rowCount()) ++r;
            } else {
                // Steps over hidden columns: from 12 the next stop is 16. Past column 17 it wraps
                // to column 4 of the next row, or of the same row when that is the last.
                do ++c;
                while (c < Columns && stringGrid1->isColumnHidden(c));
                if (c >= Columns) {
                    c = FirstRight;
                    if (r + 1 < stringGrid1->rowCount()) ++r;
                }
            }
            stringGrid1->setCurrentCell(r, c);
            return true;
        }
        if (k->key() == Qt::Key_Space) {
            toggle(stringGrid1->currentRow(), stringGrid1->currentColumn());
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void TfrmUser_TtnOper::closeEvent(QCloseEvent* e)
{
    e->accept();
    if (core::WindowHost* host = core::host()) host->childClosing(this);
}

QR_REGISTER_WINDOW(TfrmUser_TtnOper, Mdi);
