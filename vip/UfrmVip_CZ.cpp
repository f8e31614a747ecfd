#include "vip/UfrmVip_CZ.h"
#include "vip/CardPanel.h"
#include "vip/CardWindows.h"
#include "vip/VipCards.h"
#include "vip/VipRecharge.h"
#include "vip/UfrmImPort_VipCz.h"
#include "families/frame/FormFrame.h"
#include "families/frame/FrameRights.h"
#include "core/InDoubt.h"
#include "core/Session.h"
#include "core/WindowHost.h"
#include "core/WindowRegistry.h"
#include "platform/office/ExcelExport.h"
#include "platform/ui/EntryGate.h"
#include "platform/ui/GridKeys.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ResultGrid.h"
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTime>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kCaption = QStringLiteral("VIP充值");
const QString kBox = QStringLiteral("提示框");

// One for the program: a recharge whose outcome stayed unknown is asked for before the next
// recharge is written, in whichever recharge window it is made.
db::Attempt& rechargeAttempt()
{
    static db::Attempt a;
    return a;
}

QString rechargeNumber(const QString& key) { return core::doubt::numberIn("Vip_Cz", key); }
}

TfrmVip_CZ::TfrmVip_CZ(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmVip_CZ");
    setWindowTitle(kCaption);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    QToolBar* bar = addFormFrame(this, lay, kCaption).ToolBar1;
    using vip::cardwin::addButton;
    connect(addButton(bar, "SpeedButtonAdd", QStringLiteral("充值")), &QToolButton::clicked, this,
            &TfrmVip_CZ::SpeedButtonAddClick);
    connect(addButton(bar, "ToolButton1", QStringLiteral("明细")), &QToolButton::clicked, this,
            &TfrmVip_CZ::ToolButton1Click);
    QToolButton* print = addButton(bar, "ToolButton2", QStringLiteral("打印"));
    connect(print, &QToolButton::clicked, this, &TfrmVip_CZ::ToolButton2Click);
    QToolButton* toExcel = addButton(bar, "ToolButton3", QStringLiteral("导出"));
    connect(toExcel, &QToolButton::clicked, this, &TfrmVip_CZ::ToolButton3Click);
    // The batch recharge from a sheet drops down from the export, as in the member data; it
    // moves money as the recharge does.
    vip::cardwin::addImport(this, toExcel, 1, [this] { TfrmImPort_VipCz::RechargeBatch(this); });
    // The recharge itself is SpeedButtonAdd (增加); reprint and export need the print right.
    windowRights(this)->bind(print, 6);
    connect(addButton(bar, "SpeedButtonExit", QStringLiteral(" 退出 ")), &QToolButton::clicked, this,
            [this] { exitForm(this); });

    const core::Session& s = core::session();
    Panel = new CardPanel(CardPanel::Mode::View,
                          s.Switches.CashDeskLabel.isEmpty() ? QStringLiteral("收银台：") : s.Switches.CashDeskLabel, this);
    lay->addWidget(Panel, 3);
    // The panel's group takes the recharge's inputs: card, pay method, amounts and site.
    Edt_kah = Panel->Edt_kh;
    Edt_kah->setObjectName("Edt_kah");
    EdtDept_no = Panel->Edt_fkd;
    EdtDept_no->setObjectName("EdtDept_no");
    EdtDept_name = Panel->Edt_fkdna;
    EdtDept_name->setObjectName("EdtDept_name");
    for (QLabel* l : Panel->GroupBox1->findChildren<QLabel*>())
        if (l->text() == QStringLiteral("操作地：")) l->setText(QStringLiteral("充值地："));
    DBlcPayno = new QComboBox(Panel->GroupBox1);
    DBlcPayno->setObjectName("DBlcPayno");
    DBlcPayno->addItem(QString(), QString());
    for (const vip::recharge::PayMethod& m : vip::recharge::payMethods())
        DBlcPayno->addItem(m.code + "  " + m.name, m.code);
    Edt_payna = new QLineEdit(Panel->GroupBox1);
    Edt_payna->setObjectName("Edt_payna");
    Edt_payna->setReadOnly(true);
    Edt_addje = new QLineEdit(Panel->GroupBox1);
    Edt_addje->setObjectName("Edt_addje");
    Edt_zsje = new QLineEdit(Panel->GroupBox1);
    Edt_zsje->setObjectName("Edt_zsje");
    for (QLineEdit* e : {Edt_addje, Edt_zsje}) ui::installKeyFilter(e, 4, false, true);
    auto* g = static_cast<QHBoxLayout*>(Panel->GroupBox1->layout());
    int at = g->indexOf(Edt_kah) + 1;
    const auto put = [&](QWidget* w, int stretch) { g->insertWidget(at++, w, stretch); };
    put(new QLabel(QStringLiteral("结算方式："), Panel->GroupBox1), 0);
    put(DBlcPayno, 1);
    put(Edt_payna, 1);
    put(new QLabel(QStringLiteral("充值金额："), Panel->GroupBox1), 0);
    put(Edt_addje, 1);
    put(new QLabel(QStringLiteral("赠送金额："), Panel->GroupBox1), 0);
    put(Edt_zsje, 1);
    for (QWidget* w : {static_cast<QWidget*>(DBlcPayno), static_cast<QWidget*>(Edt_addje),
                       static_cast<QWidget*>(Edt_zsje)})
        w->installEventFilter(this);
    setTabOrder(Edt_kah, DBlcPayno);
    setTabOrder(DBlcPayno, Edt_addje);
    setTabOrder(Edt_addje, Edt_zsje);
    setTabOrder(Edt_zsje, EdtDept_no);

    auto* history = new QGroupBox(QStringLiteral("充值记录明细"), this);
    auto* hl = new QVBoxLayout(history);
    DBGridEh1 = new ResultGrid(history);
    DBGridEh1->setObjectName("DBGridEh1");
    DBGridEh1->setFooterVisible(true);
    DBGridEh1->setColumns(
        {{.field = "Card_id", .title = QStringLiteral("卡号"), .width = 110, .footer = GridColumn::Count},
         {.field = "OperTime", .title = QStringLiteral("充值日期"), .kind = GridColumn::Date, .width = 90},
         {.field = "Pay_na", .title = QStringLiteral("结算方式"), .width = 90},
         {.field = "Add_je", .title = QStringLiteral("充值金额"), .kind = GridColumn::Number, .format = "#.##",
          .width = 90, .footer = GridColumn::Sum},
         {.field = "ZSje", .title = QStringLiteral("赠送金额"), .kind = GridColumn::Number, .format = "#.##",
          .width = 90, .footer = GridColumn::Sum},
         {.field = "man_na", .title = QStringLiteral("操作员"), .width = 80},
         {.field = "mandate", .title = QStringLiteral("操作日期"), .kind = GridColumn::DateTime, .width = 140},
         {.field = "OperCountername", .title = QStringLiteral("操作柜台"), .width = 120}});
    hl->addWidget(DBGridEh1);
    lay->addWidget(history, 2);

    connect(Panel, &CardPanel::lookupRequested, this, &TfrmVip_CZ::LookUp);
    // The card shown is the card the money goes to: the number changed (typed, pasted, picked)
    // takes the card read before off the panel, and 充值 reads the number again.
    connect(Edt_kah, &QLineEdit::textChanged, this, [this] {
        m_cardEdited = true;
        if (Panel->Edt_cardid->text().isEmpty()) return;
        clearPanel();
        DBGridEh1->clearRows();
        m_operTime.clear();
    });
    // A picked card is only put in: Enter reads it.
    connect(Panel, &CardPanel::cardDoubleClicked, this, [this] { vip::cardwin::pickCard(this, Edt_kah); });
    connect(Panel, &CardPanel::siteDoubleClicked, this,
            [this] { vip::cardwin::pickSite(this, QStringLiteral("123"), EdtDept_no); });
    connect(DBlcPayno, &QComboBox::currentIndexChanged, this,
            [this] { Edt_payna->setText(vip::recharge::payName(DBlcPayno->currentData().toString())); });

    showOperator();
    EdtDept_no->setText(vip::cards::operatorSite());
    Edt_kah->setFocus();
}

