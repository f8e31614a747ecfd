/*
 * Takes the payment of one bill: the caller sets the amount due and perhaps a card, the operator
 * spreads the sum over the tender edits, and the caller reads the result back once Picked is set.
 * The edits hold the state, and tenders() and card() are rebuilt from their text at each call,
 * while the amount due is kept in m_due. A tender is checked by tenderLeft when its entry ends,
 * and confirm checks all of them together before it accepts. Loading or unloading a card can
 * re-price the bill through Reprice, which replaces the amount due.
 */
#include "pos/UFrmVip_JZ_Zfjs.h"
#include "platform/ui/TypedText.h"
#include "pos/PosWidgets.h"
#include "core/WindowRegistry.h"
#include "core/Pickers.h"
#include "platform/ui/EntryGate.h"
#include "platform/ui/GridKeys.h"
#include "platform/ui/InputQuery.h"
#include "platform/ui/Msg.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <memory>

using namespace pos::settle;

namespace {

// Text that amountOf cannot read counts as zero here, so sums can be built while an edit is half
// typed; refusing such text is the task of tenderLeft.
Fixed amount(const QLineEdit* e) { return amountOf(e->text()).value_or(Fixed()); }

// The change as money: "0.01", never ".01".
constexpr const char* kChangeFmt = "0.00";

QLabel* bigLabel(QWidget* parent, const char* name, int points, const QString& color, bool aName = false)
{
    auto* l = aName ? new pos::widgets::NameLabel(parent) : new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    QFont f = l->font();
    f.setPointSize(points);
    f.setBold(true);
    l->setFont(f);
    l->setStyleSheet("color: " + color + ";");
    return l;
}

} // namespace

