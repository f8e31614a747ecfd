/*
 * Shows and edits the holder data of existing cards: a tree node or a search opens a list, a list
 * row picks a card, and the panel displays it for editing. m_state steers this: while browsing,
 * tree and search are open and the panel is locked; while editing it is the other way round, until
 * save or cancel leads back. openList() keeps its statement in m_list so that save and refresh can
 * run the same list again. ShowItem() keeps the card's ord in ShownOrd, which save passes on and
 * cancel uses to reload. Reading, checking and writing are left to vip::memberdata.
 */
#include "vip/UfrmVip_Cardinfo.h"
#include "core/CardPassword.h"
#include "platform/ui/GridKeys.h"
#include "platform/ui/TypedText.h"
#include "vip/CardWindows.h"
#include "vip/MemberData.h"
#include "vip/UFrmVIPcardinfo_Find.h"
#include "vip/UfrmImPort_VipCardinfo.h"
#include "vip/VipLb.h"
#include "families/tree/TreeHelpers.h"
#include "core/WindowRegistry.h"
#include "platform/db/Fixed.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ResultGrid.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace md = vip::memberdata;
using core::EditState;

namespace {
const QString kCaption = QStringLiteral("VIP会员资料");
}

TfrmVip_Cardinfo::TfrmVip_Cardinfo(QWidget* parent) : TBaseDataForm(kCaption, parent)
{
    setObjectName("frmVip_Cardinfo");
    m_stateTexts = {QStringLiteral("浏览"), QStringLiteral("增加"), QStringLiteral("修改")};
    // Cards are made and issued elsewhere: no add, no delete.
    for (const char* name : {"SpeedButtonAdd", "SpeedButtonDelete"})
        for (QAction* a : ToolBar1->actions())
            if (ToolBar1->widgetForAction(a) == button(name)) a->setVisible(false);
    connect(addToolButton("SpeedButtonFind", QStringLiteral("查找"), "SpeedButtonExcel"), &QToolButton::clicked, this,
            &TfrmVip_Cardinfo::SpeedButtonFindClick);
    // The import edits holder data as 修改 does.
    vip::cardwin::addImport(this, button("SpeedButtonExcel"), 2, [this] { ExcelImportClick(); });

    QWidget* left = vip::cardwin::cardTreePanel(this, TreeView1, ComboBox1);
    setLeftOfGrid(left);
    connect(TreeView1, &QTreeWidget::itemClicked, this, &TfrmVip_Cardinfo::nodeChosen);
    // Switching the combo box rebuilds the tree alone; the list stays as it is until a node is
    // clicked.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TfrmVip_Cardinfo::LoadTree);

    using C = GridColumn;
    // The hidden last column, ord, must stay: showCurrent() takes the key of the chosen row from
    // it.
    DBGridEh1->setColumns({{.field = "card_id", .title = QStringLiteral("卡号"), .width = 100, .footer = C::Count},
                           {.field = "cd_name", .title = QStringLiteral("会员名称"), .width = 80},
                           {.field = "stype_na", .title = QStringLiteral("性质"), .width = 60},
                           {.field = "lb_na", .title = QStringLiteral("类别"), .width = 70},
                           {.field = "Discount", .title = QStringLiteral("折扣%"), .kind = C::Number, .format = "#", .width = 50},
                           {.field = "initje", .title = QStringLiteral("初始金额"), .kind = C::Number, .format = "#.##",
                            .width = 70, .footer = C::Sum},
                           {.field = "birthday", .title = QStringLiteral("生日日期"), .kind = C::Date, .width = 85},
                           {.field = "tel", .title = QStringLiteral("手机"), .width = 100},
                           {.field = "sex", .title = QStringLiteral("性别"), .width = 40},
                           {.field = "qq", .title = QStringLiteral("QQ/msn"), .width = 80},
                           {.field = "email", .title = QStringLiteral("Email"), .width = 100},
                           {.field = "tel2", .title = QStringLiteral("电话"), .width = 90},
                           {.field = "ZJhao", .title = QStringLiteral("证件号"), .width = 120},
                           {.field = "BeginDt", .title = QStringLiteral("发卡日期"), .kind = C::Date, .width = 85},
                           {.field = "EndDt", .title = QStringLiteral("有效日期"), .kind = C::Date, .width = 85},
                           {.field = "Crdate", .title = QStringLiteral("制单时间"), .kind = C::DateTime, .width = 130},
                           {.field = "static_na", .title = QStringLiteral("状态"), .width = 60},
                           {.field = "pwdflag_na", .title = QStringLiteral("启用密码"), .width = 60},
                           {.field = "ord", .title = "ord", .visible = false}});

    // The check box comes from the base form. Its caption is a separate label, found through its
    // buddy, and would stay behind if just the box were hidden.
    CheckBox1->hide();
    for (QLabel* l : Panel3->findChildren<QLabel*>())
        if (l->buddy() == CheckBox1) l->hide();
    DBEdt_no = addEdit(QStringLiteral("卡   号："), "DBEdt_no");
    Edt_cdname = addEdit(QStringLiteral("会员名称："), "Edt_cdname");
    QRadioButton* kindRadios[3];
    QWidget* kinds = vip::cardwin::kindButtons(Panel3, kindRadios);
    RadioButton1 = kindRadios[0];
    RadioButton2 = kindRadios[1];
    RadioButton3 = kindRadios[2];
    addPanelRow(QStringLiteral("性   质："), kinds);
    QWidget* lbRow = vip::cardwin::categoryRow(Panel3, "DBEdt_LB", DBEdt_LB, Edt_lbna);
    addPanelRow(QStringLiteral("类   别："), lbRow);
    // QLineEdit has no double-click signal, so eventFilter() catches the event. The box has to
    // exist first, which is why this follows categoryRow().
    DBEdt_LB->installEventFilter(this);
    Edt_discount = addEdit(QStringLiteral("   折 扣%："), "Edt_discount");
    ui::installKeyFilter(Edt_discount, 2, ui::KeyRules{.noMinus = true});
    ui::percentBox(Edt_discount);
    Edt_tel = addEdit(QStringLiteral("手  机:"), "Edt_tel");
    Cmb_sex = new QComboBox(Panel3);
    Cmb_sex->setObjectName("Cmb_sex");
    Cmb_sex->addItems({QStringLiteral("男"), QStringLiteral("女")});
    addPanelRow(QStringLiteral("性  别："), Cmb_sex);
    DTP_birthday = vip::cardwin::emptyDateEdit(Panel3, "DTP_birthday");
    addPanelRow(QStringLiteral("出生日期:"), DTP_birthday);
    Edt_qq = addEdit(QStringLiteral("QQ/MSN："), "Edt_qq");
    Edt_email = addEdit(QStringLiteral("EMAIL："), "Edt_email");
    Edt_zjhao = addEdit(QStringLiteral("证件号："), "Edt_zjhao");
    Edt_tel2 = addEdit(QStringLiteral("电  话："), "Edt_tel2");
    Edt_address = addEdit(QStringLiteral("地  址："), "Edt_address");
    Edt_postcode = addEdit(QStringLiteral("邮  编："), "Edt_postcode");
    Edt_enddt = addEdit(QStringLiteral("有效日期："), "Edt_enddt");
    Chk_stop = new QCheckBox(Panel3);
    Chk_stop->setObjectName("Chk_stop");
    // Display only: applyState() does not enable it and the form built for saving has no field for
    // it, so stopping a card cannot be done here.
    Chk_stop->setEnabled(false);
    addPanelRow(QStringLiteral("停 用："), Chk_stop);
    Chk_pwd = new QCheckBox(Panel3);
    Chk_pwd->setObjectName("Chk_pwd");
    addPanelRow(QStringLiteral("启用密码："), Chk_pwd);
    Edt_pwd = addEdit(QStringLiteral("使用密码："), "Edt_pwd");
    Edt_pwd->setEchoMode(QLineEdit::Password);
    // Runs for typed, picked and loaded codes alike, hence the state test. An unknown code empties
    // the name but leaves the discount. If both 1 and 12 are categories, typing 12 while editing
    // sets the discount of 1, then that of 12.
    connect(DBEdt_LB, &QLineEdit::textChanged, this, [this](const QString& code) {
        const auto c = vip::lb::category(code);
        Edt_lbna->setText(c ? c->name : QString());
        // A new category brings its discount; a shown card keeps its own.
        if (c && m_state != EditState::Browse) Edt_discount->setText(c->zk.format(QStringLiteral("0")));
    });
    setStatusText(2, QStringLiteral("折扣%:0-100"));

    // Has to come after all boxes are made, because applyState() uses them without a null check.
    // The base constructor cannot do this step for us: virtual calls made there do not reach this
    // class's override.
    setState(EditState::Browse);
    LoadTree();
}

