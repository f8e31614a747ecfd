/*
 * Describes two money ledgers over stored-value cards, one per site and one per card, as data for
 * the shared analysis and detail forms. A ledger lists its source tables with the date, figures
 * and signed balance of each; an analysis adds the columns, the criteria boxes and a condition
 * built from them. The conditions name the aliases b and c that the sources join, and the columns
 * name the figures of the ledger, so these have to change together. Values from the boxes reach
 * the SQL as bound parameters.
 */
#include "vip/CardLedgers.h"
#include "vip/CardWindows.h"
#include "vip/RechargeStats.h"
#include "vip/VipCards.h"
#include "core/Pickers.h"
#include "core/Session.h"
#include "core/powerCK.h"
#include "families/query/CodesBox.h"
#include "families/query/CriteriaBoxes.h"
#include "platform/db/Db.h"
#include "platform/db/Like.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>

namespace vip::cardledgers {

namespace {

// A box the form does not have reads as empty text, the same as one left blank, so the callers
// treat both as no restriction.
QString boxText(const TQueryForm& f, const QString& name)
{
    const auto* e = f.findChild<QLineEdit*>(name);
    return e ? e->text().trimmed() : QString();
}

// The parameter name is made unique, so several of these conditions can be joined in one statement
// without their values colliding. The column goes into the SQL as it stands and must come from
// code, while the value is bound.
SqlFragment equal(const QString& column, const QString& value, const QString& tag)
{
    const QString n = SqlFragment::unique(tag);
    return SqlFragment(column + " = :" + n, {{n, value}});
}

// Offers the same three kinds of site that anySiteName() accepts, so a site picked here also gets
// its name there.
std::optional<core::Picked> pickSite(QWidget* p) { return core::pick(core::SitePick{.kinds = "123"}, p); }

}

// In every source c is the site where the movement took place, which makes c.counterno a common
// key. A recharge adds only Add_je: 100 paid with a gift of 20 counts 100 here, but 120 in
// balanceLedger(). A card payment carries a minus sign, so that recharge followed by a payment of
// 30 leaves the site at 70.
ledger::Ledger incomeLedger()
{
    return {
        .key = "c.counterno",
        .keyName = "c.countername",
        .figures = {"czM", "xfM", "zrM", "zcM"},
        .sources = {
            {.kind = QStringLiteral("Vip充值"), .order = 1,
             .from = "Vip_Cz a JOIN BaseCounter c ON c.counterno = a.OperCounterno", .where = "a.flag = '1'",
             .date = "a.OperTime", .figures = {{"czM", "a.Add_je"}}, .balance = "a.Add_je"},
            // Card payments on retail bills are not the site's card income.
            {.kind = QStringLiteral("pos收银"), .order = 2,
             .from = "vip_jzmt a JOIN BaseCounter c ON c.counterno = a.counterno", .where = "a.flag = '1'",
             .date = "a.orderdate", .figures = {{"xfM", "a.CardM"}}, .balance = "-a.CardM"},
            {.kind = QStringLiteral("转账单"), .order = 9,
             .from = "basecounter_zzd a JOIN BaseCounter c ON c.counterno = a.counterno", .where = "a.flag = '1'",
             .date = "a.orderdate", .figures = {{"zrM", "a.zr"}, {"zcM", "a.zc"}}, .balance = "a.zrc"},
        },
    };
}

// The money columns czM, xfM, zrM and zcM carry the figure names of incomeLedger(), and a figure
// renamed there must be renamed here. The status text gives the sum a reader can check: 500
// brought in, 200 recharged, 150 spent, 30 transferred in and 10 out make 570.
LedgerAnalysisDesc incomeAnalysis()
{
    using query::Kind;
    return {
        .query = {.caption = QStringLiteral("会员卡收入平衡"),
                  .objectName = "frmVip_SKtj",
                  .columns = {{.field = "cust_no", .title = QStringLiteral("编码"), .width = 56,
                               .footer = GridColumn::FixedText, .footerText = QStringLiteral("记录数:")},
                              {.field = "cust_name", .title = QStringLiteral("场地"), .width = 126,
                               .footer = GridColumn::Count},
                              ledger::moneyColumn("qmM", QStringLiteral("期末金额"), 70, "0.##"),
                              ledger::moneyColumn("czM", QStringLiteral("本期|卡充值"), 70),
                              ledger::moneyColumn("xfM", QStringLiteral("本期|卡消费"), 70),
                              ledger::moneyColumn("zrM", QStringLiteral("本期|转入额"), 70),
                              ledger::moneyColumn("zcM", QStringLiteral("本期|转出额"), 70),
                              ledger::moneyColumn("alM", QStringLiteral("结余金额"), 80, "0.##")},
                  .frozenColumns = 1,
                  .exportTextColumns = 2,
                  .criteria = {{.kind = Kind::Code, .label = QStringLiteral("场  地："), .box = "EdtCust_no",
                                .box2 = "Edtcust_name", .name = vip::cards::siteName, .pick = pickSite},
                               {.kind = Kind::Dates, .label = QStringLiteral("日  期："), .box = "DTPorderdate",
                                .box2 = "DTPorderDate2"},
                               {.kind = Kind::Codes, .label = QStringLiteral("区  域："), .box = "Edt_quyu",
                                .pick = [](QWidget* p) { return core::pick(core::AreasPick{}, p); }}}},
        .ledger = [](const TQueryForm&) { return incomeLedger(); },
        .condition = [](const TQueryForm& f) {
            // The operator's sites limit a typed site too: one outside them shows nothing.
            SqlFragment w = GetDataPower("BaseZG", "c.counterno");
            // A typed site ends the condition here, so picked areas count only while the site box
            // is empty. Both ways keep the operator's data scope in w.
            const QString site = boxText(f, "EdtCust_no");
            if (!site.isEmpty()) return w && equal("c.counterno", site, "ci_site");
            const QStringList areas = query::pickedCodes(f, "Edt_quyu");
            if (!areas.isEmpty()) w &= SqlFragment::inList("c.Quyu", areas);
            return w;
        },
        .detailClass = "TfrmVip_SKtjmx",
        .status = QStringLiteral("结余金额=期末+卡充值-卡消费+转入额-转出额"),
    };
}

// The key of windowOfKind is the text of a source's kind in incomeLedger() and must match it to
// the letter. Only the transfer slips have a window entered here; recharges and card payments have
// none.
LedgerDetailDesc incomeDetail()
{
    return {
        .caption = QStringLiteral("会员卡收入平衡-单据明细"),
        .objectName = "frmVip_SKtjmx",
        .columns = {{.field = "orderdate", .title = QStringLiteral("日期"), .kind = GridColumn::Date, .width = 96,
                     .footer = GridColumn::FixedText, .footerText = QStringLiteral("记录数:")},
                    {.field = "Lb", .title = QStringLiteral("类别"), .width = 82},
                    {.field = "Lsh", .title = QStringLiteral("流水号"), .width = 102},
                    ledger::moneyColumn("czM", QStringLiteral("卡充值"), 70),
                    ledger::moneyColumn("xfM", QStringLiteral("卡消费"), 70),
                    ledger::moneyColumn("zrM", QStringLiteral("转入额"), 70),
                    ledger::moneyColumn("zcM", QStringLiteral("转出额"), 70),
                    {.field = "Alm", .title = QStringLiteral("结余金额"), .kind = GridColumn::Number, .format = "0.##",
                     .width = 75},
                    {.field = "Remarks", .title = QStringLiteral("摘要"), .width = 148},
                    {.field = "man_na", .title = QStringLiteral("录入人"), .width = 65}},
        .countField = "Lb",
        .windowOfKind = {{QStringLiteral("转账单"), "TfrmBaseCounter_zzd"}},
    };
}

// The balance is the card's stored value, so a gift amount counts like paid money: a recharge of
// 100 with 20 as a gift and a payment of 50 leave 70. jffhje is reported as a figure but does not
// enter the balance.
ledger::Ledger balanceLedger()
{
    // Here c is the site that issued the card, not the one where the movement took place; that one
    // is given by party and partyName. Both are inner joins, so a movement whose card or issuing
    // site has no record is not counted.
    const QString cardOf = " JOIN Vip_Cardinfo b ON b.card_id = a.card_id JOIN BaseCounter c ON c.counterno = b.counterno";
    // Payments come from two tables but share this kind and the same order, so they read as one
    // category.
    const QString spent = QStringLiteral("会员卡消费");
    return {
        .key = "b.card_id",
        .keyName = "b.cd_name",
        .attributes = {"b.tel", "c.countername", "b.cd_no"},
        .figures = {"czM", "zsM", "cardM", "jffhje"},
        .sources = {
            {.kind = QStringLiteral("会员卡充值"), .order = 1, .from = "Vip_Cz a" + cardOf, .where = "a.flag = '1'",
             .date = "a.OperTime", .figures = {{"czM", "a.Add_je"}, {"zsM", "a.ZSje"}},
             .balance = "a.Add_je + a.ZSje", .party = "a.OperCounterno", .partyName = "a.OperCountername"},
            {.kind = spent, .order = 2, .from = "vip_jzmt a" + cardOf, .where = "a.flag = '1'", .date = "a.orderdate",
             .maker = "a.checkman_na", .figures = {{"cardM", "a.CardM"}, {"jffhje", "a.jffhje"}},
             .balance = "-a.CardM", .party = "a.counterno", .partyName = "a.countername"},
            {.kind = spent, .order = 2, .from = "mat_xchumt a" + cardOf, .where = "a.flag = '1'",
             .date = "a.orderdate", .maker = "a.checkman_na", .figures = {{"cardM", "a.CardM"}, {"jffhje", "a.jffhje"}},
             .balance = "-a.CardM", .party = "a.custno", .partyName = "a.custname"},
        },
        .oneOpeningRow = true,
    };
}

// Each empty criterion adds nothing, so with no criteria at all the fragment stays empty. The
// columns belong to aliases b and c, which means the result fits only a query that joins them as
// balanceLedger() does.
SqlFragment cardCondition(const CardCriteria& c)
{
    SqlFragment w;
    if (!c.card.isEmpty()) {
        if (c.exactCard) w &= equal("b.card_id", c.card, "cb_card");
        else {
            // A partial number matches anywhere in the card number: 88 finds both 8801 and 10088.
            // likeLiteral() on the value and likeEscape() on the clause belong together, so that
            // characters with a meaning in a pattern are taken as typed.
            const QString n = SqlFragment::unique("cb_like");
            w &= SqlFragment("b.card_id like :" + n + db::likeEscape(), {{n, "%" + db::likeLiteral(c.card) + "%"}});
        }
    }
    // A picked card stands for itself: its category and site do not narrow it further.
    if (!c.exactCard) {
        if (!c.category.isEmpty()) w &= equal("b.lb", c.category, "cb_lb");
        // The site decides alone when it is given; areas are looked at only without one.
        if (!c.site.isEmpty()) w &= equal("c.counterno", c.site, "cb_site");
        else if (!c.areas.isEmpty()) w &= SqlFragment::inList("c.Quyu", c.areas);
    }
    // This part applies to an exactly picked card as well, unlike the category and site above.
    if (!c.usedAt.isEmpty()) {
        // The cards that moved at that site in the period.
        const QString s = SqlFragment::unique("cb_used");
        // The site is bound once under s, and all three subqueries below refer to that one name.
        db::Params p{{s, c.usedAt}};
        // Each call makes new parameter names and adds their values to p. With both dates set, the
        // three calls leave six date parameters beside the site. An invalid date leaves its side
        // of the period open.
        auto bounds = [&](const QString& day) {
            QString t;
            if (c.from.isValid()) {
                const QString n = SqlFragment::unique("cb_from");
                t += " and date(" + day + ") >= :" + n;
                p.insert(n, db::dateText(c.from));
            }
            if (c.to.isValid()) {
                const QString n = SqlFragment::unique("cb_to");
                // The time of day is cut off before comparing, so a movement at 18:00 on the last
                // day still belongs to the period.
                t += " and date(" + day + ") <= :" + n;
                p.insert(n, db::dateText(c.to));
            }
            return t;
        };
        // The three subqueries repeat the tables, the flag and the party columns of
        // balanceLedger(), so a source added there needs its counterpart here. Testing with exists
        // keeps a card from being counted once per movement, and the outer brackets hold the
        // alternatives together when other conditions are joined on.
        const QString sql = "(exists(select 1 from Vip_Cz m where m.card_id = b.card_id and m.flag = '1' and m.OperCounterno = :" + s
            + bounds("m.OperTime") + ") or exists(select 1 from vip_jzmt m where m.card_id = b.card_id and m.flag = '1' and m.counterno = :" + s
            + bounds("m.orderdate") + ") or exists(select 1 from mat_xchumt m where m.card_id = b.card_id and m.flag = '1' and m.custno = :" + s
            + bounds("m.orderdate") + "))";
        // p is complete only now, because the calls of bounds() that fill it run while the text
        // above is put together.
        w &= SqlFragment(sql, p);
    }
    return w;
}

// Opening and closing alone are not enough: a card recharged with 50 and emptied by a payment of
// 50 has both at zero, yet it moved and stays in the list.
bool notAllZero(const ledger::SummaryRow& r)
{
    if (!r.opening.isZero() || !r.closing().isZero()) return true;
    for (const QString& f : {"czM", "zsM", "cardM"})
        if (!r.figures.value(f).isZero()) return true;
    return false;
}

// Falls back to a fixed title when the setting is empty, so the column is never left without a
// heading.
QString deskName()
{
    const QString n = core::session().Switches.CashDeskName;
    return n.isEmpty() ? QStringLiteral("收银台") : n;
}

// A blank code returns at once without a query. The name matters beyond display, since the
// condition in balanceAnalysis() tells by an empty name box that a code was not recognised.
QString anySiteName(const QString& code)
{
    if (code.trimmed().isEmpty()) return {};
    return db::text(db::scalar("select countername from Basecounter where counterno = :c and stype in ('1','2','3')",
                               {{"c", code.trimmed()}}));
}

// attributeFields names the attributes of balanceLedger() in the same order: tel for b.tel,
// countername for c.countername, cd_no for b.cd_no. An attribute added or moved there must be
// added or moved here too. cd_no has no column in the list.
LedgerAnalysisDesc balanceAnalysis()
{
    using query::Kind;
    // An unknown card number gives an empty name, which later makes the condition search by part
    // of the number.
    const auto memberName = [](const QString& id) {
        const auto m = vip::rechargestats::member(id);
        return m ? m->name : QString();
    };
    return {
        .query = {.caption = QStringLiteral("会员卡余额"),
                  .objectName = "frmVip_HistoryBalance",
                  .columns = {{.field = "cust_no", .title = QStringLiteral("卡号"), .width = 110,
                               .footer = GridColumn::FixedText, .footerText = QStringLiteral("记录数:")},
                              {.field = "cust_name", .title = QStringLiteral("会员"), .width = 90,
                               .footer = GridColumn::Count},
                              {.field = "tel", .title = QStringLiteral("电话"), .width = 100},
                              {.field = "countername", .title = QStringLiteral("发卡地"), .width = 100},
                              ledger::moneyColumn("qmM", QStringLiteral("期末金额"), 70, "0.##"),
                              ledger::moneyColumn("czM", QStringLiteral("本期|充值额"), 70),
                              ledger::moneyColumn("zsM", QStringLiteral("本期|赠送额"), 70),
                              ledger::moneyColumn("cardM", QStringLiteral("本期|卡消费"), 70),
                              ledger::moneyColumn("jffhje", QStringLiteral("本期|积分返现"), 70, "#.##", false),
                              ledger::moneyColumn("alM", QStringLiteral("卡余额"), 80, "0.##")},
                  .frozenColumns = 1,
                  .exportTextColumns = 2,
                  .criteria = {{.kind = Kind::Dates, .label = QStringLiteral("日  期："), .box = "DTPorderdate",
                                .box2 = "DTPorderDate2"},
                               {.kind = Kind::Code, .label = QStringLiteral("卡  号："), .box = "Edt_cardid",
                                .box2 = "Edt_cdname", .name = memberName,
                                .pick = [](QWidget* p) -> std::optional<core::Picked> {
                                    // The card picker writes its choice into a line edit, so a
                                    // local one that is not shown receives it and its text becomes
                                    // the picked code.
                                    QLineEdit got;
                                    if (!vip::cardwin::pickCard(p, &got, "1")) return std::nullopt;
                                    return core::Picked{.code = got.text()};
                                }},
                               {.kind = Kind::Code, .label = QStringLiteral("卡类别："), .box = "Edt_lb",
                                .box2 = "Edt_lbna", .name = vip::rechargestats::categoryName,
                                .pick = [](QWidget* p) -> std::optional<core::Picked> {
                                    QLineEdit got;
                                    // No result is read from this picker; a text still empty
                                    // afterwards means that nothing was chosen.
                                    vip::cardwin::pickCategory(p, &got);
                                    if (got.text().isEmpty()) return std::nullopt;
                                    return core::Picked{.code = got.text()};
                                }},
                               {.kind = Kind::Code, .label = QStringLiteral("发卡地："), .box = "Edt_counterno",
                                .box2 = "Edt_countername", .name = anySiteName, .pick = pickSite},
                               {.kind = Kind::Codes, .label = QStringLiteral("卡区域："), .box = "Edt_quyu",
                                .pick = [](QWidget* p) { return core::pick(core::AreasPick{}, p); }},
                               {.kind = Kind::Code, .label = QStringLiteral("消费地："), .box = "EdtCounterno",
                                .box2 = "EdtCountername", .name = anySiteName, .pick = pickSite}}},
        .attributeFields = {"tel", "countername", "cd_no"},
        .ledger = [](const TQueryForm&) { return balanceLedger(); },
        .condition = [](const TQueryForm& f) {
            // The name boxes decide how a code is used. A card number with a name is matched
            // exactly, one without a name as part of a number. A category or issuing site without
            // a name is left out instead of emptying the list. The site of use is passed on as
            // typed, and both dates limit only that criterion within cardCondition().
            const auto* from = f.findChild<QDateEdit*>("DTPorderdate");
            const auto* to = f.findChild<QDateEdit*>("DTPorderDate2");
            return cardCondition({.card = boxText(f, "Edt_cardid"),
                                  .exactCard = !boxText(f, "Edt_cdname").isEmpty(),
                                  .category = boxText(f, "Edt_lbna").isEmpty() ? QString() : boxText(f, "Edt_lb"),
                                  .site = boxText(f, "Edt_countername").isEmpty() ? QString() : boxText(f, "Edt_counterno"),
                                  .areas = query::pickedCodes(f, "Edt_quyu"),
                                  .usedAt = boxText(f, "EdtCounterno"),
                                  .from = criteria::dateOf(from),
                                  .to = criteria::dateOf(to)});
        },
        .detailClass = "TfrmVip_HistoryBalanceMx",
        // Its lines name the site where each document was made.
        .detailShowsParty = [](const TQueryForm&) { return true; },
        .keep = [](const TQueryForm& f, const ledger::SummaryRow& r) {
            // Rows are dropped only when the box exists and is ticked; otherwise every row is
            // kept, zeros included.
            const auto* zero = f.findChild<QCheckBox*>("ckb_zero");
            return !zero || !zero->isChecked() || notAllZero(r);
        },
        // A period whose card spending is below zero (refunds) stands out.
        .red = ledger::redBelow("cardM", Fixed()),
    };
}

// The site column takes its title from deskName() at the moment this description is built, so the
// session's settings have to be loaded before. The column shows the site of each document, not the
// issuing site that the same field name stands for in the list.
LedgerDetailDesc balanceDetail()
{
    return {
        .caption = QStringLiteral("会员卡余额-单据明细"),
        .objectName = "frmVip_HistoryBalanceMx",
        .columns = {{.field = "orderdate", .title = QStringLiteral("日期"), .kind = GridColumn::Date, .width = 96,
                     .footer = GridColumn::FixedText, .footerText = QStringLiteral("记录数:")},
                    {.field = "Lb", .title = QStringLiteral("类别"), .width = 82},
                    {.field = "Lsh", .title = QStringLiteral("流水号"), .width = 102},
                    ledger::moneyColumn("czM", QStringLiteral("充值额"), 70),
                    ledger::moneyColumn("zsM", QStringLiteral("赠送额"), 70),
                    ledger::moneyColumn("cardM", QStringLiteral("卡消费"), 70),
                    ledger::moneyColumn("jffhje", QStringLiteral("积分返现"), 70, "#.##", false),
                    {.field = "Alm", .title = QStringLiteral("卡余额"), .kind = GridColumn::Number, .format = "#.##",
                     .width = 75},
                    {.field = "countername", .title = deskName(), .width = 100},
                    {.field = "Remarks", .title = QStringLiteral("摘要"), .width = 148},
                    {.field = "man_na", .title = QStringLiteral("录入人"), .width = 65}},
        .countField = "Lb",
    };
}

}
