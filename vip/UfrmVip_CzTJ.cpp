#include "vip/UfrmVip_CzTJ.h"
#include "vip/CardWindows.h"
#include "vip/VipCards.h"
#include "vip/VipRecharge.h"
#include "core/Pickers.h"
#include "core/Session.h"
#include "core/WindowRegistry.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ResultGrid.h"
#include <QBoxLayout>
#include <QCheckBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

QR_REGISTER_WINDOW(TfrmVip_CzTJ, Mdi);

namespace {
// Shown only with 明细显示.
const QStringList kDetailOnly{"OperTime", "man_na", "mandate", "OperCountername"};
}

QueryDesc TfrmVip_CzTJ::descriptor()
{
    using query::Kind;
    const QString desk = core::session().Switches.CashDeskName.isEmpty() ? QStringLiteral("收银台")
                                                                         : core::session().Switches.CashDeskName;
    return {
        .caption = QStringLiteral("VIP充值统计"),
        .objectName = "frmVip_CzTJ",
        .columns = {
            {.field = "card_id", .title = QStringLiteral("卡号"), .width = 110, .footer = GridColumn::Count},
            {.field = "OperTime", .title = QStringLiteral("充值日期"), .kind = GridColumn::Date, .width = 90},
            {.field = "Pay_na", .title = QStringLiteral("结算方式"), .width = 90},
            {.field = "Add_je", .title = QStringLiteral("充值金额"), .kind = GridColumn::Number, .format = "0.00",
             .width = 90, .footer = GridColumn::Sum},
            {.field = "ZSje", .title = QStringLiteral("赠送金额"), .kind = GridColumn::Number, .format = "0.00",
             .width = 90, .footer = GridColumn::Sum},
            {.field = "man_na", .title = QStringLiteral("操作员"), .width = 80},
            {.field = "mandate", .title = QStringLiteral("操作日期"), .kind = GridColumn::DateTime, .width = 140},
            {.field = "OperCountername", .title = QStringLiteral("操作") + desk, .width = 120},
        },
        .exportTextColumns = 4,
        // The statement reads the boxes itself (rechargestats::statement): no criterion names a column.
        .criteria = {
            {.kind = Kind::Code, .label = QStringLiteral("发卡地："), .box = "Edt_counterno", .box2 = "Edt_countername",
             .name = vip::cards::siteName,
             .pick = [](QWidget* p) { return core::pick(core::SitePick{}, p); }},
            {.kind = Kind::Dates, .label = QStringLiteral("充值日期："), .box = "DTPBegin", .box2 = "DTPEnd"},
            {.kind = Kind::Code, .label = QStringLiteral("类  别："), .box = "Edt_lb", .box2 = "Edt_lbna",
             .name = vip::rechargestats::categoryName,
             .pick = [](QWidget* p) -> std::optional<core::Picked> {
                 QLineEdit got;
                 vip::cardwin::pickCategory(p, &got);
                 if (got.text().isEmpty()) return std::nullopt;
                 return core::Picked{.code = got.text()};
             }},
            {.kind = Kind::Code, .label = QStringLiteral("结算方式："), .box = "Edt_payno", .box2 = "Edt_payna",
             .name = vip::recharge::payName},
        },
    };
}

TfrmVip_CzTJ::TfrmVip_CzTJ(QWidget* parent) : TQueryForm(descriptor(), parent)
{
    Edt_counterno = box<QLineEdit>("Edt_counterno");
    Edt_countername = box<QLineEdit>("Edt_countername");
    DTPBegin = box<QDateEdit>("DTPBegin");
    DTPEnd = box<QDateEdit>("DTPEnd");
    Edt_kh = textBox("Edt_kh");
    Edt_cdname = textBox("Edt_cdname", true);
    Edt_cdname->setStyleSheet(QStringLiteral("background: #e0e0e0"));
    Edt_cdno = textBox("Edt_cdno", true);
    Edt_cdno->hide();
    Edt_lb = box<QLineEdit>("Edt_lb");
    Edt_lbna = box<QLineEdit>("Edt_lbna");
    Edt_payno = box<QLineEdit>("Edt_payno");
    Edt_payna = box<QLineEdit>("Edt_payna");
    CheckBox1 = new QCheckBox(QStringLiteral("明细显示"));
    CheckBox1->setObjectName("CheckBox1");
    CheckBox1->setChecked(true);

    addCriterion(QStringLiteral("卡  号："), Edt_kh);
    addCriterion(QStringLiteral("卡会员："), Edt_cdname, Edt_cdno);
    addCriterion(QString(), CheckBox1);
    Edt_kh->setToolTip(QStringLiteral("双击选择"));
    if (auto* l = qobject_cast<QBoxLayout*>(layout())) {
        auto* status = new QLabel(QStringLiteral("  卡号回车 可显示 \"卡会员 - 历史充值记录\" "), this);
        status->setObjectName("StatusBar1");
        l->addWidget(status);
    }

    onDoubleClick(Edt_kh, [this] {
        if (!vip::cardwin::pickCard(this, Edt_kh)) return;
        if (const auto m = vip::rechargestats::member(Edt_kh->text())) {
            Edt_cdno->setText(m->no);
            Edt_cdname->setText(m->name);
        }
    });
    // Enter and Backspace in the card number; the double-click stays with the family.
    Edt_kh->installEventFilter(this);
}

void TfrmVip_CzTJ::LookUpMember()
{
    const QString id = Edt_kh->text().trimmed();
    if (id.isEmpty()) {
        ui::warn(QStringLiteral("请输入正在使用卡号！"), QStringLiteral("提示框"));
        return;
    }
    const auto m = vip::rechargestats::member(id);
    if (!m) {
        ui::warn(QStringLiteral("卡不存在！"), QStringLiteral("提示框"));
        return;
    }
    Edt_cdno->setText(m->no);
    Edt_cdname->setText(m->name);
}

bool TfrmVip_CzTJ::eventFilter(QObject* o, QEvent* e)
{
    if (o == Edt_kh && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            LookUpMember();
            return true;
        }
        // Another card number means another member: the shown one goes.
        if (key == Qt::Key_Backspace && !Edt_cdno->text().isEmpty()) {
            Edt_cdno->clear();
            Edt_cdname->clear();
        }
    }
    return TQueryForm::eventFilter(o, e);
}

vip::rechargestats::Criteria TfrmVip_CzTJ::criteria() const
{
    return {.memberNo = Edt_cdno->text(),
            .cardStart = Edt_kh->text(),
            .from = dateOf(DTPBegin),
            .to = dateOf(DTPEnd),
            .payNo = Edt_payno->text(),
            .site = Edt_counterno->text(),
            .category = Edt_lb->text(),
            .detail = CheckBox1->isChecked()};
}

db::Stmt TfrmVip_CzTJ::statement() const
{
    const bool detail = CheckBox1->isChecked();
    for (const QString& f : kDetailOnly) grid()->setColumnVisible(grid()->columnOf(f), detail);
    return vip::rechargestats::statement(criteria());
}

void TfrmVip_CzTJ::clearCriteria()
{
    TQueryForm::clearCriteria();
    for (QLineEdit* e : {Edt_kh, Edt_cdname, Edt_cdno})
        e->clear();
}
