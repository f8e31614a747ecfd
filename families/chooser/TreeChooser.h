#pragma once
#include "core/SqlFragment.h"
#include "families/tree/CategoryTree.h"
#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

// The two choosers over a category tree: one code (TTreeChooser) or a list of codes
// (TMultiTreeChooser). The caller creates the dialog, sets TreeDepth (and SkipCode), shows it
// through ui::execDialog and, when Picked is not zero, reads the hidden Edit1.
//
// A member, written with designated initialisers; what it leaves out keeps the defaults below.
struct TreeChooserDesc {
    QString caption;
    cattree::TreeTable tree;
    QString rootText;               // "【区域】"
    bool firstLevelCollapsed = false;
    bool leafOnlyClick = false;     // a click fills Edit1 only on a node without children
    bool leafOnlyDblClick = false;  // a double-click confirms only on a node without children
    bool escCancels = false;
    QString alreadyPicked;          // multi-pick: "该区域已选择!"
};

class TTreeChooser : public QDialog {
    Q_OBJECT
public:
    TTreeChooser(TreeChooserDesc desc, QWidget* parent = nullptr);

    int TreeDepth = 3;
    QString SkipCode;
    quint8 Picked = 0;
    QLineEdit* Edit1 = nullptr;
    QLabel* PanelTop = nullptr;
    QTreeWidget* TreeView1 = nullptr;
    QPushButton* BitBtn5 = nullptr;     // 确定
    QPushButton* BitBtn6 = nullptr;     // 取消

    void LoadTree();
    void TreeView1Click(QTreeWidgetItem* node);
    void TreeView1DblClick(QTreeWidgetItem* node);
    void BitBtn5Click();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    TreeChooserDesc m_desc;
};

class TMultiTreeChooser : public QDialog {
    Q_OBJECT
public:
    TMultiTreeChooser(TreeChooserDesc desc, QWidget* parent = nullptr);

    int TreeDepth = 2;
    quint8 Picked = 0;
    QLineEdit* Edit1 = nullptr;
    QTreeWidget* TreeView1 = nullptr;
    QTableWidget* StrGrid1 = nullptr;   // "编码", "名称"
    QPushButton* BitBtn5 = nullptr;
    QPushButton* BitBtn6 = nullptr;

    void LoadTree();
    void TreeView1DblClick(QTreeWidgetItem* node);
    void StrGrid1DblClick(int row);
    void BitBtn5Click();
    // The codes in the pick list, in order.
    QStringList codes() const;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    TreeChooserDesc m_desc;
};

