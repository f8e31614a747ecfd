/*
 * Runs the card making window over a panel that is browsing, inserting or editing. A tree node or
 * a search becomes a statement that openList remembers and lists; the list's current row hands its
 * ord to ShowItem, which reads the card again from the database. Saving packs the panel's text
 * into a MakeForm and leaves the checks and the writing to vip::cards, whose refusals carry a
 * field that fieldWidget turns back into a box. ShownOrd ties the parts together: edit, delete,
 * cancel and the display after a save work from it.
 */
#include "vip/UfrmVip_zhika.h"
#include "platform/ui/ScanRule.h"
#include "platform/ui/GridKeys.h"
#include "platform/ui/ReadOnlyBox.h"
#include "platform/ui/TypedText.h"
#include "vip/CardWindows.h"
#include "vip/UFrmVipzhika_Find.h"
#include "vip/VipCards.h"
#include "vip/VipLb.h"
#include "families/tree/TreeHelpers.h"
#include "core/WindowHost.h"
#include "core/WindowRegistry.h"
#include "platform/ui/BusyPanel.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ResultGrid.h"
#include <QButtonGroup>
#include <QCoreApplication>
#include <QProgressBar>
#include <QPushButton>
#include <climits>
#include <optional>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace cards = vip::cards;
using core::EditState;