void TfrmVip_CZ::showOperator()
{
    const TCurrUser& op = core::session().CurrUser;
    Panel->Edt_man->setText(op.Emp_Code);
    Panel->Edt_manna->setText(op.Emp_Name);
}

void TfrmVip_CZ::LookUp()
{
    if (m_doubted) {
        core::doubt::sayLocked(QStringLiteral("请按“充值”再试一次，或关闭窗口先查明。"));
        return;
    }
    const QString id = Edt_kah->text().trimmed();
    m_cardEdited = false;
    if (id.isEmpty()) {
        ui::warn(QStringLiteral("请输入卡号"), kBox);
        return;
    }
    const auto card = vip::recharge::card(id);
    const bool refused = !card || vip::cards::expired(*card);
    // A refused read takes the card shown before off the panel too: the money must not go to it.
    clearPanel();
    DBGridEh1->clearRows();
    m_operTime.clear();
    if (refused) {
        ui::warn(card ? QStringLiteral("卡有效日期已过！") : QStringLiteral("卡不存在或者已失效！"), kBox);
        return;
    }
    Panel->fill(*card);
    m_operTime = vip::recharge::businessDay(*card);
    ToolButton1Click();
    DBlcPayno->setFocus();
}

void TfrmVip_CZ::SpeedButtonAddClick()
{
    using namespace vip::recharge;
    if (m_doubted) {
        recharge(*m_doubted);
        return;
    }
    // The amount still being typed is taken or refused first, active window or not.
    if (!ui::endOpenEntry(this)) return;
    if (m_cardEdited && !Edt_kah->text().trimmed().isEmpty()) {
        LookUp();
        if (Panel->Edt_cardid->text().trimmed().isEmpty()) return;
    }
    const QString card = Panel->Edt_cardid->text().trimmed();
    if (const auto r = check({.cardId = card, .payName = Edt_payna->text(), .amount = Edt_addje->text(),
                              .siteName = EdtDept_name->text(), .gift = Edt_zsje->text()})) {
        ui::warn(r->message, r->caption);
        QWidget* focus[] = {Edt_kah, DBlcPayno, Edt_addje, EdtDept_no, Edt_zsje};
        focus[r->field]->setFocus();
        return;
    }
    const TCurrUser& op = core::session().CurrUser;
    const Recharge r{.cardId = card,
                     .cdNo = Panel->Edt_cdno->text(),
                     .site = EdtDept_no->text(),
                     .siteName = EdtDept_name->text(),
                     .operTime = m_operTime,
                     .payNo = DBlcPayno->currentData().toString(),
                     .payName = Edt_payna->text(),
                     .amount = amountOf(Edt_addje->text()),
                     .gift = amountOf(Edt_zsje->text()),
                     .man = op.Emp_Code,
                     .manName = op.Emp_Name};
    recharge(r);
}

