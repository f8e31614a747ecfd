#include "parties/UfrmXM_LbQ.h"
#include "parties/UfrmXM_Lb.h"
#include "core/WindowRegistry.h"

TreeChooserDesc TfrmXM_LbQ::descriptor()
{
    return {
        .caption = QStringLiteral("项目类别选择"),
        .tree = TfrmXM_Lb::table(),
        .rootText = QStringLiteral("【类别】"),
        .firstLevelCollapsed = true,
        .leafOnlyClick = true,
        .leafOnlyDblClick = true,
    };
}

TfrmXM_LbQ::TfrmXM_LbQ(QWidget* parent) : TTreeChooser(descriptor(), parent) {}

QR_REGISTER_WINDOW(TfrmXM_LbQ, Modal);
