#include "parties/UfrmCounterLbQ.h"
#include "families/chooser/Pick.h"
#include "parties/UFrmBaseCounterLb.h"
#include "core/Session.h"
#include "core/WindowHost.h"
#include "core/WindowRegistry.h"

TreeChooserDesc TfrmCounterLbQ::descriptor()
{
    return {
        .caption = core::host() ? core::session().Switches.CustName + QStringLiteral(" 类型选择")
                                : QStringLiteral("会员类型选择"),
        .tree = TFrmBaseCounterLb::table(),
        .rootText = QStringLiteral("【类型】"),
        .firstLevelCollapsed = true,
        .leafOnlyClick = true,
        .leafOnlyDblClick = true,
    };
}

TfrmCounterLbQ::TfrmCounterLbQ(QWidget* parent) : TTreeChooser(descriptor(), parent) {}

QR_REGISTER_WINDOW(TfrmCounterLbQ, Modal);

namespace {
// The party category picker, provided when the program starts.
const bool provided = pickers::provide<core::PartyCategoryPick, TfrmCounterLbQ>(
    [](const core::PartyCategoryPick& r, TfrmCounterLbQ& c) { c.TreeDepth = r.treeDepth; });
}
