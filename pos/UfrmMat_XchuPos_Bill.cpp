// TfrmMat_XchuPos: the bill on screen: new, loaded, checked, saved, held, cancelled, taken back
// and un-audited.
#include "pos/UfrmMat_XchuPos.h"
#include "core/Session.h"
#include "core/UMyUtils.h"
#include "platform/db/Db.h"
#include "platform/ui/Msg.h"
#include "pos/PosWidgets.h"
#include "pos/RetailEntry.h"
#include "pos/RetailLines.h"
#include "pos/StockStrip.h"
#include "pos/UfrmMat_xchuPosQuery.h"
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

namespace entry = pos::entry;
namespace settle = pos::settle;
using Line = pos::BillLine;

void TfrmMat_XchuPos::showHeader()
{
    // clearScreen and LoadBill call this with m_filling already set. Restoring the former value,
    // not false, keeps their remaining steps marked as filling.
    const bool was = m_filling;
    m_filling = true;
    const pos::Bill& b = m_bill;
    Edt_lsh->setText(b.lsh);
    // QDateEdit ignores an invalid date and would go on showing the former bill's day, so the
    // minimum date stands in.
    DTPOrderDate->setDate(b.orderdate.isValid() ? b.orderdate : DTPOrderDate->minimumDate());
    Edtman->setText(b.man);
    Edtman_name->setText(b.manName);
    Edtmandate->setText(b.manDate);
    Edt_storeno->setText(b.storeNo);
    Edt_storename->setText(b.storeName);
    Edt_Custno->setText(b.custNo);
    Edt_Custname->setText(b.custName);
    Edtremark->setText(b.remarks);
    Edt_Card_id->setText(b.cardId);
    m_filling = was;
}

void TfrmMat_XchuPos::clearScreen()
{
    m_filling = true;
    // The bill is emptied before the grid is told, so that the grid rereads the empty lines and
    // showHeader writes empty fields.
    m_bill = pos::Bill{};
    m_card = settle::Card{};
    AdvstGrid1->linesChanged();
    AdvstGrid1->setCurrent(0, "matno");
    showHeader();
    setWholeDiscount(Fixed(100));
    StaticText_cd_name->clear();
    Sg2->clearGoods();
    m_filling = false;
    m_printCount = 0;
}

void TfrmMat_XchuPos::ClearDocument()
{
    clearScreen();
    // Runs after the clearing, when custNo is empty, so the list is no longer limited to the
    // former bill's site.
    LoadHeldBills();
}

void TfrmMat_XchuPos::NewBill()
{
    // What the new bill needs from the server is read before anything is cleared: with the
    // server away the bill on screen stays whole, as it was.
    const core::Session& s = core::session();
    const QDateTime now = db::serverNow();
    const QStringList sites = entry::operatorSites(s.CurrUser.Emp_Code);
    // Everything read goes into this separate bill and the lists beside it; m_bill is first
    // touched by clearScreen below.
    pos::Bill fresh;
    fresh.manDate = db::dateText(now.date());
    fresh.orderdate = now.date();
    fresh.man = s.CurrUser.Emp_Code;
    fresh.manName = s.CurrUser.Emp_Name;
    if (!sites.isEmpty()) {
        // The site brings its name and warehouse.
        fresh.custNo = siteForNewBill(sites);
        // A site that is not found leaves both name and warehouse empty, which leads into the
        // fallback below.
        const auto site = entry::site(fresh.custNo);
        fresh.custName = site ? site->name : QString();
        fresh.storeNo = site ? site->storeNo : QString();
    }
    // Tests the name, so it covers an operator without sites as well as a site not found. A single
    // active warehouse is taken; with none or several the bill keeps the warehouse it had from the
    // site, if any.
    if (fresh.custName.isEmpty()) {
        const QStringList stores = entry::activeStores();
        if (stores.size() == 1) fresh.storeNo = stores.first();
    }
    if (!fresh.storeNo.isEmpty()) fresh.storeName = entry::storeName(fresh.storeNo);
    // Listed as after a clearing: the site still empty, the operator's site scope.
    const QStringList held = entry::heldBills(QString());

    // An attempt in doubt stays for the next save, which asks for it first.
    if (!m_attempt.inDoubt()) m_attempt.renew();
    leaveSavedBill();
    EditMode = kAdd;
    SetEditState();
    clearScreen();
    // Uses the list read above; LoadHeldBills would go to the server again after the old bill is
    // gone.
    TreeView1->setNumbers(held);
    CalcTotals();
    StaticText9->hide();
    // The header only: the grid keeps the lines it was given.
    m_bill.manDate = fresh.manDate;
    m_bill.orderdate = fresh.orderdate;
    m_bill.man = fresh.man;
    m_bill.manName = fresh.manName;
    m_bill.custNo = fresh.custNo;
    m_bill.custName = fresh.custName;
    m_bill.storeNo = fresh.storeNo;
    m_bill.storeName = fresh.storeName;
    // With one site or none there is nothing to choose, so the field is read-only; two or more
    // open it.
    m_sitesEditable = sites.size() > 1;
    Edt_Custno->setReadOnly(!m_sitesEditable);
    showHeader();
    if (!sites.isEmpty()) TopStrip->setWelcome(QStringLiteral("欢迎光临 ") + m_bill.custName);
    // Cleared after the fields are filled, so that filling them does not leave the new bill marked
    // as changed.
    m_dirty = false;
    EdtBarcode->setFocus();
}

