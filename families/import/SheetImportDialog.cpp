/*
 * Takes a workbook from the file dialog into an editable grid, has the member check it and, once
 * confirmed, runs the member's writer. The grid itself holds the rows: each check reads them out
 * of the cells and writes them back with colours and reasons. m_marks belongs to the last check
 * that succeeded and is emptied whenever the grid is refilled. m_filling is raised while the code
 * writes data cells, since those writes also emit cellChanged and would otherwise be taken for the
 * clerk's edits. importPicked is the outer frame: it shows the dialog and goes on to the writer
 * only when BtnOkClick has set Picked.
 */
#include "families/import/SheetImportDialog.h"
#include "platform/db/LockWait.h"
#include "platform/db/Paths.h"
#include "platform/office/SheetReader.h"
#include "platform/ui/BusyPanel.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Msg.h"
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace sheetimport;

namespace {
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
const QString kBox = QStringLiteral("提示框");
}

SheetImportDialog::SheetImportDialog(const Sheet& sheet, QWidget* parent) : QDialog(parent), m_sheet(sheet)
{
    setObjectName(m_sheet.objectName);
    setWindowTitle(m_sheet.caption);
    resize(m_sheet.size);

    auto* top = new QHBoxLayout;
    Edt_FilePath = new QLineEdit;
    Edt_FilePath->setObjectName("Edt_FilePath");
    Edt_FilePath->setReadOnly(true);
    BtnLoad = new QPushButton(QStringLiteral("加载Excel"));
    BtnLoad->setObjectName("BtnLoad");
    BtnCheck = new QPushButton(QStringLiteral("检测"));
    BtnCheck->setObjectName("BtnCheck");
    BtnCheck->hide();
    BtnOk = new QPushButton(QStringLiteral("确定"));
    BtnOk->setObjectName("BtnOk");
    BtnExit = new QPushButton(QStringLiteral("退出"));
    BtnExit->setObjectName("BtnExit");
    top->addWidget(new QLabel(QStringLiteral("Excel文件")));
    top->addWidget(Edt_FilePath, 1);
    for (QPushButton* b : {BtnLoad, BtnCheck, BtnOk, BtnExit}) top->addWidget(b);

    const int dataColumns = int(m_sheet.columns.size());
    // A numbered grid has two more columns than the data, one on each side, so data columns must
    // be reached through gridColumn().
    AdvstGrid1 = new QTableWidget(0, dataColumns + (m_sheet.numbered ? 2 : 0));
    AdvstGrid1->setObjectName("AdvstGrid1");
    AdvstGrid1->verticalHeader()->hide();
    AdvstGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    AdvstGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                | QAbstractItemView::AnyKeyPressed);
    QStringList titles;
    if (m_sheet.numbered) titles << QStringLiteral("序号");
    for (const Column& c : m_sheet.columns) titles << c.title;
    if (m_sheet.numbered) titles << QStringLiteral("检查结果");
    AdvstGrid1->setHorizontalHeaderLabels(titles);
    for (int c = 0; c < dataColumns; ++c) {
        const Column& column = m_sheet.columns[c];
        AdvstGrid1->setColumnWidth(gridColumn(c), column.width);
        AdvstGrid1->setColumnHidden(gridColumn(c), column.width == 0);
        // The header items exist only once setHorizontalHeaderLabels has made them, so this has to
        // come after it.
        AdvstGrid1->horizontalHeaderItem(gridColumn(c))->setData(Qt::UserRole, column.field);
    }
    if (m_sheet.numbered) {
        AdvstGrid1->setColumnWidth(0, 40);
        AdvstGrid1->setColumnWidth(AdvstGrid1->columnCount() - 1, 140);
    }
    GridColWidths(AdvstGrid1, 3, objectName());
    AdvstGrid1->installEventFilter(this);

    PnlShow = ui::makeBusyPanel(AdvstGrid1);

    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(AdvstGrid1, 1);
    v->addWidget(ui::makeHintBar(m_sheet.hints));

    // Even an empty grid needs its footer row, because dataRows() takes the last row for the
    // footer and would give -1 without one.
    setRows({});
    connect(BtnLoad, &QPushButton::clicked, this, &SheetImportDialog::BtnLoadClick);
    connect(BtnCheck, &QPushButton::clicked, this, &SheetImportDialog::BtnCheckClick);
    connect(BtnOk, &QPushButton::clicked, this, &SheetImportDialog::BtnOkClick);
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(AdvstGrid1, &QTableWidget::cellChanged, this, &SheetImportDialog::cellEdited);
}

// The last row is the footer; leaving it out here keeps it out of the checks, the edits and the
// rows handed on.
int SheetImportDialog::dataRows() const { return AdvstGrid1->rowCount() - 1; }

