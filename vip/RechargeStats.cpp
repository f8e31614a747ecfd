#include "vip/RechargeStats.h"
#include "platform/db/Like.h"
#include "families/query/QueryCriteria.h"

namespace vip::rechargestats {

db::Stmt statement(const Criteria& c)
{
    query::Where w;
    if (!c.memberNo.trimmed().isEmpty()) w.equal("a.cd_no", c.memberNo);
    else if (!c.cardStart.trimmed().isEmpty()) {
        const QString key = SqlFragment::unique("czcard");
        w.add(SqlFragment("a.card_id like :" + key + db::likeEscape(), {{key, db::likeLiteral(c.cardStart.trimmed()) + "%"}}));
    }
    w.fromDay("a.OperTime", c.from).toDay("a.OperTime", c.to).equal("a.Pay_no", c.payNo);
    // The card's site and category as they are now, not where the money was taken.
    if (!c.site.trimmed().isEmpty()) {
        const QString key = SqlFragment::unique("czsite");
        w.add(SqlFragment("exists(select 1 from Vip_Cardinfo b where b.card_id = a.card_id and b.counterno = :" + key
                              + ")",
                          {{key, c.site.trimmed()}}));
    }
    if (!c.category.trimmed().isEmpty()) {
        const QString key = SqlFragment::unique("czlb");
        w.add(SqlFragment("exists(select 1 from Vip_Cardinfo b where b.card_id = a.card_id and b.lb = :" + key + ")",
                          {{key, c.category.trimmed()}}));
    }
    const SqlFragment& f = w.fragment();
    if (c.detail)
        return {.sql = "select a.card_id, a.OperCounterno, a.OperCountername, a.OperTime, a.Pay_na, a.Add_je, a.ZSje, "
                       "a.man_na, a.mandate from Vip_Cz a where 1=1"
                       + f.andClause() + " order by a.OperTime, a.ord",
                .params = f.params};
    return {.sql = "select a.card_id, a.Pay_na, sum(a.Add_je) AS Add_je, sum(a.ZSje) AS ZSje from Vip_Cz a where 1=1"
                   + f.andClause() + " group by a.card_id, a.Pay_na order by a.card_id, a.Pay_na",
            .params = f.params};
}

std::optional<Member> member(const QString& cardId)
{
    if (cardId.trimmed().isEmpty()) return std::nullopt;
    const QList<QSqlRecord> r = db::records(
        "select cd_no, cd_name from v_Vip_Cardinfo where card_id = :c and stype in ('1','2')", {{"c", cardId.trimmed()}});
    if (r.isEmpty()) return std::nullopt;
    return Member{.no = db::text(r[0].value(0)), .name = db::text(r[0].value(1))};
}

QString categoryName(const QString& code)
{
    if (code.trimmed().isEmpty()) return {};
    return db::text(db::scalar("select LbName from Vip_Lb where Lb = :c", {{"c", code.trimmed()}}));
}

}
