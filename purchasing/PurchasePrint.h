#pragma once
#include "purchasing/PurchaseDoc.h"

namespace office {
class XlsxTemplate;
}

// The printed form of a purchasing document on its sheet of the template book Quon_print.xlsx:
// receipts and returns on "商品入库2" with a title row of the line columns shown, requests on
// "商品申请" (seven fields a line) and orders on "商品订单" (nine). A document not yet audited is
// printed as a draft. The rows are the document's lines, then the totals row.
namespace purchasing {

inline const QString kPrintBook = QStringLiteral("Quon_print.xlsx");

struct PrintCell {
    int row = 0, col = 0;
    QString text;
    bool append = false;            // after the template's own text of the cell
};

struct PrintLayout {
    QString sheet;
    QList<PrintCell> cells;         // title and header
    QStringList titles;             // receipt and return: the line columns' titles, on row 5
    int firstLineRow = 6;
    QList<QStringList> lines;       // the lines, then the totals row
};

// Which line columns a receipt or return shows, as its window does.
struct PrintColumns {
    bool useCgUnit = false;
    bool cgDiscount = false;
};

PrintLayout printLayout(Kind k, const PurchaseDoc& d, bool draft, const PrintColumns& shown = {});

// Writes the layout into the opened sheet: cells, titles, and the rows from the first line row
// on, each further row taking the style of the first.
void fillPrint(office::XlsxTemplate& sheet, const PrintLayout& layout);

}