void SheetImportDialog::setRows(const QList<Row>& rows)
{
    m_filling = true;
    AdvstGrid1->clearContents();
    // A numbered grid without a row of the sheet keeps one blank row, to be typed into.
    const int n = m_sheet.numbered ? std::max<int>(1, int(rows.size())) : int(rows.size());
    AdvstGrid1->setRowCount(n + 1);
    const auto fixedCell = [](const QString& text) {
        auto* item = new QTableWidgetItem(text);
        item->setFlags(Qt::ItemIsEnabled);
        return item;
    };
    for (int r = 0; r < n; ++r) {
        if (r % 256 == 255) db::workTick();
        if (m_sheet.numbered) AdvstGrid1->setItem(r, 0, fixedCell(QString::number(r + 1)));
        for (int c = 0; c < m_sheet.columns.size(); ++c) {
            // value() gives an empty text past the end, which covers both a row shorter than the
            // columns and the blank row of an empty numbered grid.
            auto* item = new QTableWidgetItem(rows.value(r).value(c));
            if (!m_sheet.columns[c].editable) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            AdvstGrid1->setItem(r, gridColumn(c), item);
        }
        if (m_sheet.numbered) AdvstGrid1->setItem(r, AdvstGrid1->columnCount() - 1, fixedCell(QString()));
    }
    // The footer row.
    for (int c = 0; c < AdvstGrid1->columnCount(); ++c) {
        QString text;
        // The label wins if both fall on one column. The count is of the rows passed in, so the
        // blank row shows as 0.
        if (c == m_sheet.footerColumn) text = QStringLiteral("合计:");
        else if (m_sheet.numbered && c == gridColumn(m_sheet.keyColumn)) text = QString::number(rows.size());
        QTableWidgetItem* item = fixedCell(text);
        item->setBackground(AdvstGrid1->palette().button());
        AdvstGrid1->setItem(n, c, item);
    }
    // Marks are kept by row and column, so those of the former rows would point at the wrong
    // cells.
    m_marks = {};
    m_filling = false;
}

// Gives one text per data column, empty where a cell has no item, so a row's indexes match
// m_sheet.columns and not the grid's columns.
Row SheetImportDialog::rowAt(int r) const
{
    Row row;
    for (int c = 0; c < m_sheet.columns.size(); ++c) {
        const QTableWidgetItem* item = AdvstGrid1->item(r, gridColumn(c));
        row << (item ? item->text() : QString());
    }
    return row;
}

QList<Row> SheetImportDialog::rows() const
{
    QList<Row> out;
    for (int r = 0; r < dataRows(); ++r) out << rowAt(r);
    return out;
}

QColor SheetImportDialog::cellColor(int row, int column) const
{
    switch (m_marks.at(row, column)) {
    case Mark::Blue: return kBlue;
    case Mark::Red: return kRed;
    default: return {};
    }
}

bool SheetImportDialog::runCheck()
{
    QString failed;
    {
        // The inner block ends the busy panel before a failure is shown in a message box.
        ui::Busy busy(PnlShow);
        failed = checkGrid();
    }
    if (failed.isEmpty()) return true;
    ui::error(failed, kBox);
    return false;
}

QString SheetImportDialog::checkGrid()
{
    QList<Row> all = rows();
    try {
        // If the check throws, this assignment does not happen: the marks and the cells stay as
        // they were before the call.
        m_marks = checkRows(all);
    } catch (const std::exception& e) {
        return QString::fromStdString(e.what());
    }
    // The grid as checked: the check may have filled cells from the database.
    m_filling = true;
    for (int r = 0; r < dataRows(); ++r) {
        if (r % 256 == 255) db::workTick();
        for (int c = 0; c < m_sheet.columns.size(); ++c) {
            QTableWidgetItem* item = AdvstGrid1->item(r, gridColumn(c));
            if (!item) continue;
            // Rows are written back by index, so a member's check must keep their number and
            // order; a row it dropped would leave blank cells at the end.
            item->setText(all.value(r).value(c));
            const QColor colour = cellColor(r, c);
            // The empty brush takes away the colour an earlier check left on a cell that now
            // passes.
            item->setBackground(colour.isValid() ? QBrush(colour) : QBrush());
            item->setForeground(colour.isValid() ? QBrush(Qt::white) : QBrush());
        }
        if (m_sheet.numbered)
            if (QTableWidgetItem* why = AdvstGrid1->item(r, AdvstGrid1->columnCount() - 1)) why->setText(reason(r));
    }
    m_filling = false;
    return {};
}

void SheetImportDialog::BtnCheckClick()
{
    // runCheck reports its own failure, and the short circuit then keeps a message of an older
    // check from being shown after it.
    if (runCheck() && !m_marks.message.isEmpty()) ui::warn(m_marks.message, kBox);
}