TFrmVip_JZ_Zfjs::TFrmVip_JZ_Zfjs(QWidget* parent) : TPosDialog(QStringLiteral("FrmVip_JZ_Zfjs"), QStringLiteral("结算窗体"), parent)
{
    // The amount due, large.
    auto* top = new QHBoxLayout;
    auto* ysLabel = new QLabel(QStringLiteral("应 收："), this);
    QFont lf = ysLabel->font();
    lf.setPointSize(16);
    ysLabel->setFont(lf);
    StaticText_YS = bigLabel(this, "StaticText_YS", 26, "#c00000");
    EdtYS = new QLineEdit(this);
    EdtYS->setObjectName("EdtYS");
    EdtYS->hide();
    top->addWidget(ysLabel);
    top->addWidget(StaticText_YS, 1);

    // The card.
    auto* cardBox = new QGroupBox(QStringLiteral("会员卡"), this);
    auto* cg = new QGridLayout(cardBox);
    EdtCard_id = addEdit(cg, 0, 0, QStringLiteral("会员卡号："), "EdtCard_id");
    ui::installCodeFilter(EdtCard_id, QStringLiteral("-"), 30);
    StaticText_cd_name = bigLabel(cardBox, "StaticText_cd_name", 13, "#0000c0", true);
    cg->addWidget(StaticText_cd_name, 0, 2, 1, 2);
    EdtCard_Ymoney = addEdit(cg, 1, 0, QStringLiteral("卡余额："), "EdtCard_Ymoney", true);
    Edt_jf = addEdit(cg, 1, 1, QStringLiteral("积  分："), "Edt_jf", true);
    Edtcd_name = new QLineEdit(this);
    Edtcd_name->setObjectName("Edtcd_name");
    Edtcd_name->setReadOnly(true);
    // The pairs hold the address of each member pointer, so the edit made in the loop lands in the
    // member itself and not in a copy of it.
    for (auto [edit, name] : {std::pair{&Edtcd_no, "Edtcd_no"}, std::pair{&Edt_Tel, "Edt_Tel"},
                              std::pair{&Edt_lb, "Edt_lb"}, std::pair{&Edt_lbna, "Edt_lbna"},
                              std::pair{&Edt_vipDiscount, "Edt_vipDiscount"}, std::pair{&Edt_cdstate, "Edt_cdstate"},
                              std::pair{&Edt_pwdFlag, "Edt_pwdFlag"}, std::pair{&Edt_CardPwd, "Edt_CardPwd"}}) {
        *edit = new QLineEdit(this);
        (*edit)->setObjectName(QString::fromLatin1(name));
    }
    for (QLineEdit* e : {Edtcd_name, Edtcd_no, Edt_Tel, Edt_lb, Edt_lbna, Edt_vipDiscount, Edt_cdstate, Edt_pwdFlag,
                         Edt_CardPwd})
        e->hide();
    // Until a card is set the discount reads 100, the same value repriceForCard falls back to when
    // the text cannot be read.
    Edt_vipDiscount->setText("100");
    Edt_cdstate->setText("0");
    Edt_pwdFlag->setText("0");

    // The tenders.
    auto* payBox = new QGroupBox(QStringLiteral("付款"), this);
    auto* pg = new QGridLayout(payBox);
    EdtZ_XJ = addEdit(pg, 0, 0, QStringLiteral("现 金:"), "EdtZ_XJ");
    EdtZ_SK = addEdit(pg, 0, 1, QStringLiteral("银行卡:"), "EdtZ_SK");
    EdtZ_WY = addEdit(pg, 1, 0, QStringLiteral("网上支付:"), "EdtZ_WY");
    Edt_hyk = addEdit(pg, 1, 1, QStringLiteral("会员卡:"), "Edt_hyk");
    EdtZ_FhJF = addEdit(pg, 2, 0, QStringLiteral("积分返还："), "EdtZ_FhJF");
    EdtZ_JfFhJe = addEdit(pg, 2, 1, QStringLiteral("="), "EdtZ_JfFhJe", true);
    pg->addWidget(new QLabel(QStringLiteral("元"), payBox), 2, 4);
    EdtZ_ML = addEdit(pg, 3, 0, QStringLiteral("优 惠:"), "EdtZ_ML");
    // addEdit hands the caption back through this pointer, so that it can be hidden together with
    // its edit.
    QLabel* diyLabel = nullptr;
    EdtZ_DiY = addEdit(pg, 3, 1, QStringLiteral("抵用金额："), "EdtZ_DiY", false, &diyLabel);
    EdtZ_DiY->hide();
    diyLabel->hide();
    Edt_RenCi = addEdit(pg, 4, 0, QStringLiteral("人数："), "Edt_RenCi", false, &Lbl_RenCi);
    // A caller that never sets the persons, or hides the field, still has a count for
    // checkConfirm.
    Edt_RenCi->setText("1");
    ui::installKeyFilter(Edt_RenCi, 2, ui::KeyRules{.noMinus = true, .refusesScan = true});
    // Amounts to the cent (the points too): a barcode scanned into one is no tender.
    ui::installKeyFilter(EdtZ_FhJF, 2, ui::KeyRules{.noMinus = true, .refusesScan = true});
    // Unlike persons and points, these edits do not ask for noMinus; tenderLeft deals with one
    // that is left holding a lone "-".
    for (QLineEdit* e : {EdtZ_XJ, EdtZ_SK, EdtZ_WY, Edt_hyk, EdtZ_ML, EdtZ_DiY})
        ui::installKeyFilter(e, 4, ui::KeyRules{.editCheck = false, .refusesScan = true});
    EdtZ_JfFhJe->setReadOnly(true);

    auto* zh = new QHBoxLayout;
    auto* zhLabel = new QLabel(QStringLiteral("找 回："), this);
    zhLabel->setFont(lf);
    lblZ_ZH = bigLabel(this, "lblZ_ZH", 22, "#008000");
    lblZ_ZH->setText("0.00");
    zh->addWidget(zhLabel);
    zh->addWidget(lblZ_ZH, 1);

    auto* content = new QVBoxLayout;
    content->addLayout(top);
    content->addWidget(cardBox);
    content->addWidget(payBox);
    content->addLayout(zh);

    Button1 = addButton("Button1", QStringLiteral("确定(F12)"));
    BtnPrintNo = addButton("BtnPrintNo", QStringLiteral("不打印(F4)"));
    BtnXFQcancle = addButton("BtnXFQcancle", QStringLiteral("取消(Esc)"));
    finishButtons(content);

    bindKey(Qt::Key_F12, Button1);
    bindKey(Qt::Key_F4, BtnPrintNo);
    bindKey(Qt::Key_Escape, BtnXFQcancle);
    for (QLineEdit* e : {EdtZ_XJ, EdtZ_SK, EdtZ_WY, Edt_hyk, EdtZ_FhJF, EdtZ_ML}) bindEnter(e, Button1);

    connect(Button1, &QPushButton::clicked, this, &TFrmVip_JZ_Zfjs::Button1Click);
    connect(BtnPrintNo, &QPushButton::clicked, this, &TFrmVip_JZ_Zfjs::BtnPrintNoClick);
    connect(BtnXFQcancle, &QPushButton::clicked, this, &TFrmVip_JZ_Zfjs::BtnXFQcancleClick);
    // A tender the bill or the card cannot take is refused where its entry ends, so the key or
    // click that ended it (确定, 不打印) does nothing else; leaving for 取消 drops the settlement.
    for (Tender t : {Tender::Cash, Tender::BankCard, Tender::Online, Tender::StoredValue, Tender::Points,
                     Tender::Concession})
        if (QLineEdit* e = tenderEdit(t)) ui::judgeAlso(e, [this, e] { return tenderLeft(e); }, {BtnXFQcancle});
    // EdtZ_FhJF is not in the list below because its change arrives indirectly: pointsChanged
    // writes EdtZ_JfFhJe, and the textChanged of that edit recomputes the change.
    connect(EdtZ_FhJF, &QLineEdit::textChanged, this, &TFrmVip_JZ_Zfjs::pointsChanged);
    // The change follows every key, not only the leaving of a tender.
    for (QLineEdit* e : {EdtZ_XJ, EdtZ_SK, EdtZ_WY, Edt_hyk, EdtZ_ML, EdtZ_DiY, EdtZ_JfFhJe})
        connect(e, &QLineEdit::textChanged, this, &TFrmVip_JZ_Zfjs::recomputeChange);
    resize(560, 470);
}

