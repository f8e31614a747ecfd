#include "basedata/UfrmbmatLbDuoQ.h"
#include "basedata/ufrmBaseMats_lb.h"
#include "core/WindowRegistry.h"
#include "families/chooser/Pick.h"

TreeChooserDesc TfrmbmatLbDuoQ::descriptor()
{
    return {
        .caption = QStringLiteral("物料类别多项选择"),
        .tree = TfrmBaseMats_lb::table(),
        .rootText = QStringLiteral("【物料类别】"),
        .firstLevelCollapsed = true,
        .alreadyPicked = QStringLiteral("该类别已选择!"),
    };
}

TfrmbmatLbDuoQ::TfrmbmatLbDuoQ(QWidget* parent) : TMultiTreeChooser(descriptor(), parent) { TreeDepth = 3; }

QR_REGISTER_WINDOW(TfrmbmatLbDuoQ, Modal);

namespace {
// The picker of several goods categories, provided when the program starts.
const bool provided = pickers::provideSeveral<core::GoodsCategoriesPick, TfrmbmatLbDuoQ>(
    [](const core::GoodsCategoriesPick& r, TfrmbmatLbDuoQ& c) { c.TreeDepth = r.treeDepth; },
    pickers::treePicks<TfrmbmatLbDuoQ>);
}
