#include "warehouse/StockPreview.h"
#include <stdexcept>

namespace warehouse::stockpreview {

db::Stmt statement(const core::KcCheckRequest& r)
{
    const std::optional<core::DocTables> t = core::documentTables(r.lineTable, r.headTable);
    if (!t)
        throw std::invalid_argument("stock preview: not the tables of a goods document: " + r.lineTable.toStdString()
                                    + ", " + r.headTable.toStdString());
    // The warehouse belongs to the join, so that goods without a stock row there still appear.
    const QString sql = "select " + db::dialect::castText(":sp_store") + " storeno, "
                        + db::dialect::castText(":sp_name") + " storename, "
                        "a.matno, a.matname, a.gg, a.colorid, a.zunit unit, sum(a.hsnum) c_num, sum(a.alMoney) c_alMoney, "
                        "coalesce(c.num, 0) kc_num, coalesce(c.alMoney, 0) kc_alMoney, "
                        "coalesce(c.num, 0) + :sp_sign1 * sum(a.hsnum) num, "
                        "coalesce(c.alMoney, 0) + :sp_sign2 * sum(a.alMoney) alMoney "
                        "from " + t->lines + " a join " + t->head + " b on a.lsh = b.lsh "
                        "left join mat_kc c on c.matno = a.matno and c.storeno = :sp_kcstore "
                        "where a.lsh = :sp_lsh "
                        "group by a.matno, a.matname, a.gg, a.colorid, a.zunit, c.num, c.alMoney "
                        "order by a.matno";
    return {sql,
            {{"sp_store", r.storeNo.trimmed()},
             {"sp_name", r.storeName.trimmed()},
             {"sp_sign1", r.sign},
             {"sp_sign2", r.sign},
             {"sp_kcstore", r.storeNo.trimmed()},
             {"sp_lsh", r.lsh.trimmed()}}};
}

QString operationTitle(int sign) { return sign == 1 ? QStringLiteral("库存加操作") : QStringLiteral("库存减操作"); }

bool belowZero(Fixed num, Fixed alMoney) { return num < Fixed() || alMoney < Fixed::fromDouble(-0.01); }

}
