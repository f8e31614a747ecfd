#include "basedata/ufrmBaseMats_lb.h"
#include "core/WindowRegistry.h"

cattree::TreeDesc TfrmBaseMats_lb::descriptor()
{
    cattree::TreeDesc d;
    d.caption = QStringLiteral("商品类别维护");
    d.table = "baseMats_lb";
    d.codeCol = "codeno";
    d.nameCol = "codename";
    d.parentCol = "Parentid";
    d.rootText = QStringLiteral("【商品类别】");
    d.maxLevel = 3;
    d.parentCheck = cattree::ParentCheck::OwnCode;
    d.autoCodeSetting = true;
    d.codeExtraChars = "-";
    d.chooserClass = "TfrmbaseMatsLbQ";
    d.codeLabel = QStringLiteral("类别编号：");
    d.nameLabel = QStringLiteral("类别名称：");
    d.noRowEdit = QStringLiteral("没有选中相应的商品类别无法修改信息");
    d.noRowDelete = QStringLiteral("没有选中相应的商品类别无法删除信息");
    d.emptyCode = QStringLiteral("商品类别编号为空，不能存盘！");
    d.emptyName = QStringLiteral("商品类别名称为空，不能存盘！");
    d.badParent = QStringLiteral("输入商品类别非法，不能存盘！");
    d.codeTaken = QStringLiteral("商品类别编号重复，不能存盘！");
    d.selfParent = QStringLiteral("上级商品类别不能为本身");
    d.hasChildren = QStringLiteral("该商品类别有下级节点不能删除！");
    d.uses = {{"baseMats", "xiaolb"}};
    d.inUse = QStringLiteral("该商品类别有商品档案在使用不能删除！");
    d.deleteQuestion = QStringLiteral("确定删除“%1”商品类别吗？");
    return d;
}

TfrmBaseMats_lb::TfrmBaseMats_lb(QWidget* parent) : TCategoryTreeForm(descriptor(), parent) {}

cattree::TreeDesc TfrmBaseSupplierLb::descriptor()
{
    cattree::TreeDesc d;
    d.caption = QStringLiteral("供应商类别");
    d.table = "baseSupplierLb";
    d.codeCol = "Lb";
    d.nameCol = "Lbname";
    d.parentCol = "Parentid";
    d.rootText = QStringLiteral("【供应商类别】");
    d.maxLevel = 3;
    d.parentCheck = cattree::ParentCheck::None;
    d.autoCodeSetting = true;
    d.cancelAsks = false;
    d.codeExtraChars = "-";
    d.chooserClass = "TfrmBSLchoose";
    d.codeLabel = QStringLiteral("类别编号：");
    d.nameLabel = QStringLiteral("类别名称：");
    d.noRowEdit = QStringLiteral("没有选中相应的供应商类别无法修改信息");
    d.noRowDelete = QStringLiteral("没有选中相应的供应商类别无法删除信息");
    d.emptyCode = QStringLiteral("类别编号为空，不能存盘！");
    d.emptyName = QStringLiteral("类别名称为空，不能存盘！");
    d.badParent = QStringLiteral("输入类别非法，不能存盘！");
    d.codeTaken = QStringLiteral("类别编号重复，不能存盘！");
    d.selfParent = QStringLiteral("上级类别不能为本身");
    d.hasChildren = QStringLiteral("该节点有下级节点不能删除！");
    d.uses = {{"baseSupplier", "lb"}};
    d.inUse = QStringLiteral("该类别有供应商在使用不能删除！");
    d.deleteQuestion = QStringLiteral("确定删除“%1”类别吗？");
    d.questionNamesNode = true;
    return d;
}

TfrmBaseSupplierLb::TfrmBaseSupplierLb(QWidget* parent) : TCategoryTreeForm(descriptor(), parent) {}

QR_REGISTER_WINDOW(TfrmBaseMats_lb, Mdi);
QR_REGISTER_WINDOW(TfrmBaseSupplierLb, Mdi);