TfrmVip_zhika::TfrmVip_zhika(QWidget* parent) : TBaseDataForm(QStringLiteral("VIP制卡"), parent)
{
    setObjectName("frmVip_zhika");
    m_stateTexts = {QStringLiteral("浏览"), QStringLiteral("增加"), QStringLiteral("修改")};
    connect(addToolButton("SpeedButtonFind", QStringLiteral("查找"), "SpeedButtonExcel"), &QToolButton::clicked, this,
            &TfrmVip_zhika::SpeedButtonFindClick);
    QToolButton* wh = addToolButton("ToolButtonWh", QStringLiteral("维护"));
    auto* menu = new QMenu(wh);
    menu->addAction(QStringLiteral("类别维护"), this, [] {
        // Without a window host the menu entry does nothing.
        if (core::WindowHost* h = core::host()) h->showMdiForm(QStringLiteral("TfrmVip_LB"));
    });
    wh->setMenu(menu);
    wh->setPopupMode(QToolButton::InstantPopup);

    QWidget* left = vip::cardwin::cardTreePanel(this, TreeView1, ComboBox1);
    setLeftOfGrid(left);
    connect(TreeView1, &QTreeWidget::itemClicked, this, &TfrmVip_zhika::nodeChosen);
    // The combo box chooses what the tree is grouped by, so a change loads the tree anew.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TfrmVip_zhika::LoadTree);

    DBGridEh1->setColumns({{.field = "card_id", .title = QStringLiteral("卡号"), .width = 100, .footer = GridColumn::Count},
                           {.field = "stype_na", .title = QStringLiteral("性质"), .width = 60},
                           {.field = "lb_na", .title = QStringLiteral("类别"), .width = 70},
                           {.field = "Discount", .title = QStringLiteral("折扣%"), .kind = GridColumn::Number,
                            .format = "#", .width = 50},
                           {.field = "initje", .title = QStringLiteral("初始金额"), .kind = GridColumn::Number,
                            .format = "#.##", .width = 70, .footer = GridColumn::Sum},
                           {.field = "Crdate", .title = QStringLiteral("制单时间"), .width = 130},
                           {.field = "static_na", .title = QStringLiteral("状态"), .width = 60},
                           {.field = "ord", .title = "ord", .visible = false}});

    // Card numbers are typed or numbered by the batch: no proposal to switch off.
    CheckBox1->hide();
    // The caption is a separate label tied to the check box as its buddy; it has to be hidden too,
    // or it would stand alone on the panel.
    for (QLabel* l : Panel3->findChildren<QLabel*>())
        if (l->buddy() == CheckBox1) l->hide();
    Edt_cardid = addEdit(QStringLiteral("卡   号："), "Edt_cardid");
    QWidget* lbRow = vip::cardwin::categoryRow(Panel3, "Edt_lb", Edt_lb, Edt_lbna);
    addPanelRow(QStringLiteral("类   别："), lbRow);
    Edt_lb->installEventFilter(this);

    auto* modes = new QWidget(Panel3);
    auto* ml = new QHBoxLayout(modes);
    ml->setContentsMargins(0, 0, 0, 0);
    CheckBoxSingle = new QCheckBox(QStringLiteral("单一制单"), modes);
    CheckBoxSingle->setObjectName("CheckBoxSingle");
    CheckBoxBatch = new QCheckBox(QStringLiteral("批量制单"), modes);
    CheckBoxBatch->setObjectName("CheckBoxBatch");
    CheckBoxBatch->setChecked(true);
    ml->addWidget(CheckBoxSingle);
    ml->addWidget(CheckBoxBatch);
    ml->addStretch(1);
    addPanelRow(QStringLiteral("制单方式："), modes);
    // The two boxes act as a pair through setMode. Clicking a ticked box unticks it and ticks the
    // other: batch clicked off gives setMode(false), single clicked off gives setMode(true). The
    // signal is clicked, which setChecked does not emit, so setMode does not call itself again.
    connect(CheckBoxSingle, &QCheckBox::clicked, this, [this](bool on) { setMode(!on); });
    connect(CheckBoxBatch, &QCheckBox::clicked, this, [this](bool on) { setMode(on); });

    QRadioButton* kindRadios[3];
    QWidget* kinds = vip::cardwin::kindButtons(Panel3, kindRadios);
    RadioButton1 = kindRadios[0];
    RadioButton2 = kindRadios[1];
    RadioButton3 = kindRadios[2];
    for (QRadioButton* b : kindRadios) connect(b, &QRadioButton::clicked, this, &TfrmVip_zhika::kindChosen);
    addPanelRow(QStringLiteral("性   质："), kinds);

    Edt_kaqz = addEdit(QStringLiteral("卡前缀:"), "Edt_kaqz");
    Edt_kws = addEdit(QStringLiteral("卡位数:"), "Edt_kws");
    Edt_qsbh = addEdit(QStringLiteral("起始编号:"), "Edt_qsbh");
    Edt_zzbh = addEdit(QStringLiteral("终止编号："), "Edt_zzbh");
    Edt_initje = addEdit(QStringLiteral("初始金额："), "Edt_initje");
    Edt_crdate = addEdit(QStringLiteral("制单日期："), "Edt_crdate");
    Edt_discount = addEdit(QStringLiteral("   折 扣%："), "Edt_discount");
    for (QLineEdit* e : {Edt_kws, Edt_qsbh, Edt_zzbh}) ui::installKeyFilter(e, 2, ui::KeyRules{.noMinus = true});
    // Card serials, and the length of the number they make: a long number there is what was
    // meant (a length beyond the column is refused at the save with its own words).
    for (QLineEdit* e : {Edt_kws, Edt_qsbh, Edt_zzbh}) ui::holdsSerial(e);
    ui::installKeyFilter(Edt_discount, 2, ui::KeyRules{.noMinus = true});
    ui::percentBox(Edt_discount);
    ui::installKeyFilter(Edt_initje, 4, false);
    // Gives the reason the amount is locked only where the kind is the cause; while browsing, the
    // text stays empty.
    ui::readOnlyBox(Edt_initje, [this] {
        return m_state != EditState::Browse && RadioButton1->isChecked() ? QStringLiteral("会员卡没有初始金额,不能输入！")
                                                                          : QString();
    });
    // Runs at each keystroke: the name follows the code, and an unknown code clears the name but
    // leaves the discount. The category's discount is proposed only while inserting or editing, so
    // browsing keeps the discount stored with the card.
    connect(Edt_lb, &QLineEdit::textChanged, this, [this](const QString& code) {
        const auto c = vip::lb::category(code);
        Edt_lbna->setText(c ? c->name : QString());
        if (c && m_state != EditState::Browse) Edt_discount->setText(c->zk.format(QStringLiteral("0.##")));
    });
    setStatusText(2, QStringLiteral("折扣%:0-100"));

    // Over the card panel while a batch is made; the bar shows how far it is.
    PnlShow = ui::makeBusyPanel(Panel3);
    PnlShow->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    PnlShow->setGeometry(20, 80, 320, 86);
    PnlShow->setContentsMargins(0, 8, 0, 0);
    PrgMake = new QProgressBar(PnlShow);
    PrgMake->setObjectName("PrgMake");
    PrgMake->setGeometry(10, 32, 220, 22);
    auto* close = new QPushButton(QStringLiteral("关闭"), PnlShow);
    close->setObjectName("BtnPnlShowClose");
    close->setGeometry(240, 32, 70, 24);
    // Only hides the panel; nothing here stops a batch.
    connect(close, &QPushButton::clicked, PnlShow, &QWidget::hide);

    // The state is set last because applyState works on the tree, the boxes and the buttons made
    // above.
    setState(EditState::Browse);
    LoadTree();
}

