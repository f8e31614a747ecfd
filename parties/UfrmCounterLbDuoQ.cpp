#include "parties/UfrmCounterLbDuoQ.h"
#include "families/chooser/Pick.h"
#include "parties/UFrmBaseCounterLb.h"
#include "core/WindowRegistry.h"

TreeChooserDesc TfrmCounterLbDuoQ::descriptor()
{
    return {
        .caption = QStringLiteral("会员类型多选"),
        .tree = TFrmBaseCounterLb::table(),
        .rootText = QStringLiteral("【类型】"),
        .alreadyPicked = QStringLiteral("该类型已选择!"),
    };
}

TfrmCounterLbDuoQ::TfrmCounterLbDuoQ(QWidget* parent) : TMultiTreeChooser(descriptor(), parent) {}

QR_REGISTER_WINDOW(TfrmCounterLbDuoQ, Modal);

namespace {
// The picker of several party categories, provided when the program starts.
const bool provided = pickers::provideSeveral<core::PartyCategoriesPick, TfrmCounterLbDuoQ>({}, pickers::treePicks<TfrmCounterLbDuoQ>);
}
