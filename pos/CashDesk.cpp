#include "pos/CashDesk.h"
#include "platform/ui/EventOrder.h"
#include "platform/ui/Later.h"
#include "core/InDoubt.h"
#include "core/Session.h"
#include "core/powerCK.h"
#include "platform/db/Paths.h"
#include "platform/ui/EntryGate.h"
#include "platform/ui/GridKeys.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ReadOnlyBox.h"
#include "pos/PosWidgets.h"
#include "pos/UFrmPosLockS.h"
#include "pos/CheckoutBill.h"
#include "pos/RetailBill.h"
#include "pos/RetailReceipt.h"
#include "pos/UFrmVip_JZ_Zfjs.h"
#include "pos/UfrmVip_Jz_Gz.h"
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QUrl>
#include <algorithm>

const QString CashDesk::kBrowse = QStringLiteral("浏览");
const QString CashDesk::kAdd = QStringLiteral("增加");
const QString CashDesk::kEdit = QStringLiteral("修改");

namespace {

const QString kBox = QStringLiteral("提示框");

// Both desks' bills keep the settlement in fields of the same names.
template <class Bill>
void paid(Bill& b, const TFrmVip_JZ_Zfjs& dlg, const pos::settle::Settled& done)
{
    b.renCi = std::max(1, dlg.persons());
    b.gzNo.clear();
    b.gzName.clear();
    b.gzQljqk = b.gzLjqk = Fixed();
    b.tenders = done.tenders;
    b.settlement = done.settlement;
    b.xfjf = done.xfjf;
}

template <class Bill>
bool onAccount(QWidget* parent, Bill& b, Fixed due, const QString& personsFlag, bool& printWanted)
{
    TfrmVip_Jz_Gz dlg(parent);
    dlg.PersonsFlag = personsFlag;
    dlg.setPersons(std::max(1, b.renCi));
    dlg.setAmountDue(due);
    ui::execDialog(&dlg);
    if (!dlg.Picked) return false;
    const pos::settle::Settled done = pos::settle::onAccount(due);
    b.tenders = done.tenders;
    b.settlement = done.settlement;
    b.xfjf = done.xfjf;
    b.gzQljqk = dlg.debtBefore();
    b.gzLjqk = dlg.debtAfter();
    b.gzNo = dlg.Edt_gzno->text().trimmed();
    b.gzName = dlg.Edt_gzname->text().trimmed();
    b.renCi = std::max(1, dlg.persons());
    printWanted = dlg.PrintMark == QLatin1String("F8");
    return true;
}

}

CashDesk::CashDesk(const CashDeskKind& kind, QWidget* parent) : QDialog(parent), m_kind(kind)
{
    setObjectName(kind.form);
    setWindowTitle(kind.caption);
    // Each try of a bill is written down before it goes out: a desk killed while it waits for
    // the answer asks for it at the next start.
    m_attempt.setLog(core::doubt::deskLog(kind.billTable, [this] { return billNumber(); },
                                          [this] { return billContent(); }, [this] { return billSite(); },
                                          [this] { return billPaid(); }));
}

CashDesk::~CashDesk() { ui::stopFiltering(this); }

void CashDesk::releaseGrid()
{
    ui::stopFiltering(this);
    AdvstGrid1->disconnect(this);
    // A desk deleted while its discount box has the focus: the box loses it as the window goes,
    // and its handlers must not run on the part of the desk already gone.
    if (Edt_zdiscount) Edt_zdiscount->disconnect(this);
    // Dropping the lines moves the current cell: the desk must not look up that cell's goods
    // (with the server away that would leave a box behind the closed desk).
    if (AdvstGrid1->selectionModel()) AdvstGrid1->selectionModel()->disconnect(this);
    AdvstGrid1->dropTypedLines();
}

bool CashDesk::event(QEvent* e)
{
    try {
        return QDialog::event(e);
    } catch (const db::DbError& err) {
        if (!saySavedBillOn(err)) ui::message(err.message(), kBox, ui::Icon::Error);
        if (e->type() == QEvent::Show)
            ui::later(this, [this] { QDialog::done(QDialog::Rejected); });
        return true;
    }
}

