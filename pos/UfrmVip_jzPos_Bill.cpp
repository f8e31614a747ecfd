// TfrmVip_jzPos: the bill on screen: new, loaded, resumed from the held bills, its lines and
// tiles and their totals; held, cancelled and un-audited.
#include "pos/UfrmVip_jzPos.h"
#include "core/Session.h"
#include "core/WindowRegistry.h"
#include "platform/db/Db.h"
#include "platform/ui/Msg.h"
#include "pos/CheckoutTiles.h"
#include "pos/PosWidgets.h"
#include "pos/UfrmVip_jzQPos.h"
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

using namespace pos::checkout;

namespace {

const QString kBox = QStringLiteral("提示框");

// Money with its cents, in the session's money format.
QString money(Fixed f) { return f.rounded(2).format(core::session().SysSet.MoneyFmt); }

}

bool TfrmVip_jzPos::run(const std::function<pos::Result()>& f)
{
    try {
        const pos::Result r = f();
        if (!r.ok() && !r.message.isEmpty()) ui::message(r.message, kBox, ui::Icon::Warning);
        return r.ok();
    } catch (const db::DbError& e) {
        ui::message(e.message(), kBox, ui::Icon::Error);
        return false;
    }
}

void TfrmVip_jzPos::clearScreen(const QStringList& held)
{
    m_loading = true;
    m_bill = Bill{};
    AdvstGrid1->clearLines();
    // An attempt in doubt stays for the next settlement, which asks for it first.
    if (!m_attempt.inDoubt()) m_attempt.renew();
    m_card = pos::settle::Card{};
    AdvstGrid1->setCurrent(0, "XM_name");
    Edt_Card_id->clear();
    StaticText_cd_name->clear();
    Edtremark->clear();
    Edt_shopid->clear();
    Edt_shopName->clear();
    m_loading = false;
    TopStrip->setWelcome(QStringLiteral("欢迎光临 "));
    showTotals();
    showBill();
    showHeld(held);
}

void TfrmVip_jzPos::clearDocument() { clearScreen(heldBills(QString())); }

void TfrmVip_jzPos::showBill()
{
    Edt_lsh->setText(m_bill.lsh);
    DTPOrderDate->setText(m_bill.orderdate.isValid() ? m_bill.orderdate.toString("yyyy-MM-dd") : QString());
    Edtman_name->setText(m_bill.manName);
    QString checker = m_bill.checkmanName;
    if (m_bill.checkdate.isValid()) checker += " " + m_bill.checkdate.toString("yyyy-MM-dd hh:mm");
    Edtcheckman_name->setText(checker.trimmed());
}

void TfrmVip_jzPos::NewBill()
{
    // What the new bill needs from the server is read before anything is cleared: with the
    // server away the bill on screen stays whole, as it was.
    const core::Session& s = core::session();
    const QDate today = db::serverNow().date();
    const QStringList sites = operatorSites(s.CurrUser.Emp_Code);
    // The operator of every site has none of his own: the one he chose for the bills before stays
    // while it is a site he may sell at.
    const bool everySite = sites.isEmpty() && isAdmin();
    const QString site = !everySite ? siteForNewBill(sites)
                         : chosenSite().isEmpty() || siteName(chosenSite()).isEmpty() ? QString()
                                                                                       : chosenSite();
    const QStringList held = heldBills(QString());
    leaveSavedBill();
    EditMode = kAdd;
    setBrowse(false);
    clearScreen(held);
    setAudited(false);
    m_bill.orderdate = today;
    m_bill.man = s.CurrUser.Emp_Code;
    m_bill.manName = s.CurrUser.Emp_Name;
    showBill();
    Edt_Card_id->setFocus();
    Edt_shopid->setReadOnly(false);
    if (!site.isEmpty()) {
        Edt_shopid->setText(site);
        // A cashier allowed at several sites may choose another.
        Edt_shopid->setReadOnly(sites.size() == 1);
    }
    m_dirty = false;
}

