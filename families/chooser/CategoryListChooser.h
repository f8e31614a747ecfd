#pragma once
#include "families/chooser/ListChooser.h"
#include <QStringList>
#include <optional>

class QTreeWidget;
class QTreeWidgetItem;

// A list chooser with the category tree of its records on the left (rootText, categoryTable,
// its columns and treeDepth of the descriptor; categoryScope leaves out the categories the
// operator may not see): a click in the tree narrows the list to that category (the root to
// records without one, unless rootNarrows is off), typing drops the category again. The
// filters are Edt_code and Edtname unless the member names others.
class TCategoryListChooser : public TListChooser {
    Q_OBJECT
public:
    TCategoryListChooser(ListChooserDesc desc, QWidget* parent);
    QTreeWidget* TreeView1;
    QLineEdit* Edt_code;
    QLineEdit* Edtname;

protected:
    void filterChanged() override;
    std::optional<QString> m_category;  // "" for the root
    QStringList m_categorySubtree;      // the clicked category and every one below it in the tree

private:
    void categoryClicked(QTreeWidgetItem* node);
};
