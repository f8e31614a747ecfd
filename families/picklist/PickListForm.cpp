/*
 * Runs the modal pick-list window: criteria lead to a tree of bill numbers, and the current number
 * leads to the lines in the grid. A code typed, picked or set in the site or customer box triggers
 * the look-up of its name, and the search trusts the name boxes rather than the codes.
 * SBtnSearchClick() fills the tree, whose change of current item calls showBill(), so the grid
 * follows the tree. run() sets the caller's site before the window is shown, FormShow() then sets
 * the date and the default site, and handedBack() reads the result from the grid after closing.
 */
#include "families/picklist/PickListForm.h"
#include "platform/ui/DateBoxes.h"
#include "core/Session.h"
#include "core/powerCK.h"
#include "families/frame/FormTitle.h"
#include "core/Pickers.h"
#include "families/query/CriteriaBoxes.h"
#include "platform/ui/Layout.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/Msg.h"
#include <QDateEdit>
#include <QFontMetrics>
#include <algorithm>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

bool isAdmin(const QString& code) { return code.compare("admin", Qt::CaseInsensitive) == 0; }

QLineEdit* edit(const QString& name, int width, bool readOnly = false)
{
    // Created without a parent; the layout it is added to hands it over to the window.
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setFixedWidth(width);
    e->setReadOnly(readOnly);
    return e;
}

QToolButton* button(const QString& name, const QString& text)
{
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumWidth(90);
    return b;
}

// Every node of the tree in the order it shows them.
QList<QTreeWidgetItem*> nodesInOrder(QTreeWidget* tree)
{
    QList<QTreeWidgetItem*> out;
    // A std::function, because the lambda calls itself. A node comes before its children, so the
    // root is followed by its bill numbers.
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* n) {
        out << n;
        for (int i = 0; i < n->childCount(); ++i) walk(n->child(i));
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i) walk(tree->topLevelItem(i));
    return out;
}

}

namespace picklist {

QList<GridColumn> leadColumns()
{
    return {{.field = "ord", .width = 0, .visible = false},
            {.field = "Xh", .title = "序号", .kind = GridColumn::Integer, .width = 40, .footer = GridColumn::Count},
            {.field = "Spare", .width = 0, .visible = false},
            {.field = "Card_id", .title = "会员卡号", .width = 0, .visible = false},
            {.field = "cd_name", .title = "会员姓名", .width = 64},
            {.field = "tel", .title = "会员电话", .width = 0, .visible = false}};
}

QList<GridColumn> headColumns(bool withStore)
{
    // Lsh is hidden but needed: handedBack() takes the bill number from this column.
    QList<GridColumn> out{{.field = "Lsh", .title = "流水号", .width = 0, .visible = false},
                          {.field = "counterno", .title = "柜台编码", .width = 0, .visible = false},
                          {.field = "countername", .title = "柜台名称", .width = 0, .visible = false}};
    if (withStore)
        out << GridColumn{.field = "storeno", .title = "仓库编码", .width = 0, .visible = false}
            << GridColumn{.field = "storename", .title = "仓库名称", .width = 60};
    out << GridColumn{.field = "orderdate", .title = "销售日期", .kind = GridColumn::Date, .width = 72}
        << GridColumn{.field = "Remarks", .title = "摘要", .width = 84}
        << GridColumn{.field = "man_na", .title = "制单人", .width = 64}
        << GridColumn{.field = "manDate", .title = "制单日期", .kind = GridColumn::DateTime, .width = 64}
        << GridColumn{.field = "Checkman_na", .title = "审核人", .width = 64}
        << GridColumn{.field = "CheckDate", .title = "审核日期", .kind = GridColumn::DateTime, .width = 64}
        << GridColumn{.field = "gzname", .title = "挂账客户", .width = 64};
    return out;
}

}

