/*
 * Translates the two mode texts of the chooser into a set of row limits, and builds the bound list
 * query from those limits. modeOf comes first and may give no mode, in which case there is nothing
 * to put into a ListQuery. customerList then adds one condition for each limit that is present.
 */
#include "parties/GzChooser.h"
#include "platform/db/Like.h"
#include "core/powerCK.h"

namespace parties::gzchooser {

namespace {

std::optional<Mode> kindMode(const QString& k)
{
    // These two texts cover every kind, so kinds stays empty and flag alone limits the rows.
    if (k.isEmpty() || k == u"gs_1234") return Mode{.flag = "0"};
    if (k == u"bsc_1234") return Mode{.flag = "1"};
    // "gs_" and "bsc_" followed by the kinds: flag "0" or "1" among those kinds.
    for (const auto& [prefix, flag] : {std::pair{QStringLiteral("gs_"), QStringLiteral("0")},
                                       std::pair{QStringLiteral("bsc_"), QStringLiteral("1")}}) {
        if (!k.startsWith(prefix)) continue;
        const QString kinds = k.mid(prefix.size());
        if (kinds == u"123") return Mode{.kinds = {"1", "2", "3"}, .flag = flag};
        if (kinds == u"2" || kinds == u"3" || kinds == u"4") return Mode{.kinds = {kinds}, .flag = flag};
        // A known prefix with other kinds, such as "gs_12", gives no list instead of a wider one.
        return std::nullopt;
    }
    if (k == u"1234") return Mode{};
    if (k == u"1" || k == u"12" || k == u"123" || k == u"124" || k == u"4") {
        Mode m;
        // Each character is one kind: "124" becomes "1", "2", "4".
        for (QChar c : k) m.kinds << QString(c);
        return m;
    }
    return std::nullopt;
}

}

std::optional<Mode> modeOf(const QString& kindMode_, const QString& chooseMode)
{
    // The customer modes are tested first, so they apply even when KindMode itself is not in the
    // table.
    const QString cust = chooseMode.trimmed().toLower();
    if (cust == u"customer") return Mode{.kinds = {"4"}, .scoped = false};
    if (cust == u"customer_fkkh") return Mode{.kinds = {"5"}, .scoped = false};
    if (cust == u"customer_fk") return Mode{.kinds = {"4", "5"}, .scoped = false};
    return kindMode(kindMode_);
}

bool isCustomerCaption(const QString& chooseMode)
{
    const QString cust = chooseMode.trimmed().toLower();
    return cust == u"customer" || cust == u"customer_fk";
}

db::Stmt customerList(const ListQuery& q)
{
    // Stype, flag and static are text columns: compared with text values on both engines.
    SqlFragment where("a.static = :gz_static", {{"gz_static", QStringLiteral("0")}});
    if (q.mode.flag) where &= SqlFragment("a.flag = :gz_flag", {{"gz_flag", *q.mode.flag}});
    if (!q.mode.kinds.isEmpty()) where &= SqlFragment::inList("a.stype", q.mode.kinds);
    // An area that is present but empty still limits the list, to rows whose Quyu is empty.
    if (q.area) where &= SqlFragment("a.Quyu = :gz_area", {{"gz_area", q.area->trimmed()}});
    const QString code = q.code.trimmed(), name = q.name.trimmed();
    // Wildcards typed by the user are escaped, so "5%" looks for that very text.
    if (!code.isEmpty()) where &= SqlFragment("a.counterno like :gz_code" + db::likeEscape(), {{"gz_code", "%" + db::likeLiteral(code) + "%"}});
    if (!name.isEmpty()) where &= SqlFragment("a.Countername like :gz_name" + db::likeEscape(), {{"gz_name", "%" + db::likeLiteral(name) + "%"}});
    if (q.mode.scoped) where &= GetDataPower("baseZG", "a.counterno");
    return {"select a.counterno, a.Countername from baseCounter_gz a where " + where.condition() + " order by a.counterno",
            where.params};
}

}