// ---- keys ----

bool CashDesk::eventFilter(QObject* o, QEvent* e)
{
    bool handled = true;   // an action ended by a database error took its key
    pos::widgets::guarded([&] {
        try {
            handled = changeRefused(o, e) || filterEvent(o, e);
        } catch (const db::DbError& err) {
            if (!saySavedBillOn(err)) throw;
            handled = true;
        }
    });
    return handled;
}

bool CashDesk::saySavedBillOn(const db::DbError& e) const
{
    if (m_savedNumber.isEmpty()) return false;
    const bool lost = e.kind() == db::DbError::Connection || e.kind() == db::DbError::OutcomeUnknown;
    // The receipt asked for at the settlement is read back from the server before it is printed.
    const QString receipt = m_printWanted ? QStringLiteral("小票没有打印：连接恢复后按Ctrl+P补打。") : QString();
    ui::message(m_savedNumber + QStringLiteral(" 已经保存。") +
                    (lost ? QStringLiteral("与数据库的连接已断开，下一张单据还没有准备好：请等连接恢复后按F5开始下一张。")
                          : QStringLiteral("下一张单据还没有准备好：请稍后按F5开始下一张。")) +
                    receipt,
                kBox, ui::Icon::Warning);
    return true;
}

Qt::KeyboardModifiers CashDesk::actionMods(Qt::KeyboardModifiers mods)
{
    return mods & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
}

bool CashDesk::pressKey(int key, Qt::KeyboardModifiers mods)
{
    mods = actionMods(mods);
    for (const DeskKey& k : m_keys) {
        if (k.key != key || k.mods != mods) continue;
        if (changesTheBill(key, mods) && refusedSaved()) return true;
        if (k.commits && !commitTyped()) return true;
        return k.run();
    }
    return false;
}

bool CashDesk::commitTyped()
{
    if (!linesMayChange()) return false;
    if (Edt_zdiscount->isReadOnly() || !discountPending()) return true;
    // The box judges it as at Enter; the desk takes what passes.
    m_discountTaken = false;
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(Edt_zdiscount, &enter);
    return m_discountTaken;
}

bool CashDesk::linesMayChange()
{
    // The entry open in the desk, where its own focus is (the desk need not be active: a key
    // button clicked while another window has the keyboard), then a cell left open elsewhere.
    return ui::endOpenEntry(this) && AdvstGrid1->commitOpenEditor();
}

void CashDesk::cardBox(std::function<void()> typed)
{
    ui::installCodeFilter(Edt_Card_id, QStringLiteral("-"), 30);
    connect(Edt_Card_id, &QLineEdit::textEdited, this, [this, typed] {
        if (!Edt_Card_id->isReadOnly()) typed();
    });
}

bool CashDesk::cardAsShown()
{
    const auto shown = [this] {
        const QString typed = Edt_Card_id->text().trimmed();
        return typed.isEmpty() || (m_card.loaded() && m_card.cardId.trimmed().compare(typed, Qt::CaseInsensitive) == 0);
    };
    if (shown()) return true;
    CardEnter();
    if (shown()) return true;
    Edt_Card_id->setFocus();
    Edt_Card_id->selectAll();
    return false;
}

// ---- the bill on screen ----

bool CashDesk::mayDropBill()
{
    if (m_doubted) return dropDoubted();
    if (!m_savedNumber.isEmpty() || audited() || EditMode == kBrowse) return true;
    // A figure still open in a cell is a change too: taken (or refused, and the bill stays) first,
    // so that the bill asked about is the one the screen shows.
    if (!AdvstGrid1->commitOpenEditor()) return false;
    const bool discountTyped = !Edt_zdiscount->isReadOnly() && discountPending();
    if ((!m_dirty && !discountTyped) || !hasItemLines()) return true;
    return ui::message(QStringLiteral("当前单据尚未保存,确定放弃吗？"), QStringLiteral("询问框"), ui::Icon::Question,
                       ui::Buttons::YesNo) == ui::Answer::Yes;
}

