#include "db/procedures/InUseChecks.h"
#include "platform/db/Db.h"
#include <QSqlRecord>

namespace proc {
namespace {

struct Ref {
    const char* table;
    const char* column;
};

// Every document and payment table that names a supplier.
const Ref kSupplierRefs[] = {
    {"Mat_CGmt", "sup_no"},     // purchase orders
    {"Mat_RKmt", "sup_no"},     // goods receipts
    {"Mat_THmt", "sup_no"},     // purchase returns
    {"sup_imoney", "sup_no"},   // supplier payments and payables
    {"sup_Fydt", "sup_no"},     // fee lines of supplier payments
};

// Table and column come from the fixed list above, checked against the database's catalogue.
bool namedIn(const Ref& r, const QString& value)
{
    const QString table = QString::fromLatin1(r.table), column = QString::fromLatin1(r.column);
    // Unquoted names are stored in lower case by PostgreSQL; SQLite ignores the case.
    if (db::connection().record(table.toLower()).indexOf(column) < 0) return false;
    return db::exists("select 1 from " + table + " where " + column + " = :v", {{"v", value}});
}

}

void p_delSupplier(const QString& supplierNo, QString& bRet)
{
    bRet = QStringLiteral("0");
    const QString code = supplierNo.trimmed();
    if (code.isEmpty()) return;
    for (const Ref& r : kSupplierRefs)
        if (namedIn(r, code)) {
            bRet = QStringLiteral("1");
            return;
        }
}

}
