#pragma once
#include <QList>
#include <QString>

// Where the codes of the base-data tables are stored, so that a code still in use is never
// deleted. This is the one list of such references: a subsystem that adds a table holding one
// of these codes adds its line in InUse.cpp. References to tables or columns the database does
// not have (yet) are skipped.
namespace inuse {

enum class Kind {
    StoreType,      // basestoreLb.Lb
    SupplierLevel,  // BaseSupplierLevel.lev
    FeeItem,        // basefy.FyNo
    Settlement,     // baseJies.CodeNo
    MemberLevel,    // baseCounterLevel.lev
    Unit,           // BaseUnit: goods and documents store the unit's name
    Payment,        // BasePayMent: parties and documents store the method's name
    Delivery,       // BaseDelivery: likewise
    Store,          // basestore.StoreNo
    Supplier,       // baseSupplier.SupplierNo
    GoodsCategory,  // baseMats_lb.codeno
    SupplierCategory,   // baseSupplierLb.Lb
    Area,           // basequyu.CodeNo
    MemberType,     // basecounterlb.lb
    Goods,          // BaseMats.Matno: stock with a quantity or amount, and every line naming it
    GoodsUnit,      // BaseMats_Unit (matno, unit): lines naming the item in that unit
    Party,          // BaseCounter.CounterNo: documents, cards, payments and ledgers naming it
    ServiceCategory,    // XM_Lb.Lb
    ServiceItem,    // xm_info.xm_no: the sites offering it and the bills selling it
    GzCustomer,     // baseCounter_gz.CounterNo: bills on account and on-account receipts
    CardCategory,   // Vip_Lb.Lb: the cards of the category, whatever their status
    Card,           // Vip_Cardinfo.card_id: recharges, bills, redemptions and status changes
    Department,     // baseDept.Dept_no: the employees of the department, also departed ones
    HrPost,         // basecode flag "0": BaseEmployee.zc
    HrWorkType,     // basecode flag "1": BaseEmployee.zw
    HrEducation,    // basecode flag "2": BaseEmployee.xueli
    HrUniform,      // basecode flag "4": BaseEmployee.zf
    HrState,        // basecode flag "5": BaseEmployee.zt
    HrCertificate,  // basecode flag "6": the certificates employees hold
    GiftCategory    // LP_lb.LB: the gift records filed under it
};

struct Ref {
    Kind kind = Kind::Store;
    const char* table = "";
    const char* column = "";
    bool byName = false;    // the column holds the name (codename), not the code
    const char* nameColumn = "";    // also holds the name (the unit of a goods line)
    const char* when = "";  // a row counts only when this holds (stock that is not zero)
};

// Every reference of the kind, as listed.
QList<Ref> listed(Kind kind);
// Those of them whose table and column the database has.
QList<Ref> refs(Kind kind);

// The first table (as listed) that holds the code or name, or empty when none does. A reference
// with a name column needs both: the code in its column and the name in the other.
QString usedIn(Kind kind, const QString& code, const QString& name = {});

}

namespace proc {

// p_delSupplier: bRet "1" when a document or payment names the supplier, else "0". Callers know
// it as a database procedure; it answers from the list above, which lives a floor above the
// procedures, so that the tables naming a supplier are listed once.
void p_delSupplier(const QString& supplierNo, QString& bRet);

// p_delMats: bRet "1" when a goods item is in use (stock or a line names it), else "0".
// colorid is always empty; the goods window and its delete ask it before they change an item.
void p_delMats(const QString& matno, const QString& colorid, QString& bRet);
// p_delMats_unit: bRet "1" when a line names the item in that unit, else "0".
void p_delMats_unit(const QString& matno, const QString& unit, QString& bRet);

// p_delCounter: bRet "1" when a document, card, payment or ledger row names the party (any
// kind: site, member or settlement customer), else "0". Pause requests count as documents; the
// party's other own rows (set meal, weekdays, contacts, items, contracts) go with it.
void p_delCounter(const QString& counterNo, QString& bRet);
// p_delCounter_gz: bRet "1" when a bill on account or an on-account receipt names the
// on-account customer, else "0".
void p_delCounter_gz(const QString& counterNo, QString& bRet);

}
