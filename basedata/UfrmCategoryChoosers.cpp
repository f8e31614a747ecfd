/*
 * Sets up tree choosers over the tables baseMats_lb and baseSupplierLb by filling descriptions
 * that the chooser base classes act on. What the two goods choosers share is in goods(); the
 * single and the multiple form each add their own options before the description reaches the base
 * constructor.
 */
#include "basedata/UfrmCategoryChoosers.h"
#include "core/WindowRegistry.h"

namespace {

TreeChooserDesc goods(const QString& caption, const QString& root)
{
    TreeChooserDesc d;
    d.caption = caption;
    d.table = "baseMats_lb";
    d.codeCol = "codeno";
    d.nameCol = "codename";
    d.parentCol = "Parentid";
    d.rootText = root;
    d.firstLevelCollapsed = true;
    return d;
}

TreeChooserDesc goodsSingle()
{
    TreeChooserDesc d = goods(QStringLiteral("商品类别选择"), QStringLiteral("【商品类别】"));
    d.leafOnlyDblClick = true;
    d.escCancels = true;
    return d;
}

TreeChooserDesc goodsMulti()
{
    TreeChooserDesc d = goods(QStringLiteral("物料类别多项选择"), QStringLiteral("【物料类别】"));
    d.alreadyPicked = QStringLiteral("该类别已选择!");
    return d;
}

TreeChooserDesc supplierCategories()
{
    TreeChooserDesc d;
    d.caption = QStringLiteral("供应商类别选择");
    d.table = "baseSupplierLb";
    d.codeCol = "Lb";
    d.nameCol = "Lbname";
    d.parentCol = "Parentid";
    d.rootText = QStringLiteral("【供应商类别】");
    d.escCancels = true;
    return d;
}

}

TfrmbaseMatsLbQ::TfrmbaseMatsLbQ(QWidget* parent) : TTreeChooser(goodsSingle(), parent) {}
// TreeDepth is set in the body, after the base is built, because it belongs to the chooser and not
// to the description.
TfrmbmatLbDuoQ::TfrmbmatLbDuoQ(QWidget* parent) : TMultiTreeChooser(goodsMulti(), parent) { TreeDepth = 3; }
TfrmBSLchoose::TfrmBSLchoose(QWidget* parent) : TTreeChooser(supplierCategories(), parent) {}

QR_REGISTER_WINDOW(TfrmbaseMatsLbQ, Modal);
QR_REGISTER_WINDOW(TfrmbmatLbDuoQ, Modal);
QR_REGISTER_WINDOW(TfrmBSLchoose, Modal);
