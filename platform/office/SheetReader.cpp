#include "platform/office/SheetReader.h"
#include <freexl.h>
#include <QFile>

namespace office {

bool readXls(const QString& path, XlsxBook& book, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    book.sheets.clear();
    const void* handle = nullptr;
    // A workbook that fails while being parsed comes back without a handle.
    if (freexl_open(QFile::encodeName(path).constData(), &handle) != FREEXL_OK || !handle) {
        if (handle) freexl_close(handle);
        return fail(QFile::exists(path) ? QStringLiteral("文件不是Excel工作簿") : QStringLiteral("无法打开文件 %1").arg(path));
    }
    struct Closer {
        const void* h;
        ~Closer() { freexl_close(h); }
    } closer{handle};

    unsigned int sheets = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
        return fail(QStringLiteral("文件不是Excel工作簿"));
    for (unsigned short s = 0; s < sheets; ++s) {
        XlsxSheet sheet;
        const char* name = nullptr;
        if (freexl_get_worksheet_name(handle, s, &name) == FREEXL_OK && name) sheet.name = QString::fromUtf8(name);
        unsigned int rows = 0;
        unsigned short cols = 0;
        if (freexl_select_active_worksheet(handle, s) != FREEXL_OK
            || freexl_worksheet_dimensions(handle, &rows, &cols) != FREEXL_OK)
            return fail(QStringLiteral("工作表 %1 无法读取").arg(sheet.name));
        for (unsigned int r = 0; r < rows; ++r)
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK) continue;
                QVariant value;
                switch (v.type) {
                case FREEXL_CELL_INT: value = double(v.value.int_value); break;
                case FREEXL_CELL_DOUBLE: value = v.value.double_value; break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME: value = QString::fromUtf8(v.value.text_value); break;
                default: continue;
                }
                sheet.cells.insert({int(r), int(c)}, value);
                sheet.rowCount = qMax(sheet.rowCount, int(r) + 1);
                sheet.columnCount = qMax(sheet.columnCount, int(c) + 1);
            }
        book.sheets << sheet;
    }
    return true;
}

bool readSpreadsheet(const QString& path, XlsxBook& book, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("无法打开文件 %1").arg(path);
        return false;
    }
    // The signature of a compound document.
    static const QByteArray kCompound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    const bool compound = f.read(8) == kCompound;
    f.close();
    return compound ? readXls(path, book, error) : readXlsx(path, book, error);
}

}
