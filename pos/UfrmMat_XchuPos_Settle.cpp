// TfrmMat_XchuPos: the member card, the settlement (F2) and the bill on account (F8), and the
// receipt.
#include "pos/UfrmMat_XchuPos.h"
#include "core/Pickers.h"
#include "core/powerCK.h"
#include "platform/db/Db.h"
#include "platform/ui/Msg.h"
#include "pos/DeskWindows.h"
#include "pos/PosWidgets.h"
#include "pos/RetailEntry.h"
#include "pos/RetailReceipt.h"
#include "pos/UFrmVip_JZ_Zfjs.h"
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidgetItem>

namespace entry = pos::entry;
namespace settle = pos::settle;

namespace {

Fixed numberOf(const QString& text)
{
    bool ok = false;
    const Fixed f = Fixed::fromString(text.trimmed(), &ok);
    return ok ? f : Fixed();
}

bool sameText(const QString& a, const QString& b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }

// A settlement sells at least one line of goods: an empty bill is refused before anything is
// tendered.
bool refusedEmpty(const pos::Bill& b)
{
    for (const pos::BillLine& l : b.lines)
        if (!l.matno.trimmed().isEmpty()) return false;
    ui::message(QStringLiteral("无明细，无法保存！"), QStringLiteral("提示"), ui::Icon::Warning);
    return true;
}

}

// ---- member card ----

void TfrmMat_XchuPos::CardTyped()
{
    if (m_card.loaded()) unloadCard();
}

void TfrmMat_XchuPos::unloadCard()
{
    m_card.cdName.clear();
    m_card.cdNo.clear();
    m_card.tel.clear();
    m_card.lb.clear();
    m_card.lbName.clear();
    m_card.discount = QStringLiteral("100");
    m_bill.cdName.clear();
    m_bill.cdNo.clear();
    m_bill.tel.clear();
    StaticText_cd_name->clear();
    repriceForCard(Fixed(100));
}

void TfrmMat_XchuPos::showCard(const settle::Card& c)
{
    m_card.cardId = c.cardId;
    m_card.cdNo = c.cdNo;
    m_card.cdName = c.cdName;
    m_card.tel = c.tel;
    m_bill.cardId = c.cardId.trimmed();
    m_bill.cdNo = c.cdNo.trimmed();
    m_bill.cdName = c.cdName.trimmed();
    m_bill.tel = c.tel.trimmed();
    showHeader();
}

void TfrmMat_XchuPos::CardEnter()
{
    const QString typed = Edt_Card_id->text().trimmed();
    if (typed.isEmpty()) return;
    const settle::Lookup found = settle::lookupCard(typed);
    std::optional<settle::Card> card;
    if (found.kind == settle::Lookup::One) {
        card = found.card;
    } else if (found.kind == settle::Lookup::None) {
        ui::message(QStringLiteral("卡号 不存在！或已失效！"), QStringLiteral("提示"), ui::Icon::Warning);
        return;
    } else {
        const auto got = core::pick(core::CardPick{.tel = typed}, this);
        if (!got) return;
        Edt_Card_id->setText(got->code);
        card = settle::issuedCard(got->code);
        if (!card) return;
    }
    // A card entered brings its category and discount; its funds are read again at settlement.
    m_card = *card;
    showCard(*card);
    StaticText_cd_name->setText(card->cdName + "(" + card->lbName + ")");
    repriceForCard(numberOf(card->discount));
    m_dirty = true;
    EdtBarcode->setFocus();
}

// ---- settlement ----

void TfrmMat_XchuPos::resetCardFunds()
{
    settle::Card none;
    none.cardId = m_card.cardId;
    none.cdNo = m_card.cdNo;
    none.cdName = m_card.cdName;
    none.tel = m_card.tel;
    none.discount.clear();
    takeCardFunds(none);
}

void TfrmMat_XchuPos::takeCardFunds(const settle::Card& c)
{
    m_card.lb = c.lb;
    m_card.lbName = c.lbName;
    m_card.discount = c.discount;
    takeFunds(m_card, c);
    // The card's own texts, as read from the database with every place they have.
    m_bill.pwdFlag = c.pwdFlag.isEmpty() ? QStringLiteral("0") : c.pwdFlag;
    m_bill.kyje = numberOf(c.balance);
    m_bill.kyjf = numberOf(c.points);
}

void TfrmMat_XchuPos::takeCard(const settle::Card& c)
{
    showCard(c);
    StaticText_cd_name->setText(c.loaded() ? c.cdName + "(" + c.lbName + ")" : QString());
    takeCardFunds(c);
}

bool TfrmMat_XchuPos::monthOpen() const
{
    // The audit stands the bill on the server's day: a closed month there refuses it before
    // anything is tendered or written, and the bill stays on the desk as it was.
    if (!CheckMatJz(m_bill.storeNo, db::serverNow().date())) return true;
    ui::message(QStringLiteral("该时间段仓库已经结转,需反结转！"), QStringLiteral("提示"), ui::Icon::Warning);
    return false;
}

