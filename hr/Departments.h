#pragma once
#include "families/chooser/TreeChooser.h"
#include "families/tree/CategoryTree.h"

// The department tree (baseDept, three levels): the descriptors of its window and chooser and
// the save of the fields the category tree does not keep.
namespace hr::dept {

cattree::TreeDesc treeDesc();
TreeChooserDesc chooserDesc();

// The department's further fields, beside code, name, remark and parent.
struct Extra {
    QString allName, manager, tel, address;
};
Extra readExtra(const QString& code);

// The save in one transaction: the row with its further fields and level (0 for a top-level
// department, one more than its parent's otherwise); an edit writes its "修改" log row first.
// The row must have passed cattree::checkSave. Throws db::DbError.
void save(core::EditState state, const cattree::Row& row, const Extra& extra);

}
