/*
 * Holds what the card status windows share: a read-only card panel above the card's log, and one
 * routine that carries out an action on the card shown. A derived window looks the card up and
 * passes the record to showCard, which also keeps the day of the look-up. runAction then takes its
 * input from the panel and that day, so showCard has to come first. After a success the window is
 * emptied for the next card.
 */
#include "vip/CardStatusForm.h"
#include "vip/CardPanel.h"
#include "vip/VipCards.h"
#include "families/frame/FormFrame.h"
#include "core/Session.h"
#include "core/WindowHost.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ResultGrid.h"
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

TCardStatusForm::TCardStatusForm(const QString& caption, QWidget* parent) : QWidget(parent)
{
    setWindowTitle(caption);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = addFormFrame(this, lay, caption).ToolBar1;
    m_body = new QHBoxLayout;
    lay->addLayout(m_body, 1);
    auto* right = new QVBoxLayout;
    m_body->addLayout(right, 3);
    const core::Session& s = core::session();
    Panel = new CardPanel(CardPanel::Mode::View,
                          s.Switches.CashDeskLabel.isEmpty() ? QStringLiteral("收银台：") : s.Switches.CashDeskLabel, this);
    right->addWidget(Panel, 3);
    DBGridEh1 = new ResultGrid(this);
    DBGridEh1->setObjectName("DBGridEh1");
    DBGridEh1->setFooterVisible(true);
    DBGridEh1->setColumns({{.field = "Card_id", .title = QStringLiteral("卡号"), .width = 110, .footer = GridColumn::Count},
                           {.field = "OperTime", .title = QStringLiteral("日期"), .kind = GridColumn::Date, .width = 90},
                           {.field = "OperStypename", .title = QStringLiteral("操作日志"), .width = 80},
                           {.field = "man_na", .title = QStringLiteral("操作员"), .width = 80},
                           {.field = "mandate", .title = QStringLiteral("操作时间"), .width = 140},
                           {.field = "OperCountername", .title = QStringLiteral("操作地"), .width = 120}});
    right->addWidget(DBGridEh1, 2);
    Panel->Edt_fkd->setText(vip::cards::operatorSite());
}

void TCardStatusForm::showCard(const QSqlRecord& card)
{
    // Emptied first so that no value of the card before can remain.
    Panel->clearCard();
    Panel->fill(card);
    m_operTime = db::toDateTime(card.value("nowDt")).date().toString(QStringLiteral("yyyy-MM-dd"));
    // Takes the number from the panel, so fill must have run by now.
    const db::Stmt log = vip::cards::logOf(Panel->Edt_cardid->text());
    DBGridEh1->load(log.sql, log.params);
}

// The panel's own clearCard leaves the looked-up number, so it is cleared here; the operation site
// stays for the next card.
void TCardStatusForm::clearCard()
{
    Panel->clearCard();
    Panel->Edt_kh->clear();
    DBGridEh1->clearRows();
    m_operTime.clear();
}

bool TCardStatusForm::runAction(proc::CardAction a)
{
    // The number comes from the card shown, not from the look-up box, whose text may have been
    // changed since.
    const QString card = Panel->Edt_cardid->text().trimmed();
    if (card.isEmpty()) {
        ui::warn(QStringLiteral("请输入卡号"), QStringLiteral("提示框"));
        Panel->Edt_kh->setFocus();
        return false;
    }
    vip::cards::ActionResult r;
    // A database error and a refusal both return false before anything is cleared, so the card
    // stays on screen for another try.
    try {
        r = vip::cards::act(a, card, Panel->Edt_cdno->text(), Panel->siteCode(), Panel->siteName(), m_operTime);
    } catch (const db::DbError& e) {
        ui::error(e.message(), QStringLiteral("提示框"));
        return false;
    }
    if (!r.done) {
        ui::warn(r.message, r.caption);
        return false;
    }
    ui::info(r.message, r.caption);
    // Virtual, so a derived window can empty its own parts as well.
    clearCard();
    Panel->Edt_kh->setFocus();
    return true;
}

void TCardStatusForm::closeEvent(QCloseEvent* e)
{
    e->accept();
    // There may be no host, and then the window just closes.
    if (core::WindowHost* host = core::host()) host->childClosing(this);
}
