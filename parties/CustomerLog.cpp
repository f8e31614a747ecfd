/*
 * Turns the filter boxes of the change log into one bound SELECT over basecounterLog, and finds
 * the names shown beside the code boxes. Each filled box adds a condition to a single
 * query::Where, and the finished text and its parameters are both taken from that object, so they
 * stay in step. The log query is handed back for the caller to run, while partyName reads the
 * database at once.
 */
#include "parties/CustomerLog.h"
#include "families/find/PartyFind.h"
#include "families/query/QueryCriteria.h"

namespace customerlog {

db::Stmt statement(const Criteria& c)
{
    query::Where w;
    // A typed code that found no name sets no limit, rather than emptying the list.
    if (!c.operatorName.trimmed().isEmpty()) w.equal("a.Emp_code", c.operatorCode);
    w.fromDay("a.dt", c.changedFrom).toDay("a.dt", c.changedTo).fromDay("a.Edate", c.expiresFrom);
    w.equal("a.counterno", c.counterNo);
    if (!c.areas.isEmpty()) w.in("a.Quyu", c.areas);
    if (!c.types.isEmpty()) w.in("a.lb", c.types);
    w.contains("a.tel", c.tel);
    if (!c.setMealName.trimmed().isEmpty()) w.equal("a.setMealNo", c.setMealNo);
    if (!c.psDate.trimmed().isEmpty()) {
        // "2, 4" becomes psDay in (2, 4). The days are looked up in the party's rows of
        // baseCounter_psDate, not in the psDate text of the log row, and exists keeps a log row
        // single when both days match.
        QStringList days;
        for (int d : partyfind::dayNumbers(c.psDays)) days << QString::number(d);
        // psDay is a number column: the day numbers are bound as numbers.
        SqlFragment in = SqlFragment::inList("psDay", days);
        for (auto it = in.params.begin(); it != in.params.end(); ++it) it.value() = it.value().toInt();
        w.add({"exists(select 1 from baseCounter_psDate where counterno = a.counterno and psIs = 1 and "
                   + in.sql + ")",
               in.params});
    }
    w.contains("a.address", c.address);
    // Static is a text flag.
    if (c.stopped == 1 || c.stopped == 2) w.equal("a.Static", QString::number(c.stopped - 1));

    // ord desc settles the order of changes that share the same dt.
    return {.sql = " select a.Emp_name, a.dt, a.counterno, a.countername, COALESCE(a.discount, 100) discount, "
                   " a.tel, a.address, a.quyu, b.codename quyu_na, a.lb, c.lbname Lb_na, a.D_level, d.levname D_level_na, "
                   " a.psDate, a.SetMealno, a.SetMealname, a.SetMealhjsl, a.SetMealhjje, a.BDate, a.EDate, "
                   " a.Remark, a.quota, a.gdno, a.gdname, a.shno, a.shname, a.payment, a.delivery "
                   " from basecounterLog a left join basequyu b on b.codeno = a.quyu "
                   "                       left join BaseCounterLb c on c.lb = a.lb "
                   "                       left join BaseCounterLevel d on d.lev = a.D_level "
                   " where " + w.fragment().condition() + " order by a.counterno, a.dt desc, a.ord desc ",
            .params = w.fragment().params};
}

QString partyName(const QString& code)
{
    const QString c = code.trimmed();
    if (c.isEmpty()) return {};
    return db::text(db::scalar("select countername from Basecounter where counterno = :c", {{"c", c}}));
}

QString setMealName(const QString& code) { return partyfind::lookupName(partyfind::Name::SetMeal, code); }

}
