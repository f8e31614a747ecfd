#include "families/chooser/CategoryListChooser.h"
#include "families/chooser/RowColours.h"
#include "platform/ui/ResultGrid.h"
#include "families/tree/TreeHelpers.h"
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTreeWidget>

TCategoryListChooser::TCategoryListChooser(ListChooserDesc desc, QWidget* parent)
    : TListChooser(std::move(desc), parent), Edt_code(filter("Edt_code")), Edtname(filter("Edtname"))
{
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName("TreeView1");
    TreeView1->setHeaderHidden(true);
    auto* root = new QTreeWidgetItem(TreeView1, {m_desc.rootText});
    const QString& code = m_desc.categoryCodeCol;
    FillTreeLevels(root, QString(), code, m_desc.categoryNameCol, m_desc.categoryParentCol, m_desc.categoryTable, code,
                   m_desc.categoryScope ? m_desc.categoryScope() : SqlFragment(), m_desc.treeDepth, QString(), 0);
    if (m_desc.treeExpanded) TreeView1->expandAll();
    else root->setExpanded(true);
    connect(TreeView1, &QTreeWidget::itemClicked, this, &TCategoryListChooser::categoryClicked);
    m_body->insertWidget(0, TreeView1, 1);
    m_body->setStretchFactor(m_grid, 2);
    beforeButtons(TreeView1);

    chooser::rowColours(m_grid);
}

void TCategoryListChooser::categoryClicked(QTreeWidgetItem* node)
{
    if (!node) return;
    m_categorySubtree.clear();
    if (!node->parent()) {
        if (!m_desc.rootNarrows) return;
        m_category = QStringLiteral("");
    } else {
        m_category = NodeCode(node);
        GetNodeCodes(node, m_categorySubtree, 0);
    }
    refilter();
}

void TCategoryListChooser::filterChanged()
{
    m_category.reset();
    m_categorySubtree.clear();
    refilter();
}
