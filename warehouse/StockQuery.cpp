#include "warehouse/StockQuery.h"
#include "core/powerCK.h"

namespace warehouse {

QString goodsCategoryName(const QString& code)
{
    if (code.trimmed().isEmpty()) return {};
    return db::text(db::scalar("select codename from baseMats_lb where codeno = :c", {{"c", code.trimmed()}}));
}


db::Stmt stockQueryStatement(const StockQueryCriteria& c)
{
    SqlFragment where = c.where;
    if (!c.barcode.trimmed().isEmpty())
        where &= SqlFragment("exists (select 1 from basemats_unit x where x.matno = b.matno and x.barcode = :sq_barcode)",
                             {{"sq_barcode", c.barcode.trimmed()}});
    // The base unit's row, or the purchase unit's where it is to be shown; a goods item without
    // a purchase unit repeats its base unit at rate 1.
    const QString unit = c.purchaseUnits ? QStringLiteral("u.mark = '1' and u.iscg = '1'") : QStringLiteral("u.mark = '0'");
    const QString cg = c.purchaseUnits ? QStringLiteral("coalesce(u.unit, b.unit) as cgUnit, coalesce(u.hsl, 1) as hsl, "
                                                        "a.num / coalesce(u.hsl, 1) as cgnum, a.price * coalesce(u.hsl, 1) as cgPrice")
                                       : QStringLiteral("b.unit as cgUnit, 1 as hsl, a.num as cgnum, a.price as cgPrice");
    return {.sql = "select a.storeno, s.storename, a.matno as MatNo, b.matname as MatName, b.gg as GG, b.Colorid as ColorID, "
                   "b.unit as Unit, a.num, a.price as Price, a.alMoney, " + cg + ", u.barcode, c.codeno as Lb, "
                   "c.codeName as LbName, b.price as xsprice, b.cbprice, b.pfprice, b.pfprice2, b.pfprice3 "
                   "from mat_kc a join basemats b on b.matno = a.matno join basemats_lb c on c.codeno = b.xiaolb "
                   "join basestore s on s.storeno = a.storeno left join (select * from basemats_unit u where " + unit
                + ") u on u.matno = a.matno" + (where.isEmpty() ? QString() : " where " + where.sql)
                + " order by a.matno, a.storeno",
            .params = where.params};
}

bool maySeeStockPrices(const QString& empCode)
{
    return empCode.trimmed().compare(QLatin1String("Admin"), Qt::CaseInsensitive) == 0
        || CheckPower(empCode, "frmMat_kcQ", QStringLiteral("APriceNo"));
}

}
