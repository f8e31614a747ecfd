#include "parties/UfrmArea.h"
#include "core/WindowRegistry.h"

cattree::TreeDesc TfrmArea::descriptor()
{
    cattree::TreeDesc d;
    d.caption = QStringLiteral("区域维护");
    d.table = "basequyu";
    d.codeCol = "CodeNo";
    d.nameCol = "CodeName";
    d.parentCol = "ParentID";
    d.rootText = QStringLiteral("【区域维护】");
    d.maxLevel = 3;
    d.chooserClass = "TfrmAreachoose";
    d.codeLabel = QStringLiteral("区域编号：");
    d.nameLabel = QStringLiteral("区域名称：");
    d.noRowEdit = QStringLiteral("没有选中相应的区域无法修改信息");
    d.noRowDelete = QStringLiteral("没有选中相应的区域无法删除信息");
    d.emptyCode = QStringLiteral("区域编号为空，不能存盘！");
    d.emptyName = QStringLiteral("区域名称为空，不能存盘！");
    d.badParent = QStringLiteral("输入区域非法，不能存盘！");
    d.codeTaken = QStringLiteral("区域编号重复，不能存盘！");
    d.selfParent = QStringLiteral("上级区域不能为本身");
    d.hasChildren = QStringLiteral("该区域有下级节点不能删除！");
    d.uses = {{"baseCounter", "quyu"}};
    d.inUse = QStringLiteral("该区域下有专柜不能删除！");
    d.deleteQuestion = QStringLiteral("确定删除“%1”区域吗？");
    return d;
}

TfrmArea::TfrmArea(QWidget* parent) : TCategoryTreeForm(descriptor(), parent) {}

cattree::TreeDesc TFrmBaseCounterLb::descriptor()
{
    cattree::TreeDesc d;
    d.caption = QStringLiteral("会员类型");
    d.table = "basecounterlb";
    d.codeCol = "lb";
    d.nameCol = "lbname";
    d.parentCol = "ParentID";
    d.rootText = QStringLiteral("【类型】");
    d.maxLevel = 2;
    d.canDrag = false;
    d.parentTyping = true;
    // A typed parent is checked like a picked one, so that no cycle is ever saved.
    d.parentCheck = cattree::ParentCheck::Full;
    d.selectedBlue = true;
    d.chooserClass = "TfrmCounterLbQ";
    d.codeLabel = QStringLiteral("编  码：");
    d.nameLabel = QStringLiteral("名  称：");
    d.noRowEdit = QStringLiteral("没有选中相应的类型,不能修改信息");
    d.noRowDelete = d.noRowEdit;
    d.noRowCaption = QStringLiteral("提示框");
    d.emptyCode = QStringLiteral("编码为空，不能存盘！");
    d.emptyName = QStringLiteral("名称为空，不能存盘！");
    d.badParent = QStringLiteral("所属上级错误，不能存盘！");
    d.codeTaken = QStringLiteral("编号重复，不能存盘！");
    d.selfParent = QStringLiteral("上级类型不能为本身");
    d.hasChildren = QStringLiteral("该类型下有子类别不能删除！");
    d.uses = {{"baseCounter", "Lb"}};
    d.inUse = QStringLiteral("该类型已被调用，不能删除！");
    d.deleteQuestion = QStringLiteral("确定删除“%1”类型吗？");
    return d;
}

TFrmBaseCounterLb::TFrmBaseCounterLb(QWidget* parent) : TCategoryTreeForm(descriptor(), parent) {}

QR_REGISTER_WINDOW(TfrmArea, Mdi);
QR_REGISTER_WINDOW(TFrmBaseCounterLb, Mdi);