// Combo index 0 loads the tree by category, any other index by kind. nodeChosen() makes the same
// test to choose its list, so the two must change together.
void TfrmVip_Cardinfo::LoadTree() { vip::cardwin::loadCardTree(TreeView1, ComboBox1->currentIndex() != 0); }

// Clicks count only while browsing; otherwise a new list could replace the card being edited.
void TfrmVip_Cardinfo::nodeChosen(QTreeWidgetItem* node)
{
    if (!node || m_state != EditState::Browse) return;
    // A top node has no parent and passes this fixed text in place of its own code. Both list
    // functions can receive it, depending on the combo box.
    const QString code = node->parent() ? NodeCode(node) : QStringLiteral("#%#@");
    openList(ComboBox1->currentIndex() == 0 ? md::ofCategory(code) : md::ofKind(code));
}

void TfrmVip_Cardinfo::openList(const db::Stmt& s)
{
    // Remembered before loading, so that save and refresh repeat this list, whether it came from
    // the tree or from a search.
    m_list = s;
    // A list without cards leaves the card shown before.
    const int shown = ShownOrd;
    reloadList(s.sql, s.params, "card_id", {});
    // An empty list rereads the card noted before the reload. With ord 57 shown and a category
    // without cards clicked, rowCount() is 0 and ShowItem(57) fills the panel again. The test for
    // shown > 0 skips this when there is no earlier card.
    if (DBGridEh1->rowCount() == 0 && shown > 0) ShowItem(shown);
}