void TfrmVip_jzPos::siteChanged()
{
    if (m_loading || EditMode != kAdd) return;
    const QString code = Edt_shopid->text().trimmed();
    const QString name = siteName(code);
    Edt_shopName->setText(name);
    TopStrip->setWelcome(QStringLiteral("欢迎光临 ") + name);
    if (name.isEmpty() || code.compare(m_tileSite, Qt::CaseInsensitive) == 0) return;
    m_tileSite = code;
    PageControl1->setPages(splitTiles(siteTiles(code), pageLimits(A2, A3)));
}

void TfrmVip_jzPos::LoadHeldBills() { showHeld(heldBills(Edt_shopid->text().trimmed())); }

void TfrmVip_jzPos::showHeld(const QStringList& numbers)
{
    TreeView1->setNumbers(numbers);
    TreeView1->expandAll();
    if (QTreeWidgetItem* r = TreeView1->root()) TreeView1->scrollToItem(r);
}

void TfrmVip_jzPos::selectHeld(const QString& lsh)
{
    LoadHeldBills();
    if (QTreeWidgetItem* n = TreeView1->node(lsh)) TreeView1->setCurrentItem(n);
}

bool TfrmVip_jzPos::LoadBill(const QString& lsh)
{
    const std::optional<Bill> b = loadBill(lsh.trimmed());
    if (!b) return false;
    m_bill = *b;
    showLines();
    if (!m_attempt.inDoubt()) m_attempt.renew();
    m_loading = true;
    Edt_shopid->setText(b->counterNo);
    m_loading = false;
    siteChanged();                          // the tiles of the bill's site, in the add state
    Edt_shopName->setText(b->counterName);
    TopStrip->setWelcome(QStringLiteral("欢迎光临 ") + b->counterName);
    pos::settle::Card card;
    card.cardId = b->cardId;
    card.cdNo = b->cdNo;
    card.cdName = b->cdName;
    card.tel = b->tel;
    card.pwdFlag = b->pwdFlag.isEmpty() ? QStringLiteral("0") : b->pwdFlag;
    // The card's texts keep every place: the settlement takes its numbers from them.
    card.balance = b->kyje.format("0.####");
    card.points = b->kyjf.format("0.####");
    showCard(card);
    Edtremark->setText(b->remarks);
    setAudited(b->audited);
    showBill();
    m_dirty = false;
    return true;
}

void TfrmVip_jzPos::ResumeBill(const QString& lsh)
{
    if (lsh.trimmed().isEmpty()) return;
    if (refusedInDoubt()) return;
    if (!linesMayChange() || !mayDropBill()) return;
    if (!LoadBill(lsh)) {
        ui::message(QStringLiteral("该单据不存在, 不能修改"), kBox, ui::Icon::Info);
        NewBill();
        return;
    }
    if (m_bill.audited) {
        ui::message(auditedWords(), kBox, ui::Icon::Info);
        NewBill();
        return;
    }
    EditMode = kEdit;
    setBrowse(false);
    Edt_shopid->setReadOnly(true);
    Edt_Card_id->setFocus();
}

void TfrmVip_jzPos::ResumeFirst()
{
    LoadHeldBills();
    QTreeWidgetItem* r = TreeView1->root();
    if (r && r->childCount() > 0) ResumeBill(r->child(0)->text(0).trimmed());
}

// ---- lines ----

void TfrmVip_jzPos::showLines()
{
    // Another bill: the removals of the one before are forgotten.
    AdvstGrid1->clearPendingDeletes();
    AdvstGrid1->linesChanged();
    showTotals();
}

Totals TfrmVip_jzPos::currentTotals() const { return totals(m_bill.lines); }

void TfrmVip_jzPos::showTotals()
{
    const Totals t = currentTotals();
    AdvstGrid1->setFooterTexts({{"num", t.qty.format("0")},
                                {"alMoney", money(t.amount)}});
}

void TfrmVip_jzPos::quantityChanged()
{
    // The amount follows from the line; the grid shows it again.
    AdvstGrid1->linesChanged();
    m_dirty = true;
    showTotals();
}

