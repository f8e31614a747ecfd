/*
 * Sums the customer's rows in the database; COALESCE turns the null sum of a customer without
 * matching rows into 0, so the result is a number.
 */
#include "sales/Receivables.h"
#include "platform/db/Db.h"

namespace sales {

Fixed customerBalance(const QString& custNo, const std::optional<QDate>& upTo)
{
    db::Params p{{"c", custNo.trimmed()}};
    QString sql = "SELECT COALESCE(SUM(salemoney + fymoney - yhmoney - inmoney), 0) FROM cust_imoney "
                  "WHERE cust_no = :c AND flag = '1' AND stype NOT IN ('1', '2')";
    if (upTo) {
        sql += " AND orderdate <= :d";
        p.insert("d", db::dateText(*upTo));
    }
    return Fixed::fromVariant(db::scalar(sql, p));
}

}