// Without a current row the panel is left as it is. The row supplies just the key; the card itself
// is read afresh by ShowItem().
void TfrmVip_Cardinfo::showCurrent()
{
    if (DBGridEh1->currentRow() < 0) return;
    ShowItem(DBGridEh1->value("ord").toInt());
}

// Leaves ShownOrd alone, so the panel can be emptied without losing track of which card to load
// again.
void TfrmVip_Cardinfo::clearItem()
{
    for (QLineEdit* e : {DBEdt_no, Edt_cdname, DBEdt_LB, Edt_lbna, Edt_discount, Edt_tel, Edt_qq, Edt_email, Edt_zjhao,
                         Edt_tel2, Edt_address, Edt_postcode, Edt_enddt, Edt_pwd})
        e->clear();
    // The minimum date stands for "no date", since a date edit cannot hold an empty value.
    DTP_birthday->setDate(DTP_birthday->minimumDate());
    Chk_stop->setChecked(false);
    Chk_pwd->setChecked(false);
    m_hasStoredPassword = false;
}

// Reads the whole record by its key instead of copying the grid row, because the panel needs
// fields the list lacks, such as Address and postcode. An empty record returns before anything is
// cleared, so the panel and ShownOrd keep describing the same, earlier card.
void TfrmVip_Cardinfo::ShowItem(int ord)
{
    const QSqlRecord r = md::byOrd(ord);
    if (r.isEmpty()) return;
    clearItem();
    ShownOrd = ord;
    DBEdt_no->setText(db::text(r.value("card_id")));
    Edt_cdname->setText(db::text(r.value("cd_name")));
    const QString k = db::text(r.value("stype"));
    if (k == "1") RadioButton1->setChecked(true);
    else if (k == "2") RadioButton2->setChecked(true);
    else if (k == "3") RadioButton3->setChecked(true);
    // Setting the code also fills Edt_lbna through the textChanged handler. The card's own
    // discount is written after it, so that it has the last word over the category's.
    DBEdt_LB->setText(db::text(r.value("Lb")));
    Edt_discount->setText(Fixed::fromVariant(r.value("Discount")).format(QStringLiteral("0")));
    Edt_tel->setText(db::text(r.value("tel")));
    Cmb_sex->setCurrentIndex(db::text(r.value("sex")) == QStringLiteral("男") ? 0 : 1);
    const QDate birthday = db::toDate(r.value("birthday"));
    // A missing birthday becomes the minimum date, the empty value that clearItem() uses as well.
    DTP_birthday->setDate(birthday.isValid() ? birthday : DTP_birthday->minimumDate());
    Edt_qq->setText(db::text(r.value("qq")));
    Edt_email->setText(db::text(r.value("email")));
    Edt_zjhao->setText(db::text(r.value("ZJhao")));
    Edt_tel2->setText(db::text(r.value("tel2")));
    Edt_address->setText(db::text(r.value("Address")));
    Edt_postcode->setText(db::text(r.value("postcode")));
    const QDate end = db::toDate(r.value("EndDt"));
    Edt_enddt->setText(end.isValid() ? db::dateText(end) : QString());
    Chk_stop->setChecked(db::text(r.value("static")) == "4");
    Chk_pwd->setChecked(db::text(r.value("Pwdflag")) == "1");
    // Just the fact that a password exists is fetched; the box stays empty and a placeholder tells
    // the user. The flag travels with the form on save, because an empty box alone cannot tell a
    // kept password from one that was not set.
    m_hasStoredPassword = core::cardpwd::isSet(db::text(r.value("card_id")));
    Edt_pwd->setPlaceholderText(m_hasStoredPassword ? QStringLiteral("已设密码") : QString());
}

