/*
 * Turns a prepared PrintSheet into a filled copy of the layout's template, then passes that copy
 * to the printer, the preview or the spreadsheet program. fillPrintSheet does the writing and
 * reports trouble as text, where empty means success; printDocumentSheet picks the path, calls it
 * and decides whether the copy stays on disk.
 */
#include "families/goodsdoc/DocPrint.h"
#include "platform/db/Paths.h"
#include "platform/office/ExcelExport.h"
#include "platform/office/XlsxTemplate.h"
#include <QFile>
#include <QFileInfo>

namespace goodsdoc {

QString fillPrintSheet(const PrintLayout& layout, const PrintSheet& sheet, const QString& path)
{
    office::XlsxTemplate book;
    if (!book.open(paths::inProgram(layout.workbook), layout.sheet)) return book.error();
    // The number of titles sets how many columns are written, at least one, so titles are needed
    // even with fixedLines, where they are not printed.
    const int width = std::max(1, int(sheet.titles.size()));
    constexpr int wide = 15;        // A..O
    if (layout.templateTitle) {
        book.appendText(layout.titleRow, 1, sheet.title);
    } else {
        book.setText(layout.titleRow, 1, sheet.title);
        book.merge(layout.titleRow, 1, layout.titleRow, layout.widePage ? wide : width);
    }
    for (const PrintCell& c : sheet.cells) book.setText(c.row, c.col, c.text);
    // The template styles the first title cell and the first line cell; every cell takes theirs.
    const int head = layout.headRow, first = layout.headRow + 1;
    if (layout.widePage) {
        // Columns 13 to 15 are M to O; they borrow the look of the first title cell.
        for (int c = wide - 2; c <= wide; ++c) book.setStyleLike(4, c, head, 1);
        book.setLandscape(true);
    }
    for (int c = 1; c <= width && !layout.fixedLines; ++c) {
        book.setStyleLike(head, c, head, 1);
        book.setText(head, c, sheet.titles.value(c - 1));
    }
    // With headRow 5 the first line lands in row 6, the next in row 7. A row shorter than the
    // titles is filled up with empty text, and cells beyond the last title are dropped.
    for (int r = 0; r < sheet.rows.size(); ++r)
        for (int c = 1; c <= width; ++c) {
            book.setStyleLike(first + r, c, first, 1);
            book.setText(first + r, c, sheet.rows[r].value(c - 1));
        }
    if (!book.save(path)) return book.error();
    return {};
}

PrintOutcome printDocumentSheet(const PrintLayout& layout, const PrintSheet& sheet, PrintMode mode)
{
    PrintOutcome out;
    out.path = office::filledCopyPath(QFileInfo(layout.workbook).completeBaseName());
    out.error = fillPrintSheet(layout, sheet, out.path);
    // The path stays set in the outcome even though nothing was handed over.
    if (!out.error.isEmpty()) return out;
    QString why;
    switch (mode) {
    case PrintMode::Print: out.handedOver = office::printDocument(out.path, &why); break;
    case PrintMode::Preview: out.handedOver = office::previewDocument(out.path, &why); break;
    case PrintMode::Export:
        out.handedOver = office::openDocument(out.path);
        if (!out.handedOver) why = QStringLiteral("文件已导出到 ") + out.path;
        break;
    }
    if (!out.handedOver) {
        // An exported copy is kept when it cannot be opened, because the message names its path
        // for the user; a failed print or preview leaves no copy behind.
        if (mode != PrintMode::Export) QFile::remove(out.path);
        out.error = why.isEmpty() ? QStringLiteral("打印失败") : why;
    }
    return out;
}

}
