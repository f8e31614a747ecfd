/*
 * Builds the SQL of the goods choosers as text with its bound values, without running it.
 * goodsList starts from the goods that are not stopped and narrows them by typed text, the
 * caller's condition, warehouse and category. boughtBy gives a condition of the kind that goes
 * into ListQuery::extra, so both depend on the goods alias a.
 */
#include "basedata/GoodsChoosers.h"
#include "platform/db/Like.h"
#include "core/powerCK.h"

namespace basedata::goodschoosers {

Mode modeOf(const QString& chooseMode)
{
    const QString m = chooseMode.trimmed().toLower();
    if (m == u"matlb") return Mode::Matlb;
    if (m == u"kc") return Mode::Kc;
    if (m == u"kc_matlb") return Mode::KcMatlb;
    return Mode::All;
}

namespace {
// Code or name contains the text, letter case ignored. A text without letters matches alike
// with and without regard to case, and the engines compare it fastest as plain text.
SqlFragment codeOrNameContains(const QString& text)
{
    // Only ASCII letters are lowered and set the flag: "Ab-1" becomes "%ab-1%" with letters true,
    // "100" becomes "%100%" with letters false.
    bool letters = false;
    QString pattern = text;
    for (QChar& c : pattern)
        if (c.unicode() < 128 && c.isLetter()) {
            letters = true;
            c = c.toLower();
        }
    // The text's own %, _ and backslash are characters, as in the query windows.
    pattern = "%" + db::likeLiteral(pattern) + "%";
    return {db::dialect::likeNoCase("a.Matno", ":gc_code", letters) + db::likeEscape() + " or "
                + db::dialect::likeNoCase("a.Matname", ":gc_name", letters) + db::likeEscape(),
            {{"gc_code", pattern}, {"gc_name", pattern}}};
}
}

db::Stmt goodsList(const ListQuery& q)
{
    SqlFragment where("a.Status <> '1'");
    const QString text = q.text.trimmed();
    if (!text.isEmpty()) where &= codeOrNameContains(text);
    where &= q.extra;
    if (q.mode == Mode::Kc || q.mode == Mode::KcMatlb)
        where &= SqlFragment("exists (select 1 from mat_kc e where e.storeno = :gc_store and e.matno = a.Matno)",
                             {{"gc_store", q.storeNo.trimmed()}});
    // Clicked codes take the place of the operator's scope; the optional is tested, not whether
    // its list has entries.
    if (q.categories)
        where &= SqlFragment::inList("a.xiaolb", *q.categories);
    else if (q.mode == Mode::Matlb || q.mode == Mode::KcMatlb)
        where &= GetDataPower("matlb", "a.xiaolb");
    // The inner join leaves out goods whose xiaolb has no category row.
    return {"select a.ord, a.Matno, a.Matname, a.gg, b.codename, a.colorid, a.yy, a.season, a.unit, 1 hsl, "
            "a.cbprice cgprice, a.price xsprice, a.pfprice, a.pfprice2, a.pfprice3 "
            "from BaseMats a join baseMats_lb b on a.xiaolb = b.codeno where "
                + where.condition() + " order by a.Matno",
            where.params};
}

SqlFragment boughtBy(const QString& custNo)
{
    return {"exists (select 1 from mat_xchudt e join mat_xchumt f on f.lsh = e.lsh where f.flag = '1' and f.mark = '0' "
            "and e.matno = a.Matno and f.custno = :gc_buyer)",
            {{"gc_buyer", custNo.trimmed()}}};
}

SqlFragment categoryScope()
{
    const SqlFragment granted = GetDataPower("basemats_lb", "baseMats_lb.codeno");
    // An empty scope must return here, or the text below would end in "or ()". A null ParentID
    // counts as top-level through coalesce.
    if (granted.isEmpty()) return {};
    return {"coalesce(baseMats_lb.ParentID, '') <> '' or (" + granted.sql + ")", granted.params};
}

}