void SheetImportDialog::BtnOkClick()
{
    // The grid as it stands: cells edited after the load are checked too.
    if (!runCheck()) return;
    // The dialog stays open with the grid intact, so the clerk can correct the rows and confirm
    // again.
    if (m_marks.blocks) {
        ui::warn(m_marks.message, kBox);
        return;
    }
    Picked = 1;
    accept();
}

void SheetImportDialog::cellEdited(int row, int column)
{
    if (m_filling || row >= dataRows() || !m_sheet.edited) return;
    // Turns a grid column into a data column. With five numbered data columns the grid runs from 0
    // to 6: column 0 becomes -1 and the reason column 6 becomes 5, and both are turned away below.
    const int edited = m_sheet.numbered ? column - 1 : column;
    if (edited < 0 || edited >= m_sheet.columns.size()) return;
    // The signal comes after the change, so this row already holds the clerk's new text; the
    // comparison below finds only what the member's hook altered.
    const Row before = rowAt(row);
    Row after = before;
    m_sheet.edited(after, edited);
    m_filling = true;
    // Written under m_filling, so the hook is not called again for its own changes. Colours and
    // reasons stay as they are until the next check.
    for (int c = 0; c < m_sheet.columns.size(); ++c)
        if (after.value(c) != before.value(c))
            if (QTableWidgetItem* item = AdvstGrid1->item(row, gridColumn(c))) item->setText(after.value(c));
    m_filling = false;
}

bool SheetImportDialog::loadFile(const QString& path)
{
    Edt_FilePath->setText(path);
    office::XlsxBook book;
    QString why;
    bool ok = false;
    QString failed;
    {
        // The rows drawn and checked under the same panel: a long sheet takes a while at each.
        ui::Busy busy(PnlShow);
        // Emptied before reading, so that a file that cannot be read does not leave the previous
        // file's rows under the new path.
        setRows({});
        ok = office::readSpreadsheet(path, book, &why);
        if (ok) {
            // Only the first sheet is read; a workbook without sheets gives an empty grid.
            setRows(!book.sheets.isEmpty() ? m_sheet.read(book.sheets.first()) : QList<Row>{});
            // checkGrid is called directly because runCheck would raise a second panel and show
            // its error while this one is still up.
            failed = checkGrid();
        }
    }
    if (!ok) {
        ui::error(why, kBox);
        return false;
    }
    // From here the file counts as read: a failed check or a warning is shown, but the result is
    // still true and the rows stay for correction.
    if (!failed.isEmpty()) ui::error(failed, kBox);
    else if (!m_marks.message.isEmpty()) ui::warn(m_marks.message, kBox);
    return true;
}

void SheetImportDialog::BtnLoadClick()
{
    const QString path = ui::openFileName(
        windowTitle(), paths::programDir(),
        QStringLiteral("Office Excel 文件 (*.xl* *.xls *.xla *.xlt *.xlm *.xlc *.xlw)"));
    // An empty path means nothing was chosen, and the grid stays as it was.
    if (path.isEmpty()) return;
    loadFile(path);
}

bool SheetImportDialog::eventFilter(QObject* o, QEvent* e)
{
    // Enter moves to the next cell on the right.
    if (o == AdvstGrid1 && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const QModelIndex at = AdvstGrid1->currentIndex();
            // Columns of width 0 are hidden and passed over. Past the last visible column the
            // cursor goes to the key cell of the next data row; on the last data row it stays put,
            // since the footer is no target.
            int c = at.column() + 1;
            while (c < AdvstGrid1->columnCount() && AdvstGrid1->isColumnHidden(c)) ++c;
            if (c < AdvstGrid1->columnCount()) AdvstGrid1->setCurrentCell(at.row(), c);
            else if (at.row() + 1 < dataRows()) AdvstGrid1->setCurrentCell(at.row() + 1, gridColumn(m_sheet.keyColumn));
            // The key is consumed even when the cursor did not move, so the table does not handle
            // it as well.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

int SheetImportDialog::importPicked(const std::function<Written()>& write)
{
    ui::execDialog(this);
    if (!Picked) return 0;
    // Uses the marks of the check that BtnOkClick ran just before closing, so the count matches
    // the rows the writer will get.
    if (m_sheet.refuseEmpty && m_marks.importable == 0) {
        ui::warn(m_marks.message, kBox);
        return 0;
    }
    Written done;
    try {
        // The dialog is closed by now: the sign goes over the window that opened it.
        const ui::BusyWork busy(parentWidget() ? parentWidget() : this, QStringLiteral("正在导入…"));
        // The busy sign lives inside the try block, so it is gone before either the error or the
        // result is shown. An error, a refusal and a cancelled dialog all return 0.
        done = write();
    } catch (const std::exception& e) {
        ui::error(QString::fromStdString(e.what()), kBox);
        return 0;
    }
    if (done.refused) {
        ui::warn(done.said, kBox);
        return 0;
    }
    ui::info(done.said, kBox);
    return done.count;
}
