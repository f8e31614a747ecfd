#include "basedata/ufrmBaseMats_lb.h"
#include "basedata/UfrmbaseMatsLbQ.h"
#include "families/chooser/Pick.h"
#include "core/WindowRegistry.h"

cattree::TreeTable TfrmBaseMats_lb::table()
{
    return {.table = "baseMats_lb", .codeCol = "codeno", .nameCol = "codename", .parentCol = "Parentid"};
}

cattree::TreeDesc TfrmBaseMats_lb::descriptor()
{
    return {
        .caption = QStringLiteral("商品类别维护"),
        .tree = table(),
        .rootText = QStringLiteral("【商品类别】"),
        .maxLevel = 3,
        .parentCheck = cattree::ParentCheck::OwnCode,
        .autoCodeSetting = true,
        .codeExtraChars = "-",
        .parentPicker = pickers::treePicker<TfrmbaseMatsLbQ>(),
        .codeLabel = QStringLiteral("类别编号："),
        .nameLabel = QStringLiteral("类别名称："),
        .noRowEdit = QStringLiteral("没有选中相应的商品类别无法修改信息"),
        .noRowDelete = QStringLiteral("没有选中相应的商品类别无法删除信息"),
        .emptyCode = QStringLiteral("商品类别编号为空，不能存盘！"),
        .emptyName = QStringLiteral("商品类别名称为空，不能存盘！"),
        .badParent = QStringLiteral("输入商品类别非法，不能存盘！"),
        .codeTaken = QStringLiteral("商品类别编号重复，不能存盘！"),
        .selfParent = QStringLiteral("上级商品类别不能为本身"),
        .hasChildren = QStringLiteral("该商品类别有下级节点不能删除！"),
        .inUse = inuse::Kind::GoodsCategory,
        .inUseMessage = QStringLiteral("该商品类别有商品档案在使用不能删除！"),
        .deleteQuestion = QStringLiteral("确定删除“%1”商品类别吗？"),
    };
}

TfrmBaseMats_lb::TfrmBaseMats_lb(QWidget* parent) : TCategoryTreeForm(descriptor(), parent) {}

QR_REGISTER_WINDOW(TfrmBaseMats_lb, Mdi);
