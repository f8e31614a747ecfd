/*
 * Runs the window that keeps party records: an area tree on the left, and beside it a list and an
 * editing card that take turns. Choosing an area or finishing a search puts a statement into
 * m_list, reopenList runs it into the grid, and ShowMember reads one party by its ord and spreads
 * it over the card. Saving goes the other way: card() gathers the boxes into column and text
 * pairs, which are checked first and then stored. DBEdt_ord remembers which party the card stands
 * for, m_state says whether it may be edited, and m_loading holds back look-ups while code fills
 * the boxes. Handlers set the state before or after switching views on purpose of that order,
 * because showCurrent acts only while browsing.
 */
#include "families/record/PartyRecordForm.h"
#include "platform/ui/DateBoxes.h"
#include "platform/ui/GridKeys.h"
#include "platform/ui/ReadOnlyBox.h"
#include "platform/ui/TypedText.h"
#include "families/chooser/ListChooser.h"
#include "families/chooser/TreeChooser.h"
#include "families/find/PartyFindForm.h"
#include "families/frame/FormTitle.h"
#include "families/record/PartyChildGrids.h"
#include "families/tree/TreeHelpers.h"
#include "core/Pickers.h"
#include "core/Session.h"
#include "core/UMyUtils.h"
#include "core/WindowHost.h"
#include "core/WindowRegistry.h"
#include "core/quObj.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ResultGrid.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <memory>

using core::EditState;
using partyrecord::Child;

namespace {
const QString kNoArea = QStringLiteral("#%#@");     // the root: matches no area
// The direction is kept nowhere but in Label11: keyPressEvent compares its text with kRightHint.
// The two texts must therefore differ, and any other text in the label would make the next F2 go
// to "right".
const QString kRightHint = QStringLiteral("注：F2切换回车方向,当前方向为：向右");
const QString kDownHint = QStringLiteral("注：F2切换回车方向,当前方向为：向下");

// The parent owns the new widget, so callers keep plain pointers and delete nothing.
template <class W>
W* named(QWidget* parent, const char* objectName)
{
    auto* w = new W(parent);
    w->setObjectName(objectName);
    return w;
}

// A blank box gives an empty text, not the date the picker happens to hold inside. card() relies
// on this to tell "no date" from a real one.
QString dateOf(const QDateEdit* e) { return ui::dateOf(e).isValid() ? db::dateText(e->date()) : QString(); }
// A value that yields no valid date blanks the box, so the date of the party shown before cannot
// linger.
void setDateOf(QDateEdit* e, const QVariant& v)
{
    const QDate d = db::toDate(v);
    if (d.isValid()) e->setDate(d);
    else ui::clearDate(e);
}
// Selects a text and keeps it even when the list lacks it. With three entries in the combo and an
// unknown name, the name becomes the fourth entry and index 3 is chosen; an empty text that is not
// found gives -1, which is raised to 0, the first entry.
void setComboText(QComboBox* c, const QString& text)
{
    int at = c->findText(text);
    if (at < 0 && !text.isEmpty()) {
        // A stored name the list no longer has stays as it was.
        c->addItem(text);
        at = c->count() - 1;
    }
    c->setCurrentIndex(std::max(0, at));
}
}

