#include "parties/UfrmAreachoose.h"
#include "families/chooser/Pick.h"
#include "parties/UfrmArea.h"
#include "core/WindowRegistry.h"

TreeChooserDesc TfrmAreachoose::descriptor()
{
    return {
        .caption = QStringLiteral("区域选择"),
        .tree = TfrmArea::table(),
        .rootText = QStringLiteral("【区域】"),
    };
}

TfrmAreachoose::TfrmAreachoose(QWidget* parent) : TTreeChooser(descriptor(), parent) {}

QR_REGISTER_WINDOW(TfrmAreachoose, Modal);

namespace {
// The area picker, provided when the program starts.
const bool provided = pickers::provide<core::AreaPick, TfrmAreachoose>(
    [](const core::AreaPick& r, TfrmAreachoose& c) { c.TreeDepth = r.treeDepth; });
}
