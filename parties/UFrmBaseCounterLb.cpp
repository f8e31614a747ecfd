#include "parties/UFrmBaseCounterLb.h"
#include "parties/UfrmCounterLbQ.h"
#include "families/chooser/Pick.h"
#include "core/WindowRegistry.h"

cattree::TreeTable TFrmBaseCounterLb::table()
{
    return {.table = "basecounterlb", .codeCol = "lb", .nameCol = "lbname", .parentCol = "ParentID"};
}

cattree::TreeDesc TFrmBaseCounterLb::descriptor()
{
    return {
        .caption = QStringLiteral("会员类型"),
        .tree = table(),
        .rootText = QStringLiteral("【类型】"),
        .maxLevel = 2,
        .canDrag = false,
        .parentTyping = true,
        // A typed parent is checked like a picked one, so that no cycle is ever saved.
        .parentCheck = cattree::ParentCheck::Full,
        .selectedBlue = true,
        .parentPicker = pickers::treePicker<TfrmCounterLbQ>(),
        .codeLabel = QStringLiteral("编  码："),
        .nameLabel = QStringLiteral("名  称："),
        .noRowEdit = QStringLiteral("没有选中相应的类型,不能修改信息"),   // also for a delete
        .noRowCaption = QStringLiteral("提示框"),
        .emptyCode = QStringLiteral("编码为空，不能存盘！"),
        .emptyName = QStringLiteral("名称为空，不能存盘！"),
        .badParent = QStringLiteral("所属上级错误，不能存盘！"),
        .codeTaken = QStringLiteral("编号重复，不能存盘！"),
        .selfParent = QStringLiteral("上级类型不能为本身"),
        .hasChildren = QStringLiteral("该类型下有子类别不能删除！"),
        .inUse = inuse::Kind::MemberType,
        .inUseMessage = QStringLiteral("该类型已被调用，不能删除！"),
        .deleteQuestion = QStringLiteral("确定删除“%1”类型吗？"),
    };
}

TFrmBaseCounterLb::TFrmBaseCounterLb(QWidget* parent) : TCategoryTreeForm(descriptor(), parent) {}

QR_REGISTER_WINDOW(TFrmBaseCounterLb, Mdi);
