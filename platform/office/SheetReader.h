#pragma once
#include "platform/office/XlsxReader.h"

// Spreadsheets to import, in either format: .xls (the older binary workbooks, through freexl)
// and .xlsx. Both fill the same XlsxBook: numbers as double, dates of an .xls as
// "yyyy-MM-dd" (with " hh:mm:ss" when they have a time), everything else as text.
namespace office {

// False with the reason in *error when the file is missing or not a workbook.
bool readXls(const QString& path, XlsxBook& book, QString* error = nullptr);

// By the file's content: an .xls is a compound document, an .xlsx a zip archive.
bool readSpreadsheet(const QString& path, XlsxBook& book, QString* error = nullptr);

}
