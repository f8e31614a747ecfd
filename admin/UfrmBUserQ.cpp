#include "admin/UfrmBUserQ.h"
#include "families/chooser/Pick.h"
#include "admin/UserList.h"
#include "core/WindowRegistry.h"
#include "platform/ui/ResultGrid.h"
#include "families/tree/TreeHelpers.h"
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

// Other subsystems open it by its name.
QR_REGISTER_WINDOW(TfrmBUserQ, Modal);

namespace {
// Stands for the tree root: matches no department.
const QString RootDept = QStringLiteral("@2323");
}

TfrmBUserQ::TfrmBUserQ(QWidget* parent) : QDialog(parent)
{
    setObjectName("frmBUserQ");
    setWindowTitle(QStringLiteral("操作员选择"));
    resize(620, 420);

    TreeView1 = new QTreeWidget;
    TreeView1->setObjectName("TreeView1");
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);

    Edtcode = new QLineEdit;
    Edtcode->setObjectName("Edtcode");
    Edtname = new QLineEdit;
    Edtname->setObjectName("Edtname");
    Edtgh = new QLineEdit;
    Edtgh->setObjectName("Edtgh");
    LabelGh = new QLabel(QStringLiteral("工 号："));
    LabelGh->setObjectName("Label3");
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit1->hide();

    wwDBGrid1 = new ResultGrid;
    wwDBGrid1->setObjectName("wwDBGrid1");
    wwDBGrid1->setColumns({{.field = "Emp_code", .title = QStringLiteral("编码"), .width = 90},
                           {.field = "Emp_name", .title = QStringLiteral("名称"), .width = 130},
                           {.field = "gh", .title = QStringLiteral("工号"), .width = 90}});
    wwDBGrid1->setAlternatingRowColors(true);
    QPalette pal = wwDBGrid1->palette();
    pal.setColor(QPalette::AlternateBase, QColor(0x99, 0xFF, 0xCC));
    pal.setColor(QPalette::Highlight, QColor(0x31, 0x6A, 0xC5));
    wwDBGrid1->setPalette(pal);
    wwDBGrid1->installEventFilter(this);

    BitBtn5 = new QPushButton(QStringLiteral("确定"));
    BitBtn5->setObjectName("BitBtn5");
    BitBtn6 = new QPushButton(QStringLiteral("取消"));
    BitBtn6->setObjectName("BitBtn6");
    BitBtn5->setAutoDefault(false);
    BitBtn6->setAutoDefault(false);

    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("编   号：")));
    filters->addWidget(Edtcode);
    filters->addWidget(new QLabel(QStringLiteral("名  称：")));
    filters->addWidget(Edtname);
    filters->addWidget(LabelGh);
    filters->addWidget(Edtgh);

    auto* right = new QWidget;
    auto* rv = new QVBoxLayout(right);
    rv->setContentsMargins(0, 0, 0, 0);
    rv->addLayout(filters);
    rv->addWidget(wwDBGrid1, 1);

    auto* split = new QSplitter;
    split->addWidget(TreeView1);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    split->setSizes({200, 420});

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn5);
    buttons->addWidget(BitBtn6);

    auto* v = new QVBoxLayout(this);
    v->addWidget(split, 1);
    v->addLayout(buttons);

    connect(Edtcode, &QLineEdit::textChanged, this, &TfrmBUserQ::filtersChanged);
    connect(Edtname, &QLineEdit::textChanged, this, &TfrmBUserQ::filtersChanged);
    connect(Edtgh, &QLineEdit::textChanged, this, &TfrmBUserQ::filtersChanged);
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* n) { TreeView1Click(n); });
    connect(wwDBGrid1, &ResultGrid::rowDoubleClicked, this, [this](int) { BitBtn5Click(); });
    connect(BitBtn5, &QPushButton::clicked, this, &TfrmBUserQ::BitBtn5Click);
    connect(BitBtn6, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfrmBUserQ::employeeMode() const
{
    const QString m = ChooseMode.trimmed().toLower();
    return m == "employee" || m == "employee_gh";
}

QString TfrmBUserQ::pickedCode() const
{
    return Picked ? Edit1->text().trimmed() : QString();
}

void TfrmBUserQ::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void TfrmBUserQ::FormShow()
{
    Picked = 0;
    TreeView1->clear();
    auto* root = new QTreeWidgetItem(TreeView1, {QStringLiteral("【部门】")});
    FillTreeView(TreeView1, root, QString(), "Dept_no", "dept_name", "Parentid", "baseDept", 3, QString());
    // A plain tree: the fill's check boxes serve the rights windows, not this choice.
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it) (*it)->setData(0, Qt::CheckStateRole, QVariant());
    TreeView1->expandAll();

    const bool emp = employeeMode();
    setWindowTitle(emp ? QStringLiteral("员工选择") : QStringLiteral("操作员选择"));
    LabelGh->setVisible(emp);
    Edtgh->setVisible(emp);
    wwDBGrid1->setColumnVisible(2, emp);
    m_deptFilter = false;
    OpenList();
    wwDBGrid1->setFocus();
}

void TfrmBUserQ::filtersChanged()
{
    m_deptFilter = false;   // typing lists all departments again
    OpenList();
}

void TfrmBUserQ::OpenList()
{
    const auto list = admin::userListStatement({.employees = employeeMode(),
                                                .departedToo = !AllEmployees.isEmpty(),
                                                .code = Edtcode->text(),
                                                .name = Edtname->text(),
                                                .jobNumber = Edtgh->text(),
                                                .byDepartment = m_deptFilter,
                                                .department = m_dept});
    wwDBGrid1->load(list.sql, list.params);
}

void TfrmBUserQ::TreeView1Click(QTreeWidgetItem* node)
{
    if (!node) return;
    m_dept = node->parent() ? NodeCode(node) : RootDept;
    m_deptFilter = true;
    OpenList();
}

void TfrmBUserQ::BitBtn5Click()
{
    if (wwDBGrid1->rowCount() > 0) {
        const int row = qMax(0, wwDBGrid1->currentRow());
        const QString field = ChooseMode.trimmed().compare("employee_gh", Qt::CaseInsensitive) == 0 ? "gh" : "Emp_code";
        Edit1->setText(wwDBGrid1->value(row, field).toString().trimmed());
    }
    Picked = 1;
    accept();
}

bool TfrmBUserQ::eventFilter(QObject* o, QEvent* e)
{
    if (o == wwDBGrid1 && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            BitBtn5Click();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

namespace {
// The operator and employee picker, provided when the program starts.
const bool provided = pickers::provide<core::EmployeePick, TfrmBUserQ>([](const core::EmployeePick& r, TfrmBUserQ& c) {
    using Key = core::EmployeePick::Key;
    c.ChooseMode = r.key == Key::EmployeeCode ? QStringLiteral("employee")
                   : r.key == Key::JobNumber  ? QStringLiteral("employee_gh")
                                              : QString();
});
}
