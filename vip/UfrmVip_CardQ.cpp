/*
 * Builds a card query window on TQueryForm: descriptor() supplies caption and result columns, the
 * constructor creates and places the criteria boxes, and the overrides statement() and
 * clearCriteria() supply the query and the reset. Box contents flow through criteria() into
 * vip::cardquery, which makes the statement, so no condition is written here. Two code boxes,
 * category and site, drive the name boxes beside them by signal. The box pointers have no initial
 * value, so the constructor must set them before criteria() is called.
 */
#include "vip/UfrmVip_CardQ.h"
#include "platform/ui/GridKeys.h"
#include "platform/ui/TypedText.h"
#include "vip/CardWindows.h"
#include "vip/RechargeStats.h"
#include "families/query/CriteriaBoxes.h"
#include "core/Session.h"
#include "core/WindowRegistry.h"
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLineEdit>
#include <QTabWidget>

QR_REGISTER_WINDOW(TfrmVip_CardQ, Mdi);

// Static because the constructor passes the result to the base class before this object's own
// members exist. Each field name must match a column that vip::cardquery::statement() returns.
QueryDesc TfrmVip_CardQ::descriptor()
{
    using C = GridColumn;
    const auto money = [](const char* field, const QString& title) {
        return C{.field = field, .title = title, .kind = C::Number, .format = "0.00", .width = 80, .footer = C::Sum};
    };
    const auto points = [](const char* field, const QString& title) {
        return C{.field = field, .title = title, .kind = C::Number, .format = "0.##", .width = 70, .footer = C::Sum};
    };
    return {
        .caption = QStringLiteral("VIP会员查询"),
        .objectName = "frmVip_CardQ",
        .columns = {
            {.field = "card_id", .title = QStringLiteral("卡号"), .width = 100, .footer = C::Count},
            {.field = "cd_name", .title = QStringLiteral("会员名称"), .width = 80},
            {.field = "stype_na", .title = QStringLiteral("性质"), .width = 60},
            {.field = "lb_na", .title = QStringLiteral("类别"), .width = 70},
            {.field = "Discount", .title = QStringLiteral("折扣%"), .kind = C::Number, .format = "0.##", .width = 50},
            {.field = "tel", .title = QStringLiteral("手机号"), .width = 100},
            {.field = "birthday", .title = QStringLiteral("生日日期"), .kind = C::Date, .width = 85},
            points("TotalJF", QStringLiteral("积分|累计积分")),
            points("ReturnJF", QStringLiteral("积分|积分返还")),
            points("SJjf", QStringLiteral("积分|当前积分")),
            money("initje", QStringLiteral("初始金额")),
            money("Cardvalue", QStringLiteral("卡余额")),
            {.field = "static_na", .title = QStringLiteral("状态"), .width = 60},
            {.field = "BeginDt", .title = QStringLiteral("发卡日期"), .kind = C::Date, .width = 85},
            {.field = "EndDt", .title = QStringLiteral("有效日期"), .kind = C::Date, .width = 85},
            {.field = "lsCard_id", .title = QStringLiteral("替换卡号"), .width = 100},
            {.field = "sex", .title = QStringLiteral("性别"), .width = 40},
            {.field = "qq", .title = QStringLiteral("QQ/MSN"), .width = 80},
        },
        .exportTextColumns = 4,
    };
}