void TfrmVip_jzPos::TileClick(const Tile& tile)
{
    if (refusedInDoubt() || tile.xmNo.isEmpty() || refusedLocked()) return;
    if (!linesMayChange()) return;
    const int found = findLine(m_bill.lines, tile.xmNo);
    if (found >= 0 && ui::message(QStringLiteral("改项目已经存在 是否确认要 增加！"), kBox, ui::Icon::Question,
                                  ui::Buttons::YesNo) == ui::Answer::No)
        return;
    const QList<Line> before = m_bill.lines;
    const int row = found >= 0 ? found : addTile(m_bill.lines, tile, ckb_zk->isChecked(), m_percent);
    if (found >= 0) m_bill.lines[found].num += Fixed(1);
    if (lineBeyondColumns(m_bill.lines) >= 0) {
        // One more, or one more line, would leave the bill beyond its columns.
        m_bill.lines = before;
        ui::message(pos::kBillFull, kBox, ui::Icon::Warning);
        return;
    }
    if (found >= 0) {
        quantityChanged();
        AdvstGrid1->setCurrent(found, "num");
        return;
    }
    m_dirty = true;
    AdvstGrid1->linesChanged();
    showTotals();
    AdvstGrid1->setCurrent(row, "num");
}

bool TfrmVip_jzPos::discountPending() const { return discountPercent(Edt_zdiscount->text()) != std::optional(m_percent); }

bool TfrmVip_jzPos::takePercent()
{
    const std::optional<Fixed> p = discountPercent(Edt_zdiscount->text());
    if (!p) {
        ui::message(QStringLiteral("折扣必须是0到100之间的数！"), kBox, ui::Icon::Warning);
        Edt_zdiscount->setText(m_percent.format("0.##"));
        Edt_zdiscount->selectAll();
        return false;
    }
    m_percent = *p;
    return true;
}

bool TfrmVip_jzPos::ApplyTotalDiscount()
{
    if (audited() || m_doubted) return true;
    const QList<Line> before = m_bill.lines;
    applyTotalDiscount(m_bill.lines, PageControl1->pages(), ckb_zk->isChecked(), m_percent);
    const bool fits = lineBeyondColumns(m_bill.lines) < 0;
    // The prices put back would leave the bill beyond its columns: the lines keep theirs.
    if (!fits) m_bill.lines = before;
    AdvstGrid1->linesChanged();
    showTotals();
    if (!fits) ui::message(pos::kBillFull, kBox, ui::Icon::Warning);
    return fits;
}

// ---- hold, cancel, un-audit ----

void TfrmVip_jzPos::HoldBill()
{
    if (locked()) return;
    if (!holdConfirmed(currentTotals().qty.isZero())) return;
    if (!cardAsShown() || !checkBill()) return;
    if (!run([this] { return saveBill(m_bill); })) {
        showBill();
        return;
    }
    NewBill();
}

void TfrmVip_jzPos::CancelHeld()
{
    if (audited() || m_bill.lsh.trimmed().isEmpty()) return;
    if (!cancelConfirmed()) return;
    const QString lsh = m_bill.lsh.trimmed();
    if (!run([&] { return deleteBill(lsh); })) return;
    sayCancelled();
    NewBill();
}

void TfrmVip_jzPos::UnAudit()
{
    if (!mayUnAudit(isAdmin())) return;
    const QString lsh = m_bill.lsh.trimmed();
    if (lsh.isEmpty()) return;
    if (!unAuditConfirmed(kBox)) return;
    if (!run([&] { return unAuditBill(lsh); })) return;
    sayUnAudited();
    NewBill();
}

void TfrmVip_jzPos::PickList()
{
    if (!core::isRegistered("TfrmVip_jzQPos") || !linesMayChange()) return;
    const QString lsh = TfrmVip_jzQPos::pickBill(this).trimmed();
    if (lsh.isEmpty() || !mayDropBill()) return;
    EditMode = kBrowse;
    setBrowse(true);
    clearDocument();
    LoadBill(lsh);
}
