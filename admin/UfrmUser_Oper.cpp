#include "admin/UfrmUser_Oper.h"
#include "admin/DeptOperatorList.h"
#include "admin/Rights.h"
#include "core/Session.h"
#include "core/WindowHost.h"
#include "core/WindowRegistry.h"
#include "families/frame/FormFrame.h"
#include "families/tree/TreeHelpers.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ResultGrid.h"
#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace rt = admin::rights;

namespace {
const char* const SiteRole = "site";

// The codes of the ticked nodes (grey counts) at or below level that carry a code.
QStringList tickedCodes(QTreeWidget* tree, int level, bool sitesOnly = false)
{
    QStringList out;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        QTreeWidgetItem* n = *it;
        if (GetNodeLevel(n) < level || NodeCode(n).isEmpty() || !IsNodeChecked(n)) continue;
        if (sitesOnly && n->data(0, Qt::UserRole + 1).toString() != SiteRole) continue;
        out << NodeCode(n);
    }
    return out;
}

// Ticks the nodes of those codes (at or below level) and repairs their ancestors.
void tick(QTreeWidget* tree, const QStringList& codes, int level, bool sitesOnly = false)
{
    QSet<QString> want;
    for (const QString& c : codes) want.insert(c.trimmed().toLower());
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        QTreeWidgetItem* n = *it;
        if (GetNodeLevel(n) < level || !want.contains(NodeCode(n).trimmed().toLower())) continue;
        if (sitesOnly && n->data(0, Qt::UserRole + 1).toString() != SiteRole) continue;
        SetChildChecked(n, true);
        SetParentChecked(n);
    }
}

void blank(QTreeWidget* tree)
{
    if (tree->topLevelItemCount() > 0) SetChildChecked(tree->topLevelItem(0), false);
}
}

TfrmUser_Oper::TfrmUser_Oper(QWidget* parent) : QWidget(parent)
{
    operators = new DeptOperatorList(this, QStringLiteral("复制权限"), QStringLiteral("粘贴权限"));
    const RightsLayout lay = layOutRightsWindow(this, QStringLiteral("操作员权限"), operators, 3);
    BitBtnSave = lay.save;
    BitBtnExit = lay.exit;
    lay.status->setText(QStringLiteral("复选框  －－－ 空白(全未选中)   打勾（全选中） 变灰(部分打勾) "));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    lay.part->addWidget(PageControl1);
    fcTreeView1 = addTree(QStringLiteral("菜单权限"), "fcTreeView1", QStringLiteral("【权限列表】"));
    TreeView_kf = addTree(QStringLiteral("商品类别权限"), "TreeView_kf", QStringLiteral("【物料大类】"));

    auto* datePage = new QWidget(PageControl1);
    auto* dateLay = new QVBoxLayout(datePage);
    GroupBox_days = new QGroupBox(QStringLiteral("天数设置"), datePage);
    auto* daysLay = new QHBoxLayout(GroupBox_days);
    daysLay->addWidget(new QLabel(QStringLiteral("允许查看的天数："), GroupBox_days));
    Sedt_days = new QSpinBox(GroupBox_days);
    Sedt_days->setObjectName("Sedt_days");
    Sedt_days->setRange(0, 999999);
    Sedt_days->setValue(365);
    daysLay->addWidget(Sedt_days);
    GroupBox_days->setVisible(false);   // stored back as loaded
    auto* kind = new QGroupBox(QStringLiteral("操作类型"), datePage);
    auto* kindLay = new QHBoxLayout(kind);
    kindLay->addWidget(new QLabel(QStringLiteral("操作级别："), kind));
    Rbtn_gs = new QRadioButton(QStringLiteral("不可以"), kind);
    Rbtn_gs->setObjectName("Rbtn_gs");
    Rbtn_gs->setChecked(true);
    Rbtn_bsc = new QRadioButton(QStringLiteral("可以负数"), kind);
    Rbtn_bsc->setObjectName("Rbtn_bsc");
    kindLay->addWidget(Rbtn_gs);
    kindLay->addWidget(Rbtn_bsc);
    kindLay->addStretch(1);
    dateLay->addWidget(GroupBox_days);
    dateLay->addWidget(kind);
    dateLay->addStretch(1);
    PageControl1->addTab(datePage, QStringLiteral("单据日期"));

    // Brands are not granted here: the tree exists for the scope checks' sake and stays hidden.
    fcTrv_brand = new QTreeWidget(this);
    fcTrv_brand->setObjectName("fcTrv_brand");
    fcTrv_brand->setVisible(false);
    TreeView_cd = addTree(QStringLiteral("场地权限"), "TreeView_cd", QStringLiteral("【场地列表】"));

    connect(operators, &DeptOperatorList::operatorChosen, this, &TfrmUser_Oper::showRights);
    connect(operators, &DeptOperatorList::pasteRequested, this, &TfrmUser_Oper::showRights);
    connect(BitBtnSave, &QPushButton::clicked, this, &TfrmUser_Oper::BitBtnSaveClick);
    resize(1000, 620);
    FormShow();
}

QTreeWidget* TfrmUser_Oper::addTree(const QString& page, const QString& objectName, const QString& root)
{
    auto* t = new QTreeWidget(PageControl1);
    t->setObjectName(objectName);
    t->setHeaderHidden(true);
    auto* r = new QTreeWidgetItem(t, {root});
    r->setFlags(r->flags() | Qt::ItemIsUserCheckable);
    r->setCheckState(0, Qt::Unchecked);
    connect(t, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* n, int) { toggled(n); });
    t->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* expand = new QAction(QStringLiteral("展开"), t);
    auto* collapse = new QAction(QStringLiteral("收缩"), t);
    connect(expand, &QAction::triggered, t, &QTreeWidget::expandAll);
    connect(collapse, &QAction::triggered, t, [t] {
        t->collapseAll();
        if (t->topLevelItemCount() > 0) t->topLevelItem(0)->setExpanded(true);
    });
    t->addAction(expand);
    t->addAction(collapse);
    PageControl1->addTab(t, page);
    return t;
}

