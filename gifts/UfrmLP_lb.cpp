#include "gifts/UfrmLP_lb.h"
#include "gifts/UfrmLPLbQ.h"
#include "families/chooser/Pick.h"
#include "core/WindowRegistry.h"
#include <QLabel>
#include <QLineEdit>

cattree::TreeTable TfrmLP_lb::table()
{
    return {.table = "LP_lb", .codeCol = "LB", .nameCol = "Lbname", .parentCol = "Parentid"};
}

cattree::TreeDesc TfrmLP_lb::descriptor()
{
    return {
        .caption = QStringLiteral("礼品类别"),
        .tree = table(),
        .rootText = QStringLiteral("【礼品类别】"),
        .maxLevel = 1,
        .parentCheck = cattree::ParentCheck::None,
        .selectedBlue = true,
        .parentPicker = pickers::treePicker<TfrmLPLbQ>(),
        .codeLabel = QStringLiteral("类别编号："),
        .nameLabel = QStringLiteral("类别名称："),
        .noRowEdit = QStringLiteral("没有选中相应的商品类别无法修改信息"),
        .noRowDelete = QStringLiteral("没有选中相应的商品类别无法删除信息"),
        .emptyCode = QStringLiteral("类别编号为空，不能存盘！"),
        .emptyName = QStringLiteral("类别名称为空，不能存盘！"),
        .badParent = QStringLiteral("输入上级类别非法，不能存盘！"),
        .codeTaken = QStringLiteral("类别编号重复，不能存盘！"),
        .selfParent = QStringLiteral("上级区域不能为本身"),
        .hasChildren = QStringLiteral("该商品类别有下级节点不能删除！"),
        .inUse = inuse::Kind::GiftCategory,
        .inUseMessage = QStringLiteral("该商品类别有商品档案在使用不能删除！"),
        .deleteQuestion = QStringLiteral("确定删除“%1”类别吗？"),
        .ownErrorText = true,
    };
}

TfrmLP_lb::TfrmLP_lb(QWidget* parent) : TCategoryTreeForm(descriptor(), parent)
{
    setObjectName("frmLP_lb");
    // One level: the parent line has nothing to offer.
    for (QLabel* l : Panel3->findChildren<QLabel*>())
        if (l->buddy() == DBEdit1) l->hide();
    DBEdit1->hide();
    Edit2->hide();
}

QR_REGISTER_WINDOW(TfrmLP_lb, Mdi);
