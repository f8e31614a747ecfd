// TfrmVip_jzPos: the member card, the settlement (F2) and the bill on account (F8), each saving
// and auditing in one road, the receipt, and the windows the desk opens.
#include "pos/UfrmVip_jzPos.h"
#include "core/Pickers.h"
#include "core/Session.h"
#include "families/goodsdoc/DocType.h"
#include "platform/ui/Msg.h"
#include "pos/CheckoutReceipt.h"
#include "pos/DayCarryOver.h"
#include "pos/DeskWindows.h"
#include "pos/PosWidgets.h"
#include "pos/UFrmVip_JZ_Zfjs.h"
#include <QLabel>
#include <QLineEdit>

using namespace pos::checkout;

namespace {

const QString kBox = QStringLiteral("提示框");

int intOr(const QString& text, int def)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : def;
}

}

// ---- member card ----

void TfrmVip_jzPos::CardEnter()
{
    const QString no = Edt_Card_id->text().trimmed();
    if (!no.isEmpty() && !m_card.loaded()) {
        const std::optional<pos::settle::Card> c = pos::settle::issuedCard(no);
        if (!c) {
            ui::message(QStringLiteral("卡号 不存在！或已失效！"), QString(), ui::Icon::None);
            return;
        }
        pos::settle::Card card;
        card.cardId = no;
        card.cdNo = c->cdNo;
        card.cdName = c->cdName;
        card.tel = c->tel;
        m_card = card;
        StaticText_cd_name->setText(card.cdName);
    }
    AdvstGrid1->setFocus();
    AdvstGrid1->setCurrent(0, "XM_name");
}

void TfrmVip_jzPos::CardChoose()
{
    if (EditMode == kBrowse || Edt_Card_id->isReadOnly()) return;
    const auto got = core::pick(core::CardPick{}, this);
    if (!got) return;
    // The holder as the card stands now; a card no longer issued shows the name picked.
    pos::settle::Card card;
    card.cardId = got->code;
    card.cdName = got->name;
    if (const auto issued = pos::settle::issuedCard(got->code)) {
        card.cdNo = issued->cdNo;
        card.cdName = issued->cdName;
        card.tel = issued->tel;
    }
    showCard(card);
    markChanged();
}

void TfrmVip_jzPos::showCard(const pos::settle::Card& card)
{
    m_card = card;
    Edt_Card_id->setText(card.cardId);
    StaticText_cd_name->setText(card.cdName);
}

void TfrmVip_jzPos::resetCardFunds()
{
    takeFunds(m_card, pos::settle::Card{});
}

// ---- check, save, settle ----

bool TfrmVip_jzPos::checkBill()
{
    // A quantity still in the cell's editor counts, through the cell's own rules.
    if (!linesMayChange()) return false;
    collectBill();
    const std::optional<pos::BillProblem> p = pos::checkout::checkBill(m_bill);
    if (!p) return true;
    if (p->field == "shopid") {
        ui::message(p->message, kBox, ui::Icon::Info);
    } else if (p->field == "card") {
        ui::message(p->message, kBox, ui::Icon::Info);
        Edt_Card_id->setFocus();
    } else {
        ui::message(p->message, QString(), ui::Icon::None);
        AdvstGrid1->setFocus();
        AdvstGrid1->setCurrent(std::max(0, p->row), p->field.isEmpty() ? QStringLiteral("XM_name") : p->field);
    }
    return false;
}

void TfrmVip_jzPos::collectBill()
{
    m_bill.counterNo = Edt_shopid->text().trimmed();
    m_bill.counterName = Edt_shopName->text().trimmed();
    m_bill.cardId = Edt_Card_id->text().trimmed();
    m_bill.cdNo = m_card.cdNo.trimmed();
    m_bill.cdName = m_card.cdName.trimmed();
    m_bill.tel = m_card.tel.trimmed();
    m_bill.remarks = Edtremark->text().trimmed();
    m_bill.removedOrds.clear();
    for (const QVariant& k : AdvstGrid1->pendingDeletes()) m_bill.removedOrds << k.toLongLong();
}

bool TfrmVip_jzPos::settle()
{
    // Save (the window's state stays), then audit silently, in one transaction.
    pos::SavedAndAudited both;
    const bool retried = m_doubted;
    if (!run([&] {
            // A bill other than the one tried under a doubted attempt: that one is asked for first.
            if (!mayWriteAnother()) return goodsdoc::refused(QString());
            try {
                both = saveAndAuditBill(m_bill, m_attempt);
            } catch (const db::DbError& e) {
                if (outcomeLost(e)) enterDoubt();
                throw retryError(e, retried);
            }
            return both.saved;
        })) {
        showBill();
        return false;
    }
    if (retried) {
        doubtSettled();
        sayRetrySaved(m_bill.lsh);
    }
    // The saved lines hold their keys now: a second save updates them.
    showLines();
    showBill();
    const QString lsh = m_bill.lsh;
    billSaved(lsh);
    if (run([&] { return both.audited; })) {
        // The receipt shows the bill as audited: its day, checker and time.
        if (const std::optional<Bill> b = loadBill(lsh)) {
            m_bill = *b;
            showLines();
        }
        return true;
    }
    // The bill stays saved and held; the desk goes on editing it.
    leaveSavedBill();
    LoadBill(lsh);
    EditMode = kEdit;
    setBrowse(false);
    Edt_shopid->setReadOnly(true);
    selectHeld(lsh);
    return false;
}

