#include "vip/UfrmVIP_Birthday.h"
#include "vip/CardQuery.h"
#include "core/WindowRegistry.h"
#include "platform/ui/Msg.h"
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>
#include <QBoxLayout>

QR_REGISTER_WINDOW(TfrmVIP_Birthday, Mdi);

namespace bd = vip::birthday;

QueryDesc TfrmVIP_Birthday::descriptor()
{
    using C = GridColumn;
    return {.caption = QStringLiteral("VIP生日提醒"),
            .objectName = "frmVIP_Birthday",
            .columns = {{.field = "card_id", .title = QStringLiteral("卡号"), .width = 100, .footer = C::Count},
                        {.field = "cd_name", .title = QStringLiteral("名称"), .width = 80},
                        {.field = "tel", .title = QStringLiteral("电话"), .width = 100},
                        {.field = "lb_na", .title = QStringLiteral("类别"), .width = 70},
                        {.field = "birthday", .title = QStringLiteral("生日日期"), .width = 85},
                        {.field = "Discount", .title = QStringLiteral("折扣%"), .kind = C::Number, .format = "0.##", .width = 50},
                        {.field = "qq", .title = QStringLiteral("QQ/MSN"), .width = 80},
                        {.field = "TotalJF", .title = QStringLiteral("累计积分"), .kind = C::Number, .format = "0.##",
                         .width = 80, .footer = C::Sum}},
            .exportTextColumns = 7};
}

TfrmVIP_Birthday::TfrmVIP_Birthday(QWidget* parent) : TQueryForm(descriptor(), parent)
{
    Edt_now = db::serverNow().date();
    Edit1 = Edt_now;
    AheadDays = bd::aheadDays();
    DTPFrom = dateBox("DTPFrom");
    DTPTo = dateBox("DTPTo");
    for (QDateEdit* d : {DTPFrom, DTPTo}) d->setDate(Edt_now);
    addCriterion(QStringLiteral("日期："), DTPFrom);
    addCriterion(QStringLiteral("到"), DTPTo);

    auto* buttons = new QWidget;
    auto* g = new QGridLayout(buttons);
    g->setContentsMargins(0, 0, 0, 0);
    const auto make = [&](const char* name, const char* text, int row, int column) {
        auto* b = new QToolButton(buttons);
        b->setObjectName(name);
        b->setText(QString::fromUtf8(text));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        g->addWidget(b, row, column);
        return b;
    };
    BtnPrevMonth = make("BtnPrevMonth", "上一月", 0, 0);
    BtnMonth = make("BtnMonth", "本月", 0, 1);
    BtnNextMonth = make("BtnNextMonth", "下一月", 0, 2);
    BtnPrevDay = make("BtnPrevDay", "前一天", 1, 0);
    BtnDay = make("BtnDay", "当天", 1, 1);
    BtnNextDay = make("BtnNextDay", "后一天", 1, 2);
    BtnSpecial = make("BtnSpecial", "特定查询", 2, 0);
    addCriterion(QString(), buttons);
    connect(BtnPrevMonth, &QToolButton::clicked, this, [this] { MonthQuery(-1); });
    connect(BtnMonth, &QToolButton::clicked, this, [this] { MonthQuery(0); });
    connect(BtnNextMonth, &QToolButton::clicked, this, [this] { MonthQuery(1); });
    connect(BtnPrevDay, &QToolButton::clicked, this, [this] { DayQuery(-1); });
    connect(BtnDay, &QToolButton::clicked, this, [this] { DayQuery(0); });
    connect(BtnNextDay, &QToolButton::clicked, this, [this] { DayQuery(1); });
    connect(BtnSpecial, &QToolButton::clicked, this, &TfrmVIP_Birthday::SpecialQuery);
    // 查询 checks the range first.
    if (QToolButton* q = findChild<QToolButton*>("BtnQuery")) {
        disconnect(q, &QToolButton::clicked, nullptr, nullptr);
        connect(q, &QToolButton::clicked, this, &TfrmVIP_Birthday::RangeQuery);
    }
    if (auto* l = qobject_cast<QBoxLayout*>(layout())) {
        auto* status = new QLabel(QStringLiteral("特定查询时根据vip设置特定的日期查询(默认日期的第%1天)").arg(AheadDays), this);
        status->setObjectName("StatusBar1");
        l->addWidget(status);
    }
}

void TfrmVIP_Birthday::RangeQuery()
{
    if (const auto r = bd::checkRange(dateOf(DTPFrom), dateOf(DTPTo))) {
        ui::warn(r->message, r->caption);
        return;
    }
    m_mode = Mode::Range;
    BtnQueryClick();
}

void TfrmVIP_Birthday::SpecialQuery()
{
    DTPFrom->setDate(Edt_now);
    DTPTo->setDate(Edt_now.addDays(AheadDays));
    RangeQuery();
}

void TfrmVIP_Birthday::MonthQuery(int step)
{
    Edit1 = step == 0 ? Edt_now : step < 0 ? bd::monthBefore(Edit1) : bd::monthAfter(Edit1);
    m_mode = Mode::Month;
    BtnQueryClick();
}

void TfrmVIP_Birthday::DayQuery(int step)
{
    Edit1 = step == 0 ? Edt_now : Edit1.addDays(step);
    m_mode = Mode::Day;
    BtnQueryClick();
}

db::Stmt TfrmVIP_Birthday::statement() const
{
    switch (m_mode) {
    case Mode::Month: return bd::month(Edit1);
    case Mode::Day: return bd::day(Edit1);
    case Mode::Range: break;
    }
    return bd::range(dateOf(DTPFrom), dateOf(DTPTo));
}

void TfrmVIP_Birthday::clearCriteria()
{
    for (QDateEdit* d : {DTPFrom, DTPTo}) d->setDate(Edt_now);
}
