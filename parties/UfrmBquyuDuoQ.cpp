#include "parties/UfrmBquyuDuoQ.h"
#include "families/chooser/Pick.h"
#include "parties/UfrmArea.h"
#include "core/WindowRegistry.h"

TreeChooserDesc TfrmBquyuDuoQ::descriptor()
{
    return {
        .caption = QStringLiteral("区域多项选择"),
        .tree = TfrmArea::table(),
        .rootText = QStringLiteral("【区域】"),
        .escCancels = true,
        .alreadyPicked = QStringLiteral("该区域已选择!"),
    };
}

TfrmBquyuDuoQ::TfrmBquyuDuoQ(QWidget* parent) : TMultiTreeChooser(descriptor(), parent) {}

QR_REGISTER_WINDOW(TfrmBquyuDuoQ, Modal);

namespace {
// The picker of several areas, provided when the program starts.
const bool provided = pickers::provideSeveral<core::AreasPick, TfrmBquyuDuoQ>({}, pickers::treePicks<TfrmBquyuDuoQ>);
}