QString CashDesk::siteForNewBill(const QStringList& allowed) const
{
    for (const QString& s : allowed)
        if (!m_chosenSite.isEmpty() && s.trimmed().compare(m_chosenSite, Qt::CaseInsensitive) == 0) return s.trimmed();
    return allowed.isEmpty() ? QString() : allowed.first().trimmed();
}

// ---- the attempt in doubt ----

bool CashDesk::doubtKey(int key, Qt::KeyboardModifiers mods)
{
    // Control, Alt or Shift pressed on its own is the start of a key, not an action.
    if (key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Shift || key == Qt::Key_Meta) return false;
    mods = actionMods(mods);
    if (mods == Qt::NoModifier) {
        switch (key) {
        case Qt::Key_F2:
        case Qt::Key_F3:
        case Qt::Key_F8:
            // The retry of what was tried, the bill as it was.
            retryDoubted();
            return true;
        case Qt::Key_F5:
        case Qt::Key_F6:
        case Qt::Key_Escape: return false;
        case Qt::Key_Delete:
            core::doubt::sayLocked();
            return true;
        default: break;
        }
    }
    const bool action =
        (key >= Qt::Key_F1 && key <= Qt::Key_F12) || (mods != Qt::NoModifier && mods != Qt::ShiftModifier);
    if (!action) return false;
    core::doubt::sayLocked();
    return true;
}

QString CashDesk::doubtedNumber(const QString& key) const { return core::doubt::numberIn(m_kind.billTable, key); }

core::doubt::DoubtedBill CashDesk::billTried() const
{
    // The desk's own note of it, with the time it was settled; the screen when none was kept.
    if (const auto kept = core::doubt::doubted(m_kind.billTable); kept && kept->key == m_attempt.key()) return *kept;
    return {.key = m_attempt.key(), .number = billNumber(), .content = billContent(), .site = billSite(), .paid = billPaid()};
}

bool CashDesk::dropDoubted()
{
    const core::doubt::DoubtedBill tried = billTried();
    bool again = false;
    const core::doubt::Leaving l = core::doubt::beforeDropping(
        m_attempt, [this](const QString& key) { return doubtedNumber(key); },
        [&] {
            again = core::doubt::foundUnsaved(m_kind.billTable, tried, core::doubt::OnScreen::AsTried);
            return !again;
        });
    const db::Learned learned = l.asked.learned;
    if (learned == db::Learned::Done) doubtedSaved(l.asked.number);
    if (learned != db::Learned::Unknown) core::doubt::forgetDoubted(m_kind.billTable);
    // Saved again as it was tried, tenders and all; the desk goes on from there.
    if (again) {
        retryDoubted();
        return false;
    }
    if (learned != db::Learned::Unknown || l.go) {
        // Dropped with the outcome unknown, the bill stays kept beyond the window: the desk's
        // next bill, in this window or another, asks for it first.
        if (learned == db::Learned::Unknown) m_attempt.renew();
        if (l.go) m_dirty = false;
        endDoubt();
    }
    return l.go;
}

void CashDesk::doubtSettled()
{
    core::doubt::forgetDoubted(m_kind.billTable);
    endDoubt();
}

QString CashDesk::contentOf(QList<std::pair<QString, Fixed>> lines, Fixed due)
{
    std::sort(lines.begin(), lines.end());
    QStringList parts;
    for (const auto& [code, quantity] : lines) parts << code.trimmed().toUpper() + "×" + quantity.format("0.####");
    return parts.join(' ') + " = " + due.format("0.00");
}

bool CashDesk::mayWriteAnother()
{
    return m_doubted || core::doubt::beforeNextBill(m_kind.billTable, billContent());
}

bool CashDesk::refusedInDoubt() const
{
    if (refusedSaved()) return true;
    if (m_doubted) core::doubt::sayLocked();
    return m_doubted;
}

