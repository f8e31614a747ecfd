#pragma once
#include "families/chooser/ListChooser.h"
#include <QSize>
#include <optional>

class QTreeWidget;

// A list chooser with the category tree of its records on the left: a click in the tree narrows
// the list to that category (the root to records without one), typing drops the category again.
struct CategoryListChooserDesc {
    QString caption;
    QString codeLabel;
    QString rootText;
    QString categoryTable;
    int treeDepth = 1;
    QString codeField, codeTitle;
    int codeWidth = 90;
    QString nameField, nameTitle;
    int nameWidth = 170;
    QSize size;
};

class TCategoryListChooser : public TListChooser {
    Q_OBJECT
public:
    TCategoryListChooser(const CategoryListChooserDesc& desc, QWidget* parent);
    QTreeWidget* TreeView1;
    QLineEdit* Edt_code;
    QLineEdit* Edtname;

protected:
    QString resultField() const override { return m_resultField; }
    std::optional<QString> m_category;  // "" for the root

private:
    QString m_resultField;
};
