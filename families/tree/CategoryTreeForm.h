#pragma once
#include "families/frame/RecordFrame.h"
#include "families/tree/CategoryTree.h"

class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

// The category tree window: the record frame over the tree of one code table, the fields of the
// chosen row beside it. Members (areas, member types, goods and supplier categories) give only
// their descriptor.
class TCategoryTreeForm : public TRecordFrame {
    Q_OBJECT
public:
    TCategoryTreeForm(cattree::TreeDesc desc, QWidget* parent = nullptr);
    const cattree::TreeDesc& desc() const { return m_desc; }

    bool DragMode = false;
    int MaxLevel = 3;

    QTreeWidget* TreeView1 = nullptr;
    QLineEdit* DBEdit3 = nullptr;   // code
    QLineEdit* DBEdit4 = nullptr;   // name
    QLineEdit* DBEdit8 = nullptr;   // remark
    QLineEdit* DBEdit1 = nullptr;   // parent code
    QLineEdit* Edit2 = nullptr;     // parent name
    QMenu* PopupMenu1 = nullptr;
    QAction* N1 = nullptr;          // 拖动
    QAction* N2 = nullptr;          // 停止

    using TRecordFrame::CheckBox1;  // "系统默认": propose a code on add
    using TRecordFrame::StatusBar1;

    // Handlers, public so that keys, menus and tests reach them as a click would.
    void SpeedButtonAddClick() override;
    void SpeedButtonEditClick() override;
    void SpeedButtonSaveClick() override;
    void SpeedButtonCancelClick() override;
    void SpeedButtonDeleteClick() override;
    void SpeedButtonRefreshClick() override;
    void SpeedButtonFirstClick() override;
    void SpeedButtonUpClick() override;
    void SpeedButtonNextClick() override;
    void SpeedButtonLastClick() override;
    void SpeedButtonExcelClick() override;
    void LoadTree();
    void DBEdit1DblClick();
    void N1Click();
    void N2Click();
    // Drag to re-parent: the press that starts it, whether a node takes the drop, the drop.
    bool TreeView1StartDrag(QTreeWidgetItem* node);
    bool TreeView1DragOver(QTreeWidgetItem* target) const;
    void TreeView1DragDrop(QTreeWidgetItem* target);

protected:
    void applyState(bool browsing) override;
    QWidget* fieldWidget(int field) const override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void showRow(const QString& code);
    void parentChanged();
    // Runs read; a database error it ends with is said (the caller changes nothing then).
    bool saidIfLost(const std::function<void()>& read);
    void moveSelection(int step, bool toEnd);

    cattree::TreeDesc m_desc;
    QString m_rowCode;          // the row the fields show, empty when none
    QString m_dragCode;
    QTreeWidgetItem* m_dragNode = nullptr;
};