void TfrmMat_XchuPos::setSite(const QString& code)
{
    // An unknown code is still kept on the bill, but its name and warehouse become empty, so
    // nothing of the former site remains.
    const auto site = entry::site(code);
    m_bill.custNo = code.trimmed();
    m_bill.custName = site ? site->name : QString();
    m_bill.storeNo = site ? site->storeNo : QString();
    m_bill.storeName = entry::storeName(m_bill.storeNo);
    showHeader();
    TopStrip->setWelcome(QStringLiteral("欢迎光临 ") + m_bill.custName);
}

void TfrmMat_XchuPos::LoadHeldBills() { TreeView1->setNumbers(entry::heldBills(m_bill.custNo)); }

bool TfrmMat_XchuPos::EditBill()
{
    const QString lsh = m_bill.lsh.trimmed();
    if (lsh.isEmpty()) return false;
    // The flag is read again from the database, which catches a bill audited or deleted elsewhere
    // since it was loaded. Either case ends with a new bill on screen and false.
    const auto flag = entry::billFlag(lsh);
    if (!flag || *flag == QLatin1String("1")) {
        ui::message(!flag ? QStringLiteral("该单据不存在, 不能修改") : auditedWords(),
                    QStringLiteral("提示框"), ui::Icon::Warning);
        NewBill();
        return false;
    }
    EditMode = kEdit;
    SetEditState();
    // A stored bill keeps its site; NewBill opens the field again if the operator has several.
    Edt_Custno->setReadOnly(true);
    Edt_Card_id->setFocus();
    return true;
}

void TfrmMat_XchuPos::LoadBill(const QString& number)
{
    if (!m_attempt.inDoubt()) m_attempt.renew();
    const auto loaded = entry::loadBill(number);
    // A number that is not found returns before anything is changed, so the screen stays as it
    // was.
    if (!loaded) return;
    const QString madeBefore = m_bill.manDate;
    m_filling = true;
    m_bill = loaded->bill;
    if (m_bill.manDate.isEmpty()) m_bill.manDate = madeBefore;
    showHeader();
    // A stored discount of 0 means none: the box is emptied and both figures become 100, so
    // neither keeps the former bill's value. A stored 88 is shown and used as 88.
    if (m_bill.zdiscount.isZero()) {
        Edt_zdiscount->clear();
        m_discount = m_discountApplied = Fixed(100);
    } else {
        setWholeDiscount(m_bill.zdiscount);
    }
    // The card's texts keep every place: the settlement takes its numbers from them.
    m_card = settle::Card{};
    m_card.cardId = m_bill.cardId;
    m_card.cdNo = m_bill.cdNo;
    m_card.cdName = m_bill.cdName;
    m_card.tel = m_bill.tel;
    m_card.pwdFlag = m_bill.pwdFlag;
    m_card.balance = m_bill.kyje.format("0.####");
    m_card.points = m_bill.kyjf.format("0.####");
    StaticText_cd_name->setText(m_bill.cdName);
    m_printCount = loaded->printCount;
    TopStrip->setWelcome(QStringLiteral("欢迎光临 ") + m_bill.custName);
    StaticText9->setVisible(loaded->audited);
    // The lines, as stored; no empty line follows them.
    AdvstGrid1->linesChanged();
    m_filling = false;
    // The totals are taken once the grid has the loaded lines, and the changed mark is cleared
    // last, since loading is no edit.
    CalcTotals();
    m_dirty = false;
}

bool TfrmMat_XchuPos::hasItemLines() const
{
    // A line with only a count, or with a code of blanks, does not count as goods.
    return std::any_of(m_bill.lines.begin(), m_bill.lines.end(), [](const Line& l) { return !l.matno.trimmed().isEmpty(); });
}

QList<QWidget*> TfrmMat_XchuPos::billInputs() const
{
    return {AdvstGrid1, Edt_zdiscount, Edt_Card_id, Edtremark, DTPOrderDate, Edt_Custno};
}

bool TfrmMat_XchuPos::CheckBill()
{
    const auto problem = pos::checkBill(m_bill);
    if (!problem) return true;
    ui::message(problem->message, QStringLiteral("提示框"), ui::Icon::Warning);
    // A named header field decides the focus first. Otherwise the cursor goes to the line at
    // fault, on matname if that is the field and on unit for the rest.
    if (problem->field == QLatin1String("storeno")) Edt_storeno->setFocus();
    else if (problem->field == QLatin1String("custno")) Edt_Custno->setFocus();
    else if (problem->field == QLatin1String("orderdate")) DTPOrderDate->setFocus();
    else if (problem->row >= 0)
        AdvstGrid1->setCurrent(problem->row, problem->field == QLatin1String("matname") ? "matname" : "unit");
    return false;
}