// The boxes are made first, then placed, then connected, since both later steps use the pointers.
// The addCriterion() calls give the order of the rows, so moving one moves its box on the page.
TfrmVip_CardQ::TfrmVip_CardQ(QWidget* parent) : TQueryForm(descriptor(), parent)
{
    DTP_begin = dateBox("DTP_begin");
    DTP_end = dateBox("DTP_end");
    Edtcard_id = textBox("Edtcard_id");
    Edtcd_name = textBox("Edtcd_name");
    EdtTel = textBox("EdtTel");
    Edt_lb = textBox("Edt_lb");
    Edt_lbna = textBox("Edt_lbna", true);
    Edtemail = textBox("Edtemail");
    EdtAddress = textBox("EdtAddress");
    EdtDiscount1 = textBox("EdtDiscount1");
    EdtDiscount2 = textBox("EdtDiscount2");
    // Both ends of the range get the same typing rules, so input accepted in one box is accepted
    // in the other.
    for (QLineEdit* z : {EdtDiscount1, EdtDiscount2}) {
        ui::installKeyFilter(z, 2, ui::KeyRules{.noMinus = true});
        ui::percentBox(z);
    }
    EdtDept_no = textBox("EdtDept_no");
    EdtDept_name = textBox("EdtDept_name", true);
    cmbb_stype = new QComboBox;
    cmbb_stype->setObjectName("cmbb_stype");
    // The position is the value: criteria() passes currentIndex(), so 全部 gives 0, VIP卡 1, 换卷卡 2
    // and 现金卡 3. Reordering or inserting an entry changes what the query receives.
    cmbb_stype->addItems({QStringLiteral("全部"), QStringLiteral("VIP卡"), QStringLiteral("换卷卡"), QStringLiteral("现金卡")});
    cmbb_static = new QComboBox;
    cmbb_static->setObjectName("cmbb_static");
    // The position is the value here too: 挂失 gives 3 and 停用 gives 4, the same 4 that
    // TfrmVip_Cardinfo tests in the stored static field. New entries belong at the end.
    cmbb_static->addItems({QStringLiteral("全部"), QStringLiteral("未开卡"), QStringLiteral("开卡"), QStringLiteral("挂失"),
                           QStringLiteral("停用"), QStringLiteral("挂失已补")});
    // A label set in the session replaces the default whole, so it has to bring its own colon. It
    // is read once, when the window is built.
    const QString desk = core::session().Switches.CashDeskLabel.isEmpty() ? QStringLiteral("收银台：")
                                                                          : core::session().Switches.CashDeskLabel;
    addCriterion(QStringLiteral("生日日期："), DTP_begin);
    addCriterion(QStringLiteral("至"), DTP_end);
    addCriterion(QStringLiteral("卡  号："), Edtcard_id);
    addCriterion(QStringLiteral("名  称："), Edtcd_name);
    addCriterion(QStringLiteral("手机号："), EdtTel);
    addCriterion(QStringLiteral("类  别："), Edt_lb, Edt_lbna);
    addCriterion(QStringLiteral("Email："), Edtemail);
    addCriterion(QStringLiteral("地  址："), EdtAddress);
    addCriterion(QStringLiteral("折  扣："), EdtDiscount1);
    addCriterion(QStringLiteral("至"), EdtDiscount2);
    addCriterion(desk, EdtDept_no, EdtDept_name);
    addCriterion(QStringLiteral("性  质："), cmbb_stype);
    addCriterion(QStringLiteral("状  态："), cmbb_static);

    // Page 辅助条件: the expiry days.
    QWidget* page = PageControl1->widget(1);
    // Page 1 must come from the base constructor, and it must not have a layout yet, because a Qt
    // widget accepts a single one.
    auto* g = new QGridLayout(page);
    DTP_enddt1 = criteria::dateBox("DTP_enddt1", page);
    DTP_enddt2 = criteria::dateBox("DTP_enddt2", page);
    criteria::addRow(g, QStringLiteral("有效日期："), DTP_enddt1);
    criteria::addRow(g, QStringLiteral("至"), DTP_enddt2);
    g->setRowStretch(2, 1);

    // textChanged also fires when code sets the text, so a picked or cleared code updates the name
    // as typing does. The lookup runs at every keystroke and therefore sees partial codes.
    connect(Edt_lb, &QLineEdit::textChanged, this,
            [this](const QString& c) { Edt_lbna->setText(vip::rechargestats::categoryName(c)); });
    connect(EdtDept_no, &QLineEdit::textChanged, this,
            [this](const QString& c) { EdtDept_name->setText(vip::cardquery::siteName(c)); });
    // Each picker is handed the code box itself; what it puts there reaches the name box through
    // the connections above.
    onDoubleClick(EdtDept_no, [this] { vip::cardwin::pickSite(this, QStringLiteral("123"), EdtDept_no); });
    onDoubleClick(Edt_lb, [this] { vip::cardwin::pickCategory(this, Edt_lb); });
    onDoubleClick(Edtcard_id, [this] { vip::cardwin::pickCard(this, Edtcard_id, QStringLiteral("1")); });
}

// Hands over the boxes as they stand: text untrimmed, discount bounds as strings, combo boxes as
// positions. With VIP卡 and 挂失 chosen, kind is 1 and status is 3. The two name boxes are left out
// because their codes already identify the choice.
vip::cardquery::Criteria TfrmVip_CardQ::criteria() const
{
    return {.birthFrom = dateOf(DTP_begin),
            .birthTo = dateOf(DTP_end),
            .cardStart = Edtcard_id->text(),
            .nameStart = Edtcd_name->text(),
            .telStart = EdtTel->text(),
            .lb = Edt_lb->text(),
            .email = Edtemail->text(),
            .addressStart = EdtAddress->text(),
            .zkLow = EdtDiscount1->text(),
            .zkHigh = EdtDiscount2->text(),
            .site = EdtDept_no->text(),
            .kind = cmbb_stype->currentIndex(),
            .status = cmbb_static->currentIndex(),
            .endFrom = dateOf(DTP_enddt1),
            .endTo = dateOf(DTP_enddt2)};
}

db::Stmt TfrmVip_CardQ::statement() const { return vip::cardquery::statement(criteria()); }

void TfrmVip_CardQ::clearCriteria()
{
    // Kind, status and the expiry days stay as chosen.
    for (QDateEdit* d : {DTP_begin, DTP_end}) clearDate(d);
    // Each code is cleared before its name. Clearing the code runs the lookup, and clearing the
    // name afterwards leaves it empty whatever the lookup returned for an empty code.
    for (QLineEdit* e : {Edtcard_id, Edtcd_name, EdtTel, Edt_lb, Edt_lbna, Edtemail, EdtAddress, EdtDiscount1,
                         EdtDiscount2, EdtDept_no, EdtDept_name})
        e->clear();
}
