/*
 * Builds the SQL of the pick-lists and runs the look-ups behind their boxes. condition() turns the
 * criteria into one bound fragment, which numbersStatement() appends to the source's own filter;
 * linesStatement() then reads one bill by its number, with the source's filter but without the
 * criteria. The statement builders leave running to the caller, while the name and site functions
 * query the database at once.
 */
#include "families/picklist/PickList.h"
#include "core/powerCK.h"
#include "families/query/QueryCriteria.h"

namespace picklist {

namespace {
// column = the trimmed text, bound; an empty text stays a condition.
SqlFragment sameText(const QString& column, const QString& text)
{
    // condition() can use this three times in one statement, so each call takes its own parameter
    // name.
    const QString name = SqlFragment::unique("pl");
    return SqlFragment(column + " = :" + name, {{name, text.trimmed()}});
}
}

QDate earliestDate(const Criteria& c)
{
    if (!c.from.isValid()) return {};
    // With a card typed, the 10th becomes the 3rd; the card need not be confirmed for this.
    return c.card.trimmed().isEmpty() ? c.from : c.from.addDays(-7);
}

SqlFragment condition(const Source& s, const Criteria& c)
{
    query::Where w;
    w.add(sameText(sqlident::checked(s.siteColumn), c.site));
    // Card and customer narrow the list only once their names were found. The source must give the
    // bill table the alias a.
    if (c.cardLooked) w.add(sameText("a.card_id", c.card));
    if (c.gzNamed) w.add(sameText("a.gzno", c.gzNo));
    w.fromDay("a.orderdate", earliestDate(c));
    return w.fragment();
}

db::Stmt numbersStatement(const Source& s, const Criteria& c)
{
    const SqlFragment f = condition(s, c);
    // The join yields a row for each line of a bill, hence distinct. s.where must not be empty,
    // since the criteria are appended to it.
    return {.sql = "select distinct a.lsh from " + s.from + " where " + s.where + f.andClause() + " order by a.lsh",
            .params = f.params};
}

db::Stmt linesStatement(const Source& s, const QString& lsh)
{
    // Tables given here must still carry the aliases a and b, which the filter and the order use.
    const QString from = s.linesFrom.isEmpty() ? s.from : s.linesFrom;
    return {.sql = "select " + s.columns + " from " + from + " where " + s.where
                   + " and coalesce(a.lsh, '') = :lsh order by a.lsh, b.ord",
            .params = {{"lsh", lsh.trimmed()}}};
}

QString siteName(const QString& code)
{
    // The rights condition is written for the alias a, so the table below must keep that alias.
    const SqlFragment scope = GetDataPower("baseZG", "a.counterno");
    db::Params p = scope.params;
    p.insert("code", code.trimmed());
    return db::text(db::scalar("select countername from baseCounter a where stype in ('1', '2', '3') and counterno = :code"
                                   + scope.andClause(),
                               p));
}

QString gzName(const QString& code)
{
    return db::text(db::scalar("select countername from Basecounter_gz where counterno = :code and stype in ('4', '5')",
                               {{"code", code.trimmed()}}));
}

std::optional<QString> cardName(const QString& cardId)
{
    const QList<QSqlRecord> rows = db::records("select card_id, cd_no, cd_name, tel from v_Vip_Cardinfo where card_id = :c",
                                               {{"c", cardId.trimmed()}});
    // No row means an unknown card, which the caller can tell apart from a card whose name is
    // empty.
    if (rows.isEmpty()) return std::nullopt;
    return db::text(rows.first().value("cd_name"));
}

QStringList operatorSites(const QString& empCode, bool allSites)
{
    const QList<QSqlRecord> rows =
        allSites ? db::records("select counterno from basecounter where stype in ('1', '2', '3') order by counterno")
                 : db::records("select counterno from oper_counter where Emp_code = :e order by counterno", {{"e", empCode}});
    QStringList out;
    for (const QSqlRecord& r : rows) out << db::text(r.value(0));
    return out;
}

}