// Index 0 groups by category, any other by kind. nodeChosen tests the same index, so both must
// change together.
void TfrmVip_zhika::LoadTree() { vip::cardwin::loadCardTree(TreeView1, ComboBox1->currentIndex() != 0); }

void TfrmVip_zhika::nodeChosen(QTreeWidgetItem* node)
{
    if (!node || m_state != EditState::Browse) return;
    // The root stands for no category: its list is empty.
    const QString code = node->parent() ? NodeCode(node) : QStringLiteral("#%#@");
    // The code is compared with = in both statements, so the % in the root's mark is no wildcard
    // and simply matches no category or kind.
    openList(ComboBox1->currentIndex() == 0 ? cards::madeOfCategory(code) : cards::madeOfKind(code));
}

// Both the tree and the search list through here, which keeps m_list equal to what the grid was
// last asked to show.
void TfrmVip_zhika::openList(const db::Stmt& s)
{
    m_list = s;
    reloadList(s.sql, s.params, "card_id", {});
}

void TfrmVip_zhika::showCurrent()
{
    // With no current row the panel keeps what it shows. The ord read below comes from the grid's
    // hidden column.
    if (DBGridEh1->currentRow() < 0) return;
    ShowItem(DBGridEh1->value("ord").toInt());
}

// Clears before reading, so an ord that no longer exists leaves an empty panel and ShownOrd as it
// was.
void TfrmVip_zhika::ShowItem(int ord)
{
    ClearItem();
    const QSqlRecord r = cards::byOrd(ord);
    if (r.isEmpty()) return;
    ShownOrd = ord;
    Edt_cardid->setText(db::text(r.value("card_id")));
    // Setting the code fills the name through the textChanged handler. The discount follows after
    // it, so the card's own figure is what stays.
    Edt_lb->setText(db::text(r.value("lb")));
    Edt_discount->setText(Fixed::fromVariant(r.value("discount")).format(QStringLiteral("0.##")));
    const QString kind = db::text(r.value("stype"));
    (kind == "2" ? RadioButton2 : kind == "3" ? RadioButton3 : RadioButton1)->setChecked(true);
    // Kind 1 has no initial amount, so the box stays empty instead of showing 0.
    Edt_initje->setText(kind == "1" ? QString() : Fixed::fromVariant(r.value("initje")).format(QStringLiteral("0.##")));
    Edt_crdate->setText(db::text(r.value("crdate")));
}

// Leaves ShownOrd alone: a new card that is cancelled can then bring back the card shown before.
// The amount is locked because the kind falls back to the first one, which has none.
void TfrmVip_zhika::ClearItem()
{
    for (QLineEdit* e : {Edt_cardid, Edt_lb, Edt_lbna, Edt_kaqz, Edt_kws, Edt_qsbh, Edt_zzbh, Edt_initje, Edt_crdate,
                         Edt_discount})
        e->clear();
    RadioButton1->setChecked(true);
    Edt_initje->setReadOnly(true);
}

// The codes are the values stored in stype; the first kind is the answer when neither of the
// others is checked.
QString TfrmVip_zhika::kind() const
{
    return RadioButton2->isChecked() ? QStringLiteral("2") : RadioButton3->isChecked() ? QStringLiteral("3") : QStringLiteral("1");
}

// Called on a click and again by applyState, because both the kind and the state decide whether
// the amount can be typed. Going to kind 1 drops an amount already entered.
void TfrmVip_zhika::kindChosen()
{
    const bool vipCard = RadioButton1->isChecked();
    if (vipCard) Edt_initje->clear();
    Edt_initje->setReadOnly(vipCard || m_state == EditState::Browse);
}

