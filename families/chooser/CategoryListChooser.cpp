#include "families/chooser/CategoryListChooser.h"
#include "platform/ui/ResultGrid.h"
#include "families/tree/TreeHelpers.h"
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

TCategoryListChooser::TCategoryListChooser(const CategoryListChooserDesc& desc, QWidget* parent)
    : TListChooser(desc.caption, "wwDBGrid1", parent), m_resultField(desc.codeField)
{
    Edt_code = addFilter(0, 0, desc.codeLabel, "Edt_code");
    Edtname = addFilter(0, 1, QStringLiteral("名  称："), "Edtname");
    for (QLineEdit* e : {Edt_code, Edtname})
        connect(e, &QLineEdit::textChanged, this, [this] {
            if (!m_shown) return;
            m_category.reset();
            refilter();
        });

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName("TreeView1");
    TreeView1->setHeaderHidden(true);
    auto* root = new QTreeWidgetItem(TreeView1, {desc.rootText});
    FillTree(TreeView1, root, QString(), "Lb", "Lbname", "parentid", desc.categoryTable, desc.treeDepth, QString());
    TreeView1->expandAll();
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* n) {
        m_category = n && n->parent() ? NodeCode(n) : QStringLiteral("");
        refilter();
    });

    GridColumn code;
    code.field = desc.codeField;
    code.title = desc.codeTitle;
    code.width = desc.codeWidth;
    GridColumn name;
    name.field = desc.nameField;
    name.title = desc.nameTitle;
    name.width = desc.nameWidth;
    m_grid->setColumns({code, name});
    m_grid->setAlternatingRowColors(true);
    QPalette pal = m_grid->palette();
    pal.setColor(QPalette::AlternateBase, QColor(153, 255, 204));
    pal.setColor(QPalette::Highlight, QColor(49, 106, 197));
    m_grid->setPalette(pal);

    auto* body = new QHBoxLayout;
    body->addWidget(TreeView1, 1);
    body->addWidget(m_grid, 2);
    m_layout->addLayout(body, 1);
    addButtons("BitBtn5", QStringLiteral("确定"), "BitBtn6", QStringLiteral("取消"));
    resize(desc.size);
}
