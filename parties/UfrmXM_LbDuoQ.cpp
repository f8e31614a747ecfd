#include "parties/UfrmXM_LbDuoQ.h"
#include "parties/UfrmXM_Lb.h"
#include "core/WindowRegistry.h"
#include "families/chooser/Pick.h"

TreeChooserDesc TfrmXM_LbDuoQ::descriptor()
{
    return {
        .caption = QStringLiteral("项目类别多项选择"),
        .tree = TfrmXM_Lb::table(),
        .rootText = QStringLiteral("【项目类别】"),
        .firstLevelCollapsed = true,
        .alreadyPicked = QStringLiteral("该类别已选择!"),
    };
}

TfrmXM_LbDuoQ::TfrmXM_LbDuoQ(QWidget* parent) : TMultiTreeChooser(descriptor(), parent) {}

QR_REGISTER_WINDOW(TfrmXM_LbDuoQ, Modal);

namespace {
// The picker of several service-item categories, provided when the program starts.
const bool provided = pickers::provideSeveral<core::ServiceCategoriesPick, TfrmXM_LbDuoQ>(
    [](const core::ServiceCategoriesPick& r, TfrmXM_LbDuoQ& c) { c.TreeDepth = r.treeDepth; },
    pickers::treePicks<TfrmXM_LbDuoQ>);
}