// The base takes desc.caption before m_desc takes desc over, because a base is initialised ahead
// of the members. In the body only m_desc may be read, as desc has been moved from.
TPartyRecordForm::TPartyRecordForm(partyrecord::PartyDesc desc, QWidget* parent)
    : TBaseDataForm(desc.caption, parent), m_desc(std::move(desc))
{
    // This has to come before the first addLine, which consults hiddenCard while it builds each
    // line.
    if (!m_desc.supplyChannel) m_desc.hiddenCard << "qd_no";
    m_stateTexts = {QStringLiteral("浏览"), QStringLiteral("增加"), QStringLiteral("修改")};
    StatusBar1->hide();

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName("TreeView1");
    TreeView1->setHeaderHidden(true);
    TreeView1->setStyleSheet("QTreeWidget::item:selected { background: #0000FF; color: white; }");
    setLeftOfGrid(TreeView1);
    // The list and the card take turns in one place, as the two tabs say.
    m_views = new QStackedWidget(this);
    // The stack takes the grid's place in the splitter first. That leaves the grid without a
    // parent, and it gets one again as the first page of the stack.
    body()->replaceWidget(body()->indexOf(DBGridEh1), m_views);
    m_views->addWidget(DBGridEh1);
    // The card with its pages is taller than a 1366 × 768 screen leaves a window: it scrolls,
    // while the tool bar and the bottom bar stay in sight.
    m_card = new QScrollArea(this);
    m_card->setObjectName("ScrollBoxCard");
    m_card->setWidgetResizable(true);
    m_card->setFrameShape(QFrame::NoFrame);
    m_card->setWidget(Panel3);
    m_views->addWidget(m_card);
    body()->setStretchFactor(0, 1);
    body()->setStretchFactor(1, 4);
    // Turns the chosen node into a new m_list. The root has no parent, so it counts as no area,
    // and so does a tree without a current node. reopenList would keep the row of the party on the
    // card, so the first row is set afterwards; the grid is silent meanwhile, and ShowMember is
    // therefore called directly.
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* n) {
        const QString area = n && n->parent() ? NodeCode(n) : kNoArea;
        m_list = partyrecord::listStatement(m_desc, area);
        reopenList();
        // A chosen area shows its first party.
        if (DBGridEh1->rowCount() > 0) {
            const QSignalBlocker block(DBGridEh1);
            DBGridEh1->setCurrentRow(0);
            ShowMember(DBGridEh1->value(0, "ord"));
        }
    });

    // Hidden columns still carry data. The ord column at the end must stay although nobody sees
    // it: the list hands a party to the card by that value, and ShowMember finds the row again by
    // it.
    QList<GridColumn> cols{
        {.field = "CounterNo", .title = "编码", .width = 80, .footer = GridColumn::Count},
        {.field = "CounterName", .title = "名称", .width = 140},
        {.field = "Code", .title = "助记码", .width = 70},
        {.field = "Discount", .title = "折扣", .width = 50, .visible = false},
        {.field = "Quyu", .title = "区码", .width = 50, .visible = false},
        {.field = "Quyu_na", .title = "区域", .width = 80},
        {.field = "Lb_na", .title = "类型", .width = 80},
        {.field = "D_Level_na", .title = "等级", .width = 60},
        {.field = "Bdate", .title = "起始日期", .kind = GridColumn::Date, .width = 80},
        {.field = "Edate", .title = "截止日期", .kind = GridColumn::Date, .width = 80},
        {.field = "Manager", .title = "Buyer", .width = 60, .visible = false},
        {.field = "Tel", .title = "联系电话", .width = 90},
        {.field = "Address", .title = "联系地址", .width = 140},
        {.field = "setMealname", .title = "套餐", .width = 80},
        {.field = "setMealHjsl", .title = "总斤数", .kind = GridColumn::Number, .format = "#.##", .width = 60,
         .footer = GridColumn::Sum},
        {.field = "psDate", .title = "配送时间", .width = 120},
        {.field = "payment", .title = "付款方式", .width = 70},
        {.field = "delivery", .title = "包装方式", .width = 70},
        {.field = "Remark", .title = "备注", .width = 100},
        {.field = "Qd_na", .title = "供货渠道", .width = 83, .visible = m_desc.supplyChannel},
        {.field = "Cldate", .title = "成立时间", .kind = GridColumn::Date, .width = 80, .visible = false},
        {.field = "Static_na", .title = "是否停用", .width = 60},
        {.field = "Mark_Na", .title = "每日项目", .width = 60},
        {.field = "ord", .title = "ord", .width = 0, .visible = false}};
    // The descriptor can only take columns away: one that is hidden above stays hidden whatever it
    // lists. Upper and lower case do not matter here, unlike in hiddenCard, whose names must be
    // spelled as in the addLine calls.
    for (GridColumn& c : cols)
        if (m_desc.hiddenListFields.contains(c.field, Qt::CaseInsensitive)) c.visible = false;
    DBGridEh1->setColumns(cols);
    // Changing the tab is enough. Its signal runs showList(false), which sees that the list was in
    // front and takes the current row to the card.
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] { TabSet1->setCurrentIndex(1); });

    // The card.
    DBEdt_ord = edit("DBEdt_ord");
    DBEdt_ord->hide();
    addLine("CounterNo", QStringLiteral("编    码："), DBEdt_no = edit("DBEdt_no"));
    ui::selectOnFocus(DBEdt_no);
    ui::installCodeFilter(DBEdt_no, QStringLiteral("-"), 15);
    addLine("CounterName", QStringLiteral("名    称："), DBEdt_name = edit("DBEdt_name"));
    addLine("code", QStringLiteral("助 记 代 码："), Edt_code = edit("Edt_code"));
    addLine("Quyu", QStringLiteral("区    域:"), DBEdt_quyu = edit("DBEdt_quyu"), Edt_qyname = edit("Edt_qyname", true));
    addLine("Lb", QStringLiteral("类    型:"), DBEdt_Lb = edit("DBEdt_Lb"), Edt_lbname = edit("Edt_lbname", true));
    addLine("D_Level", QStringLiteral("等    级："), DBLKCB_Dlev = named<QComboBox>(Panel3, "DBLKCB_Dlev"),
            Edt_dlevna = edit("Edt_dlevna", true));
    addLine("BDate", QStringLiteral("起始日期："), DBDTP_BDate = datePicker("DBDTP_BDate"));
    addLine("Edate", QStringLiteral("截 止 日 期："), DBDTP_EDate = datePicker("DBDTP_EDate"));
    addLine("Tel", QStringLiteral("联系方式："), DBEdt_Tel = edit("DBEdt_Tel"));
    addLine("Address", m_desc.addressLabel, DBEdt_address = edit("DBEdt_address"));
    addLine("quota", QStringLiteral("限    额："), DBEdt_quota = edit("DBEdt_quota"));
    ui::installKeyFilter(DBEdt_quota, 4, ui::KeyRules{.noMinus = true});
    addLine("gdno", QStringLiteral("跟 单 人："), DBEdt_gdno = edit("DBEdt_gdno"), Edt_gdname = edit("Edt_gdname", true));
    addLine("payment", QStringLiteral("付 款 方 式："), Edt_PayMent = named<QComboBox>(Panel3, "Edt_PayMent"));
    addLine("shno", QStringLiteral("送 货 人："), DBEdt_shno = edit("DBEdt_shno"), Edt_shname = edit("Edt_shname", true));
    addLine("delivery", QStringLiteral("包 装 方 式："), Edt_delivery = named<QComboBox>(Panel3, "Edt_delivery"));
    addLine("Remark", QStringLiteral("备    注:"), DBEdt_Remark = edit("DBEdt_Remark"));
    addLine("qd_no", QStringLiteral("供货渠道:"), DBEdt_qdno = edit("DBEdt_qdno"), Edt_qdname = edit("Edt_qdname", true));
    // Only the warehouse chooser and a shown party set the code.
    m_cardFields.removeAll(DBEdt_qdno);
    // applyState opens every line edit in m_cardFields for typing, so the read-only flag lasts
    // only because the box has just left that list.
    DBEdt_qdno->setReadOnly(true);
    addLine("Static", QStringLiteral("是否停用："), wwckb_static = named<QCheckBox>(Panel3, "wwckb_static"));
    addLine("mark", QStringLiteral("每日项目："), Ckb_DayXM = named<QCheckBox>(Panel3, "Ckb_DayXM"));
    addLine("Fkno", QStringLiteral("结算客户："), DBEdt_FKNo = edit("DBEdt_FKNo"), Edt_FKname = edit("Edt_FKname", true));
    addLine("discount", QStringLiteral("折    扣："), edtDisCount = edit("edtDisCount"));
    ui::installKeyFilter(edtDisCount, 6, ui::KeyRules{.noMinus = true});
    ui::percentBox(edtDisCount);
    addLine("Manager", QStringLiteral("负责人："), DBEdt_manager = edit("DBEdt_manager"));
    addLine("Area", QStringLiteral("面积(m2)："), DBEdt_area = edit("DBEdt_area"));
    ui::installKeyFilter(DBEdt_area, 4, ui::KeyRules{.noMinus = true});
    addLine("Cldate", QStringLiteral("成立时间："), DBDTP_cldate = datePicker("DBDTP_cldate"));
    auto* nature = new QWidget(Panel3);
    auto* natureLay = new QHBoxLayout(nature);
    natureLay->setContentsMargins(0, 0, 0, 0);
    natureGroup = new QButtonGroup(nature);
    const QStringList natures{"自营店", "加盟店", "办事处", "代理商"};
    for (int i = 0; i < natures.size(); ++i) {
        auto* r = new QRadioButton(natures[i], nature);
        r->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        // The ids run from 1 to 4 and are the very numbers kept in Stype: the second button is
        // saved as "2", and ShowMember finds it again by that number. Reordering the names would
        // change the meaning of stored records.
        natureGroup->addButton(r, i + 1);
        natureLay->addWidget(r);
        m_cardFields << r;
    }
    addLine("Stype", QStringLiteral("性   质："), nature);

    PageControl1 = new PartyChildGrids(objectName().isEmpty() ? m_desc.caption : objectName(), m_desc.childPages, Panel3);
    PageControl1->setMinimumHeight(220);
    addPanelRow(QString(), PageControl1);
    // The pages are built even if the descriptor names none, because card(), ShowMember and
    // clearCard use their boxes without asking. Without pages they are merely hidden.
    PageControl1->setVisible(!m_desc.childPages.isEmpty());
    for (LineGrid* g : PageControl1->findChildren<LineGrid*>()) g->installEventFilter(this);
    PageControl1->AdvGrid_psDate->installEventFilter(this);
    PageControl1->DBEdt_SetMealNo->installEventFilter(this);

    for (const QString& column : m_desc.hiddenCard)
        if (QWidget* line = m_lines.value(column)) line->hide();

    // Look-ups on change: the area, type and level always, the people and the settlement
    // customer while editing (a shown party brings its own names).
    connect(DBEdt_quyu, &QLineEdit::textChanged, this, [this](const QString& t) { Edt_qyname->setText(partyrecord::areaName(t)); });
    connect(DBEdt_Lb, &QLineEdit::textChanged, this, [this](const QString& t) { Edt_lbname->setText(partyrecord::typeName(t)); });
    // The level is looked up by the code stored as item data, not by the text shown. loadLists
    // rebuilds the combo with its signals blocked, so this does not run for the passing states in
    // between.
    connect(DBLKCB_Dlev, &QComboBox::currentIndexChanged, this,
            [this] { Edt_dlevna->setText(partyrecord::levelName(DBLKCB_Dlev->currentData().toString())); });
    // Two conditions guard the look-up. While browsing, the name stored with the party stands;
    // m_loading covers the moment when clearCard empties the boxes although the state is already
    // Insert.
    connect(DBEdt_gdno, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (m_state != EditState::Browse && !m_loading) Edt_gdname->setText(partyrecord::employeeName(t));
    });
    connect(DBEdt_shno, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (m_state != EditState::Browse && !m_loading) Edt_shname->setText(partyrecord::employeeName(t));
    });
    connect(DBEdt_FKNo, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (m_state != EditState::Browse && !m_loading) Edt_FKname->setText(partyrecord::settlementName(t));
    });
    // This look-up runs while browsing too: ShowMember fills only the code of the channel, so its
    // name has to come from here.
    connect(DBEdt_qdno, &QLineEdit::textChanged, this, [this](const QString& t) { Edt_qdname->setText(partyrecord::storeName(t)); });
    // While editing, every change of the name builds the mnemonic code anew and replaces one typed
    // by hand. A code of the user's own therefore has to be entered after the name.
    connect(DBEdt_name, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (m_state != EditState::Browse && !m_loading) Edt_code->setText(QuonObj().GetPyCode(t.trimmed()));
    });

    // The bottom bar: the hints and the list and card tabs.
    auto* Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    auto* bottom = new QHBoxLayout(Panel1);
    bottom->setContentsMargins(4, 2, 4, 2);
    auto* Label8 = new QLabel(QStringLiteral("折扣 75% 即输入0.75(小数点4位)"), Panel1);
    Label8->setObjectName("Label8");
    Label11 = new QLabel(kRightHint, Panel1);
    Label11->setObjectName("Label11");
    for (QLabel* l : {Label8, Label11}) l->setStyleSheet("color: blue;");
    TabSet1 = new QTabBar(Panel1);
    TabSet1->setObjectName("TabSet1");
    TabSet1->addTab(QStringLiteral("列表"));
    TabSet1->addTab(QStringLiteral("卡片"));
    TabSet1->setShape(QTabBar::TriangularSouth);
    bottom->addWidget(TabSet1);
    bottom->addWidget(Label8);
    bottom->addWidget(Label11);
    bottom->addStretch(1);
    // The cast is unchecked, so the top layout of the base form must be a QVBoxLayout. StatusBar1
    // is hidden but still holds its place there, and the bottom bar goes in just above it.
    auto* outer = static_cast<QVBoxLayout*>(layout());
    outer->insertWidget(outer->indexOf(StatusBar1), Panel1);
    connect(TabSet1, &QTabBar::currentChanged, this, [this](int i) { showList(i == 0); });

    // The tool bar: 查找 after the moves, 合同 (never shown), 日志 and 维护 before 退出.
    QToolButton* search = addToolButton("SpeedButtonSearch", QStringLiteral("查找"), "SpeedButtonExcel");
    connect(search, &QToolButton::clicked, this, &TPartyRecordForm::SpeedButtonSearchClick);
    addToolButton("SpeedButtonHT", QStringLiteral("合同"));
    setToolShown("SpeedButtonHT", false);
    QToolButton* log = addToolButton("ToolButton1", QStringLiteral("日志"));
    setToolShown("ToolButton1", !m_desc.logWindow.isEmpty());
    connect(log, &QToolButton::clicked, this, &TPartyRecordForm::ToolButton1Click);
    QToolButton* form = addToolButton("SpeedButtonForm", QStringLiteral("维护"));
    form->setPopupMode(QToolButton::InstantPopup);
    auto* PopupMenu1 = new QMenu(form);
    PopupMenu1->setObjectName("PopupMenu1");
    for (const partyrecord::PartyDesc::Entry& e : m_desc.maintenance) {
        QAction* a = PopupMenu1->addAction(e.text);
        a->setObjectName(e.objectName);
        connect(a, &QAction::triggered, this, [this, cls = e.windowClass] { openChild(cls); });
    }
    form->setMenu(PopupMenu1);

    CheckBox1->setChecked(core::session().AutoCode);
    loadLists();
    // All widgets must exist by now, since applyState reaches into the card, the tabs and the
    // child pages to lock them.
    setState(EditState::Browse);
    LoadTree();
    // LoadTree keeps the tree silent, so its handler has not set m_list. Without this line the
    // first reopenList would have no statement to run.
    m_list = partyrecord::listStatement(m_desc, kNoArea);
    if (m_desc.cardless) {
        TabSet1->hide();
        showList(true);
        return;
    }
    // The tab moves from 0 to 1, and its signal already brings the card forward. The grid has not
    // been loaded yet, so showCurrent finds no row and the card starts blank.
    TabSet1->setCurrentIndex(1);
    showList(false);
}

