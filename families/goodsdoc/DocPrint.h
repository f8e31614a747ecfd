#pragma once
#include "families/goodsdoc/DocForm.h"

// The print of a goods document into its template sheet: the title, the header cells, the
// shown columns' titles and one row per line with the footer last, all as text so that codes keep
// their leading zeros. The filled copy is shown, printed or handed over as an export.
namespace goodsdoc {

struct PrintSheet {
    QString title;
    QList<PrintCell> cells;
    QStringList titles;
    QList<QStringList> rows;
};

enum class PrintMode { Print, Preview, Export };

struct PrintOutcome {
    QString path;                   // the filled copy
    QString error;                  // empty when it was written and handed over
    bool handedOver = false;        // to the printer, the preview or the spreadsheet program
};

// Writes the filled copy at path: empty, or why not.
QString fillPrintSheet(const PrintLayout& layout, const PrintSheet& sheet, const QString& path);
// Fills a copy and hands it over as the mode says.
PrintOutcome printDocumentSheet(const PrintLayout& layout, const PrintSheet& sheet, PrintMode mode);

}