// ---- the caller's side ----

void TFrmVip_JZ_Zfjs::setAmountDue(Fixed due)
{
    // Checks and change use m_due, so the formatting of the text cannot alter them. EdtYS only
    // feeds StaticText_YS, which is refreshed in showEvent and repriceForCard but not here.
    m_due = due;
    EdtYS->setText(due.format(".00"));
}

void TFrmVip_JZ_Zfjs::setPersons(int persons) { Edt_RenCi->setText(QString::number(persons)); }

// The counterpart of card(): a field added to Card has to be written here and read there, or it is
// lost on the way through the dialog. This only stores the card; clearing the old tenders and
// re-pricing are added by loadCard and unloadCard.
void TFrmVip_JZ_Zfjs::setCard(const Card& c)
{
    EdtCard_id->setText(c.cardId);
    Edtcd_no->setText(c.cdNo);
    Edtcd_name->setText(c.cdName);
    Edt_Tel->setText(c.tel);
    Edt_lb->setText(c.lb);
    Edt_lbna->setText(c.lbName);
    Edt_vipDiscount->setText(c.discount);
    Edt_pwdFlag->setText(c.pwdFlag);
    Edt_cdstate->setText(c.cdState);
    EdtCard_Ymoney->setText(c.balance);
    Edt_jf->setText(c.points);
    AvgJf = c.avgJf;
    AvgJe = c.avgJe;
    AvgJeJf = c.avgJeJf;
    AvgJeJe = c.avgJeJe;
}

// Loading or unloading a card leaves this setting alone, unlike the lock on Edt_hyk, which follows
// the card's balance.
void TFrmVip_JZ_Zfjs::setPointsEditable(bool editable) { EdtZ_FhJF->setReadOnly(!editable); }

Fixed TFrmVip_JZ_Zfjs::amountDue() const { return m_due; }