bool TfrmMat_XchuPos::SaveBill(pos::Result* audited)
{
    // The engine writes the number and the line keys into the bill it saved: from then on a save
    // updates the same bill.
    pos::Bill b = m_bill;
    pos::Result r;
    // A bill other than the one tried under a doubted attempt: that one is asked for first.
    if (!mayWriteAnother()) return false;
    // Remembered before the save, because doubtSettled() follows before the last use of it.
    const bool retried = m_doubted;
    // billPaid() answers from this flag, so it has to be set before the save starts.
    m_settling = audited != nullptr;
    try {
        if (audited) {
            // The result checked below is that of the save alone. A caller that asks for the audit
            // must look at *audited too, even when this method returns true.
            const pos::SavedAndAudited both = pos::saveAndAuditBill(b, kind().caption, m_attempt);
            r = both.saved;
            *audited = both.audited;
        } else {
            r = pos::saveBill(b, kind().caption, m_attempt);
        }
    } catch (const db::DbError& e) {
        // When the outcome is lost, the bill may or may not have been stored, so the attempt is
        // put in doubt before the error goes on to the caller.
        if (outcomeLost(e)) enterDoubt(audited != nullptr);
        throw retryError(e, retried);
    }
    // Any answer from the engine settles the doubt, a refusal included, so this stands before the
    // check of r.
    if (retried) doubtSettled();
    if (!r.ok()) {
        if (!r.message.isEmpty()) ui::message(r.message, QStringLiteral("提示框"), ui::Icon::Warning);
        return false;
    }
    m_bill = b;
    billSaved(b.lsh);
    AdvstGrid1->linesChanged();
    showHeader();
    EditMode = kEdit;
    m_dirty = false;
    if (retried) sayRetrySaved(b.lsh);
    return true;
}

void TfrmMat_XchuPos::HoldBill()
{
    if (!settleable() || !cardAsShown()) return;
    // value(0) gives a default line when the bill has none, so an empty list is no special case.
    // The bill counts as empty only if the total quantity is zero and the first line has no code.
    if (!holdConfirmed(TotalQty.isZero() && m_bill.lines.value(0).matno.trimmed().isEmpty())) return;
    // The screen is cleared only after a successful save; a refused bill stays for correction.
    if (SaveBill()) NewBill();
}

void TfrmMat_XchuPos::CancelHeldBill()
{
    const QString lsh = m_bill.lsh.trimmed();
    // A bill without a number was never stored, so there is nothing to delete.
    if (audited() || lsh.isEmpty()) return;
    if (!cancelConfirmed()) return;
    const pos::Result r = pos::deleteBill(lsh, kind().caption);
    if (!r.ok()) {
        if (!r.message.isEmpty()) ui::message(r.message, QStringLiteral("提示框"), ui::Icon::Warning);
        return;
    }
    sayCancelled();
    NewBill();
}

void TfrmMat_XchuPos::TakeHeldBill()
{
    LoadHeldBills();
    QTreeWidgetItem* root = TreeView1->root();
    // With no held bills the root itself is selected. It has no parent, so the test below takes
    // nothing.
    QTreeWidgetItem* first = root && root->childCount() ? root->child(0) : root;
    TreeView1->setCurrentItem(first);
    if (first && first->parent()) TakeHeld(first->text(0));
}

void TfrmMat_XchuPos::TakeHeld(const QString& number)
{
    // linesMayChange() comes first, so the cashier is not asked about dropping the bill when it
    // may not be replaced anyway.
    if (!linesMayChange() || !mayDropBill()) return;
    LoadBill(number);
    EditBill();
}

// ---- audited bills ----

void TfrmMat_XchuPos::UnAudit()
{
    if (!mayUnAudit(IsAdmin(core::session().CurrUser.Emp_Code))) return;
    const QString lsh = m_bill.lsh.trimmed();
    if (lsh.isEmpty()) return;
    if (!unAuditConfirmed(QStringLiteral("提示"))) return;
    const pos::Result r = pos::unAuditBill(lsh, kind().caption);
    if (!r.ok()) {
        if (!r.message.isEmpty()) ui::message(r.message, QStringLiteral("提示框"), ui::Icon::Warning);
        return;
    }
    sayUnAudited();
    // Reloading takes the audited label, header and lines from the database, so the screen shows
    // the bill as un-auditing left it.
    LoadBill(lsh);
}

void TfrmMat_XchuPos::CallBackBill()
{
    if (!linesMayChange()) return;
    const QString lsh = TfrmMat_xchuPosQuery::pickBill(this, m_bill.custNo.trimmed()).trimmed();
    // The question about the present bill comes after the choice, so leaving the list without a
    // pick asks nothing.
    if (lsh.isEmpty() || !mayDropBill()) return;
    // Unlike TakeHeld, no EditBill follows, so the bill called back stays in the browse state.
    // Clearing first means that a number not found leaves an empty screen, not the former bill.
    EditMode = kBrowse;
    SetBrowseState();
    ClearDocument();
    LoadBill(lsh);
}
