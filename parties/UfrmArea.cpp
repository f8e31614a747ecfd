#include "parties/UfrmArea.h"
#include "parties/UfrmAreachoose.h"
#include "families/chooser/Pick.h"
#include "core/WindowRegistry.h"

cattree::TreeTable TfrmArea::table()
{
    return {.table = "basequyu", .codeCol = "CodeNo", .nameCol = "CodeName", .parentCol = "ParentID"};
}

cattree::TreeDesc TfrmArea::descriptor()
{
    return {
        .caption = QStringLiteral("区域维护"),
        .tree = table(),
        .rootText = QStringLiteral("【区域维护】"),
        .maxLevel = 3,
        .parentPicker = pickers::treePicker<TfrmAreachoose>(),
        .codeLabel = QStringLiteral("区域编号："),
        .nameLabel = QStringLiteral("区域名称："),
        .noRowEdit = QStringLiteral("没有选中相应的区域无法修改信息"),
        .noRowDelete = QStringLiteral("没有选中相应的区域无法删除信息"),
        .emptyCode = QStringLiteral("区域编号为空，不能存盘！"),
        .emptyName = QStringLiteral("区域名称为空，不能存盘！"),
        .badParent = QStringLiteral("输入区域非法，不能存盘！"),
        .codeTaken = QStringLiteral("区域编号重复，不能存盘！"),
        .selfParent = QStringLiteral("上级区域不能为本身"),
        .hasChildren = QStringLiteral("该区域有下级节点不能删除！"),
        .inUse = inuse::Kind::Area,
        .inUseMessage = QStringLiteral("该区域下有专柜不能删除！"),
        .deleteQuestion = QStringLiteral("确定删除“%1”区域吗？"),
    };
}

TfrmArea::TfrmArea(QWidget* parent) : TCategoryTreeForm(descriptor(), parent) {}

QR_REGISTER_WINDOW(TfrmArea, Mdi);