// Reads the edits afresh at each call, so it can be used in the middle of typing: with 50 in the
// cash edit and "-" in the bank card edit, cash is 50 and an unreadable "-" counts as zero.
pos::Tenders TFrmVip_JZ_Zfjs::tenders() const
{
    pos::Tenders t;
    t.cash = amount(EdtZ_XJ);
    t.bankCard = amount(EdtZ_SK);
    t.online = amount(EdtZ_WY);
    t.storedValue = amount(Edt_hyk);
    t.pointsReturned = amount(EdtZ_FhJF);
    // The money of the points follows from the points, never from what an edit says.
    t.pointsMoney = pointsMoney(t.pointsReturned, card());
    t.voucher = amount(EdtZ_DiY);
    t.concession = amount(EdtZ_ML);
    return t;
}

// The label and the caller both get their figure from here, so the change shown at confirmation is
// the change the caller reads.
Fixed TFrmVip_JZ_Zfjs::change() const { return pos::settle::change(tenders(), amountDue()); }

int TFrmVip_JZ_Zfjs::persons() const
{
    // Text that is no whole number gives 0, and checkConfirm then judges that count.
    return ui::wholeNumber(Edt_RenCi->text()).value_or(0);
}

// Only the card number is trimmed, since it can be typed by hand; the other fields go back as
// setCard stored them. Callers get a copy, so changing it does not change the dialog.
Card TFrmVip_JZ_Zfjs::card() const
{
    Card c;
    c.cardId = EdtCard_id->text().trimmed();
    c.cdNo = Edtcd_no->text();
    c.cdName = Edtcd_name->text();
    c.tel = Edt_Tel->text();
    c.lb = Edt_lb->text();
    c.lbName = Edt_lbna->text();
    c.discount = Edt_vipDiscount->text();
    c.pwdFlag = Edt_pwdFlag->text();
    c.cdState = Edt_cdstate->text();
    c.balance = EdtCard_Ymoney->text();
    c.points = Edt_jf->text();
    c.avgJf = AvgJf;
    c.avgJe = AvgJe;
    c.avgJeJf = AvgJeJf;
    c.avgJeJe = AvgJeJe;
    return c;
}

// ---- showing ----

void TFrmVip_JZ_Zfjs::showEvent(QShowEvent* e)
{
    TPosDialog::showEvent(e);
    // The flag is read at showing, so a caller can set it after the dialog has been built.
    Lbl_RenCi->setVisible(PersonsFlag != QLatin1String("0"));
    Edt_RenCi->setVisible(PersonsFlag != QLatin1String("0"));
    StaticText_YS->setText(EdtYS->text().trimmed());
    StaticText_cd_name->setText(Edtcd_name->text());
    const Fixed due = amountDue();
    // With a negative amount due nothing can be typed as bank card or online payment.
    // repriceForCard applies the same rule when the total changes while the dialog is open.
    EdtZ_SK->setReadOnly(due.isNegative());
    EdtZ_WY->setReadOnly(due.isNegative());
    // Stored value can be typed only with a balance above zero; an empty balance, as with no card,
    // reads as zero and locks the edit.
    Edt_hyk->setReadOnly(!(amount(EdtCard_Ymoney) > Fixed()));
    EdtZ_JfFhJe->setReadOnly(true);
    // With nothing tendered yet the change is the negated amount due: a bill of 35.50 starts at
    // -35.50 and climbs to 0.00 as the tenders are typed.
    lblZ_ZH->setText((-due).format(kChangeFmt));
    EdtZ_XJ->setFocus();
}

// ---- tenders and change ----

QLineEdit* TFrmVip_JZ_Zfjs::tenderEdit(Tender t) const
{
    // The event filter and tenderLeft find out which tender an edit belongs to by comparing it
    // with these results, so each tender needs an edit of its own. There is no default case, which
    // lets a compiler warn when a new Tender is not handled.
    switch (t) {
    case Tender::Cash: return EdtZ_XJ;
    case Tender::BankCard: return EdtZ_SK;
    case Tender::Online: return EdtZ_WY;
    case Tender::StoredValue: return Edt_hyk;
    case Tender::Points: return EdtZ_FhJF;
    case Tender::Concession: return EdtZ_ML;
    case Tender::Voucher: return EdtZ_DiY;
    }
    return nullptr;
}