// A widget in a QToolBar is shown and hidden through the action that carries it; hiding the button
// itself would not last. A name that matches no button changes nothing.
void TPartyRecordForm::setToolShown(const QString& objectName, bool on)
{
    QToolButton* b = button(objectName);
    for (QAction* a : ToolBar1->actions())
        if (b && ToolBar1->widgetForAction(a) == b) a->setVisible(on);
}

// A box that is not read-only joins m_cardFields, the list that applyState locks and unlocks. The
// name boxes stay out of it and so remain closed in every state.
QLineEdit* TPartyRecordForm::edit(const QString& objectName, bool readOnly)
{
    auto* e = new QLineEdit(Panel3);
    e->setObjectName(objectName);
    e->setReadOnly(readOnly);
    // A name box only shows what its code names: Enter and Tab pass it by.
    if (readOnly) ui::neverTypedBox(e, QStringLiteral("名称随编号带出,不能输入！"));
    else m_cardFields << e;
    return e;
}

QDateEdit* TPartyRecordForm::datePicker(const QString& objectName)
{
    auto* d = new ui::DateBox(Panel3, ui::Blank::Allowed);
    d->setObjectName(objectName);
    // The record's pickers have always stood empty at this day.
    d->setMinimumDate(QDate(1900, 1, 1));
    m_cardFields << d;
    return d;
}

