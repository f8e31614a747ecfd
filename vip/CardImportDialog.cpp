/*
 * Adapts a card sheet kind to the shared import dialog and keeps the result of the latest check,
 * which lastCheck() hands out.
 */
#include "vip/CardImportDialog.h"

using namespace vip::cardimport;

namespace {

// The lambdas hold kind by reference, so the Sheet passed in must outlive the dialog.
sheetimport::Sheet descriptor(const Sheet& kind, const QString& caption, const QString& objectName)
{
    return {
        .objectName = objectName,
        .caption = caption,
        .size = {900, 520},
        .columns = kind.columns,
        .keyColumn = kind.keyColumn,
        .numbered = true,
        .footerColumn = 0,
        .hints = {QStringLiteral("  提示:"), QStringLiteral("只导入连续数据"),
                  QStringLiteral("  卡号不存在则变 红，界面重复则变 蓝")},
        .read = [&kind](const office::XlsxSheet& sheet) { return rowsFromSheet(sheet, kind); },
        // Another card: what the check found for the old one goes.
        .edited = [&kind](Row& row, int column) {
            if (column != kind.keyColumn) return;
            for (int c : kind.clearedByKeyEdit) row[c].clear();
        },
        .refuseEmpty = true,
    };
}

}

// The base is built before m_kind is set, so its descriptor comes from the parameter.
CardImportDialog::CardImportDialog(const Sheet& sheet, const QString& caption, const QString& objectName,
                                   QWidget* parent)
    : SheetImportDialog(descriptor(sheet, caption, objectName), parent), m_kind(sheet), m_keyColumn(sheet.keyColumn)
{
}

sheetimport::Marks CardImportDialog::checkRows(QList<Row>& rows)
{
    // The check may write into the rows, and m_check matches them by index, so marks and
    // importable rows come from one pass.
    m_check = m_kind.check(rows);
    return marksOf(m_check, m_keyColumn);
}
