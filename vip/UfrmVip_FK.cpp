#include "vip/UfrmVip_FK.h"
#include "vip/CardPanel.h"
#include "vip/CardWindows.h"
#include "vip/VipCards.h"
#include "vip/VipLb.h"
#include "families/frame/FormFrame.h"
#include "families/frame/FrameRights.h"
#include "core/Session.h"
#include "core/WindowHost.h"
#include "core/WindowRegistry.h"
#include "platform/ui/DateBoxes.h"
#include "platform/ui/Msg.h"
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace cards = vip::cards;

namespace {
// The day of a date box as the card keeps it; empty while the box is empty.
QString dayOf(const QDateEdit* d)
{
    const QDate day = ui::dateOf(d);
    return day.isValid() ? db::dateText(day) : QString();
}
}

TfrmVip_FK::TfrmVip_FK(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmVip_FK");
    setWindowTitle(QStringLiteral("VIP发卡"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    const FormFrame f = addFormFrame(this, lay, windowTitle());
    QToolButton* issue = vip::cardwin::addButton(f.ToolBar1, "SpeedButtonFk", QStringLiteral("开卡"));
    connect(issue, &QToolButton::clicked, this, &TfrmVip_FK::SpeedButtonFkClick);
    windowRights(this)->bind(issue, 1);   // a card issued is a member added
    connect(vip::cardwin::addButton(f.ToolBar1, "SpeedButtonExit", QStringLiteral(" 退出 ")), &QToolButton::clicked,
            this, [this] { exitForm(this); });
    const core::Session& s = core::session();
    Panel = new CardPanel(CardPanel::Mode::Issue,
                          s.Switches.CashDeskLabel.isEmpty() ? QStringLiteral("收银台：") : s.Switches.CashDeskLabel, this);
    lay->addWidget(Panel, 1);
    Panel->Edt_man->setText(s.CurrUser.Emp_Code);
    Panel->Edt_manna->setText(s.CurrUser.Emp_Name);
    Panel->Edt_fkd->setText(cards::operatorSite());
    connect(Panel, &CardPanel::lookupRequested, this, &TfrmVip_FK::LookUp);
    connect(Panel, &CardPanel::siteDoubleClicked, this,
            [this] { vip::cardwin::pickSite(this, QStringLiteral("123"), Panel->Edt_fkd); });
    Panel->Edt_kh->setFocus();
}

void TfrmVip_FK::LookUp()
{
    const QString id = Panel->Edt_kh->text().trimmed();
    if (id.isEmpty()) {
        ui::warn(QStringLiteral("请输入卡号"), QStringLiteral("提示框"));
        return;
    }
    const auto card = cards::issuable(id);
    if (!card) {
        ui::warn(QStringLiteral("卡不存在 或者 已开卡！"), QStringLiteral("提示框"));
        return;
    }
    Panel->clearCard();
    Panel->fill(*card);
    CardKind = db::text(card->value("stype"));
    const QDate today = db::toDateTime(card->value("nowDt")).date();
    Panel->Edt_begindt->setText(today.toString(QStringLiteral("yyyy-MM-dd")));
    Panel->Edt_birthday->setDate(today);
    const auto category = vip::lb::category(db::text(card->value("lb")));
    m_months = category ? category->months : 0;
    const QDate end = vip::lb::validUntil(today, m_months);
    if (end.isValid()) Panel->Edt_enddt->setDate(end);
    else ui::clearDate(Panel->Edt_enddt);
    Panel->Edt_cdname->setFocus();
}

void TfrmVip_FK::SpeedButtonFkClick()
{
    CardPanel* p = Panel;
    const cards::IssueForm form{.cardId = p->Edt_cardid->text(),
                                .kind = CardKind,
                                .siteName = p->siteName(),
                                .site = p->siteCode(),
                                .cdName = p->Edt_cdname->text(),
                                .tel = p->Edt_tel->text(),
                                .tel2 = p->Edt_tel2->text(),
                                .qq = p->Edt_qq->text(),
                                .email = p->Edt_email->text(),
                                .zjhao = p->Edt_zjhao->text(),
                                .sex = p->Cmb_sex->currentText(),
                                .address = p->Edt_address->text(),
                                .postcode = p->Edt_postcode->text(),
                                .birthday = dayOf(p->Edt_birthday),
                                .beginDt = p->Edt_begindt->text(),
                                .endDt = dayOf(p->Edt_enddt),
                                .months = m_months,
                                .withPassword = p->Chk_pwd->isChecked(),
                                .pwd1 = p->Edt_pwd1->text(),
                                .pwd2 = p->Edt_pwd2->text()};
    std::optional<core::Refusal> r;
    try {
        r = cards::issue(form);
    } catch (const db::DbError& e) {
        ui::error(e.message(), QStringLiteral("提示框"));
        return;
    }
    if (r) {
        QWidget* focus[] = {p->Edt_kh, p->Edt_fkd, p->Edt_cdname, p->Edt_tel, p->Edt_birthday, p->Edt_begindt,
                            p->Edt_enddt, p->Edt_pwd2};
        ui::warn(r->message, r->caption);
        if (r->field >= 0 && r->field < 8) focus[r->field]->setFocus();
        return;
    }
    ui::info(QStringLiteral("激活成功！"), QStringLiteral("提示框"));
    p->clearCard();
    p->Edt_kh->clear();
    CardKind.clear();
    p->Edt_kh->setFocus();
}

void TfrmVip_FK::closeEvent(QCloseEvent* e)
{
    e->accept();
    if (core::WindowHost* host = core::host()) host->childClosing(this);
}

QR_REGISTER_WINDOW(TfrmVip_FK, Mdi);
