#include "families/chooser/CategoryListChooser.h"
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
    FillTree(TreeView1, root, QString(), "Lb", "Lbname", "parentid", m_desc.categoryTable, m_desc.treeDepth, QString());
    TreeView1->expandAll();
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* n) {
        m_category = n && n->parent() ? NodeCode(n) : QStringLiteral("");
        refilter();
    });
    m_body->insertWidget(0, TreeView1, 1);
    m_body->setStretchFactor(m_grid, 2);
    beforeButtons(TreeView1);

    m_grid->setAlternatingRowColors(true);
    QPalette pal = m_grid->palette();
    pal.setColor(QPalette::AlternateBase, QColor(153, 255, 204));
    pal.setColor(QPalette::Highlight, QColor(49, 106, 197));
    m_grid->setPalette(pal);
}

void TCategoryListChooser::filterChanged()
{
    m_category.reset();
    refilter();
}
