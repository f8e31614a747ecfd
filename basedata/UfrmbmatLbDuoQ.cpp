#include "basedata/UfrmbmatLbDuoQ.h"
#include "basedata/ufrmBaseMats_lb.h"
#include "core/WindowRegistry.h"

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