// Gives the same codes that ShowItem() reads from stype. The first kind is the fallback, so the
// result is "1" even when no button is checked.
QString TfrmVip_Cardinfo::kind() const
{
    return RadioButton2->isChecked() ? QStringLiteral("2") : RadioButton3->isChecked() ? QStringLiteral("3") : QStringLiteral("1");
}

// The base class goes first, so the settings below have the last word for this window's controls.
// Tree, combo box and search are closed while editing, since loading another card would overwrite
// the input.
void TfrmVip_Cardinfo::applyState(bool browsing)
{
    TBaseDataForm::applyState(browsing);
    for (const char* b : {"SpeedButtonFind"})
        if (QToolButton* t = button(b)) t->setEnabled(browsing);
    TreeView1->setEnabled(browsing);
    ComboBox1->setEnabled(browsing);
    // Text boxes turn read-only instead of disabled, so their text can still be selected while
    // browsing. Radio buttons, combo boxes and check boxes have no such mode and are disabled
    // below.
    for (QLineEdit* e : {Edt_cdname, DBEdt_LB, Edt_discount, Edt_tel, Edt_qq, Edt_email, Edt_zjhao, Edt_tel2,
                         Edt_address, Edt_postcode, Edt_pwd})
        e->setReadOnly(browsing);
    // Card number and expiry day stay locked in both states; the number identifies the card and is
    // shown, not edited.
    DBEdt_no->setReadOnly(true);
    Edt_enddt->setReadOnly(true);
    for (QWidget* w : std::initializer_list<QWidget*>{RadioButton1, RadioButton2, RadioButton3, Cmb_sex, DTP_birthday, Chk_pwd})
        w->setEnabled(!browsing);
}

// Translates the field codes of vip::memberdata into boxes of this window, so that module needs no
// knowledge of widgets. A code without a case gives nullptr, which callers must expect.
QWidget* TfrmVip_Cardinfo::fieldWidget(int field) const
{
    switch (field) {
    case md::FCard: return DBEdt_no;
    case md::FCategory: return DBEdt_LB;
    case md::FName: return Edt_cdname;
    case md::FTel: return Edt_tel;
    case md::FBirthday: return DTP_birthday;
    case md::FPassword: return Edt_pwd;
    case md::FDiscount: return Edt_discount;
    default: return nullptr;
    }
}

// Opens the category picker on a double click while editing. The event is then passed on, so the
// line edit still handles it in its usual way.
bool TfrmVip_Cardinfo::eventFilter(QObject* o, QEvent* e)
{
    if (o == DBEdt_LB && e->type() == QEvent::MouseButtonDblClick && m_state != EditState::Browse)
        vip::cardwin::pickCategory(this, DBEdt_LB);
    return TBaseDataForm::eventFilter(o, e);
}

void TfrmVip_Cardinfo::SpeedButtonEditClick()
{
    // An empty card number means that no card is loaded, so there would be nothing to save to.
    if (DBEdt_no->text().trimmed().isEmpty()) return;
    setState(EditState::Edit);
    Edt_cdname->setFocus();
}

