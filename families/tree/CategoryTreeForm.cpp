#include "families/tree/CategoryTreeForm.h"
#include "platform/ui/GridKeys.h"
#include "platform/office/ExcelExport.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ReadOnlyBox.h"
#include "families/chooser/TreeChooser.h"
#include "families/tree/TreeHelpers.h"
#include "core/UMyUtils.h"
#include "core/WindowRegistry.h"
#include <QCheckBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <memory>

using cattree::EditState;

namespace {

const QString kNoRow = QStringLiteral("#%#@");   // the root: matches no row

// The tree takes its own drags only, and only where the window allows the drop; the window
// moves the node itself after the database agreed.
class CategoryTreeView : public QTreeWidget {
public:
    CategoryTreeView(TCategoryTreeForm* form, QWidget* parent) : QTreeWidget(parent), m_form(form) {}

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        if (m_form->DragMode && e->button() == Qt::LeftButton) m_form->TreeView1StartDrag(itemAt(e->position().toPoint()));
        QTreeWidget::mousePressEvent(e);
    }
    void dragEnterEvent(QDragEnterEvent* e) override
    {
        if (e->source() == this) e->acceptProposedAction();
        else e->ignore();
    }
    void dragMoveEvent(QDragMoveEvent* e) override
    {
        if (e->source() == this && m_form->TreeView1DragOver(itemAt(e->position().toPoint()))) e->acceptProposedAction();
        else e->ignore();
    }
    void dropEvent(QDropEvent* e) override
    {
        QTreeWidgetItem* target = itemAt(e->position().toPoint());
        // Copy: the view must not remove the dragged row itself.
        e->setDropAction(Qt::CopyAction);
        e->accept();
        if (e->source() == this) m_form->TreeView1DragDrop(target);
    }
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction | Qt::MoveAction; }

private:
    TCategoryTreeForm* m_form;
};

QList<QTreeWidgetItem*> allNodes(QTreeWidget* tree)
{
    QList<QTreeWidgetItem*> out;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) out << *it;
    return out;
}

bool isBelow(const QTreeWidgetItem* node, const QTreeWidgetItem* ancestor)
{
    for (const QTreeWidgetItem* n = node; n; n = n->parent())
        if (n == ancestor) return true;
    return false;
}

}

TCategoryTreeForm::TCategoryTreeForm(cattree::TreeDesc desc, QWidget* parent)
    : TRecordFrame(desc.caption, parent), m_desc(std::move(desc))
{
    MaxLevel = m_desc.maxLevel;
    setRightsId(m_desc.rightsId);
    m_stateTexts = {QStringLiteral("浏览"), QStringLiteral("增加"), QStringLiteral("修改")};

    TreeView1 = new CategoryTreeView(this, body());
    TreeView1->setObjectName("TreeView1");
    TreeView1->setHeaderHidden(true);
    TreeView1->setDragDropMode(QAbstractItemView::DragDrop);
    TreeView1->setDragEnabled(false);
    if (m_desc.selectedBlue)
        TreeView1->setStyleSheet("QTreeWidget::item:selected { background: #0000FF; color: white; }");
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* n) {
        showRow(n && n->parent() ? NodeCode(n) : kNoRow);
    });
    setBody(TreeView1, 1, 1, 2);

    CheckBox1->setChecked(m_desc.autoCodeSetting ? core::session().AutoCode : true);
    DBEdit3 = addEdit(m_desc.codeLabel, "DBEdit3");
    ui::selectOnFocus(DBEdit3);
    ui::installCodeFilter(DBEdit3, m_desc.codeExtraChars, 15);
    DBEdit4 = addEdit(m_desc.nameLabel, "DBEdit4");
    DBEdit8 = addEdit(m_desc.remarkLabel, "DBEdit8");
    DBEdit1 = new QLineEdit(Panel3);
    DBEdit1->setObjectName("DBEdit1");
    Edit2 = new QLineEdit(Panel3);
    Edit2->setObjectName("Edit2");
    Edit2->setReadOnly(true);
    addPanelRow(m_desc.parentLabel, DBEdit1, Edit2);
    connect(DBEdit1, &QLineEdit::textChanged, this, [this] { saidIfLost([this] { parentChanged(); }); });
    // The parent is set by the add preset or the chooser; Backspace empties it while editing.
    if (!m_desc.parentTyping) {
        const QString label = QString(m_desc.parentLabel).remove(u'：').remove(u' ');
        ui::chosenOnlyBox(
            DBEdit1,
            [this, label] {
                if (m_state == EditState::Browse) return QString();
                return label + (m_desc.parentPicker ? QStringLiteral("只能双击选择,不能输入！") : QStringLiteral("不能输入！"));
            },
            [this] { return m_state != EditState::Browse; });
    }

    if (m_desc.canDrag) {
        PopupMenu1 = new QMenu(this);
        PopupMenu1->setObjectName("PopupMenu1");
        N1 = PopupMenu1->addAction(QStringLiteral("拖动"));
        N1->setObjectName("N1");
        N2 = PopupMenu1->addAction(QStringLiteral("停止"));
        N2->setObjectName("N2");
        connect(N1, &QAction::triggered, this, &TCategoryTreeForm::N1Click);
        // Moving categories changes them: the edit right.
        bindRight(N1, 2);
        bindRight(N2, 2);
        connect(N2, &QAction::triggered, this, &TCategoryTreeForm::N2Click);
        TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(TreeView1, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& p) { PopupMenu1->popup(TreeView1->viewport()->mapToGlobal(p)); });
        setStatusText(0, QStringLiteral("拖动状态"));
        setStatusText(1, QStringLiteral("停止"));
        setStatusText(2, QStringLiteral("右键点击左边树形窗口 切换拖动状态"));
    }

    setState(EditState::Browse);
    LoadTree();
    showRow(kNoRow);
}

