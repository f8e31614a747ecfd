#include "parties/UfrmImPort_BaseCustomer.h"
#include "core/WindowRegistry.h"

QR_REGISTER_WINDOW(TfrmImPort_BaseCustomer, Modal);

using namespace memberimport;

namespace {

const sheetimport::Sheet& descriptor()
{
    static const sheetimport::Sheet kSheet{
        .objectName = QStringLiteral("frmImPort_BaseCustomer"),
        .caption = QStringLiteral("Excel导入"),
        .size = {1100, 560},
        .columns = columns(),
        .keyColumn = CounterNo,
        .footerColumn = Sort,
        .hints = {QStringLiteral("  提示:"), QStringLiteral("只导入连续数据"),
                  QStringLiteral("  编码存在则变 红，界面重复则变 蓝"), QStringLiteral("区域A  类别A 等级A")},
        .read = [](const office::XlsxSheet& sheet) { return rowsFromSheet(sheet); },
        // A corrected code keeps the row's other cells: they describe the member still, and the
        // name cannot be typed again (the next check would block the whole sheet on it).
        .edited = [](Row& row, int column) {
            if (column == Lb && row[Lb].trimmed() == QLatin1String("0")) row[Lb].clear();
        },
    };
    return kSheet;
}

}

TfrmImPort_BaseCustomer::TfrmImPort_BaseCustomer(QWidget* parent) : SheetImportDialog(descriptor(), parent) {}

sheetimport::Marks TfrmImPort_BaseCustomer::checkRows(QList<Row>& rows)
{
    m_check = check(rows);
    return marksOf(m_check);
}

int TfrmImPort_BaseCustomer::ImportMembers(QWidget* parent)
{
    TfrmImPort_BaseCustomer dialog(parent);
    return dialog.importPicked([&]() -> sheetimport::Written {
        const int n = importRows(dialog.rows(), dialog.lastCheck());
        return {.count = n, .said = n > 0 ? doneText() : nothingToInsertText()};
    });
}
