/*
 * Fills QTreeWidget trees from code tables whose rows name their parent, and keeps the check boxes
 * of such trees in step. A public fill function tests its start node, gathers the codes above it
 * into a path set and hands over to a recursive worker, which goes down until the level limit or a
 * code already on the path stops it. Rows come from treerows, by a query per node or by one read
 * of the table grouped by parent. SetChildChecked carries a state downwards and SetParentChecked
 * upwards, so a change that must go both ways takes both calls.
 */
#include "families/tree/TreeHelpers.h"
#include <QHash>
#include <QSet>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

using treerows::key;
using treerows::Row;
using sqlident::checked;

// The blank test comes first, or a blank skipCode would drop rows whose own code is blank. Both
// sides are trimmed, so skipCode " a1" leaves out the row "A1 ".
bool isSkipped(const QString& code, const QString& skipCode)
{
    return !skipCode.trimmed().isEmpty() && code.trimmed().compare(skipCode.trimmed(), Qt::CaseInsensitive) == 0;
}

QString orderOf(const QString& orderCol, const QString& codeCol)
{
    return orderCol.trimmed().isEmpty() ? codeCol : checked(orderCol.trimmed());
}

// A node that shows a box: every tree item is user-checkable by default, boxed or not.
bool isCheckBoxNode(const QTreeWidgetItem* node) { return node->data(0, Qt::CheckStateRole).isValid(); }

// Appends at the end of parent, so nodes keep the order of the rows. With a parent the tree
// argument is not used, which is why workers that start from a node pass nullptr for it.
QTreeWidgetItem* addNode(QTreeWidget* tree, QTreeWidgetItem* parent, const Row& r, int form, bool checkBox)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    item->setText(0, NodeText(r.code, r.name, form));
    item->setData(0, Qt::UserRole, r.code);
    if (checkBox) {
        // With automatic tristate Qt would derive a parent's box from its children by itself; here
        // SetChildChecked and SetParentChecked do that work.
        item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsAutoTristate);
        item->setCheckState(0, Qt::Unchecked);
    }
    return item;
}

// The codes from the filled node up to the root, so that a cycle in the data ends the walk.
QSet<QString> pathOf(const QTreeWidgetItem* node, const QString& parentCode)
{
    // The start code goes in even without a node, so a row that names itself as its parent is not
    // added below itself.
    QSet<QString> path{key(parentCode)};
    for (; node; node = node->parent())
        if (!NodeCode(node).isEmpty()) path.insert(key(NodeCode(node)));
    return path;
}

// maxLevel is the deepest level that receives nodes. From a null parent (level -1) with maxLevel
// 1, the first call adds level 0, the next adds level 1, and the call for a level 1 node returns
// before its query.
void fillTreeRec(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& parentCode, const QString& codeCol,
                 const QString& nameCol, const QString& parentCol, const QString& table, int maxLevel,
                 const QString& skipCode, QSet<QString>& path)
{
    if (GetNodeLevel(parent) >= maxLevel) return;
    for (const Row& r : treerows::children(table, codeCol, nameCol, parentCol, parentCode, codeCol)) {
        // With A under B and B under A, a fill that starts from A adds B, then meets A on the path
        // and goes no deeper.
        if (isSkipped(r.code, skipCode) || path.contains(key(r.code))) continue;
        QTreeWidgetItem* item = addNode(tree, parent, r, 0, false);
        path.insert(key(r.code));
        fillTreeRec(tree, item, r.code, codeCol, nameCol, parentCol, table, maxLevel, skipCode, path);
        path.remove(key(r.code));
    }
}

// The result tells whether node could be filled, not whether rows were found. Results of the inner
// calls are dropped, since reaching the limit further down is the normal end.
bool fillNodeRec(QTreeWidgetItem* node, const QString& parentCode, const QString& codeCol, const QString& nameCol,
                 const QString& parentCol, const QString& table, const QString& order, const SqlFragment& extra,
                 int maxLevel, const QString& skipCode, int form, QSet<QString>& path)
{
    if (GetNodeLevel(node) >= maxLevel) return false;
    const bool checkBox = isCheckBoxNode(node);
    for (const Row& r : treerows::children(table, codeCol, nameCol, parentCol, parentCode, order, extra)) {
        if (isSkipped(r.code, skipCode) || path.contains(key(r.code))) continue;
        QTreeWidgetItem* item = addNode(nullptr, node, r, form, checkBox);
        path.insert(key(r.code));
        fillNodeRec(item, r.code, codeCol, nameCol, parentCol, table, order, extra, maxLevel, skipCode, form, path);
        path.remove(key(r.code));
    }
    return true;
}

