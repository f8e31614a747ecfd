#pragma once
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

namespace office {
struct XlsxSheet;
}

// The spreadsheet imports: a sheet is read into a grid of text, every row is checked and its
// cells marked, the clerk corrects the grid, and the rows that pass are written in one
// transaction. A member is a descriptor; this is what its dialog needs to know, without widgets.
namespace sheetimport {

using Row = QStringList;        // one cell of text per column

struct Column {
    QString field, title;
    int width = 80;             // 0: hidden
    int sheetColumn = -1;       // 0 = A; -1: not read from the sheet
    bool editable = false;
};

enum class Mark { Normal, Blue, Red };

// What a check found, as the grid shows it.
struct Marks {
    QList<QList<Mark>> cells;   // [row][column]; a cell left out is unmarked
    QStringList reasons;        // per row, for the reason column
    bool blocks = false;        // "确定" refuses the grid and says the message
    QString message;            // said after every check; empty: nothing
    int importable = 0;         // rows the import would take
    Mark at(int row, int column) const;
};

// A member, written with designated initialisers.
struct Sheet {
    QString objectName, caption;
    QSize size;
    QList<Column> columns;
    int keyColumn = 0;              // Enter at a row's end goes on at the next row's key cell
    // A "序号" column before the data and a "检查结果" column after it; an empty grid keeps one
    // blank row to type into, and the footer counts the rows under the key column.
    bool numbered = false;
    int footerColumn = 0;           // where the footer's "合计:" stands (a grid column)
    QStringList hints;              // the strip under the grid
    // The sheet's rows as grid rows.
    std::function<QList<Row>(const office::XlsxSheet&)> read;
    // After the clerk changed a cell: what else of its row changes with it.
    std::function<void(Row& row, int column)> edited;
    // A grid whose check leaves no row to import is refused with the check's message before
    // anything is written; else the writer is called and says so itself.
    bool refuseEmpty = false;
};

// What a writer did: the number of rows written and what to say, as a warning when refused.
struct Written {
    int count = 0;
    QString said;
    bool refused = false;
};

}
