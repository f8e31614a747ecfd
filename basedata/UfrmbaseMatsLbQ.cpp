#include "basedata/UfrmbaseMatsLbQ.h"
#include "basedata/ufrmBaseMats_lb.h"
#include "core/WindowRegistry.h"

TreeChooserDesc TfrmbaseMatsLbQ::descriptor()
{
    return {
        .caption = QStringLiteral("商品类别选择"),
        .tree = TfrmBaseMats_lb::table(),
        .rootText = QStringLiteral("【商品类别】"),
        .firstLevelCollapsed = true,
        .leafOnlyDblClick = true,
        .escCancels = true,
    };
}

TfrmbaseMatsLbQ::TfrmbaseMatsLbQ(QWidget* parent) : TTreeChooser(descriptor(), parent) {}

QR_REGISTER_WINDOW(TfrmbaseMatsLbQ, Modal);