void TCategoryTreeForm::applyState(bool browsing)
{
    TRecordFrame::applyState(browsing);
    TreeView1->setEnabled(browsing);
    for (QLineEdit* e : {DBEdit4, DBEdit8}) e->setReadOnly(browsing);
    if (m_desc.parentTyping) DBEdit1->setReadOnly(browsing);
    // The code of a saved row never changes.
    DBEdit3->setReadOnly(browsing || m_state != EditState::Insert);
}

void TCategoryTreeForm::LoadTree()
{
    const QSignalBlocker block(TreeView1);
    TreeView1->clear();
    m_dragNode = nullptr;
    auto* root = new QTreeWidgetItem(TreeView1, {m_desc.rootText});
    FillTree(TreeView1, root, QString(), m_desc.tree.codeCol, m_desc.tree.nameCol, m_desc.tree.parentCol,
             m_desc.tree.table, MaxLevel, QString());
    TreeView1->expandAll();
    TreeView1->setCurrentItem(nullptr);
}

void TCategoryTreeForm::showRow(const QString& code)
{
    const cattree::Row row = cattree::readRow(m_desc, code);
    m_rowCode = row.code;
    DBEdit3->setText(row.code);
    DBEdit4->setText(row.name);
    DBEdit8->setText(row.remark);
    DBEdit1->setText(row.parent);
    Edit2->setText(cattree::nameOf(m_desc, row.parent));
}

QWidget* TCategoryTreeForm::fieldWidget(int field) const
{
    switch (field) {
    case cattree::CodeField: return DBEdit3;
    case cattree::NameField: return DBEdit4;
    case cattree::ParentField: return DBEdit1;
    default: return nullptr;
    }
}

void TCategoryTreeForm::parentChanged()
{
    const QString parent = DBEdit1->text().trimmed();
    Edit2->setText(cattree::nameOf(m_desc, parent));
    if (m_state == EditState::Browse || !cattree::exists(m_desc, parent)) return;
    const QString own = DBEdit3->text().trimmed();
    const bool editing = m_state == EditState::Edit;
    std::optional<cattree::Refusal> r;
    switch (m_desc.parentCheck) {
    case cattree::ParentCheck::None: return;
    case cattree::ParentCheck::OwnCode:
        if (editing && parent.compare(own, Qt::CaseInsensitive) == 0) r = cattree::Refusal{.message = m_desc.selfParent};
        break;
    case cattree::ParentCheck::Full: {
        if (editing && parent.compare(own, Qt::CaseInsensitive) == 0) {
            r = cattree::Refusal{.message = m_desc.selfParent};
            break;
        }
        const QString node = "[" + parent + "]" + Edit2->text();
        if (!FindNode(TreeView1, node)) {
            ui::message("该" + node + "在树状图中不存在或不显示出来,请选择左边树状中的节点", QStringLiteral("提示"),
                        ui::Icon::Info);
            DBEdit1->clear();
            return;
        }
        r = cattree::parentRefusal(m_desc, m_state, own, parent);
        break;
    }
    }
    if (!r) return;
    ui::message(r->message, QStringLiteral("提示框"), ui::Icon::Warning);
    DBEdit1->clear();
}

