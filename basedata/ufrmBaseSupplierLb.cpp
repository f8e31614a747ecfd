#include "basedata/ufrmBaseSupplierLb.h"
#include "basedata/UfrmBSLchoose.h"
#include "families/chooser/Pick.h"
#include "core/WindowRegistry.h"

cattree::TreeTable TfrmBaseSupplierLb::table()
{
    return {.table = "baseSupplierLb", .codeCol = "Lb", .nameCol = "Lbname", .parentCol = "Parentid"};
}

cattree::TreeDesc TfrmBaseSupplierLb::descriptor()
{
    return {
        .caption = QStringLiteral("供应商类别"),
        .tree = table(),
        .rootText = QStringLiteral("【供应商类别】"),
        .maxLevel = 3,
        .parentCheck = cattree::ParentCheck::None,
        .autoCodeSetting = true,
        .cancelAsks = false,
        .codeExtraChars = "-",
        .parentPicker = pickers::treePicker<TfrmBSLchoose>(),
        .codeLabel = QStringLiteral("类别编号："),
        .nameLabel = QStringLiteral("类别名称："),
        .noRowEdit = QStringLiteral("没有选中相应的供应商类别无法修改信息"),
        .noRowDelete = QStringLiteral("没有选中相应的供应商类别无法删除信息"),
        .emptyCode = QStringLiteral("类别编号为空，不能存盘！"),
        .emptyName = QStringLiteral("类别名称为空，不能存盘！"),
        .badParent = QStringLiteral("输入类别非法，不能存盘！"),
        .codeTaken = QStringLiteral("类别编号重复，不能存盘！"),
        .selfParent = QStringLiteral("上级类别不能为本身"),
        .hasChildren = QStringLiteral("该节点有下级节点不能删除！"),
        .inUse = inuse::Kind::SupplierCategory,
        .inUseMessage = QStringLiteral("该类别有供应商在使用不能删除！"),
        .deleteQuestion = QStringLiteral("确定删除“%1”类别吗？"),
        .questionNamesNode = true,
    };
}

TfrmBaseSupplierLb::TfrmBaseSupplierLb(QWidget* parent) : TCategoryTreeForm(descriptor(), parent) {}

QR_REGISTER_WINDOW(TfrmBaseSupplierLb, Mdi);