QString CashDesk::auditedWords() { return QStringLiteral("该单据已经审核, 不能修改"); }

QString CashDesk::lockedWhy() const
{
    if (!m_savedNumber.isEmpty()) return m_savedNumber + QStringLiteral(" 已经保存，不能再改动：请按F5开始下一张。");
    if (m_doubted) return core::doubt::lockedWords();
    if (audited()) return auditedWords();
    return {};
}

void CashDesk::entryBoxesSayWhy()
{
    for (QLineEdit* box : entryBoxes()) ui::scanBox(box, [this] { return lockedWhy(); });
}

void CashDesk::billSaved(const QString& number)
{
    m_savedNumber = number.trimmed();
    for (QLineEdit* box : entryBoxes())
        if (!box->isReadOnly() && !m_heldBySave.contains(box)) {
            box->setReadOnly(true);
            m_heldBySave.append(box);
        }
}

void CashDesk::leaveSavedBill()
{
    m_savedNumber.clear();
    for (const QPointer<QLineEdit>& box : std::as_const(m_heldBySave))
        if (box) box->setReadOnly(false);
    m_heldBySave.clear();
}

bool CashDesk::changesTheBill(int key, Qt::KeyboardModifiers mods)
{
    if (mods == Qt::ControlModifier) return key == Qt::Key_Q;
    if (mods != Qt::NoModifier) return false;
    switch (key) {
    case Qt::Key_F1:
    case Qt::Key_F2:
    case Qt::Key_F3:
    case Qt::Key_F4:
    case Qt::Key_F8:
    case Qt::Key_F10: return true;
    default: return false;
    }
}

bool CashDesk::refusedSaved() const
{
    if (m_savedNumber.isEmpty()) return false;
    ui::message(lockedWhy(), kBox, ui::Icon::Warning);
    return true;
}

bool CashDesk::refusedLocked() const
{
    if (!locked()) return false;
    if (const QString why = lockedWhy(); !why.isEmpty()) ui::message(why, kBox, ui::Icon::Warning);
    return true;
}

void CashDesk::editsMarkTheBill()
{
    for (QWidget* w : billInputs()) {
        if (auto* box = qobject_cast<QLineEdit*>(w)) connect(box, &QLineEdit::textEdited, this, [this] { markChanged(); });
        else if (auto* check = qobject_cast<QAbstractButton*>(w))
            connect(check, &QAbstractButton::clicked, this, [this] { markChanged(); });
    }
}

bool CashDesk::editsAnInput(QWidget* w, QEvent* e) const
{
    switch (e->type()) {
    case QEvent::KeyPress: {
        const auto* k = static_cast<QKeyEvent*>(e);
        const auto mods = actionMods(k->modifiers());
        // The desk's own keys answer for themselves (F5 begins the next bill, Esc closes).
        if (std::any_of(m_keys.begin(), m_keys.end(), [&](const DeskKey& d) { return d.key == k->key() && d.mods == mods; }))
            return false;
        // A date box steps its date with the arrow and page keys.
        const bool stepper = qobject_cast<QAbstractSpinBox*>(w) || (w && qobject_cast<QAbstractSpinBox*>(w->parentWidget()));
        if (stepper && (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down || k->key() == Qt::Key_PageUp
                        || k->key() == Qt::Key_PageDown))
            return true;
        const QString t = k->text();
        return (!t.isEmpty() && t.at(0).unicode() >= 32 && t.at(0).unicode() != 127) || k->key() == Qt::Key_Backspace
            || k->key() == Qt::Key_Delete || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter
            || k->key() == Qt::Key_Insert || k->matches(QKeySequence::Paste) || k->matches(QKeySequence::Cut)
            || k->matches(QKeySequence::Undo) || k->matches(QKeySequence::Redo);
    }
    case QEvent::MouseButtonDblClick:
    case QEvent::ContextMenu: return true;
    // A check box changes with a click.
    case QEvent::MouseButtonPress: return qobject_cast<QAbstractButton*>(w) != nullptr;
    // The mouse's paste and a drop are pastes.
    default: return ui::pastesByMouse(e) || ui::dropsText(e);
    }
}

