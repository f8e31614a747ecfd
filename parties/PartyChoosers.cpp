#include "parties/PartyChoosers.h"
#include "platform/db/Like.h"
#include "core/powerCK.h"

namespace parties::partychoosers {

std::optional<Mode> modeOf(const QString& chooseMode, const QString& custMode)
{
    std::optional<Mode> m;
    if (chooseMode == u"1") m = Mode{.kinds = {"1"}};
    else if (chooseMode == u"123") m = Mode{.kinds = {"1", "2", "3"}};
    else if (chooseMode == u"1234") m = Mode{};
    const QString cust = custMode.trimmed().toLower();
    if (cust == u"customer") m = Mode{.kinds = {"4"}, .scoped = false};
    else if (cust == u"customer_fkkh") m = Mode{.kinds = {"5"}, .scoped = false};
    else if (cust == u"customer_fk") m = Mode{.kinds = {"4", "5"}, .scoped = false};
    else if (cust == u"customer_cd" && m) m->scoped = false;
    return m;
}

bool isMemberCaption(const QString& custMode)
{
    const QString cust = custMode.trimmed().toLower();
    return cust == u"customer" || cust == u"customer_fk";
}

db::Stmt partyList(const ListQuery& q)
{
    // Stype and Static are text columns: compared with text values on both engines.
    SqlFragment where("a.Static = :pc_static", {{"pc_static", QStringLiteral("0")}});
    if (!q.mode.kinds.isEmpty()) where &= SqlFragment::inList("a.Stype", q.mode.kinds);
    if (q.area) where &= SqlFragment("a.Quyu = :pc_area", {{"pc_area", q.area->trimmed()}});
    const QString lead = q.match == Match::Contains ? QStringLiteral("%") : QString();
    const QString code = q.code.trimmed(), name = q.name.trimmed();
    if (!code.isEmpty()) where &= SqlFragment("a.counterno like :pc_code" + db::likeEscape(), {{"pc_code", lead + db::likeLiteral(code) + "%"}});
    if (!name.isEmpty()) where &= SqlFragment("a.Countername like :pc_name" + db::likeEscape(), {{"pc_name", lead + db::likeLiteral(name) + "%"}});
    if (q.mode.scoped) where &= GetDataPower("baseZG", "a.counterno");
    return {"select a.counterno, a.Countername, a.Quyu, a.D_Level from BaseCounter a where " + where.condition()
                + " order by a.counterno",
            where.params};
}

}
