#include "vip/UfrmImPort_VipCardinfo.h"
#include "core/WindowRegistry.h"

using namespace vip::cardimport;

TfrmImPort_VipCardinfo::TfrmImPort_VipCardinfo(QWidget* parent)
    : CardImportDialog(holderSheet(), QStringLiteral("Excel导入-批量修改资料"), "frmImPort_VipCardinfo", parent)
{
}

int TfrmImPort_VipCardinfo::ImportHolders(QWidget* parent)
{
    TfrmImPort_VipCardinfo dialog(parent);
    return dialog.importPicked([&]() -> sheetimport::Written {
        return {.count = importHolders(dialog.rows(), dialog.lastCheck()),
                .said = QStringLiteral("导入成功! 修改资料成功！")};
    });
}

QR_REGISTER_WINDOW(TfrmImPort_VipCardinfo, Modal);