void TfrmUser_Oper::FormShow()
{
    m_loading = true;
    QTreeWidgetItem* menuRoot = fcTreeView1->topLevelItem(0);
    FillFcTree(fcTreeView1, menuRoot, "0", "sn", "Frm_Name", "Parentid", "v_Modules", "sort", 3);
    menuRoot->setExpanded(true);

    QTreeWidgetItem* catRoot = TreeView_kf->topLevelItem(0);
    for (const QStringList& c : rt::topCategories()) {
        auto* n = new QTreeWidgetItem(catRoot, {NodeText(c[0], c[1], 0)});
        n->setData(0, Qt::UserRole, c[0]);
        n->setFlags(n->flags() | Qt::ItemIsUserCheckable);
        n->setCheckState(0, Qt::Unchecked);
    }
    catRoot->setExpanded(true);

    QTreeWidgetItem* siteRoot = TreeView_cd->topLevelItem(0);
    FillFcTree2(TreeView_cd, siteRoot, "", "Lb", "Lbname", "Parentid", "basecounterlb", "Lb", 3);
    QList<QTreeWidgetItem*> types;
    for (QTreeWidgetItemIterator it(TreeView_cd); *it; ++it)
        if (*it != siteRoot) types << *it;
    for (QTreeWidgetItem* type : types)
        for (const QStringList& s : rt::sitesOfType(NodeCode(type))) {
            auto* n = new QTreeWidgetItem(type, {NodeText(s[0], s[1], 0)});
            n->setData(0, Qt::UserRole, s[0]);
            n->setData(0, Qt::UserRole + 1, QString::fromLatin1(SiteRole));
            n->setFlags(n->flags() | Qt::ItemIsUserCheckable);
            n->setCheckState(0, Qt::Unchecked);
        }
    siteRoot->setExpanded(true);
    limitToHoldings();
    m_loading = false;

    PageControl1->setCurrentIndex(0);
    operators->fill();
}

void TfrmUser_Oper::limitToHoldings()
{
    // What the operator does not hold himself he cannot hand out: those leaves are greyed out.
    const std::optional<rt::Scope> limits = rt::limitsOf(core::session().CurrUser.Emp_Code);
    if (!limits) return;
    const auto restrict = [](QTreeWidget* tree, const QStringList& held, int level, bool sitesOnly) {
        QSet<QString> keys;
        for (const QString& c : held) keys.insert(c.trimmed().toLower());
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            QTreeWidgetItem* n = *it;
            if (GetNodeLevel(n) < level || NodeCode(n).isEmpty() || n->childCount() > 0) continue;
            if (sitesOnly && n->data(0, Qt::UserRole + 1).toString() != SiteRole) continue;
            if (!keys.contains(NodeCode(n).trimmed().toLower())) n->setDisabled(true);
        }
    };
    restrict(fcTreeView1, limits->menu, 3, false);
    restrict(TreeView_kf, limits->categories, 1, false);
    restrict(TreeView_cd, limits->sites, 2, true);
    if (limits->fhlx != "2") Rbtn_bsc->setEnabled(false);
}

void TfrmUser_Oper::toggled(QTreeWidgetItem* node)
{
    if (m_loading || !node) return;
    m_loading = true;
    SetChildChecked(node, IsNodeChecked(node));
    SetParentChecked(node);
    m_loading = false;
}

void TfrmUser_Oper::showRights(const QString& code)
{
    m_loading = true;
    for (QTreeWidget* t : {fcTreeView1, TreeView_kf, TreeView_cd}) blank(t);
    const rt::Scope s = code.isEmpty() ? rt::Scope{} : rt::loadScope(code);
    tick(fcTreeView1, s.menu, 2);
    tick(TreeView_kf, s.categories, 1);
    tick(TreeView_cd, s.sites, 2, true);
    Sedt_days->setValue(s.days);
    (s.fhlx == "2" ? Rbtn_bsc : Rbtn_gs)->setChecked(true);
    m_loading = false;
}

void TfrmUser_Oper::BitBtnSaveClick()
{
    const QString code = operators->currentOperator();
    if (code.isEmpty()) return;
    if (!rt::mayManage(core::session().CurrUser.Emp_Code, code)) {
        ui::message(rt::NotYours, QStringLiteral("提示框"), ui::Icon::Warning, ui::Buttons::Ok);
        return;
    }
    const rt::Scope shown{.menu = tickedCodes(fcTreeView1, 3),
                          .categories = tickedCodes(TreeView_kf, 1),
                          .sites = tickedCodes(TreeView_cd, 2, true),
                          .days = Sedt_days->value(),
                          .fhlx = Rbtn_bsc->isChecked() ? QStringLiteral("2") : QStringLiteral("1")};
    int changed = 0;
    try {
        changed = rt::saveScope(code, shown);
    } catch (const db::DbError& e) {
        ui::message(e.message(), QStringLiteral("提示框"), ui::Icon::Warning, ui::Buttons::Ok);
        return;
    }
    ui::message(changed > 0 ? rt::Saved : rt::NothingChanged, QStringLiteral("提示"), ui::Icon::Warning, ui::Buttons::Ok);
    // What was kept back (not held by the granter) shows as stored.
    showRights(code);
}

void TfrmUser_Oper::closeEvent(QCloseEvent* e)
{
    e->accept();
    if (core::WindowHost* host = core::host()) host->childClosing(this);
}

QR_REGISTER_WINDOW(TfrmUser_Oper, Mdi);
