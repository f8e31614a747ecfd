#include "basedata/ufrmBsupplierQ.h"
#include "basedata/Supplier.h"
#include "platform/ui/ResultGrid.h"
#include "shell/TreeHelpers.h"
#include "shell/WindowRegistry.h"
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmBsupplierQ::TfrmBsupplierQ(QWidget* parent) : TListChooser(QStringLiteral("供应商选择"), "wwDBGrid1", parent)
{
    Edt_code = addFilter(0, 0, QStringLiteral("供应商编号："), "Edt_code");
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
    auto* root = new QTreeWidgetItem(TreeView1, {QStringLiteral("【供应商类别】")});
    FillTree(TreeView1, root, QString(), "Lb", "Lbname", "parentid", "baseSupplierLb", 3, QString());
    TreeView1->expandAll();
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* n) {
        m_category = n && n->parent() ? NodeCode(n) : QString();
        refilter();
    });

    GridColumn code;
    code.field = "supplierno";
    code.title = QStringLiteral("供应商编码");
    code.width = 100;
    GridColumn name;
    name.field = "suppliername";
    name.title = QStringLiteral("供应商名称");
    name.width = 220;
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
    resize(600, 440);
}

db::Stmt TfrmBsupplierQ::listStatement() const
{
    return basedata::supplier::chooserStatement(Edt_code->text(), Edtname->text(), m_category);
}

void TfrmBsupplierQ::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    TListChooser::keyPressEvent(e);
}

QR_REGISTER_WINDOW(TfrmBsupplierQ, Modal);
