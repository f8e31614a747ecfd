#pragma once
#include "families/chooser/ListChooser.h"
#include <optional>

class QTreeWidget;

// A list chooser with the category tree of its records on the left (rootText, categoryTable
// and treeDepth of the descriptor): a click in the tree narrows the list to that category (the
// root to records without one), typing drops the category again. The filters are Edt_code and
// Edtname.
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
};