// The same walk as fillNodeRec, over rows read beforehand. A code with no entry in byParent yields
// an empty list, which ends the branch.
void fillLevelsRec(QTreeWidgetItem* node, const QString& parentCode, const QHash<QString, QList<Row>>& byParent,
                   int maxLevel, const QString& skipCode, int form, QSet<QString>& path)
{
    if (GetNodeLevel(node) >= maxLevel) return;
    const bool checkBox = isCheckBoxNode(node);
    for (const Row& r : byParent.value(key(parentCode))) {
        // A row whose pass is false is not entered, so its descendants stay out too, even those
        // that pass.
        if (!r.pass || isSkipped(r.code, skipCode) || path.contains(key(r.code))) continue;
        QTreeWidgetItem* item = addNode(nullptr, node, r, form, checkBox);
        path.insert(key(r.code));
        fillLevelsRec(item, r.code, byParent, maxLevel, skipCode, form, path);
        path.remove(key(r.code));
    }
}

void fillFc(QTreeWidget* tree, QTreeWidgetItem* node, const QString& parentCode, const QString& codeCol,
            const QString& nameCol, const QString& parentCol, const QString& table, const QString& orderCol,
            int maxLevel, int form, QSet<QString>& path)
{
    if (GetNodeLevel(node) >= maxLevel) return;
    // Without a parent column there are no levels: the whole table goes directly below node, and
    // parentCode, orderCol and path play no part.
    if (parentCol.trimmed().isEmpty()) {
        for (const Row& r : treerows::all(table, codeCol, nameCol)) addNode(tree, node, r, form, true);
        return;
    }
    for (const Row& r : treerows::children(table, codeCol, nameCol, parentCol, parentCode, orderOf(orderCol, codeCol))) {
        if (path.contains(key(r.code))) continue;
        QTreeWidgetItem* item = addNode(tree, node, r, form, true);
        path.insert(key(r.code));
        fillFc(tree, item, r.code, codeCol, nameCol, parentCol, table, orderCol, maxLevel, form, path);
        path.remove(key(r.code));
    }
}

void fillFcFrom(QTreeWidget* tree, QTreeWidgetItem* node, const QString& parentCode, const QString& codeCol,
                const QString& nameCol, const QString& parentCol, const QString& table, const QString& orderCol,
                int maxLevel, int form)
{
    if (!tree && !node) return;
    QSet<QString> path = pathOf(node, parentCode);
    fillFc(tree, node, parentCode, codeCol, nameCol, parentCol, table, orderCol, maxLevel, form, path);
}

} // namespace

// GetNodeCodes in mode 0 takes the code back out of the square brackets of the default form, so
// the two must change together.
QString NodeText(const QString& code, const QString& name, int form)
{
    switch (form) {
    case 1: return "(" + code + ")" + name;
    case 2: return code + " " + name;
    case 3: return code + "  " + name;
    case -1: return name;
    default: return "[" + code + "]" + name;
    }
}

QString NodeCode(const QTreeWidgetItem* node) { return node ? node->data(0, Qt::UserRole).toString() : QString(); }

int GetNodeLevel(const QTreeWidgetItem* node)
{
    int level = -1;
    for (; node; node = node->parent()) ++level;
    return level;
}

void FillTree(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& parentCode, const QString& codeCol,
              const QString& nameCol, const QString& parentCol, const QString& table, int maxLevel,
              const QString& skipCode)
{
    if (!tree && !parent) return;
    QSet<QString> path = pathOf(parent, parentCode);
    fillTreeRec(tree, parent, parentCode, codeCol, nameCol, parentCol, table, maxLevel, skipCode, path);
}

// depth counts from node, while the functions called from here take a maxLevel counted from the
// root, hence the sum: a node at level 1 with depth 2 gives maxLevel 3 and fills levels 2 and 3.
// Depth 0 gives the node's own level, which is refused.
bool FillTreeView(QTreeWidget* tree, QTreeWidgetItem* node, const QString& parentCode, const QString& codeCol,
                  const QString& nameCol, const QString& parentCol, const QString& table, int depth,
                  const QString& skipCode)
{
    if (!tree || !node || node->treeWidget() != tree) return false;
    return FillTreeChildren(node, parentCode, codeCol, nameCol, parentCol, table, {}, depth + GetNodeLevel(node),
                            skipCode, 0);
}

bool FillTreeChildren(QTreeWidgetItem* node, const QString& parentCode, const QString& codeCol,
                      const QString& nameCol, const QString& parentCol, const QString& table,
                      const SqlFragment& extra, int maxLevel, const QString& skipCode, int form)
{
    return FillTreeLevels(node, parentCode, codeCol, nameCol, parentCol, table, codeCol, extra, maxLevel, skipCode,
                          form);
}

