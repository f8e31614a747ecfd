#pragma once
#include "families/import/SheetImport.h"
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace office {
struct XlsxSheet;
}

// The member import from a spreadsheet without a screen: the rows of the import grid, their
// check against the code tables and the stored parties, and the import of the clean rows.
namespace memberimport {

// The columns of the import grid.
enum Column {
    Ord, Sort, Choose, CounterNo, Lb, LbName, CounterName, Code, Tel, Address, PsDate, SetMealHjsl,
    BDate, EDate, Remark, Quyu, QuyuName, SetMealNo, SetMealName, DLevel, DLevelName, Quota,
    ColumnCount
};

const QList<sheetimport::Column>& columns();

// One grid row: ColumnCount cells of text.
using Row = sheetimport::Row;

// The sheet's rows from its second row on (the first holds titles), while columns A and B are
// both filled: the first row where either is empty ends the data. Columns A to R go to their
// grid columns, the serial is numbered and the mnemonic made from the name; date cells come as
// "yyyy-MM-dd", numbers as their plain text, a type code "0" as an empty cell.
QList<Row> rowsFromSheet(const office::XlsxSheet& sheet);

// The date a cell names ("2024-03-01", "2024/3/1", with or without a time), or an invalid date.
QDate cellDate(const QString& text);

using sheetimport::Mark;

// The check's result: blue cells (empty, invalid, unknown code or repeated in the sheet), red
// cells (code or name already stored), whether the import is blocked, and the one message.
struct Check {
    QList<QList<Mark>> marks;       // [row][column]
    bool error = false;             // blocks "确定"
    QString message;                // empty when nothing is said
    Mark mark(int row, int column) const;
    // A row the import takes: its code cell is unmarked.
    bool importable(int row) const { return mark(row, CounterNo) == Mark::Normal; }
    int importableCount() const;
};

Check check(const QList<Row>& rows);
// The check as the import dialog shows it.
sheetimport::Marks marksOf(const Check& check);

// Every importable row becomes a member (kind "4") with the lines of its set-meal template and
// its seven weekday rows, in one transaction: all or nothing. Returns the number imported.
int importRows(const QList<Row>& rows, const Check& check);

// The messages.
QString badCellsText();         // some cell is empty, invalid or names no code
QString nothingToCheckText();
QString nameRepeatedText();
QString nothingToInsertText();
QString doneText();

}
