#pragma once
#include "families/tree/CategoryTree.h"
#include <QWidget>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QStatusBar;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// The category tree window: the tree of one code table on the left, the fields of the chosen
// row on the right, the tool bar " 增加 " ... " 退出 ". Members (areas, member types, goods and
// supplier categories) give only their descriptor.
class TCategoryTreeForm : public QWidget {
    Q_OBJECT
public:
    TCategoryTreeForm(cattree::TreeDesc desc, QWidget* parent = nullptr);
    const cattree::TreeDesc& desc() const { return m_desc; }

    QString EditMode;       // "浏览", "增加", "修改"
    bool DragMode = false;
    int MaxLevel = 3;

    QTreeWidget* TreeView1 = nullptr;
    QLineEdit* DBEdit3 = nullptr;   // code
    QLineEdit* DBEdit4 = nullptr;   // name
    QLineEdit* DBEdit8 = nullptr;   // remark
    QLineEdit* DBEdit1 = nullptr;   // parent code
    QLineEdit* Edit2 = nullptr;     // parent name
    QCheckBox* CheckBox1 = nullptr; // "系统默认": propose a code on add
    QStatusBar* StatusBar1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* N1 = nullptr;          // 拖动
    QAction* N2 = nullptr;          // 停止

    QToolButton* button(const QString& objectName) const;
    QString statusText(int panel) const;

    // Handlers, public so that keys, menus and tests reach them as a click would.
    void SpeedButtonAddClick();
    void SpeedButtonEditClick();
    void SpeedButtonSaveClick();
    void SpeedButtonCancelClick();
    void SpeedButtonDeleteClick();
    void SpeedButtonRefreshClick();
    void SpeedButtonFirstClick();
    void SpeedButtonUpClick();
    void SpeedButtonNextClick();
    void SpeedButtonLastClick();
    void SpeedButtonExcelClick();
    void SpeedButtonExitClick();
    void LoadTree();
    void DBEdit1DblClick();
    void N1Click();
    void N2Click();
    // Drag to re-parent: the press that starts it, whether a node takes the drop, the drop.
    bool TreeView1StartDrag(QTreeWidgetItem* node);
    bool TreeView1DragOver(QTreeWidgetItem* target) const;
    void TreeView1DragDrop(QTreeWidgetItem* target);

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void setState(cattree::EditState s);
    void SetBrowseState();
    void SetEditState();
    void showRow(const QString& code);
    void parentChanged();
    void refuse(const cattree::Refusal& r);
    void moveSelection(int step, bool toEnd);
    QWidget* fieldWidget(int field) const;

    cattree::TreeDesc m_desc;
    cattree::EditState m_state = cattree::EditState::Browse;
    QString m_rowCode;          // the row the fields show, empty when none
    QString m_dragCode;
    QTreeWidgetItem* m_dragNode = nullptr;
    QWidget* TopPanel = nullptr;
    QLabel* PanelTop = nullptr;
    QWidget* CoolBar1 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QLabel* m_panels[3] = {};
};