// Puts one column's widgets on the card. With a second box the two share a container, at widths of
// 1 to 2, and it is this container that m_lines keeps, so hiding a line takes both boxes away. The
// label is recognised by its buddy, which is why the row must be added before the label is looked
// for.
void TPartyRecordForm::addLine(const QString& column, const QString& label, QWidget* field, QWidget* beside)
{
    QWidget* line = field;
    if (beside) {
        line = new QWidget(Panel3);
        auto* lay = new QHBoxLayout(line);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->addWidget(field, 1);
        lay->addWidget(beside, 2);
        beside->installEventFilter(this);
    }
    addPanelRow(label, line);
    field->installEventFilter(this);
    m_lines.insert(column, line);
    if (!m_desc.hiddenCard.contains(column)) return;
    // The label goes with its line.
    line->hide();
    for (QLabel* l : Panel3->findChildren<QLabel*>())
        if (l->buddy() == line) l->hide();
}

// Reads the choices again without losing what is selected: the three current values are taken
// before anything is cleared.
void TPartyRecordForm::loadLists()
{
    const QString lev = DBLKCB_Dlev->currentData().toString(), pay = Edt_PayMent->currentText(),
                  del = Edt_delivery->currentText();
    const QSignalBlocker b(DBLKCB_Dlev);
    DBLKCB_Dlev->clear();
    // The blank entry stands at index 0 and means "no level". showLevel and clearCard count on
    // that position.
    DBLKCB_Dlev->addItem(QString(), QString());
    for (const auto& [code, name] : partyrecord::levels()) DBLKCB_Dlev->addItem(code + "  " + name, code);
    // A level that is gone gives -1 and so falls back to the blank entry, whereas setComboText
    // below adds a missing name again. ShowMember and showLevel select the stored level themselves
    // after this call.
    DBLKCB_Dlev->setCurrentIndex(std::max(0, DBLKCB_Dlev->findData(lev)));
    for (auto [combo, names, keep] : {std::tuple{Edt_PayMent, partyrecord::paymentNames(), pay},
                                      std::tuple{Edt_delivery, partyrecord::deliveryNames(), del}}) {
        combo->clear();
        combo->addItem(QString());
        combo->addItems(names);
        setComboText(combo, keep);
    }
}

