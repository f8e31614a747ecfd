#pragma once
#include "core/SqlFragment.h"
#include "core/TreeRows.h"
#include <QString>
#include <QStringList>

class QTreeWidget;
class QTreeWidgetItem;

// Trees filled from self-referencing code tables (code, name, parent code; a top-level row has
// an empty or NULL parent). Table and column names come from code and are checked as SQL names;
// codes and filters enter SQL as bound values. Every node keeps its code in data(0, Qt::UserRole).
//
// Node text forms: 0 "[code]name", 1 "(code)name", 2 "code name", 3 "code  name",
// -1 the name alone; any other form is 0.
QString NodeText(const QString& code, const QString& name, int form);
// The code a fill stored in the node (empty for nodes added by hand, such as a title node).
QString NodeCode(const QTreeWidgetItem* node);

// Number of ancestors: 0 for a top-level node, -1 for none.
int GetNodeLevel(const QTreeWidgetItem* node);

// Plain tree, one query per node, children ordered by code. Nothing is added below a node at
// maxLevel; skipCode (caseless, empty skips nothing) is left out with its subtree. A null
// parent fills the top level of tree.
void FillTree(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& parentCode,
              const QString& codeCol, const QString& nameCol, const QString& parentCol,
              const QString& table, int maxLevel, const QString& skipCode);

// Fills node (which must belong to tree) depth levels deep, "[code]name". False when it cannot.
bool FillTreeView(QTreeWidget* tree, QTreeWidgetItem* node, const QString& parentCode,
                  const QString& codeCol, const QString& nameCol, const QString& parentCol,
                  const QString& table, int depth, const QString& skipCode);

// FillTreeLevels ordered by the code column.
bool FillTreeChildren(QTreeWidgetItem* node, const QString& parentCode, const QString& codeCol,
                      const QString& nameCol, const QString& parentCol, const QString& table,
                      const SqlFragment& extra, int maxLevel, const QString& skipCode, int form);

// Reads the table once and fills up to three levels below node (maxLevel 4 or more goes to
// FillTreeNode). extra limits the rows at every level. The children of a check-box node get
// check boxes. False for a missing node or a node at or beyond maxLevel.
bool FillTreeLevels(QTreeWidgetItem* node, const QString& parentCode, const QString& codeCol,
                    const QString& nameCol, const QString& parentCol, const QString& table,
                    const QString& orderCol, const SqlFragment& extra, int maxLevel,
                    const QString& skipCode, int form);

// Like FillTreeLevels, one query per node and without the three-level limit.
bool FillTreeNode(QTreeWidgetItem* node, const QString& parentCode, const QString& codeCol,
                  const QString& nameCol, const QString& parentCol, const QString& table,
                  const QString& orderCol, const SqlFragment& extra, int maxLevel,
                  const QString& skipCode, int form);

// Check-box trees: "[code]name" (FillFcTree) or "(code)name" (FillFcTree2), all unchecked.
// An empty parentCol gives a flat list of the whole table.
void FillFcTree(QTreeWidget* tree, QTreeWidgetItem* node, const QString& parentCode,
                const QString& codeCol, const QString& nameCol, const QString& parentCol,
                const QString& table, const QString& orderCol, int maxLevel);
void FillFcTree2(QTreeWidget* tree, QTreeWidgetItem* node, const QString& parentCode,
                 const QString& codeCol, const QString& nameCol, const QString& parentCol,
                 const QString& table, const QString& orderCol, int maxLevel);

// The first node (each node before its children) whose text equals text, caseless.
QTreeWidgetItem* FindNode(QTreeWidget* tree, const QString& text);

// Appends the codes of node and its subtree, depth first. Mode 0 reads the code of a
// "[code]name" text (no "]": the empty code), any other mode takes the whole trimmed text.
// Bind the list with SqlFragment::inList.
bool GetNodeCodes(const QTreeWidgetItem* node, QStringList& codes, int mode);

// Check boxes: a grey (partly checked) node is Qt::PartiallyChecked and counts as checked.
bool IsNodeChecked(const QTreeWidgetItem* node);
// Checks or unchecks node and everything below it.
void SetChildChecked(QTreeWidgetItem* node, bool checked);
void SetFcNodeChecked(QTreeWidgetItem* node, bool checked);
// Repairs the ancestors of node after its box changed, up to the root.
void SetParentChecked(QTreeWidgetItem* node);