// Creates the widgets, lays them out, connects them and installs the key filter, in that order.
// The database is not asked for bills here; date and default site wait for FormShow().
TPickListForm::TPickListForm(PickListDesc desc, QWidget* parent) : QDialog(parent), m_desc(std::move(desc))
{
    setObjectName(m_desc.objectName);
    setWindowTitle(m_desc.caption);
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);

    auto* top = new QWidget;
    top->setObjectName("TopPanel");
    PanelTop = new QLabel(m_desc.caption);
    PanelTop->setObjectName("PanelTop");
    PanelTop->setAlignment(Qt::AlignCenter);
    auto* tl = new QVBoxLayout(top);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->addWidget(PanelTop);

    // Criteria bar, left to right.
    const QString siteLabel = m_desc.siteLabel.isEmpty() ? core::session().Switches.CashDeskLabel : m_desc.siteLabel;
    // The label falls back in steps: the member's text, then the session's CashDeskLabel, then
    // this fixed text.
    SiteLabel = new QLabel(siteLabel.isEmpty() ? QStringLiteral("收银台：") : siteLabel);
    SiteLabel->setObjectName(m_desc.siteLabelName);
    Edt_shopid = edit("Edt_shopid", 90);
    Edt_shopname = edit("Edt_shopname", 130, true);
    DTPorderdate = new ui::DateBox;
    DTPorderdate->setObjectName("DTPorderdate");
    Edt_Card_id = edit("Edt_Card_id", 120);
    Edt_cd_name = edit("Edt_cd_name", 90, true);
    Edt_gzno = edit("Edt_gzno", 90);
    Edt_gzname = edit("Edt_gzname", 130, true);
    auto* bar = new QWidget;
    bar->setObjectName("PanelCriteria");
    auto* cl = new QHBoxLayout(bar);
    cl->setContentsMargins(6, 4, 6, 4);
    auto label = [&](const QString& text) { cl->addSpacing(8); cl->addWidget(new QLabel(text)); };
    cl->addWidget(SiteLabel);
    cl->addWidget(Edt_shopid);
    cl->addWidget(Edt_shopname);
    label(QStringLiteral("销售日期:"));
    cl->addWidget(DTPorderdate);
    label(QStringLiteral("会员卡号:"));
    cl->addWidget(Edt_Card_id);
    cl->addWidget(Edt_cd_name);
    label(QStringLiteral("客  户："));
    cl->addWidget(Edt_gzno);
    cl->addWidget(Edt_gzname);
    cl->addStretch();

    // Body: the tree of numbers and the lines of the selected bill.
    TreeView1 = new QTreeWidget;
    TreeView1->setObjectName("TreeView1");
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(16);
    TreeView1->setFont(f);
    // Wide enough for a whole bill number under the root.
    TreeView1->setFixedWidth(std::max(160, QFontMetrics(f).horizontalAdvance(QStringLiteral("XS26121300001"))
                                               + 2 * TreeView1->indentation() + 24));
    QPalette tp = TreeView1->palette();
    // Both groups are set, so the current number keeps its colours while another window, such as a
    // chooser, is active.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        tp.setColor(group, QPalette::Highlight, Qt::blue);
        tp.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    TreeView1->setPalette(tp);

    AdvStringGrid1 = new LineGrid;
    AdvStringGrid1->setObjectName("AdvStringGrid1");
    // showBill() writes the serial numbers into m_desc.serialField, so the grid's own serial
    // column is off.
    AdvStringGrid1->setSerialColumn(false);
    // A copy is adjusted and handed to the grid; m_desc.columns stays as the member wrote it.
    QList<GridColumn> cols = m_desc.columns;
    for (GridColumn& c : cols) {
        c.readOnly = true;
        // The session switch replaces whatever visibility the member gave these columns, in both
        // directions.
        if (m_desc.cgUnitFields.contains(c.field, Qt::CaseInsensitive)) c.visible = core::session().UserMode.UseCgUnit;
    }
    // The footer sums the quantity column and the one right of it.
    for (int i = 0; i < cols.size(); ++i) {
        // Only the first match counts. With the quantity at index 8, columns 8 and 9 get a sum; if
        // 8 is the last column, the bound on j leaves just that one.
        if (cols.at(i).field.compare(m_desc.quantityField, Qt::CaseInsensitive) != 0) continue;
        for (int j = i; j <= i + 1 && j < cols.size(); ++j) {
            cols[j].footer = GridColumn::Sum;
            cols[j].kind = GridColumn::Number;
            cols[j].format = QStringLiteral("0.##");
        }
        break;
    }
    // Must follow the two loops above, which change the copy and not the grid.
    AdvStringGrid1->setColumns(cols);
    AdvStringGrid1->setAutoNewLine(false);
    AdvStringGrid1->setFooterVisible(true);
    AdvStringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AdvStringGrid1->setWidthKey(m_desc.objectName.toUpper());
    AdvStringGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    GridColWidths(AdvStringGrid1, 3, m_desc.objectName.toUpper());
    // Saved widths never show a hidden column.
    for (int c = 0; c < cols.size(); ++c)
        if (!cols.at(c).visible || cols.at(c).width == 0) AdvStringGrid1->setColumnHidden(c, true);
    AdvStringGrid1->installEventFilter(this);

    auto* body = new QHBoxLayout;
    body->setSpacing(2);
    body->addWidget(TreeView1);
    body->addWidget(AdvStringGrid1, 1);

    SBtnSearch = button("SBtnSearch", QStringLiteral("查询 F2"));
    SBtnExit = button("SBtnExit", QStringLiteral("退出 F6"));
    auto* help = new QLabel(QStringLiteral("说明: F1 焦点返回会员卡(输入 回车) F3 焦点定在列表 （方向键）"));
    help->setObjectName("Label4");
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(6, 2, 6, 4);
    bottom->addWidget(SBtnSearch);
    bottom->addWidget(SBtnExit);
    bottom->addSpacing(16);
    bottom->addWidget(help, 1);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(top);
    v->addWidget(bar);
    v->addLayout(body, 1);
    v->addLayout(bottom);
    setFixedSize(1128, 553);

    connect(SBtnSearch, &QToolButton::clicked, this, &TPickListForm::SBtnSearchClick);
    connect(SBtnExit, &QToolButton::clicked, this, &TPickListForm::SBtnExitClick);
    // Moving through the tree by mouse, arrow keys, F3 or code ends here, so a bill is loaded in
    // one place.
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, &TPickListForm::TreeView1Change);
    // textChanged also fires for setText(), so a site from the caller, the default or the chooser
    // gets its name the same way as a typed one.
    connect(Edt_shopid, &QLineEdit::textChanged, this, [this] {
        guarded([this] { Edt_shopname->setText(picklist::siteName(Edt_shopid->text())); });
    });
    connect(Edt_gzno, &QLineEdit::textChanged, this, [this] {
        guarded([this] { Edt_gzname->setText(picklist::gzName(Edt_gzno->text())); });
    });
    connect(Edt_Card_id, &QLineEdit::returnPressed, this, &TPickListForm::Edt_Card_idKeyPress);
    Edt_shopid->installEventFilter(this);
    Edt_gzno->installEventFilter(this);

    // The window's keys work whatever control has the focus.
    installEventFilter(this);
    // The widgets become children of the window only through the layouts above, so this loop has
    // to come after them. Widgets created later are not covered. Boxes that already have the
    // filter do not run it twice, since Qt moves an installed filter instead of adding it again.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);

    // Starts with an empty grid, the same state as when no bill is selected.
    showBill({});
}

void TPickListForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous events come from the window system, for example on restoring a minimised window.
    // Together with m_shown this keeps the criteria from being reset after the first showing.
    if (m_shown || e->spontaneous()) return;
    m_shown = true;
    FormShow();
}

void TPickListForm::FormShow()
{
    SetFormTitle(nullptr, PanelTop, nullptr, m_desc.caption, 0);
    // The day comes from the database server and not from the workstation's clock. If the read
    // fails, the error is shown and the box keeps its date.
    guarded([this] { DTPorderdate->setDate(db::serverNow().date()); });
    // Only Admin and an operator who may un-audit on the point-of-sale window reach back in time.
    const QString login = core::session().LoginUser.Emp_Code;
    // The date goes by LoginUser, while chooseDefaultSite() goes by CurrUser; keep the two apart
    // when changing either.
    const bool mayChangeDate = isAdmin(login) || CheckPower(login, m_desc.rightsWindow, QStringLiteral("NoCheckNo"));
    DTPorderdate->setReadOnly(!mayChangeDate);
    // The calendar is switched together with the read-only state, so a locked date offers no
    // drop-down.
    DTPorderdate->setCalendarPopup(mayChangeDate);
    guarded([this] { chooseDefaultSite(); });
}

// Runs when the window is first shown, after run() has already put the caller's site into the box.
// Focus goes to the site first and moves on to the card number once the site is settled.
void TPickListForm::chooseDefaultSite()
{
    const QString code = core::session().CurrUser.Emp_Code;
    if (!m_desc.firstSiteDefault) {
        Edt_shopid->setFocus();
        if (isAdmin(code)) return;
        const QStringList sites = picklist::operatorSites(code, false);
        // One site is filled in and locked. With none or several, the box stays open for typing
        // and keeps the focus.
        if (sites.size() != 1) return;
        Edt_shopid->setText(sites.first());
        Edt_shopid->setReadOnly(true);
        Edt_Card_id->setFocus();
        return;
    }
    // Tests the name and not the code: a caller's code that names no site counts as missing and is
    // replaced by the default.
    if (!Edt_shopname->text().trimmed().isEmpty()) return;
    Edt_shopid->setFocus();
    const QStringList sites = picklist::operatorSites(code, isAdmin(code));
    if (sites.isEmpty()) return;
    Edt_shopid->setText(sites.first());
    // An operator with three sites gets the first and may change it; with a single site the box is
    // locked.
    Edt_shopid->setReadOnly(sites.size() == 1);
    // Admin stays on the site box, since the first of all sites is merely a suggestion there.
    if (!isAdmin(code)) Edt_Card_id->setFocus();
}