void TPartyRecordForm::LoadTree()
{
    // Clearing and filling would otherwise announce new current nodes, and each announcement would
    // replace m_list and reload the grid.
    const QSignalBlocker block(TreeView1);
    TreeView1->clear();
    auto* root = new QTreeWidgetItem(TreeView1, {QStringLiteral("【区域】")});
    FillTree(TreeView1, root, QString(), "codeno", "codename", "Parentid", "basequyu", 3, QString());
    root->setExpanded(true);
    for (int i = 0; i < root->childCount(); ++i) {
        QTreeWidgetItem* first = root->child(i);
        // Every level below the first is open, the first level itself closed.
        std::function<void(QTreeWidgetItem*)> open = [&](QTreeWidgetItem* n) {
            for (int j = 0; j < n->childCount(); ++j) {
                n->child(j)->setExpanded(true);
                open(n->child(j));
            }
        };
        // Take area A with child B and grandchild C: B and C are opened here, and then A is
        // closed. One click on A thus unfolds its whole branch. The lambda is a std::function
        // because it has to call itself.
        open(first);
        first->setExpanded(false);
    }
}

// Runs m_list again and leaves the card untouched: with the grid's signals blocked, the reload
// cannot bring another party forward.
void TPartyRecordForm::reopenList()
{
    const QString keep = DBEdt_no->text().trimmed();
    const QSignalBlocker block(DBGridEh1);
    DBGridEh1->load(m_list.sql, m_list.params);
    // locate both searches and moves to the row. If the card has no code or its party is not in
    // the result, the first row is taken, or -1 when the result is empty.
    if (keep.isEmpty() || !DBGridEh1->locate("CounterNo", keep))
        DBGridEh1->setCurrentRow(DBGridEh1->rowCount() > 0 ? 0 : -1);
}

void TPartyRecordForm::showList(bool list)
{
    // Coming from the list, the card takes the list's row; a card already shown keeps its party.
    const bool fromList = m_views->currentWidget() == DBGridEh1;
    m_views->setCurrentWidget(list ? static_cast<QWidget*>(DBGridEh1) : m_card);
    // The tab is set silently, since its signal would call showList again. The check lets buttons
    // and handlers call showList without touching the tab first.
    if (TabSet1->currentIndex() != (list ? 0 : 1)) {
        const QSignalBlocker b(TabSet1);
        TabSet1->setCurrentIndex(list ? 0 : 1);
    }
    // The list is read afresh each time it comes forward, which is how a party saved on the card
    // gets into it.
    if (list) reopenList();
    else if (fromList) showCurrent();
}

// Outside browsing this does nothing, so no row of the list can overwrite what is being typed.
void TPartyRecordForm::showCurrent()
{
    if (m_state != EditState::Browse || DBGridEh1->currentRow() < 0) return;
    ShowMember(DBGridEh1->value("ord"));
}

// Fills the whole card from the stored record. If the record comes back empty, the texts, numbers
// and dates become blank and the child pages are cleared. The look-ups of people, settlement
// customer and mnemonic code are held back meanwhile, since the record brings these values itself.
void TPartyRecordForm::ShowMember(const QVariant& ord)
{
    const QSqlRecord r = partyrecord::party(m_desc, ord);
    m_loading = true;
    auto v = [&](const char* col) { return r.isEmpty() ? QString() : db::text(r.value(col)); };
    DBEdt_ord->setText(v("ord"));
    const QList<QPair<QLineEdit*, const char*>> texts{
        {DBEdt_no, "CounterNo"}, {DBEdt_name, "CounterName"}, {Edt_code, "code"},     {DBEdt_quyu, "Quyu"},
        {DBEdt_Lb, "Lb"},        {DBEdt_Tel, "Tel"},          {DBEdt_address, "Address"}, {DBEdt_Remark, "Remark"},
        {DBEdt_gdno, "gdno"},    {Edt_gdname, "gdname"},      {DBEdt_shno, "shno"},   {Edt_shname, "shname"},
        {DBEdt_manager, "Manager"}, {DBEdt_FKNo, "Fkno"},     {Edt_FKname, "FkName"}, {DBEdt_qdno, "qd_no"}};
    for (const auto& [e, col] : texts) e->setText(v(col));
    // A null stays blank while a stored zero shows as "0". The format drops trailing zeros, so
    // 0.7500 appears as 0.75.
    for (const auto& [e, col] : {std::pair{DBEdt_quota, "quota"}, {edtDisCount, "discount"}, {DBEdt_area, "Area"}})
        e->setText(r.isEmpty() || r.value(col).isNull() ? QString()
                                                       : Fixed::fromVariant(r.value(col)).format("0.####"));
    PageControl1->DBEdt_SetMealNo->setText(v("setMealno"));
    PageControl1->Edt_setmealName->setText(v("setMealName"));
    showLevel(v("D_Level"));
    setComboText(Edt_PayMent, v("payment"));
    setComboText(Edt_delivery, v("delivery"));
    setDateOf(DBDTP_BDate, r.isEmpty() ? QVariant() : r.value("BDate"));
    setDateOf(DBDTP_EDate, r.isEmpty() ? QVariant() : r.value("Edate"));
    setDateOf(DBDTP_cldate, r.isEmpty() ? QVariant() : r.value("Cldate"));
    wwckb_static->setChecked(v("Static") == QLatin1String("1"));
    Ckb_DayXM->setChecked(v("mark") == QLatin1String("1"));
    if (QAbstractButton* b = natureGroup->button(v("Stype").toInt())) b->setChecked(true);
    m_loading = false;
    if (r.isEmpty()) PageControl1->clear();
    else if (m_desc.withChildren) PageControl1->load(v("CounterNo"), v("psDate"));
    // The list's row follows the card, so that a move or 修改 starts from the party shown.
    if (!r.isEmpty()) {
        const QSignalBlocker block(DBGridEh1);
        DBGridEh1->locate("ord", r.value("ord"));
    }
    memberShown(v("CounterNo"));
}

