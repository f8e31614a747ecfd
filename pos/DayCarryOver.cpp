/*
 * Works out the cash carry-over of sites from a description of their documents, and posts or
 * unposts single site-days. carryOver runs cashLedger through the ledger's summary with a site
 * scope and a posting filter, detail runs the same ledger for one site and the kinds behind one
 * figure, and daySlip lays out a Row as text. A posting is a row in basecounter_jzday: post
 * inserts it, unpost deletes it, and the other functions look it up by site and day.
 */
#include "pos/DayCarryOver.h"
#include "core/PayMethods.h"
#include "core/Session.h"
#include "core/powerCK.h"
#include "db/procedures/Numbering.h"
#include "platform/db/Db.h"
#include <QSqlRecord>

namespace pos::daycarry {

const QString kRecharge = QStringLiteral("Vip充值");
const QString kCheckout = QStringLiteral("pos收银");
const QString kRetail = QStringLiteral("pos零售");
const QString kDeposit = QStringLiteral("存款单");
const QString kNoBill = QStringLiteral("未开单收款");

namespace {

// These names are both figure keys and column names. saleFigures uses them for vip_jzmt and
// mat_xchumt alike, so a name added here must be a column of both tables.
const QStringList kSales{"totalM", "paidM", "hyCardM", "wyCardM", "CardM", "jffhje", "DiYongM", "MolingM", "gzM"};

QMap<QString, QString> saleFigures()
{
    QMap<QString, QString> f;
    // The figure keeps the bare name and the SQL gets the table alias: "totalM" is read from
    // "a.totalM".
    for (const QString& c : kSales) f.insert(c, "a." + c);
    return f;
}

}

const QStringList& figures()
{
    static const QStringList f = QStringList{"czM", "zsM"} + kSales + QStringList{"wdM", "zrcM"};
    return f;
}

const ledger::Ledger& cashLedger()
{
    // Each source maps its columns to figures, while balance is what the document does to the
    // cash. A sale with totalM 100, paidM 60 and CardM 40 shows all three figures but adds only
    // 60. A deposit with zrc -500 shows 500 under zrcM and lowers the balance by 500. Every source
    // joins BaseCounter as c, because the key, siteScope and postingFilter refer to that alias.
    static const ledger::Ledger l{
        .key = "c.counterno",
        .keyName = "c.countername",
        .figures = figures(),
        .sources = {
            // A recharge paid by a method not marked as cash (transfer, card) never reached the
            // drawer: it counts in 实收, not in the cash, as a bill's non-cash tenders do.
            {.kind = kRecharge, .order = 1, .from = "Vip_Cz a JOIN BaseCounter c ON c.counterno = a.OperCounterno",
             .where = "a.flag = '1'", .date = "a.OperTime",
             .figures = {{"czM", "a.Add_je"}, {"zsM", "a.ZSje"}},
             .balance = "CASE WHEN " + core::paidInCash("a.Pay_no", "a.Pay_na") + " THEN a.Add_je ELSE 0 END"},
            {.kind = kCheckout, .order = 2, .from = "vip_jzmt a JOIN BaseCounter c ON c.counterno = a.counterno",
             .where = "a.flag = '1'", .date = "a.orderdate", .figures = saleFigures(), .balance = "a.paidM"},
            {.kind = kRetail, .order = 2, .from = "mat_xchumt a JOIN BaseCounter c ON c.counterno = a.custno",
             .where = "a.flag = '1' AND a.mark = '3'", .date = "a.orderdate", .figures = saleFigures(),
             .balance = "a.paidM"},
            // Money taken for a bill the server never stored: shown beside the takings for the
            // cashier to account for; what it was paid with is not known, so the balance keeps it out.
            {.kind = kNoBill, .order = 3, .from = "pos_nobill a JOIN BaseCounter c ON c.counterno = a.counterno",
             .where = "a.amount <> 0", .date = "a.orderdate", .made = "a.mandate", .remarks = "a.content",
             .figures = {{"wdM", "a.amount"}}, .balance = "0"},
            // A deposit's zrc is negative: what left the till for the bank.
            {.kind = kDeposit, .order = 9, .from = "basecounter_zzd a JOIN BaseCounter c ON c.counterno = a.counterno",
             .where = "a.flag = '1'", .date = "a.orderdate", .figures = {{"zrcM", "-a.zrc"}}, .balance = "a.zrc"},
        }};
    return l;
}

namespace {

SqlFragment siteScope(const Criteria& c)
{
    // A site code settles the scope alone; the areas are then ignored.
    if (!c.site.trimmed().isEmpty()) {
        // A unique parameter name keeps this condition from clashing with others joined into the
        // same statement.
        const QString n = SqlFragment::unique("dc_site");
        return SqlFragment("c.counterno = :" + n, {{n, c.site.trimmed()}});
    }
    SqlFragment f = GetDataPower("BaseZG", "c.counterno");
    // Joined with and: the areas can narrow what GetDataPower allows but not widen it.
    if (!c.areas.isEmpty()) f &= SqlFragment::inList("c.Quyu", c.areas);
    return f;
}

// 记账 / 未记 on the site-day of each document.
SqlFragment postingFilter(const Criteria& c, const ledger::Source& s)
{
    // Both boxes ticked or both clear means no filter, as does a period query, whose rows belong
    // to no single day.
    if (!c.byDay || c.posted == c.unposted) return {};
    // Built for each source, as the date column differs. Both sides are cut to the date, so the
    // time of day on a document does not matter.
    const QString exists = "EXISTS (SELECT 1 FROM basecounter_jzday j WHERE j.counterno = c.counterno "
                           "AND date(j.orderdate) = date(" + s.date + "))";
    return SqlFragment(c.posted ? exists : "NOT " + exists);
}

}

QList<Row> carryOver(const Criteria& c)
{
    const SqlFragment scope = siteScope(c);
    // byDay goes in both as it is and reversed: the result is either split by day or summed over
    // the period.
    const QList<ledger::SummaryRow> sums =
        ledger::summary(cashLedger(), {c.from, c.to}, c.byDay, !c.byDay,
                        [&](const ledger::Source& s) { return scope && postingFilter(c, s); });
    QList<Row> out;
    QSet<QString> posted;
    // The posted site-days are read once into a set, which spares a query per row; period rows and
    // an empty result do not need them.
    if (c.byDay && !sums.isEmpty()) {
        for (const QSqlRecord& r : db::records("SELECT counterno, orderdate FROM basecounter_jzday WHERE flag = '1'"))
            posted.insert(db::text(r.value(0)) + '|' + db::dateText(db::toDate(r.value(1))));
    }
    for (const ledger::SummaryRow& s : sums) {
        Row r{.site = s.key, .name = s.name, .day = s.day, .opening = s.opening, .figures = s.figures,
              .balance = s.closing()};
        // The key must be put together exactly as in the loop above, site, bar and dateText, or a
        // posted day would show as not posted.
        r.posted = !c.byDay || posted.contains(s.key + '|' + db::dateText(s.day));
        out << r;
    }
    return out;
}

QList<ledger::DetailRow> detail(const Criteria& lastQuery, const QString& site, const QDate& day, const QString& figure)
{
    QStringList kinds;
    bool all = false;
    // The figure decides which documents are listed: "gzM" is in kSales and brings checkout and
    // retail bills, "wdM" only the money taken without a bill. A name not listed leaves kinds
    // empty and sets all.
    if (figure == "czM" || figure == "zsM") kinds = {kRecharge};
    else if (kSales.contains(figure)) kinds = {kCheckout, kRetail};
    else if (figure == "zrcM") kinds = {kDeposit};
    else if (figure == "wdM") kinds = {kNoBill};
    else all = true;   // 期初额, 现金结余
    ledger::Period p{lastQuery.from, lastQuery.to};
    // A by-day row covers one day, so that day replaces the period of the query.
    if (lastQuery.byDay) p = {day, day};
    const QString n = SqlFragment::unique("dc_site");
    // Only the site is filtered here; the areas and the posting filter of the last query are not
    // applied again.
    const SqlFragment one("c.counterno = :" + n, {{n, site.trimmed()}});
    return ledger::detail(cashLedger(), p, kinds, all && !lastQuery.byDay, [&](const ledger::Source&) { return one; });
}

bool isPosted(const QString& site, const QDate& day)
{
    // Only rows with flag '1' count as posted, the value post writes.
    return db::exists("SELECT 1 FROM basecounter_jzday WHERE flag = '1' AND counterno = :c AND orderdate = :d",
                      {{"c", site.trimmed()}, {"d", db::dateText(day)}});
}

PostResult post(const QString& site, const QString& name, const QDate& day)
{
    // Answers the usual repeat without starting a transaction. Two operators can still both get
    // past this test, and then the insert below decides.
    if (isPosted(site, day)) return PostResult::AlreadyPosted;
    const auto& user = core::session().CurrUser;
    try {
        db::Transaction t;
        const QString lsh = proc::Get_Code("BJSTOR").trimmed();
        // The current user is entered as both maker and checker, and flag '1' makes the posting
        // count at once, with no separate audit step.
        db::execute("INSERT INTO basecounter_jzday(lsh, orderdate, counterno, countername, remarks, man, man_na, "
                    "mandate, checkman, checkman_na, checkdate, flag, mark, tflag, tmark, isprint) "
                    "VALUES(:lsh, :d, :c, :n, '', :man, :man_na, CURRENT_TIMESTAMP, :man, :man_na, CURRENT_TIMESTAMP, "
                    "'1', '0', '0', '0', 0)",
                    {{"lsh", lsh}, {"d", db::dateText(day)}, {"c", site.trimmed()}, {"n", name},
                     {"man", user.Emp_Code}, {"man_na", user.Emp_Name}});
        t.commit();
    } catch (const db::DbError& e) {
        // The unique site-day: another operator posted it first.
        if (e.kind() == db::DbError::Unique && isPosted(site, day)) return PostResult::AlreadyPosted;
        // A unique clash that isPosted does not confirm goes on to the caller, like any other
        // database error.
        throw;
    }
    return PostResult::Posted;
}

bool unpost(const QString& site, const QDate& day)
{
    db::Transaction t;
    // The number of deleted rows is the answer: 0 means there was nothing to unpost.
    const int n = db::execute("DELETE FROM basecounter_jzday WHERE counterno = :c AND orderdate = :d",
                              {{"c", site.trimmed()}, {"d", db::dateText(day)}});
    t.commit();
    return n > 0;
}

QList<SlipLine> daySlip(const Row& r, const QString& shopName, const QDateTime& printed)
{
    // A figure missing from the map reads as a default Fixed, so a row without deposits still gets
    // its line.
    auto money = [&](const QString& f) { return r.figures.value(f).toString(2); };
    QList<SlipLine> out;
    out << SlipLine{QString(9, ' ') + shopName, 14};
    out << SlipLine{"   " + r.name + ' ' + db::dateText(r.day), 12};
    out << SlipLine{" 充  值: 实收 " + money("czM"), 10};
    // The bonus, the tenders and the money without a bill appear only when they are not zero;
    // recharge, total sales and deposit are printed regardless.
    if (!r.figures.value("zsM").isZero()) out << SlipLine{"         赠送 " + money("zsM"), 9};
    out << SlipLine{" 营业额: 总销售 " + money("totalM"), 10};
    // The order here is the order on the slip. Each entry pairs a figure key with its label, so a
    // key must match one in figures() to find its amount.
    const QList<std::pair<QString, QString>> tenders{{"paidM", "现  金"}, {"hyCardM", "银行卡"}, {"CardM", "会员卡扣"},
                                                     {"jffhje", "积分返现"}, {"DiYongM", "抵用卷"},
                                                     {"MolingM", "优  惠"}, {"gzM", "挂  单"}};
    for (const auto& [f, label] : tenders)
        if (!r.figures.value(f).isZero()) out << SlipLine{"         " + label + ' ' + money(f), 9};
    if (!r.figures.value("wdM").isZero()) out << SlipLine{" 未开单收款: " + money("wdM"), 10};
    out << SlipLine{" 存款额: " + money("zrcM"), 10};
    out << SlipLine{" 打印日期: " + printed.toString("yyyy-MM-dd hh:mm"), 10};
    out << SlipLine{" 签名栏: ", 10};
    return out;
}

}