// Batch opens the prefix, length and serial boxes and closes the card number; single does the
// reverse. While browsing only the ticks change, since every box is locked then. The ticks stay
// for the next insert, and an edit leaves them on single.
void TfrmVip_zhika::setMode(bool batch)
{
    CheckBoxBatch->setChecked(batch);
    CheckBoxSingle->setChecked(!batch);
    if (m_state == EditState::Browse) return;
    for (QLineEdit* e : {Edt_kaqz, Edt_kws, Edt_qsbh, Edt_zzbh}) e->setReadOnly(!batch);
    Edt_cardid->setReadOnly(batch || m_state == EditState::Edit);
}

void TfrmVip_zhika::applyState(bool browsing)
{
    TBaseDataForm::applyState(browsing);
    for (const char* b : {"SpeedButtonFind", "ToolButtonWh"})
        if (QToolButton* t = button(b)) t->setEnabled(browsing);
    TreeView1->setEnabled(browsing);
    ComboBox1->setEnabled(browsing);
    // Opens or locks the boxes as a whole first; setMode and kindChosen below then lock again
    // those that do not fit the mode or kind. The other way round, this loop would undo them.
    for (QLineEdit* e : {Edt_cardid, Edt_lb, Edt_discount, Edt_kaqz, Edt_kws, Edt_qsbh, Edt_zzbh, Edt_initje})
        e->setReadOnly(browsing);
    Edt_crdate->setReadOnly(true);
    for (QWidget* w : std::initializer_list<QWidget*>{RadioButton1, RadioButton2, RadioButton3, CheckBoxSingle, CheckBoxBatch})
        w->setEnabled(!browsing);
    if (!browsing) {
        setMode(CheckBoxBatch->isChecked());
        kindChosen();
    }
}

// Maps the field of a refusal to its box. A value without a box, as when the refusal names no
// field, gives null.
QWidget* TfrmVip_zhika::fieldWidget(int field) const
{
    switch (field) {
    case cards::FCardId: return Edt_cardid;
    case cards::FCategory: return Edt_lb;
    case cards::FPrefix: return Edt_kaqz;
    case cards::FLength: return Edt_kws;
    case cards::FFirst: return Edt_qsbh;
    case cards::FLast: return Edt_zzbh;
    case cards::FDiscount: return Edt_discount;
    case cards::FAmount: return Edt_initje;
    default: return nullptr;
    }
}

bool TfrmVip_zhika::eventFilter(QObject* o, QEvent* e)
{
    // A double click picks a category from the chooser, but not while browsing. The event still
    // goes on to the base class.
    if (o == Edt_lb && e->type() == QEvent::MouseButtonDblClick && m_state != EditState::Browse)
        vip::cardwin::pickCategory(this, Edt_lb);
    return TBaseDataForm::eventFilter(o, e);
}

// The state changes first, so that kindChosen sees Insert; after ClearItem the kind is the first
// one, and the amount therefore stays locked until another kind is clicked.
void TfrmVip_zhika::SpeedButtonAddClick()
{
    setState(EditState::Insert);
    ClearItem();
    kindChosen();
    Edt_cardid->setFocus();
}

void TfrmVip_zhika::SpeedButtonEditClick()
{
    // An empty number means no card is shown, so there is nothing to edit.
    if (Edt_cardid->text().trimmed().isEmpty()) return;
    setState(EditState::Edit);
    // The number is the card's key: an edit never changes it.
    setMode(false);
    Edt_cardid->setReadOnly(true);
    // applyState has just enabled both boxes; left so, a click could reopen the batch fields
    // during an edit.
    CheckBoxSingle->setEnabled(false);
    CheckBoxBatch->setEnabled(false);
    Edt_lb->setFocus();
}