// Selects a level in up to three attempts: in the list as it is, in the list read anew, and at
// last by adding the bare code as an entry. An empty code goes straight to index 0.
void TPartyRecordForm::showLevel(const QString& code)
{
    // MatchFixedString ignores case, so a stored "a1" finds the entry "A1", and the next save then
    // writes "A1".
    const auto find = [&] { return DBLKCB_Dlev->findData(code.trimmed(), Qt::UserRole, Qt::MatchFixedString); };
    int at = code.trimmed().isEmpty() ? 0 : find();
    if (at < 0) {
        // A level added since the lists were read.
        loadLists();
        at = find();
    }
    if (at < 0) {
        // A stored code that names no level stays, so that a save never empties it unseen.
        DBLKCB_Dlev->addItem(code.trimmed(), code.trimmed());
        at = DBLKCB_Dlev->count() - 1;
    }
    DBLKCB_Dlev->setCurrentIndex(at);
    // The name is set here as well, because the combo sends no signal when its index stays the
    // same or when loadLists changed it silently.
    Edt_dlevna->setText(partyrecord::levelName(DBLKCB_Dlev->currentData().toString()));
}

// Gathers the card as texts under their column names, in the form that both checkSave and save
// take. The level goes in as its code, not as the "code  name" text on screen, and check boxes
// become "1" or "0", the values ShowMember compares with.
partyrecord::Card TPartyRecordForm::card() const
{
    partyrecord::Card c{{"CounterNo", DBEdt_no->text()},
                        {"CounterName", DBEdt_name->text()},
                        {"code", Edt_code->text()},
                        {"Quyu", DBEdt_quyu->text()},
                        {"Lb", DBEdt_Lb->text()},
                        {"D_Level", DBLKCB_Dlev->currentData().toString()},
                        {"BDate", dateOf(DBDTP_BDate)},
                        {"Edate", dateOf(DBDTP_EDate)},
                        {"Address", DBEdt_address->text()},
                        {"Tel", DBEdt_Tel->text()},
                        {"quota", DBEdt_quota->text()},
                        {"gdno", DBEdt_gdno->text()},
                        {"gdname", Edt_gdname->text()},
                        {"shno", DBEdt_shno->text()},
                        {"shname", Edt_shname->text()},
                        {"payment", Edt_PayMent->currentText()},
                        {"delivery", Edt_delivery->currentText()},
                        {"psDate", PageControl1->DBEdt_psDate->text()},
                        {"setMealno", PageControl1->DBEdt_SetMealNo->text()},
                        {"setMealName", PageControl1->Edt_setmealName->text()},
                        {"setMealHjsl", PageControl1->Edt_SetmealHjsl->text()},
                        {"setMealHjje", PageControl1->Edt_SetmealHjje->text()},
                        {"Remark", DBEdt_Remark->text()},
                        {"Static", wwckb_static->isChecked() ? "1" : "0"},
                        {"Stype", QString::number(natureGroup->checkedId())},
                        {"flag", "0"},
                        {"mark", Ckb_DayXM->isChecked() ? "1" : "0"},
                        {"discount", edtDisCount->text()},
                        {"Manager", DBEdt_manager->text()},
                        {"Area", DBEdt_area->text()},
                        {"Cldate", dateOf(DBDTP_cldate)},
                        {"Fkno", DBEdt_FKNo->text()},
                        {"FkName", Edt_FKname->text()},
                        {"qd_no", DBEdt_qdno->text()}};
    return c;
}

// The keys are the columns of the codes, not those of the names: the employee name in Edt_gdname
// stands under gdno. checkSave thus gets each code together with the name shown beside it.
QMap<QString, QString> TPartyRecordForm::lookedUpNames() const
{
    return {{"Quyu", Edt_qyname->text()}, {"Lb", Edt_lbname->text()},     {"D_Level", Edt_dlevna->text()},
            {"gdno", Edt_gdname->text()}, {"shno", Edt_shname->text()}, {"Fkno", Edt_FKname->text()},
            {"qd_no", Edt_qdname->text()}};
}

// Opens or locks the form for m_state, which must already hold the new state when this runs. While
// a party is being edited, the tree, the tabs and the search are closed, so no other party can be
// brought onto the card.
void TPartyRecordForm::applyState(bool browsing)
{
    TBaseDataForm::applyState(browsing);
    // Before the constructor has made the tree, only the part of the base form applies.
    if (!TreeView1) return;
    for (const char* name : {"SpeedButtonSearch", "SpeedButtonHT"}) button(name)->setEnabled(browsing);
    TreeView1->setEnabled(browsing);
    TabSet1->setEnabled(browsing);
    // Line edits and dates are made read-only instead of disabled, so their text can still be
    // selected and copied. The date boxes also lose their calendar button; what remains in the
    // list, such as the radio buttons, is disabled.
    for (QWidget* w : m_cardFields) {
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->setReadOnly(browsing);
        else if (auto* d = qobject_cast<QDateEdit*>(w)) {
            d->setReadOnly(browsing);
            d->setCalendarPopup(!browsing);
        } else w->setEnabled(!browsing);
    }
    // These combos and the two check boxes are made with named(), which does not enter them in
    // m_cardFields, so they are switched one by one.
    for (QComboBox* c : {DBLKCB_Dlev, Edt_PayMent, Edt_delivery}) c->setEnabled(!browsing);
    wwckb_static->setEnabled(!browsing);
    Ckb_DayXM->setEnabled(!browsing);
    // The loop above has just opened the code box, so this has to follow it. The code can be typed
    // for a new party only; for a stored one it stays fixed.
    if (m_state == EditState::Edit) DBEdt_no->setReadOnly(true);
    PageControl1->setEditable(!browsing);
}

