#pragma once
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QVariant>

// Reads the cells of an .xlsx workbook: values (numbers as double, everything else as text)
// and merged ranges. Enough for imports and for checking our own exports.
namespace office {

struct XlsxRange {
    int firstRow = 0, firstCol = 0, lastRow = 0, lastCol = 0;   // 0-based, inclusive
    bool operator==(const XlsxRange&) const = default;
};

struct XlsxSheet {
    QString name;
    QMap<QPair<int, int>, QVariant> cells;   // (row, col), 0-based; numbers are double
    QList<XlsxRange> merges;
    QSet<int> hiddenRows;                    // 0-based
    int rowCount = 0;                        // one past the last row holding a cell
    int columnCount = 0;

    QVariant value(int row, int col) const { return cells.value({row, col}); }
    QString text(int row, int col) const;
    bool isNumber(int row, int col) const;
    bool has(int row, int col) const { return cells.contains({row, col}); }
};

struct XlsxBook {
    QList<XlsxSheet> sheets;
};

// False with the reason in *error when the file is missing or not a workbook.
bool readXlsx(const QString& path, XlsxBook& book, QString* error = nullptr);

// "B12" -> (11, 1); false when the reference is not a cell.
bool parseCellRef(const QString& ref, int& row, int& col);

}