void TfrmMat_XchuPos::Settle()
{
    // After an un-audit the bill shown in browse state settles as it is.
    if (!settleable() || !cardAsShown() || !CheckBill() || refusedEmpty(m_bill) || !monthOpen()) return;
    resetCardFunds();
    if (!m_bill.cardId.isEmpty()) {
        if (const auto c = entry::settlementCard(m_bill.cardId)) {
            m_card.discount = c->discount;
            repriceForCard(numberOf(c->discount));
            takeCardFunds(*c);
        }
    }
    TFrmVip_JZ_Zfjs dlg(this);
    dlg.PersonsFlag = DeskSettings.renci;
    settle::Card card = m_card;
    card.cardId = m_bill.cardId;
    card.cdNo = m_bill.cdNo;
    card.cdName = m_bill.cdName;
    card.tel = m_bill.tel;
    if (card.discount.isEmpty()) card.discount = QStringLiteral("100");
    preparePayment(dlg,
                   {.drawer = DeskSettings.openMoneyBox, .commName = DeskSettings.commName, .baud = DeskSettings.baud()},
                   m_bill.renCi, TotalAmount, card);
    dlg.Reprice = [this](Fixed discount) {
        repriceForCard(discount);
        return TotalAmount;
    };
    ui::execDialog(&dlg);
    if (!dlg.Picked) return;

    const settle::Card back = dlg.card();
    if (!sameText(back.cardId, m_bill.cardId)) takeCard(back);
    if (!m_bill.cardId.isEmpty() && m_bill.cdName.isEmpty()) {
        m_bill.cardId.clear();
        showHeader();
    }
    // The settlement step both desks share: tenders, change, cash part and points.
    takePayment(m_bill, dlg, settle::settled(dlg.tenders(), dlg.change(), TotalAmount, m_card.avgJf));
    m_bill.yhMoney = m_bill.tenders.concession;
    m_bill.fkMoney = TotalAmount - m_bill.tenders.concession;
    afterSettlement(m_printWanted);
}

void TfrmMat_XchuPos::SettleOnAccount()
{
    if (!settleable() || !cardAsShown() || !CheckBill() || refusedEmpty(m_bill) || !monthOpen()) return;
    takeFunds(m_card, settle::Card{});
    m_bill.pwdFlag = QStringLiteral("0");
    if (!m_bill.cardId.isEmpty() && m_bill.cdName.isEmpty()) {
        m_bill.cardId.clear();
        showHeader();
    }
    if (!askOnAccount(m_bill, TotalAmount, DeskSettings.renci)) return;
    m_bill.fkMoney = TotalAmount;
    m_bill.yhMoney = Fixed();
    afterSettlement(m_printWanted);
}

void TfrmMat_XchuPos::afterSettlement(bool printWanted)
{
    m_printWanted = printWanted;
    const bool wasNew = m_bill.lsh.trimmed().isEmpty();
    pos::Result r;
    if (!SaveBill(&r)) return;
    const QString lsh = m_bill.lsh.trimmed();
    if (r.ok()) {
        if (m_drawerWanted) openDrawer();
        // The settlement's own receipt; the reprint right governs only Ctrl+P and Ctrl+B.
        if (printWanted) printReceipt(false);
        m_printWanted = false;   // printed: a later failure owes no receipt
        NewBill();
        // The drawer's or the printer's message may have taken the activation: the cashier
        // scans on without the mouse.
        activateWindow();
        EdtBarcode->setFocus();
        return;
    }
    if (!r.message.isEmpty()) ui::message(r.message, QStringLiteral("提示框"), ui::Icon::Warning);
    // Before the bill is shown again: the state it is shown in decides its boxes.
    leaveSavedBill();
    if (wasNew) {
        // The bill is held now under its number; the window stays on it.
        LoadHeldBills();
        if (QTreeWidgetItem* n = TreeView1->node(lsh)) TreeView1->setCurrentItem(n);
    } else {
        LoadBill(lsh);
    }
}

QString TfrmMat_XchuPos::billContent() const
{
    QList<std::pair<QString, Fixed>> lines;
    for (const pos::BillLine& l : m_bill.lines)
        if (l.hasGoods()) lines.append({l.matno, l.num});
    return contentOf(lines, TotalAmount);
}

void TfrmMat_XchuPos::doubtedSaved(const QString& number)
{
    // The receipt the customer takes is the saved bill's.
    m_bill.lsh = number;
    if (m_doubtSettles && m_drawerWanted) openDrawer();
    if (m_doubtSettles && m_printWanted) printReceipt(false);
}

// ---- receipt ----

void TfrmMat_XchuPos::Reprint(bool preview)
{
    if (pos::desk::reprintAllowed(kind().form)) printReceipt(preview);
}

void TfrmMat_XchuPos::printReceipt(bool preview)
{
    const QString lsh = m_bill.lsh.trimmed();
    const auto loaded = lsh.isEmpty() ? std::nullopt : entry::loadBill(lsh);
    if (!loaded || !loaded->audited) {
        ui::message(QStringLiteral("已经结算才能补打"), QStringLiteral("提示框"), ui::Icon::None);
        return;
    }
    const pos::TicketPrinted p =
        pos::printTicket(loaded->bill, pos::TicketFacts{.checkDate = loaded->checkDate, .printCount = loaded->printCount},
                         printMode(preview), ticketOptions(DeskSettings.printExcel));
    if (!p.ok()) {
        if (!p.message.isEmpty()) ui::message(p.message, QStringLiteral("提示框"), ui::Icon::Warning);
        return;
    }
    m_printCount = p.printCount;
}