void TCategoryTreeForm::DBEdit1DblClick()
{
    if (m_state == EditState::Browse) return;
    const bool editing = m_state == EditState::Edit;
    const QString own = DBEdit3->text().trimmed();
    if (!m_desc.parentPicker) return;
    const int height = editing ? cattree::heightOf(m_desc, own) : 1;
    const std::optional<QString> chosen =
        m_desc.parentPicker({.treeDepth = std::max(0, MaxLevel - height), .skipCode = editing ? own : QString()}, this);
    if (!chosen || chosen->isEmpty()) return;
    const QString picked = *chosen;
    if (editing && picked.compare(own, Qt::CaseInsensitive) == 0) {
        ui::message(m_desc.selfParent, QStringLiteral("提示框"), ui::Icon::Warning);
        DBEdit1->clear();
        return;
    }
    DBEdit1->setText(picked);
}

void TCategoryTreeForm::SpeedButtonAddClick()
{
    QTreeWidgetItem* node = TreeView1->currentItem();
    const int level = node ? GetNodeLevel(node) : 0;
    QString parent;
    if (level >= 1 && level <= MaxLevel - 1) parent = NodeCode(node);
    else if (level >= MaxLevel) parent = NodeCode(node->parent());
    // What the new row takes from the server is read before anything changes: without the
    // server the window stays as it was and says so.
    QString proposed;
    if (!saidIfLost([&] {
            if (CheckBox1->isChecked()) proposed = cattree::proposeCode(m_desc);
            cattree::nameOf(m_desc, parent);
        }))
        return;
    setState(EditState::Insert);
    DBEdit3->clear();
    DBEdit4->clear();
    DBEdit8->clear();
    DBEdit1->setText(parent);
    DBEdit3->setFocus();
    if (CheckBox1->isChecked()) {
        DBEdit3->setText(proposed);
        DBEdit4->setFocus();
    }
}

bool TCategoryTreeForm::saidIfLost(const std::function<void()>& read)
{
    try {
        read();
        return true;
    } catch (const db::DbError& e) {
        ui::message(e.message(), QStringLiteral("提示框"), ui::Icon::Error);
        return false;
    }
}

void TCategoryTreeForm::SpeedButtonEditClick()
{
    if (DBEdit3->text().trimmed().isEmpty()) {
        ui::message(m_desc.noRowEdit, m_desc.noRowCaption, ui::Icon::Info);
        return;
    }
    setState(EditState::Edit);
    DBEdit4->setFocus();
}

void TCategoryTreeForm::SpeedButtonSaveClick()
{
    if (m_state == EditState::Browse) return;
    cattree::Row row{.code = DBEdit3->text(), .name = DBEdit4->text(), .remark = DBEdit8->text(),
                     .parent = DBEdit1->text()};
    if (auto r = cattree::checkSave(m_desc, m_state, row)) {
        refuse(*r);
        return;
    }
    try {
        cattree::save(m_desc, m_state, row);
    } catch (const db::DbError& e) {
        refuse(cattree::Refusal{.message = cattree::saveError(m_desc, e), .field = cattree::CodeField});
        return;
    }
    setState(EditState::Browse);
    LoadTree();
    showRow(row.code);
}

void TCategoryTreeForm::SpeedButtonCancelClick()
{
    if (m_state == EditState::Browse) return;
    if (m_desc.cancelAsks && !ui::ask(QStringLiteral("是否确认放弃保存数据"), QStringLiteral("提示框"))) return;
    setState(EditState::Browse);
    showRow(m_rowCode);
}

void TCategoryTreeForm::SpeedButtonDeleteClick()
{
    const QString code = DBEdit3->text().trimmed();
    if (code.isEmpty()) {
        ui::message(m_desc.noRowDelete, m_desc.noRowCaption, ui::Icon::Info);
        return;
    }
    if (auto r = cattree::checkDelete(m_desc, code)) {
        refuse(*r);
        return;
    }
    const QString named = m_desc.questionNamesNode ? "[" + code + "]" + DBEdit4->text().trimmed() : code;
    if (ui::message(m_desc.deleteQuestion.arg(named), QStringLiteral("询问框"), ui::Icon::Question,
                    ui::Buttons::OkCancel) != ui::Answer::Ok)
        return;
    try {
        cattree::remove(m_desc, code);
    } catch (const db::DbError& e) {
        ui::message(cattree::deleteError(m_desc, e), QStringLiteral("提示框"), ui::Icon::Warning);
        return;
    }
    LoadTree();
    showRow(kNoRow);
}

