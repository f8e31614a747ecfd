#include "platform/office/SheetWriter.h"
#include <xlsxwriter.h>
#include <QDate>
#include "platform/db/NoLink.h"
#include <QFile>

namespace office {

namespace {
bool writeRows(const QString& temporary, const QString& path, const QList<QVariantList>& rows, QString* error)
{
    lxw_workbook* wb = workbook_new(QFile::encodeName(temporary).constData());
    lxw_worksheet* sheet = wb ? workbook_add_worksheet(wb, nullptr) : nullptr;
    if (!sheet) {
        if (wb) workbook_close(wb);
        if (error) *error = QStringLiteral("无法写入文件 %1").arg(path);
        return false;
    }
    lxw_format* day = workbook_add_format(wb);
    format_set_num_format(day, "yyyy-mm-dd");
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            const QVariant& v = rows[r][c];
            const auto row = lxw_row_t(r);
            const auto col = lxw_col_t(c);
            if (v.isNull() || !v.isValid()) continue;
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::Double: worksheet_write_number(sheet, row, col, v.toDouble(), nullptr); break;
            case QMetaType::QDate: {
                const QDate d = v.toDate();
                lxw_datetime dt{.year = d.year(), .month = d.month(), .day = d.day(), .hour = 0, .min = 0, .sec = 0};
                worksheet_write_datetime(sheet, row, col, &dt, day);
                break;
            }
            default: worksheet_write_string(sheet, row, col, v.toString().toUtf8().constData(), nullptr);
            }
        }
    const lxw_error e = workbook_close(wb);
    if (e != LXW_NO_ERROR && error) *error = QString::fromUtf8(lxw_strerror(e));
    return e == LXW_NO_ERROR;
}

} // namespace

bool writeRowsXlsx(const QString& path, const QList<QVariantList>& rows, QString* error)
{
    return nolink::writeThrough(path, [&](const QString& temporary) { return writeRows(temporary, path, rows, error); }, error);
}

}