void TFrmVip_JZ_Zfjs::refuseTender(QLineEdit* edit, const QString& message, bool warning)
{
    // The message comes first and the focus last, so the cursor is back in the refused edit once
    // the box has closed. The edit is emptied in between so that the refused amount is not
    // counted.
    ui::message(message, QStringLiteral("提示"), warning ? ui::Icon::Warning : ui::Icon::Info);
    edit->clear();
    // Clearing the points runs pointsChanged, which either stops early for want of a card name or
    // writes "0" and its money. The money edit is therefore emptied here in both cases.
    if (edit == EdtZ_FhJF) EdtZ_JfFhJe->clear();
    edit->setFocus();
}

bool TFrmVip_JZ_Zfjs::tenderLeft(QLineEdit* edit)
{
    // The message box and the focus change in refuseTender can make an edit lose the focus and
    // lead back here through eventFilter. Such a nested call is answered with true, so one bad
    // amount gives one message; the guard lifts the flag on each way out.
    if (m_leaving) return true;
    m_leaving = true;
    const auto done = qScopeGuard([this] { m_leaving = false; });
    for (Tender t : {Tender::Cash, Tender::BankCard, Tender::Online, Tender::StoredValue, Tender::Points,
                     Tender::Concession, Tender::Voucher}) {
        if (tenderEdit(t) != edit) continue;
        // A minus sign with no digits is treated as nothing typed, so the operator is not told
        // that it is no number.
        if (edit->text().trimmed() == QLatin1String("-")) edit->clear();
        const std::optional<Fixed> v = amountOf(edit->text());
        if (!v) {
            refuseTender(edit, QStringLiteral("金额不是有效的数字,请重输"));
            return false;
        }
        // The tender is judged against the present amount due and card, so the same amount may be
        // taken before a re-pricing and refused after it.
        const QString m = checkTender(t, *v, amountDue(), card());
        if (!m.isEmpty()) {
            refuseTender(edit, m, t == Tender::Points);
            return false;
        }
    }
    recomputeChange();
    return true;
}

void TFrmVip_JZ_Zfjs::recomputeChange() { lblZ_ZH->setText(change().format(kChangeFmt)); }

void TFrmVip_JZ_Zfjs::pointsChanged()
{
    // Without a card name there is nothing to convert the points with, and the money edit keeps
    // its text.
    if (Edtcd_name->text().trimmed().isEmpty()) return;
    if (EdtZ_FhJF->text().trimmed().isEmpty()) {
        // Writing the "0" would otherwise call this method again from within itself.
        const QSignalBlocker block(EdtZ_FhJF);
        EdtZ_FhJF->setText("0");
    }
    EdtZ_JfFhJe->setText(pointsMoney(amount(EdtZ_FhJF), card()).format("0.00"));
}

// ---- the card ----

void TFrmVip_JZ_Zfjs::unloadCard()
{
    // When the operator edits the number, eventFilter calls this before the key reaches the edit,
    // so the text read here is still the old number.
    Card c = unloaded(EdtCard_id->text());
    setCard(c);
    StaticText_cd_name->clear();
    Edt_hyk->setReadOnly(true);
    // What was to be paid from the old card is not paid from another.
    Edt_hyk->clear();
    {
        // With the signal blocked pointsChanged does not run, so the money edit is cleared by hand
        // below.
        const QSignalBlocker block(EdtZ_FhJF);
        EdtZ_FhJF->clear();
    }
    EdtZ_JfFhJe->clear();
    repriceForCard();
}

void TFrmVip_JZ_Zfjs::loadCard(const Card& c)
{
    setCard(c);
    StaticText_cd_name->setText(c.cdName + "(" + c.lbName + ")");
    Edt_hyk->clear();
    {
        // Unblocked, the clearing would run pointsChanged, which finds the name of the new card
        // and writes "0" back into the edit.
        const QSignalBlocker block(EdtZ_FhJF);
        EdtZ_FhJF->clear();
    }
    EdtZ_JfFhJe->clear();
    // The balance of the new card decides whether stored value can be typed; this also lifts the
    // lock that unloadCard set.
    Edt_hyk->setReadOnly(!(amount(EdtCard_Ymoney) > Fixed()));
    // Has to follow setCard, because the discount is read from the edit that setCard fills.
    repriceForCard();
    EdtZ_XJ->setFocus();
}