bool TPickListForm::guarded(const std::function<void()>& step)
{
    // Only std::exception and its subclasses are caught. The result tells the caller whether the
    // step ran to its end, which matters where later lines use what the step read.
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        ui::error(QString::fromUtf8(e.what()));
        return false;
    }
}

QString TPickListForm::run(const QString& shopId)
{
    // Setting the text looks up the name at once, so chooseDefaultSite() finds it filled when the
    // window is shown.
    if (!shopId.isEmpty()) Edt_shopid->setText(shopId);
    ui::execDialog(this);
    // The grid still holds its lines after the dialog has closed, because pickWith() destroys the
    // window only after this returns.
    return handedBack();
}

QString TPickListForm::handedBack() const
{
    // showBill() loads the lines of a single number, so the first row speaks for the whole bill.
    // The member's columns must include the field Lsh.
    return AdvStringGrid1->text(0, QStringLiteral("Lsh")).trimmed();
}

void TPickListForm::SBtnSearchClick()
{
    // The name is filled only for a code that siteName() found, so this refuses unknown codes as
    // well as an empty box.
    if (Edt_shopname->text().trimmed().isEmpty()) {
        ui::warn(QStringLiteral("请输入 要取出的 \"正确的\" 柜台编码！！！"));
        Edt_shopid->setFocus();
        return;
    }
    // The name boxes decide what counts: a customer code typed without a name found is passed on,
    // but gzNamed stays false and condition() leaves it out.
    const picklist::Criteria c{.site = Edt_shopid->text(),
                               .card = Edt_Card_id->text(),
                               .cardLooked = !Edt_cd_name->text().trimmed().isEmpty(),
                               .gzNo = Edt_gzno->text(),
                               .gzNamed = !Edt_gzname->text().trimmed().isEmpty(),
                               .from = DTPorderdate->date()};
    QList<QSqlRecord> rows;
    // The numbers are read before the tree is touched, so after a failed query the former list and
    // bill stay on screen.
    if (!guarded([&] {
            const db::Stmt s = picklist::numbersStatement(m_desc.source, c);
            rows = db::records(s.sql, s.params);
        }))
        return;
    // clear() deletes the items, the old root included. m_root is replaced right away, before a
    // new current item makes TreeView1Change() compare with it.
    TreeView1->clear();
    m_root = new QTreeWidgetItem(TreeView1, {m_desc.rootText});
    for (const QSqlRecord& r : rows) new QTreeWidgetItem(m_root, {db::text(r.value(0))});
    TreeView1->expandAll();
    TreeView1->scrollToItem(m_root);
    if (m_root->childCount() > 0) {
        TreeView1->setFocus();
        // Making the first number current loads its lines through TreeView1Change(), so a search
        // shows a bill without another click.
        TreeView1->setCurrentItem(m_root->child(0));
    } else {
        // The root stands for no bill, so a search without results leaves the grid empty.
        TreeView1->setCurrentItem(m_root);
    }
}

void TPickListForm::TreeView1Change()
{
    QTreeWidgetItem* n = TreeView1->currentItem();
    // The root's text is a heading and must not reach the database as a number; it empties the
    // grid, as does having no current item.
    showBill(!n || n == m_root ? QString() : n->text(0).trimmed());
}