bool TfrmVip_jzPos::dayOpen() const
{
    // As at the retail desk: a bill the audit would refuse is refused before anything is
    // tendered or written, and it stays on the desk as it was.
    if (!pos::daycarry::isPosted(m_bill.counterNo, m_bill.orderdate)) return true;
    ui::message(goodsdoc::lockRefusal(goodsdoc::LockKind::SiteDayFreeze, false), QStringLiteral("提示"),
                ui::Icon::Warning);
    return false;
}

void TfrmVip_jzPos::SettlePay()
{
    if (locked()) return;
    if (!cardAsShown() || !checkBill() || !dayOpen()) return;
    resetCardFunds();
    if (!m_bill.cardId.isEmpty()) {
        if (const std::optional<pos::settle::Card> c = pos::settle::issuedCard(m_bill.cardId)) takeFunds(m_card, *c);
    }
    const Fixed total = currentTotals().amount;
    TFrmVip_JZ_Zfjs dlg(this);
    pos::settle::Card given = m_card;
    given.cardId = m_bill.cardId;
    preparePayment(dlg, {.drawer = openMoneyBox, .commName = commName, .baud = intOr(baudRate, 2400)}, m_bill.renCi,
                   total, given);
    ui::execDialog(&dlg);
    if (!dlg.Picked) return;

    // A card changed in the dialog becomes the bill's card.
    const pos::settle::Card c = dlg.card();
    if (c.cardId.trimmed().compare(m_bill.cardId, Qt::CaseInsensitive) != 0) {
        showCard(c);
        m_bill.cardId = c.cardId.trimmed();
        m_bill.cdNo = c.cdNo.trimmed();
        m_bill.cdName = c.cdName.trimmed();
        m_bill.tel = c.tel.trimmed();
    }
    pos::Tenders t = dlg.tenders();
    t.voucher = Fixed();            // the service desk takes no vouchers
    takePayment(m_bill, dlg, pos::settle::settled(t, dlg.change(), total, m_card.avgJf));
    m_bill.pwdFlag = m_card.pwdFlag.isEmpty() ? QStringLiteral("0") : m_card.pwdFlag;
    m_bill.kyje = pos::settle::amountOf(m_card.balance).value_or(Fixed());
    m_bill.kyjf = pos::settle::amountOf(m_card.points).value_or(Fixed());
    if (!settle()) return;
    afterSettled();
    // The drawer's or the printer's message may have taken the activation.
    activateWindow();
}

void TfrmVip_jzPos::afterSettled()
{
    if (m_drawerWanted) openDrawer();
    if (m_printWanted) printTicket(false);
    m_printWanted = false;   // printed: a later failure owes no receipt
    NewBill();
}

QString TfrmVip_jzPos::billContent() const
{
    QList<std::pair<QString, Fixed>> lines;
    for (const Line& l : m_bill.lines)
        if (l.hasItem()) lines.append({l.xmNo, l.num});
    return contentOf(lines, currentTotals().amount);
}

void TfrmVip_jzPos::doubtedSaved(const QString& number)
{
    if (m_drawerWanted) openDrawer();
    // The receipt the customer takes is the saved bill's.
    if (const std::optional<Bill> b = loadBill(number); m_printWanted && b && b->audited) {
        m_bill = *b;
        printTicket(false);
    }
}

void TfrmVip_jzPos::SettleOnAccount()
{
    if (locked()) return;
    if (!cardAsShown() || !checkBill() || !dayOpen()) return;
    resetCardFunds();
    const Fixed total = currentTotals().amount;
    if (!askOnAccount(m_bill, total)) return;
    m_bill.pwdFlag = "0";
    m_bill.kyje = m_bill.kyjf = Fixed();
    if (settle()) afterSettled();
}

// ---- receipts and other windows ----

void TfrmVip_jzPos::Reprint(bool preview)
{
    if (preview && PrintExcel.trimmed() == "0") return;
    if (!pos::desk::reprintAllowed(kind().form)) return;
    if (!audited()) {
        ui::message(QStringLiteral("已经结算才能补打"), kBox, ui::Icon::Info);
        return;
    }
    printTicket(preview);
}

void TfrmVip_jzPos::printTicket(bool preview)
{
    const pos::TicketFacts facts{
        .checkDate = m_bill.checkdate.isValid() ? m_bill.checkdate.toString("yyyy-MM-dd hh:mm") : QString(),
        .printCount = m_bill.isprint};
    const pos::TicketPrinted r =
        pos::checkout::printTicket(m_bill, facts, printMode(preview), ticketOptions(PrintExcel));
    if (r.printed) m_bill.isprint = r.printCount;
    else if (!r.message.isEmpty()) ui::message(r.message, kBox, ui::Icon::Warning);
}

void TfrmVip_jzPos::CardWindow(const QString& className, const QString& title)
{
    pos::desk::openWindow(this, className, title);
}

void TfrmVip_jzPos::LockScreen() { lockScreen(); }

void TfrmVip_jzPos::OpenSettings() { openSettingsFile(); }
