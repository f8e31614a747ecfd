#include "warehouse/StockPreview.h"
#include <stdexcept>

namespace warehouse::stockpreview {

namespace {

// An amount to the cent, half away from zero on both engines (SQLite holds a binary fraction:
// the nudge, below any product of stored values' places, puts it on the side it stands for).
QString cents(const QString& e)
{
    return "round(" + e + " + case when " + e + " < 0 then -0.000000001 else 0.000000001 end, 2)";
}

// What the transfer's stock procedure moves for a goods item, signed from the out to the in
// warehouse: recorded on the lines by the audit, else the giving warehouse's cost (all it holds
// when the move empties it). Before the audit the out warehouse o gives a positive net; before
// the un-audit the in warehouse i gives it back.
QString transferAmount()
{
    const QString net = QStringLiteral("sum(a.hsnum)");
    auto gives = [&](const QString& g, const QString& qty) {
        return "case when coalesce(" + g + ".num, 0) = " + qty + " then coalesce(" + g + ".alMoney, 0) else "
            + cents(qty + " * coalesce(" + g + ".price, 0)") + " end";
    };
    auto atCost = [&](const QString& positiveGiver, const QString& negativeGiver) {
        return "case when " + net + " >= 0 then " + gives(positiveGiver, net) + " else -(" + gives(negativeGiver, "-" + net)
            + ") end";
    };
    return "case when b.flag = '1' and count(a.cbmoney) = count(*) then sum(a.cbmoney) when b.flag = '1' then "
        + atCost("i", "o") + " else " + atCost("o", "i") + " end";
}

}

db::Stmt statement(const core::KcCheckRequest& r)
{
    const std::optional<core::DocTables> t = core::documentTables(r.lineTable, r.headTable);
    if (!t)
        throw std::invalid_argument("stock preview: not the tables of a goods document: " + r.lineTable.toStdString()
                                    + ", " + r.headTable.toStdString());
    // A transfer shows the amount its audit moves, not the line amount it prints.
    const bool transfer = t->lines.compare("Mat_YKdt", Qt::CaseInsensitive) == 0;
    const QString amount = transfer ? transferAmount() : QStringLiteral("sum(a.alMoney)");
    const QString givers = transfer ? QStringLiteral(" left join mat_kc o on o.matno = a.matno and o.storeno = b.storeno "
                                                     "left join mat_kc i on i.matno = a.matno and i.storeno = b.storeRno")
                                    : QString();
    const QString giverGroup = transfer ? QStringLiteral(", b.flag, o.num, o.price, o.alMoney, i.num, i.price, i.alMoney")
                                        : QString();
    // The warehouse belongs to the join, so that goods without a stock row there still appear.
    const QString sql = "select " + db::dialect::castText(":sp_store") + " storeno, "
                        + db::dialect::castText(":sp_name") + " storename, "
                        "a.matno, a.matname, a.gg, a.colorid, a.zunit unit, sum(a.hsnum) c_num, " + amount + " c_alMoney, "
                        "coalesce(c.num, 0) kc_num, coalesce(c.alMoney, 0) kc_alMoney, "
                        "coalesce(c.num, 0) + :sp_sign1 * sum(a.hsnum) num, "
                        "coalesce(c.alMoney, 0) + :sp_sign2 * (" + amount + ") alMoney "
                        "from " + t->lines + " a join " + t->head + " b on a.lsh = b.lsh "
                        "left join mat_kc c on c.matno = a.matno and c.storeno = :sp_kcstore" + givers + " "
                        "where a.lsh = :sp_lsh "
                        "group by a.matno, a.matname, a.gg, a.colorid, a.zunit, c.num, c.alMoney" + giverGroup + " "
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
