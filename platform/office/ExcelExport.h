#pragma once
#include "platform/ui/GridSnapshot.h"
#include <QString>
#include <QStringList>
#include <functional>

class QTableView;
class ResultGrid;
class QTreeWidget;
typedef struct lxw_worksheet lxw_worksheet;

// Excel exports: an .xlsx written with libxlsxwriter where the operator chooses, then opened
// with the desktop's spreadsheet program when there is one. Nothing goes through the clipboard.
namespace office {

// The workbook writers; false with the reason in *error.
// Grid: "序号", the visible columns with merged multi-level titles ("a|b"), the rows and one
// footer line numbered on. Numbers stay numbers as the grid shows them (its display format); a
// data cell that shows "0" is left empty. The first textColumns sheet columns (the serial column
// counts) are written as text so that codes keep their zeros. Rows above the grid, each merged
// over its width: the first as a caption (large, centred), the others to the right.
// serialColumn false: a grid that numbers its own rows; its columns as they are, the footer
// line as the grid's.
bool writeGridXlsx(const QString& path, const GridSnapshot& grid, const QString& title, int textColumns,
                   QString* error = nullptr, const QStringList& above = {}, bool serialColumn = true);
// Tree: "序号", "编码", "名称" for every node below the first (root) node, then the count line.
bool writeTreeXlsx(const QString& path, const QTreeWidget* tree, const QString& title, QString* error = nullptr);
// Table view: its header and visible cells with their spans; allText writes numbers as text.
bool writeTableXlsx(const QString& path, const QTableView* grid, const QString& title, bool allText,
                    QString* error = nullptr);

// Opens a finished export. Tests replace the hook so that nothing is started.
using OpenHook = std::function<bool(const QString& path)>;
void setOpenHook(OpenHook hook);   // empty: the desktop (QDesktopServices)
bool hasOpenHook();
bool openDocument(const QString& path);

// The file name the save dialog proposes, named after the title; the dialog puts it in the
// folder it starts in.
QString proposedExportPath(const QString& title);

}

// The windows' export commands. With an empty path the operator chooses the file in a save
// dialog (cancelled: nothing is written or said). The operator is told where the file is, then
// it is opened; no spreadsheet program is no failure. A failed write is shown in a message box;
// nothing is thrown.
void DBGridToExcel(const GridSnapshot& grid, const QString& title, int textColumns = 0, const QString& path = {},
                  const QStringList& above = {}, bool serialColumn = true);
// A result grid: what it shows (visible columns, rows, footer); nothing without a grid. A grid
// that numbers its own rows (its first column "序号" counting them in the footer) goes out as it
// is, without a second serial column.
void DBGridToExcel(const ResultGrid* grid, const QString& title, int textColumns = 0, const QString& path = {},
                  const QStringList& above = {});
void TreeToExcel(const QTreeWidget* tree, const QString& title, const QString& path = {});
// flag 0: every cell as text. True when the workbook was written.
bool GridToExcel(const QTableView* grid, const QString& caption, int flag = 0, const QString& path = {});
// Copies the grid into a sheet from (firstRow, firstCol), 1-based, each cell in `cell` (thin
// borders); false without a grid.
typedef struct lxw_format lxw_format;
bool GridToSheet(const QTableView* grid, lxw_worksheet* sheet, int firstCol, int firstRow, bool allText = true,
                 lxw_format* cell = nullptr);