bool FillTreeLevels(QTreeWidgetItem* node, const QString& parentCode, const QString& codeCol,
                    const QString& nameCol, const QString& parentCol, const QString& table,
                    const QString& orderCol, const SqlFragment& extra, int maxLevel, const QString& skipCode,
                    int form)
{
    // The limit is an absolute level, so a node at level 3 with maxLevel 4 also takes the per-node
    // route, although it gains a single level.
    if (maxLevel >= 4)
        return FillTreeNode(node, parentCode, codeCol, nameCol, parentCol, table, orderCol, extra, maxLevel,
                            skipCode, form);
    if (!node || GetNodeLevel(node) >= maxLevel) return false;
    const auto byParent = treerows::wholeTable(table, codeCol, nameCol, parentCol, orderOf(orderCol, codeCol), extra);
    QSet<QString> path = pathOf(node, parentCode);
    fillLevelsRec(node, parentCode, byParent, maxLevel, skipCode, form, path);
    return true;
}

bool FillTreeNode(QTreeWidgetItem* node, const QString& parentCode, const QString& codeCol,
                  const QString& nameCol, const QString& parentCol, const QString& table,
                  const QString& orderCol, const SqlFragment& extra, int maxLevel, const QString& skipCode,
                  int form)
{
    if (!node) return false;
    QSet<QString> path = pathOf(node, parentCode);
    return fillNodeRec(node, parentCode, codeCol, nameCol, parentCol, table, orderOf(orderCol, codeCol), extra,
                       maxLevel, skipCode, form, path);
}

void FillFcTree(QTreeWidget* tree, QTreeWidgetItem* node, const QString& parentCode, const QString& codeCol,
                const QString& nameCol, const QString& parentCol, const QString& table, const QString& orderCol,
                int maxLevel)
{
    fillFcFrom(tree, node, parentCode, codeCol, nameCol, parentCol, table, orderCol, maxLevel, 0);
}

void FillFcTree2(QTreeWidget* tree, QTreeWidgetItem* node, const QString& parentCode, const QString& codeCol,
                 const QString& nameCol, const QString& parentCol, const QString& table, const QString& orderCol,
                 int maxLevel)
{
    fillFcFrom(tree, node, parentCode, codeCol, nameCol, parentCol, table, orderCol, maxLevel, 1);
}

// Compares the visible text, not the stored code, so the argument has to be built in the form the
// tree was filled with.
QTreeWidgetItem* FindNode(QTreeWidget* tree, const QString& text)
{
    if (!tree) return nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0).compare(text, Qt::CaseInsensitive) == 0) return *it;
    return nullptr;
}

bool GetNodeCodes(const QTreeWidgetItem* node, QStringList& codes, int mode)
{
    if (!node) return true;
    const QString text = node->text(0).trimmed();
    if (mode == 0) {
        // "[01]Food" has its closing bracket at 3, so two characters from position 1 give "01".
        const int close = text.indexOf(']');
        codes << (close >= 1 ? text.mid(1, close - 1) : QString());
    } else {
        codes << text;
    }
    for (int i = 0; i < node->childCount(); ++i) GetNodeCodes(node->child(i), codes, mode);
    return true;
}

bool IsNodeChecked(const QTreeWidgetItem* node) { return node && node->checkState(0) != Qt::Unchecked; }

void SetChildChecked(QTreeWidgetItem* node, bool checked)
{
    if (!node) return;
    // Setting many boxes must not re-enter the tree's own itemChanged handler.
    QSignalBlocker block(node->treeWidget());
    const Qt::CheckState state = checked ? Qt::Checked : Qt::Unchecked;
    node->setCheckState(0, state);
    // An explicit stack takes the place of recursion; the visiting order does not matter because
    // each node gets the same state. Setting a state also gives a box to a child that had none.
    QList<QTreeWidgetItem*> todo{node};
    while (!todo.isEmpty()) {
        QTreeWidgetItem* n = todo.takeLast();
        for (int i = 0; i < n->childCount(); ++i) {
            n->child(i)->setCheckState(0, state);
            todo << n->child(i);
        }
    }
}

void SetFcNodeChecked(QTreeWidgetItem* node, bool checked) { SetChildChecked(node, checked); }

void SetParentChecked(QTreeWidgetItem* node)
{
    if (!node) return;
    QSignalBlocker block(node->treeWidget());
    // node trails one step behind p, so each round judges a parent after the box of its child has
    // been settled.
    for (QTreeWidgetItem* p = node->parent(); p; node = p, p = p->parent()) {
        // A grey child counts for anyChecked but not for allFull, so it makes its parent grey. Of
        // three children with one checked, anyChecked is true and allFull false, which gives
        // Qt::PartiallyChecked.
        bool anyChecked = false, allFull = true;
        for (int i = 0; i < p->childCount(); ++i) {
            const Qt::CheckState s = p->child(i)->checkState(0);
            anyChecked = anyChecked || s != Qt::Unchecked;
            allFull = allFull && s == Qt::Checked;
        }
        if (IsNodeChecked(node))
            p->setCheckState(0, allFull ? Qt::Checked : Qt::PartiallyChecked);
        else
            p->setCheckState(0, anyChecked ? Qt::PartiallyChecked : Qt::Unchecked);
    }
}
