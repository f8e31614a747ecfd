/*
 * Sets up a tree chooser over the table that TfrmLP_lb::table() describes, in which only leaves
 * answer clicks.
 */
#include "gifts/UfrmLPLbQ.h"
#include "gifts/UfrmLP_lb.h"
#include "core/WindowRegistry.h"

TreeChooserDesc TfrmLPLbQ::descriptor()
{
    return {
        .caption = QStringLiteral("礼品类别选择"),
        .tree = TfrmLP_lb::table(),
        .rootText = QStringLiteral("【类别】"),
        .firstLevelCollapsed = true,
        .leafOnlyClick = true,
        .leafOnlyDblClick = true,
    };
}

TfrmLPLbQ::TfrmLPLbQ(QWidget* parent) : TTreeChooser(descriptor(), parent)
{
    setObjectName("frmLPLbQ");
    // One level by default; the pickers of the stock and record windows ask for the same depth.
    TreeDepth = 1;
}

QR_REGISTER_WINDOW(TfrmLPLbQ, Modal);