// DBEdt_ord keeps its value here. After an abandoned insertion, cancel needs it to bring back the
// party shown before.
void TPartyRecordForm::clearCard()
{
    // An insertion is already under way when the add button calls this, so without the flag,
    // emptying the boxes would start the look-ups for editing.
    m_loading = true;
    for (QLineEdit* e : {DBEdt_no, DBEdt_name, Edt_code, DBEdt_quyu, DBEdt_Lb, DBEdt_Tel, DBEdt_address, DBEdt_quota,
                         DBEdt_gdno, Edt_gdname, DBEdt_shno, Edt_shname, DBEdt_Remark, DBEdt_FKNo, Edt_FKname,
                         edtDisCount, DBEdt_manager, DBEdt_area, DBEdt_qdno, Edt_qdname})
        e->clear();
    DBLKCB_Dlev->setCurrentIndex(0);
    Edt_PayMent->setCurrentIndex(0);
    Edt_delivery->setCurrentIndex(0);
    for (QDateEdit* d : {DBDTP_BDate, DBDTP_EDate, DBDTP_cldate}) ui::clearDate(d);
    wwckb_static->setChecked(false);
    Ckb_DayXM->setChecked(false);
    m_loading = false;
    PageControl1->clear();
}

void TPartyRecordForm::SpeedButtonAddClick()
{
    // The state changes before the view does. While inserting, showCurrent returns at once, so
    // coming from the list does not first load the current row into the card.
    setState(EditState::Insert);
    showList(false);
    clearCard();
    if (m_desc.datesRequired) proposeDates();
    DBEdt_no->setFocus();
    // If no code can be proposed, the message appears and the insertion goes on: the code box is
    // empty and has the focus, ready for a code typed by hand.
    if (CheckBox1->isChecked()) {
        try {
            DBEdt_no->setText(partyrecord::proposeCode(m_desc));
            DBEdt_name->setFocus();
        } catch (const std::exception& e) {
            ui::error(QString::fromUtf8(e.what()));
        }
    }
    // A discount is entered as a fraction, 75% being 0.75, so 1 stands for the full price.
    edtDisCount->setText("1");
    const int kind = m_desc.stype.toInt();
    // Only 1 to 4 name a button. A descriptor with "3" selects the third; an empty or non-numeric
    // text reads as 0 and, like 7, falls back to the first.
    natureGroup->button(kind >= 1 && kind <= 4 ? kind : 1)->setChecked(true);
    if (m_desc.soleTypeAndLevel) {
        // A table with one type or one level leaves nothing to choose.
        if (const QString lb = partyrecord::soleType(); !lb.isEmpty()) DBEdt_Lb->setText(lb);
        if (const QString lev = partyrecord::soleLevel(); !lev.isEmpty()) showLevel(lev);
    }
}

void TPartyRecordForm::SpeedButtonEditClick()
{
    // Here the view changes while the form is still browsing, so that, coming from the list, the
    // card takes the current row before it is opened for editing. Without a party the card is
    // shown but stays locked.
    showList(false);
    if (DBEdt_no->text().trimmed().isEmpty()) return;
    setState(EditState::Edit);
    // Dates the window does not show cannot be given by hand: a party stored without them
    // gets those of a new one rather than a refusal nobody could answer.
    if (m_desc.datesRequired && m_desc.hiddenCard.contains("BDate")) proposeDates(true);
    DBEdt_name->setFocus();
}

// Begin and founding date become today by the database server's clock, not that of the
// workstation; the end becomes the last day of 2099. With onlyEmpty, a party that has a begin but
// no end keeps the first and gets only the second.
void TPartyRecordForm::proposeDates(bool onlyEmpty)
{
    const QDate today = db::serverNow().date();
    for (const auto& [picker, date] : {std::pair{DBDTP_cldate, today}, {DBDTP_BDate, today}, {DBDTP_EDate, QDate(2099, 12, 31)}})
        if (!onlyEmpty || !ui::dateOf(picker).isValid()) picker->setDate(date);
}

void TPartyRecordForm::SpeedButtonSaveClick()
{
    if (m_state == EditState::Browse) return;
    if (auto r = partyrecord::checkSave(m_desc, m_state, card(), lookedUpNames())) {
        refuse(*r);
        return;
    }
    // card() is called again for the save below, so the zero written here is what gets stored.
    if (DBEdt_quota->text().trimmed().isEmpty()) DBEdt_quota->setText("0");
    // This has to be remembered now, because m_state is back to Browse before the form is done
    // with the save.
    const bool adding = m_state == EditState::Insert;
    QVariant ord;
    try {
        // If the database refuses, the handler leaves the state and the boxes alone, so the user
        // can correct the entry and save again.
        ord = partyrecord::save(m_desc, m_state, card(), DBEdt_ord->text(), PageControl1->children());
    } catch (const db::DbError& e) {
        refuse(e.message(), DBEdt_no);
        return;
    }
    // For a new party the key is known only now; from here on refresh and delete work on the saved
    // record.
    DBEdt_ord->setText(db::text(ord));
    ui::message(adding ? QStringLiteral("增加成功") : QStringLiteral("修改成功"), QStringLiteral("提示框"), ui::Icon::Info);
    setState(EditState::Browse);
    // The party is read back, so the card shows what was stored, not what was typed.
    ShowMember(ord);
}

