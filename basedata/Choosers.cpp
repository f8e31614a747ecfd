/*
 * Builds select statements with their bound values for pick lists; running them is left to the
 * caller. Typed parts are trimmed and their wildcards made literal before they go into a like
 * pattern, and kEscape must follow each such pattern. Only codes() takes table and column names
 * from its caller, so it checks them before joining them into the text.
 */
#include "basedata/Choosers.h"
#include "platform/db/Like.h"

namespace basedata::choosers {

namespace {
// The typed part's own %, _ and backslash are characters: each LIKE below ends with likeEscape().
QString contains(const QString& part) { return "%" + db::likeLiteral(part.trimmed()) + "%"; }
const QString kEscape = db::likeEscape();
}

db::Stmt remarks() { return {"select codeno,codename from baseremark order by codeno", {}}; }

db::Stmt remarks(const QString& code, const QString& text)
{
    // A blank part becomes %%, which matches any text but not null, so a row without a codename is
    // missing here though remarks() lists it.
    return {"select codeno,codename from baseremark where codeno like :code" + kEscape + " and codename like :name"
                + kEscape + " order by codeno",
            {{"code", contains(code)}, {"name", contains(text)}}};
}

db::Stmt itemNumbers(const QString& part, bool inUseOnly)
{
    return {QStringLiteral("select distinct group_id item from basesizes a where a.group_id like :code") + kEscape
                + (inUseOnly ? " and a.static='0'" : "") + " order by group_id",
            {{"code", contains(part)}}};
}

db::Stmt productionNumbers(const QString& sgh, const QString& hh, const QDate& from)
{
    // date() drops the time of day, so an order from any hour of the starting day is included.
    return {"select sgh,hh,orderdate,hjsl from basesghmt a where flag='1' and sgh like :sgh" + kEscape + " and hh like :hh"
                + kEscape + " and date(orderdate) >= :d order by orderdate,sgh",
            {{"sgh", contains(sgh)}, {"hh", contains(hh)}, {"d", from}}};
}

QDate productionNumbersFrom() { return db::serverNow().date().addDays(-14); }

db::Stmt feeItems() { return {"select FyNo,Fyname from BaseFy", {}}; }

db::Stmt feeItems(const QString& codeStart)
{
    // Only the end is open: 12 becomes 12% and finds 120 but not 312.
    return {"select Fyno,fyName from BaseFy where FyNo like :code" + kEscape,
            {{"code", db::likeLiteral(codeStart.trimmed()) + "%"}}};
}

db::Stmt codes(const QString& table, const QString& codeColumn, const QString& nameColumn, const QString& code,
               const QString& name, const SqlFragment& extra)
{
    // Without all three names there is nothing to list.
    if (table.trimmed().isEmpty() || codeColumn.trimmed().isEmpty() || nameColumn.trimmed().isEmpty()) return {};
    const QString t = sqlident::checked(table.trimmed());
    const QString codeCol = sqlident::checked(codeColumn.trimmed());
    const QString nameCol = sqlident::checked(nameColumn.trimmed());
    SqlFragment where("ord>0");
    // A blank part adds no condition, so rows with a null code or name stay listed. The caller's
    // extra must not reuse pq_code or pq_name.
    if (!code.trimmed().isEmpty()) where &= SqlFragment(codeCol + " like :pq_code" + kEscape, {{"pq_code", contains(code)}});
    if (!name.trimmed().isEmpty()) where &= SqlFragment(nameCol + " like :pq_name" + kEscape, {{"pq_name", contains(name)}});
    where &= extra;
    return {"select " + codeCol + "," + nameCol + " from " + t + " where " + where.condition() + " order by " + codeCol,
            where.params};
}

}