void TfrmVip_CZ::recharge(const vip::recharge::Recharge& r)
{
    using namespace vip::recharge;
    db::Attempt& attempt = rechargeAttempt();
    const bool retried = m_doubted.has_value();
    Saved saved;
    try {
        if (attempt.inDoubt() && !retried) {
            const bool another = core::doubt::beforeWritingAnother(attempt, rechargeNumber);
            // Its outcome is known now: the till's note of it goes.
            core::doubt::forgetDoubted(kDoubtNote);
            if (!another) return;
        }
        saved = save(r, attempt);
    } catch (const db::DbError& e) {
        if (e.kind() == db::DbError::OutcomeUnknown && attempt.inDoubt() && !retried) setDoubted(r);
        ui::error(e.message(), kBox);
        return;
    }
    if (retried) {
        setDoubted(std::nullopt);
        if (saved.outcome == Outcome::Done) ui::info(saved.lsh + QStringLiteral(" 已经保存"), kBox);
    }
    // Said where it was found: nothing more to say or print.
    if (saved.outcome == Outcome::SavedBefore) return;
    if (saved.outcome != Outcome::Done) {
        const core::Refusal why = refusal(saved.outcome);
        ui::warn(why.message, why.caption);
        return;
    }
    const TCurrUser& op = core::session().CurrUser;
    const Printed p = printTicket({.cardId = r.cardId,
                                   .memberName = Panel->Edt_cdname->text(),
                                   .category = Panel->Edt_lbna->text(),
                                   .amount = r.amount,
                                   .gift = r.gift,
                                   .date = saved.mandate,
                                   .cashier = op.Emp_Name,
                                   .clock = QTime::currentTime().toString(QStringLiteral("hh:mm"))});
    if (p.failed) ui::error(p.message, kBox);
    else if (!p.message.isEmpty()) ui::info(p.message, kBox);
    ui::info(QStringLiteral("充值成功！"), kBox);
    // The money is on the card whatever the printer did: a second press must not add it again.
    clearCard();
    Edt_kah->setFocus();
}