// Checks first, then asks about a repeated mobile number, then saves. Each refusal returns before
// the state changes, so the window stays in editing with the input intact.
void TfrmVip_Cardinfo::SpeedButtonSaveClick()
{
    if (m_state == EditState::Browse) return;
    const QDate birthday = vip::cardwin::dayOf(DTP_birthday);
    // The values are taken once, up front. The reload after saving may refill the boxes, while f
    // still holds the ord and card number that were saved. An empty birthday is passed as an empty
    // string.
    const md::Form f{.ord = ShownOrd,
                     .cardId = DBEdt_no->text(),
                     .cdName = Edt_cdname->text(),
                     .kind = kind(),
                     .lb = DBEdt_LB->text(),
                     .lbName = Edt_lbna->text(),
                     .discount = Edt_discount->text(),
                     .tel = Edt_tel->text(),
                     .sex = Cmb_sex->currentText(),
                     .birthday = birthday.isValid() ? db::dateText(birthday) : QString(),
                     .qq = Edt_qq->text(),
                     .email = Edt_email->text(),
                     .zjhao = Edt_zjhao->text(),
                     .tel2 = Edt_tel2->text(),
                     .address = Edt_address->text(),
                     .postcode = Edt_postcode->text(),
                     .withPassword = Chk_pwd->isChecked(),
                     .password = Edt_pwd->text(),
                     .hasStoredPassword = m_hasStoredPassword};
    try {
        if (auto r = md::check(f)) return refuse(*r);
        // The question appears only for a repeated number, and any answer but Yes stops the save
        // and goes back to the phone box.
        if (md::mobileRepeated(f)
            && ui::message(QStringLiteral("手机号已重复！是否继续保存？？？"), QStringLiteral("提示框"), ui::Icon::Question,
                           ui::Buttons::YesNo) != ui::Answer::Yes) {
            Edt_tel->setFocus();
            return;
        }
        // Saving can refuse too, even after check() has passed. Database errors from all three
        // calls end in the handler below.
        if (auto r = md::save(f, m_caption)) return refuse(*r);
    } catch (const db::DbError& e) {
        refuse(e.message(), DBEdt_no);
        return;
    }
    // Editing ends before the panel is refilled, so the category handler does not treat the loaded
    // code as a new choice.
    setState(EditState::Browse);
    if (!m_list.sql.isEmpty()) reloadList(m_list.sql, m_list.params, "card_id", f.cardId.trimmed());
    // Shows the saved card by its key even if the list no longer holds it, for example when its
    // category changed from 1 to 2 while the list of category 1 is open.
    ShowItem(f.ord);
}

// Answering no keeps the edit open. Otherwise the card is read from the database again, which
// replaces whatever was typed.
void TfrmVip_Cardinfo::SpeedButtonCancelClick()
{
    if (m_state == EditState::Browse) return;
    if (!ui::ask(QStringLiteral("是否确认放弃保存数据"), QStringLiteral("提示框"))) return;
    setState(EditState::Browse);
    ShowItem(ShownOrd);
}

// Repeats the statement last opened, not the node now marked, so after a search it runs the search
// again. The shown card number is passed along as the row to return to; with no list opened yet,
// just the tree is loaded.
void TfrmVip_Cardinfo::SpeedButtonRefreshClick()
{
    LoadTree();
    if (!m_list.sql.isEmpty()) reloadList(m_list.sql, m_list.params, "card_id", DBEdt_no->text().trimmed());
}

void TfrmVip_Cardinfo::SpeedButtonFindClick()
{
    TFrmVIPcardinfo_Find dlg(this);
    ui::execDialog(&dlg);
    // Any other result leaves both the list and the previous search condition untouched.
    if (dlg.Picked != 1) return;
    FindWhere = dlg.FindWhere;
    openList(md::found(FindWhere));
}

void TfrmVip_Cardinfo::ExcelImportClick()
{
    // Import changes holder data, so it waits until no card is open for editing.
    if (m_state != EditState::Browse) return;
    TfrmImPort_VipCardinfo::ImportHolders(this);
}

void TfrmVip_Cardinfo::SpeedButtonExcelClick()
{
    // The permission test comes first; the export itself is the base form's.
    if (vip::cardwin::mayExport(this, button("SpeedButtonExcel"))) TBaseDataForm::SpeedButtonExcelClick();
}

QR_REGISTER_WINDOW(TfrmVip_Cardinfo, Mdi);
