#include "basedata/ufrmBstoreQ.h"
#include "basedata/Store.h"
#include "platform/ui/ResultGrid.h"
#include "shell/TreeHelpers.h"
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmBstoreQ::TfrmBstoreQ(QWidget* parent) : TListChooser(QStringLiteral("仓库选择"), "wwDBGrid1", parent)
{
    Edt_code = addFilter(0, 0, QStringLiteral("仓库编号："), "Edt_code");
    Edtname = addFilter(0, 1, QStringLiteral("名  称："), "Edtname");
    for (QLineEdit* e : {Edt_code, Edtname})
        connect(e, &QLineEdit::textChanged, this, [this] {
            if (!m_shown) return;
            m_type.reset();
            refilter();
        });

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName("TreeView1");
    TreeView1->setHeaderHidden(true);
    auto* root = new QTreeWidgetItem(TreeView1, {QStringLiteral("【仓库类别】")});
    FillTree(TreeView1, root, QString(), "Lb", "Lbname", "parentid", "basestoreLb", 1, QString());
    TreeView1->expandAll();
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* n) {
        m_type = n && n->parent() ? NodeCode(n) : QStringLiteral("");
        refilter();
    });

    GridColumn code;
    code.field = "storeno";
    code.title = QStringLiteral("仓库编码");
    code.width = 90;
    GridColumn name;
    name.field = "storename";
    name.title = QStringLiteral("仓库名称");
    name.width = 170;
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
    resize(560, 420);
}

db::Stmt TfrmBstoreQ::listStatement() const
{
    return basedata::store::chooserStatement(Edt_code->text(), Edtname->text(), ChooseMode, InputMode, m_type);
}
