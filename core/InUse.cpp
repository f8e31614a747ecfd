#include "core/InUse.h"
#include <QSqlRecord>
#include "platform/db/Db.h"
#include "core/SqlFragment.h"

namespace inuse {
namespace {

// Every table and column that stores one of the codes. Extend this list, nothing else.
const Ref kRefs[] = {
    {.kind = Kind::StoreType, .table = "basestore", .column = "Lb"},

    {.kind = Kind::SupplierLevel, .table = "baseSupplier", .column = "D_level"},

    {.kind = Kind::FeeItem, .table = "Cust_Fydt", .column = "fyno"},
    {.kind = Kind::FeeItem, .table = "sup_Fydt", .column = "fyno"},
    {.kind = Kind::FeeItem, .table = "Cust_Fydt_gz", .column = "fyno"},

    // Supplier payments first: the window's own message names that table.
    {.kind = Kind::Settlement, .table = "sup_imoney", .column = "pay_no"},
    {.kind = Kind::Settlement, .table = "cust_imoney", .column = "pay_no"},
    {.kind = Kind::Settlement, .table = "cust_imoney_Gz", .column = "pay_no"},
    {.kind = Kind::Settlement, .table = "Vip_CZ", .column = "Pay_no"},
    {.kind = Kind::Settlement, .table = "basecounter_zzd", .column = "pay_no"},
    {.kind = Kind::Settlement, .table = "Vip_JZMt", .column = "pay_no"},

    {.kind = Kind::MemberLevel, .table = "baseCounter", .column = "D_level"},

    {.kind = Kind::Unit, .table = "BaseMats", .column = "unit", .byName = true},
    {.kind = Kind::Unit, .table = "BaseMats_Unit", .column = "unit", .byName = true},

    {.kind = Kind::Payment, .table = "baseCounter", .column = "payment", .byName = true},
    {.kind = Kind::Payment, .table = "mat_xchumt", .column = "payment", .byName = true},
    {.kind = Kind::Payment, .table = "Mat_Xthmt", .column = "payment", .byName = true},

    {.kind = Kind::Delivery, .table = "baseCounter", .column = "delivery", .byName = true},
    {.kind = Kind::Delivery, .table = "mat_xchumt", .column = "delivery", .byName = true},
    {.kind = Kind::Delivery, .table = "Mat_Xthmt", .column = "delivery", .byName = true},

    {.kind = Kind::Store, .table = "mat_kc", .column = "storeno"},
    {.kind = Kind::Store, .table = "Mat_jzmt", .column = "StoreNo"},
    {.kind = Kind::Store, .table = "baseCounter", .column = "qd_no"},
    {.kind = Kind::Store, .table = "Mat_CGmt", .column = "storeno"},
    {.kind = Kind::Store, .table = "Mat_RKmt", .column = "storeno"},
    {.kind = Kind::Store, .table = "Mat_THmt", .column = "storeno"},
    {.kind = Kind::Store, .table = "mat_xchumt", .column = "storeno"},
    {.kind = Kind::Store, .table = "Mat_Xthmt", .column = "storeno"},
    {.kind = Kind::Store, .table = "Mat_LLmt", .column = "storeno"},
    {.kind = Kind::Store, .table = "Mat_TLmt", .column = "storeno"},
    {.kind = Kind::Store, .table = "Mat_SYmt", .column = "storeno"},
    {.kind = Kind::Store, .table = "Mat_PDmt", .column = "storeno"},
    {.kind = Kind::Store, .table = "Mat_YKmt", .column = "storeno"},
    {.kind = Kind::Store, .table = "Mat_YKmt", .column = "StoreRNo"},
    {.kind = Kind::Store, .table = "Mat_KCTZmt", .column = "storeno"},

    {.kind = Kind::Supplier, .table = "Mat_CGmt", .column = "sup_no"},     // purchase orders
    {.kind = Kind::Supplier, .table = "Mat_RKmt", .column = "sup_no"},     // goods receipts
    {.kind = Kind::Supplier, .table = "Mat_THmt", .column = "sup_no"},     // purchase returns
    {.kind = Kind::Supplier, .table = "sup_imoney", .column = "sup_no"},   // supplier payments and payables
    {.kind = Kind::Supplier, .table = "sup_Fydt", .column = "sup_no"},     // fee lines of supplier payments

    {.kind = Kind::GoodsCategory, .table = "baseMats", .column = "xiaolb"},
    {.kind = Kind::GoodsCategory, .table = "Oper_matlb", .column = "LbNO"},   // operators' goods scope
    {.kind = Kind::SupplierCategory, .table = "baseSupplier", .column = "lb"},
    {.kind = Kind::Area, .table = "baseCounter", .column = "quyu"},
    {.kind = Kind::MemberType, .table = "baseCounter", .column = "Lb"},

    // Stock rows count while they hold a quantity or an amount; an emptied row goes with the item.
    {.kind = Kind::Goods, .table = "mat_kc", .column = "matno", .when = "num <> 0 or alMoney <> 0"},
    {.kind = Kind::Goods, .table = "Mat_CGdt", .column = "matno"},      // purchase orders
    {.kind = Kind::Goods, .table = "Mat_RKdt", .column = "matno"},      // goods receipts
    {.kind = Kind::Goods, .table = "Mat_THdt", .column = "matno"},      // purchase returns
    {.kind = Kind::Goods, .table = "Mat_Sqdt", .column = "matno"},      // purchase requests
    {.kind = Kind::Goods, .table = "mat_xchudt", .column = "matno"},    // sales notes and retail bills
    {.kind = Kind::Goods, .table = "Mat_Xthdt", .column = "matno"},     // member returns
    {.kind = Kind::Goods, .table = "Mat_YKdt", .column = "matno"},      // transfers
    {.kind = Kind::Goods, .table = "Mat_SYdt", .column = "matno"},      // profit and loss
    {.kind = Kind::Goods, .table = "Mat_PDdt", .column = "matno"},      // stocktakes
    {.kind = Kind::Goods, .table = "Mat_LLdt", .column = "matno"},      // requisitions
    {.kind = Kind::Goods, .table = "Mat_TLdt", .column = "matno"},      // material returns
    {.kind = Kind::Goods, .table = "Mat_JZDT", .column = "matno"},      // month-end carry-over
    {.kind = Kind::Goods, .table = "Mat_KCTZdt", .column = "matno"},    // stock value adjustments
    {.kind = Kind::Goods, .table = "BaseSetMealMb", .column = "matno"}, // set-meal templates
    {.kind = Kind::Goods, .table = "basecounter_SetMeal", .column = "matno"},   // members' set meals

    {.kind = Kind::GoodsUnit, .table = "Mat_CGdt", .column = "matno", .nameColumn = "unit"},
    {.kind = Kind::GoodsUnit, .table = "Mat_RKdt", .column = "matno", .nameColumn = "unit"},
    {.kind = Kind::GoodsUnit, .table = "Mat_THdt", .column = "matno", .nameColumn = "unit"},
    {.kind = Kind::GoodsUnit, .table = "Mat_Sqdt", .column = "matno", .nameColumn = "unit"},
    {.kind = Kind::GoodsUnit, .table = "mat_xchudt", .column = "matno", .nameColumn = "unit"},
    {.kind = Kind::GoodsUnit, .table = "Mat_Xthdt", .column = "matno", .nameColumn = "unit"},
    {.kind = Kind::GoodsUnit, .table = "Mat_YKdt", .column = "matno", .nameColumn = "unit"},
    {.kind = Kind::GoodsUnit, .table = "Mat_SYdt", .column = "matno", .nameColumn = "unit"},
    {.kind = Kind::GoodsUnit, .table = "Mat_PDdt", .column = "matno", .nameColumn = "unit"},
    {.kind = Kind::GoodsUnit, .table = "Mat_LLdt", .column = "matno", .nameColumn = "unit"},
    {.kind = Kind::GoodsUnit, .table = "Mat_TLdt", .column = "matno", .nameColumn = "unit"},
    {.kind = Kind::GoodsUnit, .table = "BaseSetMealMb", .column = "matno", .nameColumn = "unit"},
    {.kind = Kind::GoodsUnit, .table = "basecounter_SetMeal", .column = "matno", .nameColumn = "unit"},

    // Retail bills name the selling site, sales notes and returns the customer.
    {.kind = Kind::Party, .table = "mat_xchumt", .column = "custno"},       // sales notes and retail bills
    {.kind = Kind::Party, .table = "Mat_Xthmt", .column = "custno"},        // member returns
    {.kind = Kind::Party, .table = "vip_jzmt", .column = "Counterno"},      // checkout bills
    {.kind = Kind::Party, .table = "cust_imoney", .column = "cust_no"},     // customer receipts
    {.kind = Kind::Party, .table = "Vip_Cardinfo", .column = "counterno"},  // cards of a site
    {.kind = Kind::Party, .table = "Vip_Cz", .column = "OperCounterno"},    // card recharges taken there
    {.kind = Kind::Party, .table = "Vip_cardinfoLog", .column = "OperCounterno"},   // card changes made there
    {.kind = Kind::Party, .table = "BaseMats_cust", .column = "custno"},    // goods linked to a customer
    {.kind = Kind::Party, .table = "dict_employee", .column = "counterno"}, // an operator's own site
    {.kind = Kind::Party, .table = "vip_JFHGMT", .column = "counterno"},    // points redemptions
    {.kind = Kind::Party, .table = "basecounter_zzd", .column = "counterno"},   // site slips
    {.kind = Kind::Party, .table = "basecounter_jzday", .column = "counterno"}, // posted business days
    {.kind = Kind::Party, .table = "pos_nobill", .column = "counterno"},    // money taken for bills never stored
    {.kind = Kind::Party, .table = "LP_counter", .column = "counterno"},    // gift stock of a site
    {.kind = Kind::Party, .table = "LP_FFMT", .column = "CounterNo"},       // gift distributions
    {.kind = Kind::Party, .table = "LP_HSMT", .column = "CounterNo"},       // gift recoveries
    {.kind = Kind::Party, .table = "LP_zgsymt", .column = "CounterNo"},     // gift profit and loss of a site
    // Pause requests are numbered, audited documents: a party that has one is kept with it.
    {.kind = Kind::Party, .table = "basecounter_psDateSQ", .column = "counterno"},
    {.kind = Kind::Party, .table = "Oper_Counter", .column = "CounterNO"},  // operators' site scope

    {.kind = Kind::ServiceCategory, .table = "xm_info", .column = "lb"},
    {.kind = Kind::GiftCategory, .table = "lp_info", .column = "lb"},
    {.kind = Kind::ServiceItem, .table = "basecounter_xm", .column = "XM_no"},  // the items a site offers
    {.kind = Kind::ServiceItem, .table = "vip_jzdt", .column = "xm_no"},        // checkout bill lines

    {.kind = Kind::GzCustomer, .table = "vip_jzmt", .column = "gzNo"},          // checkout bills on account
    {.kind = Kind::GzCustomer, .table = "mat_xchumt", .column = "gzNo"},        // retail bills on account
    {.kind = Kind::GzCustomer, .table = "cust_imoney_Gz", .column = "cust_no"}, // on-account receipts

    {.kind = Kind::CardCategory, .table = "Vip_Cardinfo", .column = "Lb"},

    // A card with any history keeps its row: its number names money and points.
    {.kind = Kind::Card, .table = "Vip_Cz", .column = "Card_id"},
    {.kind = Kind::Card, .table = "vip_jzmt", .column = "Card_id"},
    {.kind = Kind::Card, .table = "mat_xchumt", .column = "card_id"},
    {.kind = Kind::Card, .table = "vip_JFHGMT", .column = "Card_id"},
    {.kind = Kind::Card, .table = "Vip_cardinfoLog", .column = "Card_id"},
    {.kind = Kind::Card, .table = "Vip_Cardinfo", .column = "lsCard_id"},

    {.kind = Kind::Department, .table = "BaseEmployee", .column = "Dept_no"},
    {.kind = Kind::HrPost, .table = "BaseEmployee", .column = "zc"},
    {.kind = Kind::HrWorkType, .table = "BaseEmployee", .column = "zw"},
    {.kind = Kind::HrEducation, .table = "BaseEmployee", .column = "xueli"},
    {.kind = Kind::HrUniform, .table = "BaseEmployee", .column = "zf"},
    {.kind = Kind::HrState, .table = "BaseEmployee", .column = "zt"},
    {.kind = Kind::HrCertificate, .table = "baseEmployee_zj", .column = "zj"},
};

}

QList<Ref> listed(Kind kind)
{
    QList<Ref> out;
    for (const Ref& r : kRefs)
        if (r.kind == kind) out << r;
    return out;
}

QList<Ref> refs(Kind kind)
{
    QList<Ref> out;
    for (const Ref& r : listed(kind)) {
        // The database's own catalogue: a table of a later subsystem counts once it is there.
        // Unquoted names are stored in lower case by PostgreSQL; SQLite ignores the case.
        const QSqlRecord columns = db::connection().record(QString::fromLatin1(r.table).toLower());
        if (columns.indexOf(QString::fromLatin1(r.column)) < 0) continue;
        if (*r.nameColumn && columns.indexOf(QString::fromLatin1(r.nameColumn)) < 0) continue;
        out << r;
    }
    return out;
}

QString usedIn(Kind kind, const QString& code, const QString& name)
{
    for (const Ref& r : refs(kind)) {
        const QString value = (r.byName ? name : code).trimmed();
        if (value.isEmpty()) continue;
        QString sql = QStringLiteral("select 1 from %1 where %2 = :v")
                          .arg(sqlident::checked(r.table), sqlident::checked(r.column));
        db::Params p{{"v", value}};
        if (*r.nameColumn) {
            if (name.trimmed().isEmpty()) continue;
            sql += QStringLiteral(" and %1 = :n").arg(sqlident::checked(r.nameColumn));
            p.insert("n", name.trimmed());
        }
        // A fixed condition of the list above, never an outside value.
        if (*r.when) sql += QStringLiteral(" and (%1)").arg(QString::fromLatin1(r.when));
        if (db::exists(sql, p)) return QString::fromLatin1(r.table);
    }
    return {};
}

}

namespace proc {

namespace {
QString answer(bool used) { return used ? QStringLiteral("1") : QStringLiteral("0"); }
}

void p_delSupplier(const QString& supplierNo, QString& bRet)
{
    bRet = answer(!inuse::usedIn(inuse::Kind::Supplier, supplierNo).isEmpty());
}

void p_delMats(const QString& matno, const QString& colorid, QString& bRet)
{
    Q_UNUSED(colorid);
    bRet = answer(!inuse::usedIn(inuse::Kind::Goods, matno).isEmpty());
}

void p_delMats_unit(const QString& matno, const QString& unit, QString& bRet)
{
    bRet = answer(!inuse::usedIn(inuse::Kind::GoodsUnit, matno, unit).isEmpty());
}

void p_delCounter(const QString& counterNo, QString& bRet)
{
    bRet = answer(!inuse::usedIn(inuse::Kind::Party, counterNo).isEmpty());
}

void p_delCounter_gz(const QString& counterNo, QString& bRet)
{
    bRet = answer(!inuse::usedIn(inuse::Kind::GzCustomer, counterNo).isEmpty());
}

}
