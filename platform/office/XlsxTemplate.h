#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// Print templates: an .xlsx beside the program is opened, one of its sheets kept, cells filled,
// rows hidden or repeated, and the filled copy saved as a new file, which is then shown or
// printed. Rows and columns are 1-based, as the template's author counts them.
namespace office {

class XlsxTemplate {
public:
    XlsxTemplate();
    ~XlsxTemplate();
    XlsxTemplate(const XlsxTemplate&) = delete;
    XlsxTemplate& operator=(const XlsxTemplate&) = delete;

    // Opens the template and keeps only the sheet named `sheet` (the others, their relations,
    // content types and the defined names that point at them are dropped). False with the
    // reason in error(): a missing file, a damaged workbook or no such sheet.
    bool open(const QString& path, const QString& sheet);
    bool isOpen() const;
    QString error() const;

    // Cells keep the template's style; text is written as an inline string.
    void setText(int row, int col, const QString& text);
    void setNumber(int row, int col, double value);
    // The cell's text (a shared or inline string, or a number as written) followed by `more`.
    void appendText(int row, int col, const QString& more);
    QString text(int row, int col) const;

    void hideRow(int row);

    // The cell takes the style of another cell of the sheet (borders, alignment, number format).
    void setStyleLike(int row, int col, int fromRow, int fromCol);
    // Merges the cells of a range; the template must already merge some range of the sheet.
    void merge(int row1, int col1, int row2, int col2);

    // The page's orientation: landscape or portrait (the sheet's page setup, made when missing).
    void setLandscape(bool on);
    bool landscape() const;
    // The column's width in characters as the sheet sets it; 0 when the sheet leaves it default.
    double columnWidth(int col) const;

    // Inserts `times` copies of the rows first..last at row `at`: rows from `at` on move down,
    // with their cells, merged ranges, heights and the defined names' references.
    void copyRows(int first, int last, int at, int times = 1);

    // Writes the workbook; false with the reason in error().
    bool save(const QString& path);

private:
    struct Book;
    std::unique_ptr<Book> m;
    QString m_error;
};

// "A1" style name of a 1-based cell: cellName(3, 2) == "B3".
QString cellName(int row, int col);

// Where filled copies go: a folder of the user's temporary files that outlives the program's
// run, because the desktop's spreadsheet program or the print job still reads the copy later.
// The name is made unique from `base` ("销售单" -> ".../销售单-20260115-103120-1.xlsx"); copies
// older than a day are removed from the folder.
QString filledCopyPath(const QString& base);

// Shows a filled copy: the pages LibreOffice renders, in a preview dialog; without LibreOffice,
// through the desktop (openDocument). False when neither could, with the reason in *error.
bool previewDocument(const QString& path, QString* error = nullptr);

// The command that prints a file through LibreOffice in headless mode, when `libreoffice` or
// `soffice` is found on PATH; an empty program otherwise.
struct PrintCommand {
    QString program;
    QStringList arguments;
};
PrintCommand printCommand(const QString& path);

// Prints a filled copy: the print command is started as a separate process. False with the
// reason in *error when no office program is found (the message that no spreadsheet program
// is installed) or it cannot be started. Tests replace the
// hook so that nothing is started.
using PrintHook = std::function<bool(const QString& path, QString* error)>;
void setPrintHook(PrintHook hook);   // empty: printCommand() started with QProcess
bool printDocument(const QString& path, QString* error = nullptr);

}
