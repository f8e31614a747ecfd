/*
 * Builds the two-pane picker of a rights window, a department tree beside a grid of operators, and
 * lays that window out around it. Choosing a tree node reloads the grid, and each reload or row
 * change is passed on as operatorChosen with the current operator's code. Copy and paste work on
 * operators: the copied code is remembered here and handed out by pasteRequested, while the
 * pasting itself is left to whoever listens. The tree stays empty until fill() runs, which also
 * ends by announcing the first choice.
 */
#include "admin/DeptOperatorList.h"
#include "admin/Rights.h"
#include "core/Session.h"
#include "core/UMyUtils.h"
#include "families/tree/TreeHelpers.h"
#include "platform/ui/ResultGrid.h"
#include "families/frame/FormFrame.h"
#include "families/frame/FrameRights.h"
#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {
// The root's code: it matches no department.
const char* const NoDepartment = "#%#@";
}

DeptOperatorList::DeptOperatorList(QWidget* owner, const QString& copyText, const QString& pasteText) : QObject(owner)
{
    TreeView1 = new QTreeWidget(owner);
    TreeView1->setObjectName("TreeView1");
    TreeView1->setHeaderHidden(true);
    DBGridEh1 = new ResultGrid(owner);
    DBGridEh1->setObjectName("DBGridEh1");
    DBGridEh1->setFooterVisible(true);
    DBGridEh1->setColumns({{.field = "emp_code", .title = QStringLiteral("编号"), .width = 80, .footer = GridColumn::Count},
                           {.field = "emp_name", .title = QStringLiteral("名称"), .width = 100},
                           {.field = "dept_no", .title = "dept_no", .visible = false}});
    DBGridEh1->setContextMenuPolicy(Qt::ActionsContextMenu);
    copyAction = new QAction(copyText, DBGridEh1);
    copyAction->setObjectName("N_Copy");
    pasteAction = new QAction(pasteText, DBGridEh1);
    pasteAction->setObjectName("N_Paste");
    DBGridEh1->addAction(copyAction);
    DBGridEh1->addAction(pasteAction);

    // The current item can be null, for instance when the tree loses its items; chooseDepartment
    // accepts that.
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* n) { chooseDepartment(n); });
    connect(DBGridEh1, &ResultGrid::currentRowChanged, this, [this](int) { emit operatorChosen(currentOperator()); });
    // Copying disables itself until the next paste is triggered. With no current operator it does
    // nothing and stays enabled.
    connect(copyAction, &QAction::triggered, this, [this] {
        if (currentOperator().isEmpty()) return;
        m_copied = currentOperator();
        copyAction->setEnabled(false);
    });
    // The remembered code is not cleared, so it can be pasted onto several operators in turn. Copy
    // is enabled again even when nothing was there to paste.
    connect(pasteAction, &QAction::triggered, this, [this] {
        if (!currentOperator().isEmpty() && !m_copied.isEmpty()) emit pasteRequested(m_copied);
        copyAction->setEnabled(true);
    });
}

void DeptOperatorList::fill()
{
    // Clearing and filling would otherwise fire currentItemChanged and query operators for passing
    // states; the closing chooseDepartment(root) loads the grid once instead.
    const QSignalBlocker block(TreeView1);
    TreeView1->clear();
    auto* root = new QTreeWidgetItem(TreeView1, {QStringLiteral("【部门信息】")});
    const QString me = core::session().CurrUser.Emp_Code;
    if (IsAdmin(me)) {
        FillTree(TreeView1, root, QString(), "Dept_no", "dept_name", "Parentid", "baseDept", 3, QString());
    } else {
        for (const QStringList& d : admin::rights::ownDepartment(me)) {
            auto* n = new QTreeWidgetItem(root, {NodeText(d[0], d[1], 0)});
            n->setData(0, Qt::UserRole, d[0]);
        }
    }
    // An invalid check state removes the check box from an item, so the tree serves for choosing
    // only.
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it) (*it)->setData(0, Qt::CheckStateRole, QVariant());
    TreeView1->expandAll();
    chooseDepartment(root);
}

void DeptOperatorList::chooseDepartment(QTreeWidgetItem* node)
{
    // Only the root has no parent, so the root and a null node both get the code that matches no
    // department.
    const QString dept = node && node->parent() ? NodeCode(node) : QString::fromLatin1(NoDepartment);
    const db::Stmt s = admin::rights::operatorsStatement(dept);
    {
        // Loading and selecting the row stay silent, so listeners hear one operatorChosen after
        // both are done. It carries an empty code when the grid has no rows.
        const QSignalBlocker block(DBGridEh1);
        DBGridEh1->load(s.sql, s.params);
        DBGridEh1->setCurrentRow(DBGridEh1->rowCount() > 0 ? 0 : -1);
    }
    emit operatorChosen(currentOperator());
}

QString DeptOperatorList::currentOperator() const
{
    return DBGridEh1->currentRow() >= 0 ? DBGridEh1->value("emp_code").toString().trimmed() : QString();
}

// The splitter takes over the list's tree and grid as its first two panes. The caller puts its own
// content into the returned part and connects save, which has no click handler here.
RightsLayout layOutRightsWindow(QWidget* form, const QString& caption, DeptOperatorList* list, int partShare)
{
    RightsLayout out;
    form->setWindowTitle(caption);
    auto* outer = new QVBoxLayout(form);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    const FormFrame frame = addFormFrame(form, outer, caption);
    frame.CoolBar1->setVisible(false);   // the buttons stand below the window's part

    auto* split = new QSplitter(Qt::Horizontal, form);
    split->addWidget(list->TreeView1);
    split->addWidget(list->DBGridEh1);
    auto* right = new QWidget(split);
    auto* rightLay = new QVBoxLayout(right);
    out.part = new QVBoxLayout;
    rightLay->addLayout(out.part, 1);
    out.buttons = new QHBoxLayout;
    out.buttons->addStretch(1);
    out.save = new QPushButton(QStringLiteral("保存"), right);
    out.save->setObjectName("BitBtnSave");
    out.exit = new QPushButton(QStringLiteral("退出"), right);
    out.exit->setObjectName("BitBtnExit");
    out.buttons->addWidget(out.save);
    out.buttons->addWidget(out.exit);
    rightLay->addLayout(out.buttons);
    split->addWidget(right);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    split->setStretchFactor(2, partShare);
    // With a partShare of 3 the starting widths are 160, 190 and 570, and extra width is shared
    // 1:1:3.
    split->setSizes({160, 190, 190 * partShare});
    outer->addWidget(split, 1);

    auto* status = new QStatusBar(form);
    status->setObjectName("StatusBar1");
    status->setSizeGripEnabled(false);
    out.status = new QLabel(status);
    status->addWidget(out.status, 1);
    outer->addWidget(status);
    QObject::connect(out.exit, &QPushButton::clicked, form, [form] { exitForm(form); });
    // Saving rights changes them: the edit right of the window.
    windowRights(form)->bind(out.save, 2);
    return out;
}
