#include "basedata/UfrmBSLchoose.h"
#include "basedata/ufrmBaseSupplierLb.h"
#include "core/WindowRegistry.h"

TreeChooserDesc TfrmBSLchoose::descriptor()
{
    return {
        .caption = QStringLiteral("供应商类别选择"),
        .tree = TfrmBaseSupplierLb::table(),
        .rootText = QStringLiteral("【供应商类别】"),
        .escCancels = true,
    };
}

TfrmBSLchoose::TfrmBSLchoose(QWidget* parent) : TTreeChooser(descriptor(), parent) {}

QR_REGISTER_WINDOW(TfrmBSLchoose, Modal);
