#include "basedata/Choosers.h"

namespace basedata::choosers {

namespace {
QString contains(const QString& part) { return "%" + part.trimmed() + "%"; }
}

db::Stmt remarks() { return {"select codeno,codename from baseremark order by codeno", {}}; }

db::Stmt remarks(const QString& code, const QString& text)
{
    return {"select codeno,codename from baseremark where codeno like :code and codename like :name order by codeno",
            {{"code", contains(code)}, {"name", contains(text)}}};
}

db::Stmt itemNumbers(const QString& part, bool inUseOnly)
{
    return {QStringLiteral("select distinct group_id item from basesizes a where a.group_id like :code")
                + (inUseOnly ? " and a.static='0'" : "") + " order by group_id",
            {{"code", contains(part)}}};
}

db::Stmt productionNumbers(const QString& sgh, const QString& hh, const QDate& from)
{
    return {"select sgh,hh,orderdate,hjsl from basesghmt a where flag='1' and sgh like :sgh and hh like :hh "
            "and date(orderdate) >= :d order by orderdate,sgh",
            {{"sgh", contains(sgh)}, {"hh", contains(hh)}, {"d", from}}};
}

QDate productionNumbersFrom() { return db::serverNow().date().addDays(-14); }

db::Stmt feeItems() { return {"select FyNo,Fyname from BaseFy", {}}; }

db::Stmt feeItems(const QString& codeStart)
{
    return {"select Fyno,fyName from BaseFy where FyNo like :code", {{"code", codeStart.trimmed() + "%"}}};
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
    if (!code.trimmed().isEmpty()) where &= SqlFragment(codeCol + " like :pq_code", {{"pq_code", contains(code)}});
    if (!name.trimmed().isEmpty()) where &= SqlFragment(nameCol + " like :pq_name", {{"pq_name", contains(name)}});
    where &= extra;
    return {"select " + codeCol + "," + nameCol + " from " + t + " where " + where.condition() + " order by " + codeCol,
            where.params};
}

}