bool CashDesk::changeRefused(QObject* o, QEvent* e)
{
    const QEvent::Type t = e->type();
    if (t != QEvent::KeyPress && t != QEvent::MouseButtonDblClick && t != QEvent::ContextMenu
        && t != QEvent::MouseButtonPress && !ui::pastesByMouse(e) && !ui::dropsText(e))
        return false;
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || w->window() != this) return false;
    const auto within = [w](const QWidget* i) { return i && (i == w || i->isAncestorOf(w)); };
    const QList<QWidget*> inputs = billInputs();
    const bool saved = !m_savedNumber.isEmpty() && std::any_of(inputs.begin(), inputs.end(), within);
    // A bill is sold at one site: its lines are that site's.
    QLineEdit* site = siteBox();
    const bool resited = !saved && within(site) && !site->isReadOnly() && hasItemLines();
    if ((!saved && !resited) || !editsAnInput(w, e)) return false;
    // The site follows its box as it is typed: Enter there changes nothing and goes by unremarked.
    if (within(site) && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) return false;
    }
    const auto say = [this, saved] {
        if (saved) refusedSaved();
        else ui::message(QStringLiteral("当前单据已有明细,不能更换场地：请先结账、挂单或按F5重录。"), kBox, ui::Icon::Warning);
    };
    if (ui::dropsText(e)) return ui::refuseDrop(e, this, say);
    say();
    return true;
}

bool CashDesk::outcomeLost(const db::DbError& e)
{
    if (e.kind() != db::DbError::OutcomeUnknown || !m_attempt.inDoubt()) return false;
    core::doubt::keepDoubted(m_kind.billTable, billTried());
    return true;
}

db::DbError CashDesk::retryError(const db::DbError& e, bool retried) const
{
    if (retried && e.kind() == db::DbError::Connection && m_attempt.inDoubt()) return db::outcomeUnknown(m_attempt);
    return e;
}

void CashDesk::sayRetrySaved(const QString& number) const
{
    ui::message(number.trimmed() + QStringLiteral(" 已经保存"), kBox, ui::Icon::Info);
}

// ---- holding, cancelling, un-auditing ----

bool CashDesk::holdConfirmed(bool noLines) const
{
    if (noLines) {
        ui::message(QStringLiteral("无明细，无法保存！"), QStringLiteral("提示"), ui::Icon::Warning);
        return false;
    }
    return ui::message(QStringLiteral("确定保存？"), QStringLiteral("询问框"), ui::Icon::Question,
                       ui::Buttons::OkCancel) == ui::Answer::Ok;
}

bool CashDesk::cancelConfirmed() const
{
    return ui::message(QStringLiteral("是否确认删除？"), QStringLiteral("提示"), ui::Icon::Question,
                       ui::Buttons::YesNo) == ui::Answer::Yes;
}

void CashDesk::sayCancelled() const { ui::message(QStringLiteral("该单据 删除成功"), kBox, ui::Icon::Info); }

bool CashDesk::mayUnAudit(bool admin) const
{
    if (admin || CheckPower(core::session().CurrUser.Emp_Code, m_kind.form, "NoCheckNo")) return true;
    ui::message(QStringLiteral("您不具备\"反审核\"权限!！"), QStringLiteral("提示"), ui::Icon::Warning);
    return false;
}

bool CashDesk::unAuditConfirmed(const QString& boxCaption) const
{
    return ui::message(QStringLiteral("是否确认要反审核该单据"), boxCaption, ui::Icon::Question, ui::Buttons::YesNo) ==
           ui::Answer::Yes;
}

void CashDesk::sayUnAudited() const { ui::message(QStringLiteral("该单据审核成功"), kBox, ui::Icon::Info); }