void TFrmVip_JZ_Zfjs::repriceForCard()
{
    if (!Reprice) return;
    const Fixed discount = amountOf(Edt_vipDiscount->text()).value_or(Fixed(100));
    // If the desk answers 90.00 for a bill of 100.00, then m_due, the large label and the change
    // all move to the new total. Amounts already typed as cash, bank card or online stay as they
    // are; confirm judges them against the new total.
    setAmountDue(Reprice(discount));
    StaticText_YS->setText(EdtYS->text().trimmed());
    const bool negative = amountDue().isNegative();
    EdtZ_SK->setReadOnly(negative);
    EdtZ_WY->setReadOnly(negative);
    recomputeChange();
}

void TFrmVip_JZ_Zfjs::enterCard()
{
    const QString typed = EdtCard_id->text().trimmed();
    // A loaded card is not looked up again on a second Enter; the card has to be unloaded first.
    if (typed.isEmpty() || card().loaded()) return;
    const Lookup found = lookupCard(typed);
    switch (found.kind) {
    case Lookup::None:
        ui::message(QStringLiteral("卡号 不存在！或已失效！"), QStringLiteral("提示"), ui::Icon::Info);
        return;
    case Lookup::One:
        loadCard(found.card);
        return;
    case Lookup::Several:
        // The number fits more than one card, so the typed text goes to the chooser as a telephone
        // fragment and the operator picks.
        pickCard(typed);
        return;
    }
}

void TFrmVip_JZ_Zfjs::pickCard(const QString& tel)
{
    const auto got = core::pick(core::CardPick{.tel = tel}, this);
    // Cancelling the chooser leaves a card loaded earlier untouched, since the unloading happens
    // only after a choice.
    if (!got) return;
    const QString code = got->code;
    // The old card goes before the new number is looked up. If issuedCard then finds nothing, the
    // dialog is left without a card and not with the old balance beside the new number.
    if (card().loaded()) unloadCard();
    EdtCard_id->setText(code);
    if (std::optional<Card> c = issuedCard(code)) loadCard(*c);
    else ui::message(QStringLiteral("卡号 不存在！或已失效！"), QStringLiteral("提示"), ui::Icon::Info);
}

// Sees the events of the watched edits before the edits do. Returning true swallows the event;
// what is not swallowed goes on to the base class.
bool TFrmVip_JZ_Zfjs::eventFilter(QObject* o, QEvent* e)
{
    // Leaving an edit for another one checks the tender; a message box or another window taking
    // the focus does not, nor does leaving for the cancel button: the settlement is dropped.
    if (e->type() == QEvent::FocusOut && !m_closing && QApplication::focusWidget() != BtnXFQcancle
        && static_cast<QFocusEvent*>(e)->reason() != Qt::ActiveWindowFocusReason
        && static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason) {
        for (Tender t : {Tender::Cash, Tender::BankCard, Tender::Online, Tender::StoredValue, Tender::Points,
                         Tender::Concession})
            if (o == tenderEdit(t)) tenderLeft(static_cast<QLineEdit*>(o));
    }
    if (o == EdtCard_id && e->type() == QEvent::MouseButtonDblClick) {
        pickCard({});
        return true;
    }
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (o == EdtCard_id && !EdtCard_id->isReadOnly()) {
            // Enter in the card edit looks the card up and is swallowed, so that it does not
            // confirm the settlement as well.
            if (enter) {
                enterCard();
                return true;
            }
            const QString text = k->text();
            // Backspace and a single ASCII letter, digit or "-" count as changing the number. With
            // a card loaded, typing 5 unloads it before the 5 is entered, while an arrow key
            // leaves it loaded.
            const bool editing = k->key() == Qt::Key_Backspace
                                 || (text.size() == 1 && text.at(0).unicode() < 128
                                     && (text.at(0).isLetterOrNumber() || text.at(0) == u'-'));
            if (editing && card().loaded()) unloadCard();
        }
        // A tender being left is checked before the dialog confirms.
        const bool confirms = k->key() == Qt::Key_F12 || k->key() == Qt::Key_F4 || enter;
        // Only the edit that has the focus is checked. A refused tender swallows the key, so F12
        // on a bad amount shows the refusal and never reaches confirm.
        if (confirms && o == focusWidget()) {
            for (Tender t : {Tender::Cash, Tender::BankCard, Tender::Online, Tender::StoredValue, Tender::Points,
                             Tender::Concession})
                if (o == tenderEdit(t) && !tenderLeft(static_cast<QLineEdit*>(o))) return true;
        }
    }
    return TPosDialog::eventFilter(o, e);
}