void TPartyRecordForm::SpeedButtonCancelClick()
{
    if (m_state == EditState::Browse) return;
    if (!ui::ask(QStringLiteral("是否确认放弃保存数据"), QStringLiteral("提示框"))) return;
    // DBEdt_ord still names the party shown before, after an abandoned insertion as well as after
    // a change, so its stored values replace the typed ones.
    setState(EditState::Browse);
    ShowMember(DBEdt_ord->text());
}

void TPartyRecordForm::SpeedButtonDeleteClick()
{
    // With the list in front, its current row is the one meant, and the card may still hold
    // another party. Loading that row first makes the question below name the party that will be
    // deleted.
    if (DBGridEh1->isVisible() && DBGridEh1->currentRow() >= 0) ShowMember(DBGridEh1->value("ord"));
    const QString code = DBEdt_no->text().trimmed();
    if (code.isEmpty()) return;
    if (ui::message(QStringLiteral("确定删除“%1”会员吗？").arg(DBEdt_name->text().trimmed()), QStringLiteral("询问框"),
                    ui::Icon::Question, ui::Buttons::OkCancel)
        != ui::Answer::Ok)
        return;
    const QString ord = DBEdt_ord->text();
    // A deletion can fail in two ways: remove returns a refusal, or the database throws. The list
    // is read again in both cases, and the card keeps its party.
    std::optional<core::Refusal> refused;
    try {
        refused = partyrecord::remove(m_desc, code);
    } catch (const db::DbError& e) {
        reopenList();
        refuse(core::deleteErrorText(e));
        return;
    }
    reopenList();
    if (refused) {
        refuse(*refused);
        return;
    }
    ui::message(QStringLiteral("删除成功"), QStringLiteral("询问"), ui::Icon::Info);
    const QVariant next = partyrecord::nextOrd(m_desc, ord);
    if (next.isValid() && !next.isNull()) ShowMember(next);
    else {
        clearCard();
        // clearCard leaves the key alone, so it is emptied here; otherwise a refresh would go
        // looking for the deleted party.
        DBEdt_ord->clear();
    }
}

void TPartyRecordForm::SpeedButtonRefreshClick()
{
    // The choices come first, so that ShowMember selects from the new lists. reopenList finds its
    // row by the code still on the card.
    loadLists();
    reopenList();
    ShowMember(DBEdt_ord->text());
}

void TPartyRecordForm::SpeedButtonSearchClick()
{
    showList(true);
    // The pointer deletes the dialog on every way out, and Qt then takes it off its parent, so it
    // is not deleted twice. A window of another type, or none at all, makes the cast give null and
    // ends the search.
    std::unique_ptr<QWidget> w(core::createWindow(m_desc.findDialog, this));
    auto* find = qobject_cast<TPartyFindDialog*>(w.get());
    if (!find) return;
    if (m_desc.hiddenCard.contains("mark")) find->hideDayItemCriterion();
    ui::execDialog(find);
    if (find->Picked != 1) return;
    // The search result takes the place of the area's statement and stays until another node or
    // search replaces it, so a refresh or a return to the list repeats the same search.
    m_list = partyrecord::findStatement(m_desc, find->FindWhere.sql, find->FindWhere.params);
    reopenList();
    if (DBGridEh1->rowCount() > 0) {
        DBGridEh1->setCurrentRow(0);
        ShowMember(DBGridEh1->value("ord"));
    }
}

void TPartyRecordForm::ToolButton1Click()
{
    // The button is shown as soon as a log window is named, but a name nobody registered opens
    // nothing.
    if (m_desc.logWindow.isEmpty() || !core::isRegistered(m_desc.logWindow)) return;
    openChild(m_desc.logWindow);
}

// Translates the field numbers of partyrecord into the boxes of this card. A number without a case
// here yields nullptr, so callers must expect that.
QWidget* TPartyRecordForm::fieldWidget(int field) const
{
    switch (field) {
    case partyrecord::CodeField: return DBEdt_no;
    case partyrecord::NameField: return DBEdt_name;
    case partyrecord::AreaField: return DBEdt_quyu;
    case partyrecord::TypeField: return DBEdt_Lb;
    case partyrecord::LevelField: return DBLKCB_Dlev;
    case partyrecord::BeginField: return DBDTP_BDate;
    case partyrecord::EndField: return DBDTP_EDate;
    case partyrecord::FollowField: return DBEdt_gdno;
    case partyrecord::DeliveryManField: return DBEdt_shno;
    case partyrecord::SettlementField: return DBEdt_FKNo;
    case partyrecord::SupplyField: return DBEdt_qdno;
    case partyrecord::QuotaField: return DBEdt_quota;
    case partyrecord::DiscountField: return edtDisCount;
    case partyrecord::SizeField: return DBEdt_area;
    default: return nullptr;
    }
}

void TPartyRecordForm::keyPressEvent(QKeyEvent* e)
{
    // Only F2 without modifiers is taken, and the base form does not see it; every other key is
    // passed on.
    if (e->key() == Qt::Key_F2 && e->modifiers() == Qt::NoModifier) {
        Label11->setText(Label11->text() == kRightHint ? kDownHint : kRightHint);
        return;
    }
    TBaseDataForm::keyPressEvent(e);
}
