#include "core/InUse.h"
#include <QSqlRecord>
#include "platform/db/Db.h"
#include "core/SqlFragment.h"

namespace inuse {
namespace {

// Every table and column that stores one of the codes. Extend this list, nothing else.
const Ref kRefs[] = {
    {Kind::StoreType, "basestore", "Lb", false},

    {Kind::SupplierLevel, "baseSupplier", "D_level", false},

    {Kind::FeeItem, "Cust_Fydt", "fyno", false},
    {Kind::FeeItem, "sup_Fydt", "fyno", false},
    {Kind::FeeItem, "Cust_Fydt_gz", "fyno", false},

    // Supplier payments first: the window's own message names that table.
    {Kind::Settlement, "sup_imoney", "pay_no", false},
    {Kind::Settlement, "cust_imoney", "pay_no", false},
    {Kind::Settlement, "cust_imoney_Gz", "pay_no", false},
    {Kind::Settlement, "Vip_CZ", "Pay_no", false},
    {Kind::Settlement, "basecounter_zzd", "pay_no", false},
    {Kind::Settlement, "Vip_JZMt", "pay_no", false},

    {Kind::MemberLevel, "baseCounter", "D_level", false},

    {Kind::Unit, "BaseMats", "unit", true},
    {Kind::Unit, "BaseMats_Unit", "unit", true},

    {Kind::Payment, "baseCounter", "payment", true},
    {Kind::Payment, "mat_xchumt", "payment", true},
    {Kind::Payment, "Mat_Xthmt", "payment", true},

    {Kind::Delivery, "baseCounter", "delivery", true},
    {Kind::Delivery, "mat_xchumt", "delivery", true},
    {Kind::Delivery, "Mat_Xthmt", "delivery", true},

    {Kind::Store, "mat_kc", "storeno", false},
    {Kind::Store, "Mat_jzmt", "StoreNo", false},
    {Kind::Store, "baseCounter", "qd_no", false},
    {Kind::Store, "Mat_CGmt", "storeno", false},
    {Kind::Store, "Mat_RKmt", "storeno", false},
    {Kind::Store, "Mat_THmt", "storeno", false},
    {Kind::Store, "mat_xchumt", "storeno", false},
    {Kind::Store, "Mat_Xthmt", "storeno", false},
    {Kind::Store, "Mat_LLmt", "storeno", false},
    {Kind::Store, "Mat_TLmt", "storeno", false},
    {Kind::Store, "Mat_SYmt", "storeno", false},
    {Kind::Store, "Mat_PDmt", "storeno", false},
    {Kind::Store, "Mat_YKmt", "storeno", false},
    {Kind::Store, "Mat_YKmt", "StoreRNo", false},
};

}

QList<Ref> refs(Kind kind)
{
    QList<Ref> out;
    for (const Ref& r : kRefs) {
        if (r.kind != kind) continue;
        // The database's own catalogue: a table of a later subsystem counts once it is there.
        // Unquoted names are stored in lower case by PostgreSQL; SQLite ignores the case.
        const QSqlRecord columns = db::connection().record(QString::fromLatin1(r.table).toLower());
        if (columns.indexOf(QString::fromLatin1(r.column)) >= 0) out << r;
    }
    return out;
}

QString usedIn(Kind kind, const QString& code, const QString& name)
{
    for (const Ref& r : refs(kind)) {
        const QString value = (r.byName ? name : code).trimmed();
        if (value.isEmpty()) continue;
        const QString sql = QStringLiteral("select 1 from %1 where %2 = :v")
                                .arg(sqlident::checked(r.table), sqlident::checked(r.column));
        if (db::exists(sql, {{"v", value}})) return QString::fromLatin1(r.table);
    }
    return {};
}

}
