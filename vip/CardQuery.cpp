/*
 * Builds the SQL of the card search and of the birthday lists, both over v_Vip_Cardinfo, and
 * leaves running it to the caller; only the site name and the number of days ahead are read from
 * the database here. The search gathers its conditions one by one in a query::Where, while the
 * birthday lists share one select head. checkRange belongs before range, which compares month and
 * day only and can take a reversed pair for a span over the year's end.
 */
#include "vip/CardQuery.h"
#include "families/query/QueryCriteria.h"
#include "platform/db/Fixed.h"
#include "platform/db/Like.h"

namespace vip::cardquery {

namespace {
// Blank text adds no condition and hands w back unchanged. The key is unique because several of
// these conditions end up in one statement; "138" is searched as '138%'.
query::Where& startsWith(query::Where& w, const QString& column, const QString& text)
{
    if (text.trimmed().isEmpty()) return w;
    const QString key = SqlFragment::unique("cq");
    return w.add(SqlFragment(column + " like :" + key + db::likeEscape(), {{key, db::likeLiteral(text.trimmed()) + "%"}}));
}

query::Where& bound(query::Where& w, const QString& column, const QString& op, const QVariant& v)
{
    const QString key = SqlFragment::unique("cq");
    return w.add(SqlFragment(column + " " + op + " :" + key, {{key, v}}));
}
}

db::Stmt statement(const Criteria& c)
{
    query::Where w;
    if (c.kind >= 1 && c.kind <= 3) w.equal("a.stype", QString::number(c.kind));
    if (c.status >= 1 && c.status <= 5) w.equal("a.static", QString::number(c.status));
    startsWith(w, "a.card_id", c.cardStart);
    startsWith(w, "a.cd_name", c.nameStart);
    startsWith(w, "a.tel", c.telStart);
    w.equal("a.email", c.email);
    startsWith(w, "a.Address", c.addressStart);
    w.equal("a.Lb", c.lb).equal("a.counterno", c.site);
    if (c.birthFrom.isValid()) bound(w, "a.birthday", ">=", db::dateText(c.birthFrom));
    if (c.birthTo.isValid()) bound(w, "a.birthday", "<=", db::dateText(c.birthTo));
    // Text that does not parse leaves its bound out, and the search still runs with the other
    // criteria.
    for (auto [text, op] : {std::pair{c.zkLow, ">="}, std::pair{c.zkHigh, "<="}}) {
        bool ok = false;
        const Fixed zk = Fixed::fromString(text.trimmed(), &ok);
        if (ok) bound(w, "a.Discount", QString::fromLatin1(op), zk.toVariant());
    }
    if (c.endFrom.isValid()) bound(w, "a.EndDt", ">=", db::dateText(c.endFrom));
    if (c.endTo.isValid()) bound(w, "a.EndDt", "<=", db::dateText(c.endTo));
    const SqlFragment& f = w.fragment();
    return {.sql = "select a.card_id, a.cd_no, a.cd_name, a.Lb, a.Discount, a.lb_na, a.birthday, a.tel, a.qq, "
                   "a.static_na, a.stype_na, a.TotalJF, a.ReturnJF, a.SJjf, a.initje, a.Cardvalue, a.BeginDt, a.EndDt, "
                   "a.sex, a.lsCard_id from v_Vip_Cardinfo a where a.static <> '0'"
                   + f.andClause() + " order by a.card_id",
            .params = f.params};
}

QString siteName(const QString& code)
{
    if (code.trimmed().isEmpty()) return {};
    return db::text(db::scalar("select CounterName from BaseCounter where CounterNo = :c and flag = '0' "
                               "and Stype in ('1','2','3')",
                               {{"c", code.trimmed()}}));
}

}

namespace vip::birthday {

namespace {
// Month and day of the birth date, "mm-dd", on both engines.
QString monthDay() { return "substr(" + db::dialect::castText("a.birthday") + ", 6, 5)"; }

// %1 is the birthday as shown: range puts the "mm-dd" expression there, month and day put the
// whole column.
const QString kColumns = QStringLiteral("select a.card_id, a.cd_no, a.cd_name, %1 AS birthday, a.tel, a.TotalJF, "
                                        "a.Discount, a.qq, a.static_na, a.lb_na from v_Vip_Cardinfo a "
                                        "where a.static = '2' and a.stype = '1' and a.birthday is not null");
}

int aheadDays()
{
    const QList<QSqlRecord> r = db::records("select num from Vip_set where code = 'vip_sj'");
    // The 7 stands only for a missing row; a row whose num is null or no number gives 0.
    return r.isEmpty() ? 7 : r[0].value(0).toInt();
}

QDate monthBefore(const QDate& d) { return d.addMonths(-1); }
QDate monthAfter(const QDate& d) { return d.addMonths(1); }

std::optional<core::Refusal> checkRange(const QDate& from, const QDate& to)
{
    if (to < from) return core::Refusal{.message = QStringLiteral("开始日期不能大于结束日期！")};
    return std::nullopt;
}

// For 2024-12-20 to 2025-01-10 the bounds are "12-20" and "01-10". The first is the greater, so
// meeting either bound is enough, and the case key puts 12-25 (0) before 01-05 (1).
db::Stmt range(const QDate& from, const QDate& to)
{
    const QString md = monthDay();
    const QString head = kColumns.arg(md);
    const QString order = " order by " + md;
    // Such a span holds every month and day, so no condition is needed, as with 2024-03-01 to
    // 2025-03-01.
    if (from.addYears(1) <= to) return {.sql = head + order};
    const QString a = from.toString("MM-dd"), b = to.toString("MM-dd");
    // "MM-dd" has a fixed width, so comparing the texts gives calendar order: "03-05" lies before
    // "04-10".
    if (a <= b) return {.sql = head + " and " + md + " >= :from and " + md + " <= :to" + order, .params = {{"from", a}, {"to", b}}};
    // Over the year's end: December's last days, then January's first.
    return {.sql = head + " and (" + md + " >= :from or " + md + " <= :to) order by CASE WHEN " + md
                + " >= :from2 THEN 0 ELSE 1 END, " + md,
            .params = {{"from", a}, {"to", b}, {"from2", a}}};
}

db::Stmt month(const QDate& day)
{
    const QString mm = "substr(" + db::dialect::castText("a.birthday") + ", 6, 2)";
    return {.sql = kColumns.arg("a.birthday") + " and " + mm + " = :m order by a.birthday",
            .params = {{"m", day.toString("MM")}}};
}

db::Stmt day(const QDate& d)
{
    const QString md = monthDay();
    // For 2025-02-28 the list is 02-28 and 02-29; otherwise both parameters hold the same date,
    // which keeps one SQL text for every day.
    const bool leapless28 = d.month() == 2 && d.day() == 28 && !QDate::isLeapYear(d.year());
    return {.sql = kColumns.arg("a.birthday") + " and " + md + " in (:d, :also) order by a.birthday",
            .params = {{"d", d.toString("MM-dd")}, {"also", leapless28 ? QStringLiteral("02-29") : d.toString("MM-dd")}}};
}

}