// ---- confirmation ----

void TFrmVip_JZ_Zfjs::BtnPrintNoClick()
{
    PrintMark = QStringLiteral("F4");
    confirm(false);
}

void TFrmVip_JZ_Zfjs::Button1Click()
{
    // The key that confirms decides the receipt, whatever an earlier refused one chose.
    PrintMark.clear();
    confirm(true);
}

// The steps go from the open entry to the whole bill, then the card password, then the final
// question. Picked and DrawerWanted are set only after the last of them, so any step can simply
// return and leave the dialog open for another try.
void TFrmVip_JZ_Zfjs::confirm(bool receipt)
{
    // The tender still being typed is taken or refused first, as leaving it would, whether the
    // dialog is active or not (a focus change in a window that is not active ends nothing).
    if (!ui::endOpenEntry(this)) return;
    if (auto* open = qobject_cast<QLineEdit*>(ui::openEntryIn(this)); open && !tenderLeft(open)) return;
    const pos::Tenders t = tenders();
    const Card c = card();
    // Here the tenders are judged together with the persons and the card, which the check of a
    // single edit in tenderLeft cannot do.
    if (const std::optional<Refusal> r = checkConfirm(t, amountDue(), persons(), c)) {
        ui::message(r->message, QStringLiteral("提示"), ui::Icon::Warning);
        // Cash is the starting choice, so a refusal for Refusal::Cash needs no assignment in the
        // switch.
        QLineEdit* focus = EdtZ_XJ;
        switch (r->field) {
        case Refusal::Persons: focus = Edt_RenCi; break;
        case Refusal::BankCard: focus = EdtZ_SK; break;
        case Refusal::Online: focus = EdtZ_WY; break;
        case Refusal::StoredValue: focus = Edt_hyk; break;
        case Refusal::Points: focus = EdtZ_FhJF; break;
        case Refusal::CardNo: focus = EdtCard_id; break;
        case Refusal::Cash: break;
        }
        focus->setFocus();
        return;
    }
    if (needsPassword(t, c)) {
        QString typed;
        const bool entered =
            InputQueryEx(QStringLiteral("会员密码"), "输入" + c.cdName + "的卡密码", typed, true);
        QString refusal;
        // A cancelled entry is passed as no value and not as an empty text, so passwordAccepted
        // can tell the two apart.
        if (!passwordAccepted(c, entered ? std::optional<QString>(typed) : std::nullopt, &refusal)) {
            ui::message(refusal.isEmpty() ? QStringLiteral("密码错误！") : refusal, QStringLiteral("提示"), ui::Icon::Info);
            return;
        }
    }
    if (ui::message(QStringLiteral("确定结算此单"), QStringLiteral("询问框"), ui::Icon::Question, ui::Buttons::OkCancel)
        != ui::Answer::Ok)
        return;
    // Replaces the "F4" that BtnPrintNoClick set, so after a confirmed settlement the mark is
    // either "F8" or empty.
    PrintMark = receipt ? QStringLiteral("F8") : QString();
    recomputeChange();
    DrawerWanted = DrawerFlag == QLatin1String("1");
    Picked = true;
    accept();
}

void TFrmVip_JZ_Zfjs::BtnXFQcancleClick() { reject(); }

void TFrmVip_JZ_Zfjs::done(int r)
{
    // Both accept() and reject() end here. The flag is set before the base class closes the
    // dialog, because the edit loses its focus then and eventFilter would check a tender of a
    // settlement that is already over.
    m_closing = true;
    TPosDialog::done(r);
}

QR_REGISTER_WINDOW(TFrmVip_JZ_Zfjs, Modal);