void CashDesk::openDrawer() const { pos::settle::openDrawerAfterSale(m_kind.section); }

// ---- the card's funds ----

void CashDesk::takeFunds(pos::settle::Card& to, const pos::settle::Card& from)
{
    to.pwdFlag = from.pwdFlag;
    to.cdState = from.cdState;
    to.balance = from.balance;
    to.points = from.points;
    to.avgJf = from.avgJf;
    to.avgJe = from.avgJe;
    to.avgJeJf = from.avgJeJf;
    to.avgJeJe = from.avgJeJe;
}

void CashDesk::preparePayment(TFrmVip_JZ_Zfjs& dlg, const PaymentLine& line, int persons, Fixed due,
                              const pos::settle::Card& card)
{
    dlg.DrawerFlag = line.drawer;
    dlg.CommName = line.commName;
    dlg.BaudRate = line.baud;
    dlg.setPersons(std::max(1, persons));
    dlg.setAmountDue(due);
    dlg.setCard(card);
    dlg.AvgJf = card.avgJf;
    dlg.AvgJe = card.avgJe;
    dlg.AvgJeJf = card.avgJeJf;
    dlg.AvgJeJe = card.avgJeJe;
    dlg.setPointsEditable(card.cdState == QLatin1String("0"));
}

void CashDesk::takePayment(pos::Bill& bill, const TFrmVip_JZ_Zfjs& dlg, const pos::settle::Settled& done)
{
    paid(bill, dlg, done);
    m_drawerWanted = dlg.DrawerWanted;
    m_printWanted = dlg.PrintMark == QLatin1String("F8");
}

void CashDesk::takePayment(pos::checkout::Bill& bill, const TFrmVip_JZ_Zfjs& dlg, const pos::settle::Settled& done)
{
    paid(bill, dlg, done);
    m_drawerWanted = dlg.DrawerWanted;
    m_printWanted = dlg.PrintMark == QLatin1String("F8");
}

bool CashDesk::askOnAccount(pos::Bill& bill, Fixed due, const QString& personsFlag)
{
    if (!onAccount(this, bill, due, personsFlag, m_printWanted)) return false;
    m_drawerWanted = false;
    return true;
}

bool CashDesk::askOnAccount(pos::checkout::Bill& bill, Fixed due, const QString& personsFlag)
{
    if (!onAccount(this, bill, due, personsFlag, m_printWanted)) return false;
    m_drawerWanted = false;
    return true;
}

// ---- the receipt ----

pos::TicketOptions CashDesk::ticketOptions(const QString& printExcel)
{
    pos::TicketOptions options;
    options.printExcel = printExcel;
    options.look = pos::ticketLook();
    return options;
}

QString CashDesk::printMode(bool preview) { return preview ? QStringLiteral("PreView") : QStringLiteral("PrintOut"); }

// ---- the desk on the screen ----

void CashDesk::paintWhite(QWidget* panel)
{
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, Qt::white);
    panel->setPalette(pal);
}

int CashDesk::savedSize(const QString& key, int floor, int fallback) const
{
    QString v;
    if (FormLayoutValue(m_kind.form, key, v, 0)) return std::max(v.toInt(), floor);
    return fallback;
}

void CashDesk::saveSize(const QString& key, int value) const
{
    QString v = QString::number(value);
    FormLayoutValue(m_kind.form, key, v, 1);
}

void CashDesk::fitOnScreen(int w, int h)
{
    const QRect room = screen() ? screen()->availableGeometry() : QRect(0, 0, 1366, 768);
    resize(std::min(w, room.width()), std::min(h, room.height() - 32));
    pos::widgets::centerOnScreen(this);
}

void CashDesk::openSettingsFile() const
{
    // Any failure is ignored.
    QDesktopServices::openUrl(QUrl::fromLocalFile(paths::inBin(core::session().UserPath.SysDataIni)));
}

void CashDesk::lockScreen()
{
    TFrmPosLockS lock(this);
    ui::execDialog(&lock);
}
