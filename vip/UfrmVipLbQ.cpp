#include "vip/UfrmVipLbQ.h"
#include "core/WindowRegistry.h"

TreeChooserDesc TfrmVipLbQ::descriptor()
{
    return {
        .caption = QStringLiteral("Vip类别选择"),
        .tree = {.table = "Vip_Lb", .codeCol = "Lb", .nameCol = "LbName", .parentCol = "ParentID"},
        .rootText = QStringLiteral("【类别】"),
        .firstLevelCollapsed = true,
        .leafOnlyClick = true,
        .leafOnlyDblClick = true,
    };
}

TfrmVipLbQ::TfrmVipLbQ(QWidget* parent) : TTreeChooser(descriptor(), parent)
{
    setObjectName("frmVipLbQ");
    TreeDepth = 1;
}

QR_REGISTER_WINDOW(TfrmVipLbQ, Modal);
