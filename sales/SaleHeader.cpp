/*
 * Looks up what a sales document's header shows beside its codes and what its two method lists
 * offer, by querying the database at the time of the call; codes are trimmed before they are
 * bound.
 */
#include "sales/SaleHeader.h"
#include "platform/db/Db.h"
#include <QSqlRecord>

namespace sales {

QString storeName(const QString& storeNo)
{
    return db::text(db::scalar("SELECT StoreName FROM basestore WHERE StoreNo = :s", {{"s", storeNo.trimmed()}}));
}

std::optional<Employee> employeeOf(const QString& code)
{
    if (code.trimmed().isEmpty()) return std::nullopt;
    // The left join keeps an employee whose department has no row; only an inner join would lose
    // him.
    const QList<QSqlRecord> rows =
        db::records("SELECT e.Emp_name, e.Dept_no, d.Dept_Name FROM BaseEmployee e "
                    "LEFT JOIN baseDept d ON d.Dept_no = e.Dept_no WHERE e.Emp_code = :c AND e.static = '0'",
                    {{"c", code.trimmed()}});
    if (rows.isEmpty()) return std::nullopt;
    return Employee{.name = db::text(rows.first().value(0)), .deptNo = db::text(rows.first().value(1)),
                    .deptName = db::text(rows.first().value(2))};
}

namespace {
// The table name comes from the two lists below only.
QStringList names(const char* table)
{
    QStringList out;
    // A table name cannot be bound as a parameter, so it is joined into the text.
    for (const QSqlRecord& r : db::records("SELECT codename FROM " + QLatin1String(table) + " ORDER BY codeno"))
        out << db::text(r.value(0));
    return out;
}
}

QStringList paymentMethods() { return names("BasePayMent"); }
QStringList deliveryMethods() { return names("BaseDelivery"); }

}