void TCategoryTreeForm::SpeedButtonRefreshClick()
{
    LoadTree();
    showRow(m_rowCode);
}

void TCategoryTreeForm::moveSelection(int step, bool toEnd)
{
    const QList<QTreeWidgetItem*> nodes = allNodes(TreeView1);
    if (nodes.isEmpty()) return;
    const int at = nodes.indexOf(TreeView1->currentItem());
    int to = 0;
    if (at >= 0) to = toEnd ? (step < 0 ? 0 : int(nodes.size()) - 1) : qBound(0, at + step, int(nodes.size()) - 1);
    TreeView1->setCurrentItem(nodes[to]);
}

void TCategoryTreeForm::SpeedButtonFirstClick() { moveSelection(-1, true); }
void TCategoryTreeForm::SpeedButtonUpClick() { moveSelection(-1, false); }
void TCategoryTreeForm::SpeedButtonNextClick() { moveSelection(1, false); }
void TCategoryTreeForm::SpeedButtonLastClick() { moveSelection(1, true); }

void TCategoryTreeForm::SpeedButtonExcelClick()
{
    QTreeWidgetItem* root = TreeView1->topLevelItem(0);
    if (root && root->childCount() > 0) TreeToExcel(TreeView1, m_desc.caption);
}

void TCategoryTreeForm::N1Click()
{
    DragMode = true;
    setStatusText(1, QStringLiteral("拖动"));
    for (const char* name : {"SpeedButtonAdd", "SpeedButtonDelete", "SpeedButtonRefresh", "SpeedButtonEdit",
                             "SpeedButtonExit", "SpeedButtonFirst", "SpeedButtonUp", "SpeedButtonNext",
                             "SpeedButtonLast", "SpeedButtonExcel"})
        button(name)->setEnabled(false);
    TreeView1->setDragEnabled(true);
}

void TCategoryTreeForm::N2Click()
{
    DragMode = false;
    m_dragNode = nullptr;
    setStatusText(1, QStringLiteral("停止"));
    TreeView1->setDragEnabled(false);
    applyState(true);
}

bool TCategoryTreeForm::TreeView1StartDrag(QTreeWidgetItem* node)
{
    if (!DragMode || !node || GetNodeLevel(node) < 1) return false;
    TreeView1->setCurrentItem(node);
    m_dragNode = node;
    m_dragCode = NodeCode(node);
    return true;
}

bool TCategoryTreeForm::TreeView1DragOver(QTreeWidgetItem* target) const
{
    if (!DragMode || !m_dragNode || !target) return false;
    if (target == m_dragNode->parent() || isBelow(target, m_dragNode)) return false;
    const int height = m_dragNode->childCount() == 0 ? 1 : cattree::heightOf(m_desc, m_dragCode);
    return GetNodeLevel(target) <= MaxLevel - height;
}

void TCategoryTreeForm::TreeView1DragDrop(QTreeWidgetItem* target)
{
    if (!TreeView1DragOver(target)) return;
    if (GetNodeLevel(target) >= MaxLevel || target == TreeView1->currentItem()) return;
    if (!ui::ask(QStringLiteral("是否确认保存此拖动"), QStringLiteral("提示框"))) return;
    const QString newParent = target->parent() ? NodeCode(target) : QString();
    // The rows may have changed since the tree was loaded: the database decides.
    if (auto r = cattree::parentRefusal(m_desc, EditState::Edit, m_dragCode, newParent)) {
        ui::message(r->message, r->caption, ui::Icon::Warning);
        return;
    }
    bool moved = false;
    try {
        moved = cattree::moveTo(m_desc, m_dragCode, newParent);
    } catch (const db::DbError& e) {
        ui::message(cattree::saveError(m_desc, e), QStringLiteral("提示框"), ui::Icon::Warning);
        return;
    }
    QTreeWidgetItem* node = m_dragNode;
    if (moved && node->parent()) {
        const QSignalBlocker block(TreeView1);
        node->parent()->removeChild(node);
        target->addChild(node);
        TreeView1->setCurrentItem(node);
        target->setExpanded(true);
    }
    node->setExpanded(true);
    showRow(m_dragCode);
}

bool TCategoryTreeForm::eventFilter(QObject* o, QEvent* e)
{
    if (o == DBEdit1 && e->type() == QEvent::MouseButtonDblClick) {
        DBEdit1DblClick();
        return true;
    }
    return TRecordFrame::eventFilter(o, e);
}
