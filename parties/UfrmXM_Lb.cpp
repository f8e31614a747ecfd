#include "parties/UfrmXM_Lb.h"
#include "parties/UfrmXM_LbQ.h"
#include "families/chooser/Pick.h"
#include "core/WindowRegistry.h"
#include <QLabel>
#include <QLineEdit>

cattree::TreeTable TfrmXM_Lb::table()
{
    return {.table = "XM_Lb", .codeCol = "Lb", .nameCol = "Lbname", .parentCol = "ParentID"};
}

cattree::TreeDesc TfrmXM_Lb::descriptor()
{
    return {
        .caption = QStringLiteral("项目类别"),
        .tree = table(),
        .rootText = QStringLiteral("【项目类别】"),
        .maxLevel = 1,
        .parentCheck = cattree::ParentCheck::None,
        .selectedBlue = true,
        .parentPicker = pickers::treePicker<TfrmXM_LbQ>(),
        .codeLabel = QStringLiteral("类别编号："),
        .nameLabel = QStringLiteral("类别名称："),
        .noRowEdit = QStringLiteral("没有选中相应的类别无法修改信息"),
        .noRowDelete = QStringLiteral("没有选中相应的类别无法删除信息"),
        .emptyCode = QStringLiteral("类别编号为空，不能存盘！"),
        .emptyName = QStringLiteral("类别名称为空，不能存盘！"),
        .badParent = QStringLiteral("所属上级错误，不能存盘！"),
        .codeTaken = QStringLiteral("类别编号重复，不能存盘！"),
        .selfParent = QStringLiteral("上级类别不能为本身"),
        .hasChildren = QStringLiteral("该类别有下级节点不能删除！"),
        .inUse = inuse::Kind::ServiceCategory,
        .inUseMessage = QStringLiteral("该类别有项目档案在使用不能删除！"),
        .deleteQuestion = QStringLiteral("确定删除“%1”类别吗？"),
        .ownErrorText = true,
    };
}

TfrmXM_Lb::TfrmXM_Lb(QWidget* parent) : TCategoryTreeForm(descriptor(), parent)
{
    for (QLabel* l : Panel3->findChildren<QLabel*>())
        if (l->buddy() == DBEdit1) l->hide();
    DBEdit1->hide();
    Edit2->hide();
}

QR_REGISTER_WINDOW(TfrmXM_Lb, Mdi);