void TfrmVip_CZ::setDoubted(std::optional<vip::recharge::Recharge> r)
{
    m_doubted = std::move(r);
    const bool locked = m_doubted.has_value();
    for (QLineEdit* e : {Edt_kah, Edt_addje, Edt_zsje, EdtDept_no}) e->setReadOnly(locked);
    DBlcPayno->setEnabled(!locked);
}

void TfrmVip_CZ::clearPanel()
{
    // The panel empties every box it holds; the recharge's own inputs in its group stay.
    const QString pay = Edt_payna->text(), amount = Edt_addje->text(), gift = Edt_zsje->text();
    Panel->clearCard();
    Edt_payna->setText(pay);
    Edt_addje->setText(amount);
    Edt_zsje->setText(gift);
}

void TfrmVip_CZ::clearCard()
{
    clearPanel();
    Edt_kah->clear();
    Edt_addje->clear();
    Edt_zsje->clear();
    DBGridEh1->clearRows();
    showOperator();
}

void TfrmVip_CZ::ToolButton1Click()
{
    const QString card = Panel->Edt_cardid->text().trimmed();
    if (card.isEmpty()) return;
    const db::Stmt h = vip::recharge::history(card);
    DBGridEh1->load(h.sql, h.params);
}

void TfrmVip_CZ::ToolButton2Click()
{
    const QString card = Panel->Edt_cardid->text().trimmed();
    const int row = DBGridEh1->currentRow();
    if (card.isEmpty() || DBGridEh1->rowCount() == 0 || row < 0) return;
    const vip::recharge::Printed p = vip::recharge::printTicket(
        {.reprint = true,
         .cardId = db::text(DBGridEh1->value(row, "Card_id")),
         .memberName = Panel->Edt_cdname->text(),
         .category = Panel->Edt_lbna->text(),
         .amount = Fixed::fromVariant(DBGridEh1->value(row, "Add_je")),
         .gift = Fixed::fromVariant(DBGridEh1->value(row, "ZSje")),
         .date = db::toDateTime(DBGridEh1->value(row, "mandate")),
         .cashier = db::text(DBGridEh1->value(row, "man_na")),
         .clock = QTime::currentTime().toString(QStringLiteral("hh:mm"))});
    if (p.failed) ui::error(p.message, kBox);
    else if (!p.message.isEmpty()) ui::info(p.message, kBox);
}

void TfrmVip_CZ::ToolButton3Click()
{
    if (!vip::cardwin::mayExport(this, findChild<QToolButton*>("ToolButton3")) || DBGridEh1->rowCount() == 0) return;
    DBGridToExcel(DBGridEh1, kCaption, 3);
}

bool TfrmVip_CZ::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Pay method, amount, gift, then the site.
            QWidget* next = o == DBlcPayno ? static_cast<QWidget*>(Edt_addje)
                          : o == Edt_addje ? static_cast<QWidget*>(Edt_zsje)
                                           : static_cast<QWidget*>(EdtDept_no);
            next->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void TfrmVip_CZ::closeEvent(QCloseEvent* e)
{
    if (m_doubted) {
        const core::doubt::Leaving l = core::doubt::beforeDropping(rechargeAttempt(), rechargeNumber);
        if (l.asked.learned != db::Learned::Unknown) setDoubted(std::nullopt);
        if (!l.go) {
            e->ignore();
            return;
        }
    }
    e->accept();
    if (core::WindowHost* host = core::host()) host->childClosing(this);
}

QR_REGISTER_WINDOW(TfrmVip_CZ, Mdi);