void TfrmVip_zhika::SpeedButtonSaveClick()
{
    if (m_state == EditState::Browse) return;
    // An edit is never a batch, whatever the box says. The texts go over as typed; vip::cards
    // trims and checks them.
    const cards::MakeForm f{.batch = m_state == EditState::Insert && CheckBoxBatch->isChecked(),
                            .cardId = Edt_cardid->text(),
                            .lb = Edt_lb->text(),
                            .discount = Edt_discount->text(),
                            .kind = kind(),
                            .amount = Edt_initje->text(),
                            .prefix = Edt_kaqz->text(),
                            .length = Edt_kws->text(),
                            .first = Edt_qsbh->text(),
                            .last = Edt_zzbh->text()};
    try {
        if (m_state == EditState::Edit) {
            // A refusal leaves the state and the typed text in place, so the clerk can correct and
            // save again.
            if (auto r = cards::update(ShownOrd, f, m_caption)) return refuse(*r);
        } else {
            // Lives as long as this block, so a refusal, a declined batch or a DbError ends it as
            // well as success does.
            std::optional<ui::Busy> busy;
            const cards::BatchHooks hooks{
                .confirmLarge = [](qint64 n) {
                    return ui::message(QStringLiteral("本次将制作%1张卡，多于一次制卡的通常数量（%2张），是否继续？")
                                           .arg(n)
                                           .arg(cards::kPlausibleBatch),
                                       QStringLiteral("询问框"), ui::Icon::Question, ui::Buttons::YesNo)
                           == ui::Answer::Yes;
                },
                .progress = [this, &busy](qint64 made, qint64 total) {
                    // A batch over before its first report is no long batch: no panel.
                    if (!busy && made == total) return;
                    if (!busy) {
                        // The progress bar counts in int, so larger totals are cut to INT_MAX. A
                        // first report of 500 of 2000 opens the panel with range 0 to 2000 and
                        // value 500.
                        PrgMake->setRange(0, int(std::min<qint64>(total, INT_MAX)));
                        busy.emplace(PnlShow);
                    }
                    PrgMake->setValue(int(std::min<qint64>(made, INT_MAX)));
                    // Painted while the batch runs; the clerk's keys and clicks wait for its end.
                    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                }};
            const auto made = cards::make(f, hooks);
            if (const auto* r = std::get_if<core::Refusal>(&made)) return refuse(*r);
            // 0 means the clerk declined the large batch: nothing was made and the panel stays
            // open for changes.
            if (std::get<int>(made) == 0) return;
            ShownOrd = std::get<int>(made);
        }
    } catch (const db::DbError& e) {
        refuse(e.message(), Edt_cardid);
        return;
    }
    // Shows the card as the database now holds it, including the making time, which the server
    // sets.
    setState(EditState::Browse);
    ShowItem(ShownOrd);
}

void TfrmVip_zhika::SpeedButtonCancelClick()
{
    if (m_state == EditState::Browse) return;
    if (!ui::ask(QStringLiteral("是否确认放弃保存数据"), QStringLiteral("提示框"))) return;
    setState(EditState::Browse);
    // Reads the card again, which drops what was typed. If no row has this ord, the panel stays
    // empty.
    ShowItem(ShownOrd);
}

void TfrmVip_zhika::SpeedButtonDeleteClick()
{
    if (m_state != EditState::Browse) return;
    const QString card = Edt_cardid->text().trimmed();
    if (card.isEmpty()) return;
    // Asked before the question, so the clerk does not confirm a deletion that will be refused.
    // remove checks again, as the card may change while the question is open.
    if (auto r = cards::checkDelete(card)) return refuse(*r);
    if (ui::message(QStringLiteral("确定删除“%1”卡号吗？").arg(card), QStringLiteral("询问框"), ui::Icon::Question,
                    ui::Buttons::OkCancel) != ui::Answer::Ok)
        return;
    try {
        if (auto r = cards::remove(card, m_caption)) return refuse(*r);
    } catch (const db::DbError& e) {
        refuse(e.message(), nullptr);
        return;
    }
    // Goes on by ord, not by the order of the list: after deleting ord 7 with 5 and 9 left, 9 is
    // shown; with only 5 left the panel is cleared.
    const int next = cards::nextOrd(ShownOrd);
    if (next > 0) ShowItem(next);
    else ClearItem();
}

void TfrmVip_zhika::SpeedButtonRefreshClick()
{
    LoadTree();
    // Before the first node or search there is no statement to run. The shown card's number goes
    // along as the key value, where openList passes none.
    if (!m_list.sql.isEmpty()) reloadList(m_list.sql, m_list.params, "card_id", Edt_cardid->text().trimmed());
}

void TfrmVip_zhika::SpeedButtonFindClick()
{
    TFrmVipzhika_Find dlg(this);
    ui::execDialog(&dlg);
    // Closing the dialog without a pick keeps the former list and filter.
    if (dlg.Picked != 1) return;
    FindWhere = dlg.FindWhere;
    openList(cards::madeFound(FindWhere));
}

QR_REGISTER_WINDOW(TfrmVip_zhika, Mdi);
