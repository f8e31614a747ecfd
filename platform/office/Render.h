#pragma once
#include <QString>
#include <QStringList>

namespace office {

// LibreOffice on PATH (`libreoffice`, else `soffice`); empty when there is none.
QString officeProgram();

// Renders a filled sheet to PDF beside it (same name, .pdf) with LibreOffice in headless mode.
// False with the reason in *error: no LibreOffice, or it failed or took too long.
bool renderPdf(const QString& xlsx, QString* pdf, QString* error);

// The pages of a PDF as PNG files (poppler's pdftoppm), in page order.
QStringList pageImages(const QString& pdf, int dpi, QString* error);

// The preview the print layer shows: the rendered pages in a dialog, with 打印 beside them.
bool showRenderedPages(const QString& xlsx, QString* error);

// What a preview (or a print) says when the program it needs is not there.
QString noRendererMessage();
QString noPrinterProgramMessage();

}
