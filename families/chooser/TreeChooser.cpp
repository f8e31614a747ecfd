#include "families/chooser/TreeChooser.h"
#include "platform/ui/Msg.h"
#include "families/tree/TreeHelpers.h"
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QTreeWidget* makeTree(QWidget* parent)
{
    auto* t = new QTreeWidget(parent);
    t->setObjectName("TreeView1");
    t->setHeaderHidden(true);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return t;
}

QHBoxLayout* makeButtons(QDialog* d, QPushButton*& ok, QPushButton*& cancel)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    ok = new QPushButton(QStringLiteral("确定"), d);
    ok->setObjectName("BitBtn5");
    ok->setAutoDefault(false);
    cancel = new QPushButton(QStringLiteral("取消"), d);
    cancel->setObjectName("BitBtn6");
    cancel->setAutoDefault(false);
    row->addWidget(ok);
    row->addWidget(cancel);
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    return row;
}

QLineEdit* hiddenResult(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName("Edit1");
    e->hide();
    return e;
}

// The root and the rows down to depth; the first level closed when asked.
void loadTree(QTreeWidget* tree, const TreeChooserDesc& d, int depth, const QString& skip)
{
    tree->clear();
    auto* root = new QTreeWidgetItem(tree, {d.rootText});
    FillTree(tree, root, QString(), d.tree.codeCol, d.tree.nameCol, d.tree.parentCol, d.tree.table, depth, skip);
    tree->expandAll();
    if (d.firstLevelCollapsed)
        for (int i = 0; i < root->childCount(); ++i) root->child(i)->setExpanded(false);
    tree->setCurrentItem(nullptr);
}

bool belowRoot(const QTreeWidgetItem* n) { return n && n->parent(); }

// Esc closes only the members that cancel with it.
bool swallowEscape(QKeyEvent* e, const TreeChooserDesc& d)
{
    if (e->key() != Qt::Key_Escape || d.escCancels) return false;
    e->accept();
    return true;
}

}

TTreeChooser::TTreeChooser(TreeChooserDesc desc, QWidget* parent) : QDialog(parent), m_desc(std::move(desc))
{
    setWindowTitle(m_desc.caption);
    auto* lay = new QVBoxLayout(this);
    PanelTop = new QLabel(m_desc.caption, this);
    PanelTop->setObjectName("PanelTop");
    PanelTop->setAlignment(Qt::AlignCenter);
    QFont f = PanelTop->font();
    f.setBold(true);
    PanelTop->setFont(f);
    lay->addWidget(PanelTop);
    TreeView1 = makeTree(this);
    lay->addWidget(TreeView1, 1);
    Edit1 = hiddenResult(this);
    lay->addLayout(makeButtons(this, BitBtn5, BitBtn6));
    connect(BitBtn5, &QPushButton::clicked, this, &TTreeChooser::BitBtn5Click);
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* n) { TreeView1Click(n); });
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* n) { TreeView1DblClick(n); });
    resize(340, 460);
}

void TTreeChooser::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Picked = 0;
    LoadTree();
}

void TTreeChooser::LoadTree() { loadTree(TreeView1, m_desc, TreeDepth, SkipCode); }

void TTreeChooser::TreeView1Click(QTreeWidgetItem* node)
{
    if (!belowRoot(node)) return;
    if (m_desc.leafOnlyClick && node->childCount() > 0) return;
    Edit1->setText(NodeCode(node).trimmed());
}

void TTreeChooser::TreeView1DblClick(QTreeWidgetItem* node)
{
    if (!belowRoot(node)) return;
    if (m_desc.leafOnlyDblClick && node->childCount() > 0) return;
    Edit1->setText(NodeCode(node).trimmed());
    Picked = 1;
    accept();
}

void TTreeChooser::BitBtn5Click()
{
    // The code last clicked: a node reached only by the keyboard gives an empty Edit1.
    if (!belowRoot(TreeView1->currentItem())) return;
    Picked = 1;
    accept();
}

void TTreeChooser::keyPressEvent(QKeyEvent* e)
{
    if (!swallowEscape(e, m_desc)) QDialog::keyPressEvent(e);
}

TMultiTreeChooser::TMultiTreeChooser(TreeChooserDesc desc, QWidget* parent) : QDialog(parent), m_desc(std::move(desc))
{
    setWindowTitle(m_desc.caption);
    auto* lay = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    TreeView1 = makeTree(this);
    StrGrid1 = new QTableWidget(1, 2, this);
    StrGrid1->setObjectName("StrGrid1");
    StrGrid1->setHorizontalHeaderLabels({QStringLiteral("编码"), QStringLiteral("名称")});
    StrGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StrGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StrGrid1->verticalHeader()->hide();
    StrGrid1->horizontalHeader()->setStretchLastSection(true);
    body->addWidget(TreeView1, 1);
    body->addWidget(StrGrid1, 1);
    lay->addLayout(body, 1);
    Edit1 = hiddenResult(this);
    lay->addLayout(makeButtons(this, BitBtn5, BitBtn6));
    connect(BitBtn5, &QPushButton::clicked, this, &TMultiTreeChooser::BitBtn5Click);
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* n) { TreeView1DblClick(n); });
    connect(StrGrid1, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { StrGrid1DblClick(row); });
    resize(560, 460);
}

void TMultiTreeChooser::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Picked = 0;
    LoadTree();
    StrGrid1->clearContents();
    StrGrid1->setRowCount(1);
}

void TMultiTreeChooser::LoadTree()
{
    TreeChooserDesc d = m_desc;
    d.firstLevelCollapsed = true;
    loadTree(TreeView1, d, TreeDepth, QString());
}

static QString cellText(const QTableWidget* g, int row, int col)
{
    const QTableWidgetItem* it = g->item(row, col);
    return it ? it->text().trimmed() : QString();
}

QStringList TMultiTreeChooser::codes() const
{
    QStringList out;
    for (int r = 0; r < StrGrid1->rowCount(); ++r)
        if (!cellText(StrGrid1, r, 0).isEmpty()) out << cellText(StrGrid1, r, 0);
    return out;
}

void TMultiTreeChooser::TreeView1DblClick(QTreeWidgetItem* node)
{
    if (!belowRoot(node) || node->childCount() > 0) return;
    const QString code = NodeCode(node).trimmed();
    for (const QString& c : codes())
        if (c.toUpper() == code.toUpper()) {
            ui::message(m_desc.alreadyPicked, QStringLiteral("提示信息"), ui::Icon::Info);
            return;
        }
    const QString name = node->text(0).section(']', 1);
    int row = StrGrid1->rowCount() - 1;
    if (row < 0 || !cellText(StrGrid1, row, 0).isEmpty()) {
        row = StrGrid1->rowCount();
        StrGrid1->setRowCount(row + 1);
    }
    StrGrid1->setItem(row, 0, new QTableWidgetItem(code));
    StrGrid1->setItem(row, 1, new QTableWidgetItem(name));
}

void TMultiTreeChooser::StrGrid1DblClick(int row)
{
    if (row < 0 || row >= StrGrid1->rowCount()) return;
    if (StrGrid1->rowCount() == 1) {
        StrGrid1->clearContents();
        return;
    }
    StrGrid1->removeRow(row);
}

void TMultiTreeChooser::BitBtn5Click()
{
    QStringList quoted;
    for (const QString& c : codes()) quoted << "'" + c + "'";
    Edit1->setText(quoted.join(','));
    Picked = 1;
    accept();
}

void TMultiTreeChooser::keyPressEvent(QKeyEvent* e)
{
    if (!swallowEscape(e, m_desc)) QDialog::keyPressEvent(e);
}