void TPickListForm::showBill(const QString& lsh)
{
    // The old lines go first, so an empty number or a failed read cannot leave the previous bill
    // to be handed back.
    AdvStringGrid1->clearLines();
    QList<QSqlRecord> rows;
    // An empty number stops the test before guarded(), so no query is run for it.
    if (!lsh.isEmpty() && !guarded([&] {
            const db::Stmt s = picklist::linesStatement(m_desc.source, lsh);
            rows = db::records(s.sql, s.params);
        }))
        rows.clear();
    if (!rows.isEmpty()) AdvStringGrid1->setLines(rows);
    // Numbered after setLines(), since the rows have to exist first: three lines get 1, 2 and 3.
    for (int i = 0; i < AdvStringGrid1->lineCount(); ++i)
        AdvStringGrid1->setText(i, m_desc.serialField, QString::number(i + 1));
    AdvStringGrid1->cursorFix();
}

void TPickListForm::SBtnExitClick() { close(); }

void TPickListForm::Edt_Card_idKeyPress()
{
    // Enter works in two steps: while no name is shown it looks the card up, and once the name is
    // there it starts the search. With both boxes empty it does nothing.
    if (!Edt_Card_id->text().trimmed().isEmpty() && Edt_cd_name->text().trimmed().isEmpty()) {
        guarded([this] {
            const std::optional<QString> name = picklist::cardName(Edt_Card_id->text());
            if (!name) ui::warn(QStringLiteral("卡号不存在！或已失效！"));
            else Edt_cd_name->setText(*name);
        });
        return;
    }
    if (!Edt_cd_name->text().trimmed().isEmpty()) SBtnSearchClick();
}

void TPickListForm::Edt_shopidDblClick()
{
    // A site locked by chooseDefaultSite() cannot be changed through the chooser either.
    if (Edt_shopid->isReadOnly()) return;
    // Only the code is set; the name follows through textChanged. A cancelled chooser leaves the
    // box as it was.
    if (const auto got = core::pick(core::SitePick{}, this)) Edt_shopid->setText(got->code);
}

void TPickListForm::Edt_gznoDblClick()
{
    if (Edt_gzno->isReadOnly()) return;
    if (const auto got = core::pick(core::OnAccountCustomerPick{}, this)) Edt_gzno->setText(got->code);
}

void TPickListForm::stepTree()
{
    if (!TreeView1->hasFocus()) TreeView1->setFocus();
    const QList<QTreeWidgetItem*> nodes = nodesInOrder(TreeView1);
    if (nodes.isEmpty()) return;
    if (nodes.size() == 1) {
        TreeView1->setCurrentItem(nodes.first());
        return;
    }
    // Wraps round at the end: with a root and three numbers, index 3 goes to (3 + 1) % 4 = 0, the
    // root. Without a current item indexOf() gives -1, and the step lands on 0.
    const int at = nodes.indexOf(TreeView1->currentItem());
    TreeView1->setCurrentItem(nodes.at((at + 1) % nodes.size()));
}

// Sees the events of the window and its children before they do. Returning true ends the event, so
// a handled key does not travel on to a parent widget, where this same filter would act on it
// again.
bool TPickListForm::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonDblClick) {
        if (o == Edt_shopid) { Edt_shopidDblClick(); return true; }
        if (o == Edt_gzno) { Edt_gznoDblClick(); return true; }
    }
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Combinations with Ctrl or Alt keep their usual meaning, such as Ctrl+Insert for copying.
        // Shift is not tested, so Shift+F2 searches like F2.
        if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return QDialog::eventFilter(o, e);
        switch (k->key()) {
        case Qt::Key_F1: Edt_Card_id->setFocus(); return true;
        case Qt::Key_F2: SBtnSearchClick(); return true;
        case Qt::Key_F3: stepTree(); return true;
        case Qt::Key_F6:
        case Qt::Key_Escape: SBtnExitClick(); return true;
        // The lines are for reading: no line is added or taken away.
        case Qt::Key_Insert:
        // The key is swallowed only at the grid; elsewhere false lets it through, so Delete still
        // works in the text boxes.
        case Qt::Key_Delete: return o == AdvStringGrid1;
        default: break;
        }
    }
    return QDialog::eventFilter(o, e);
}
