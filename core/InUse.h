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
    MemberType      // basecounterlb.lb
};

struct Ref {
    Kind kind = Kind::Store;
    const char* table = "";
    const char* column = "";
    bool byName = false;    // the column holds the name (codename), not the code
};

// Every reference of the kind, as listed.
QList<Ref> listed(Kind kind);
// Those of them whose table and column the database has.
QList<Ref> refs(Kind kind);

// The first table (as listed) that holds the code or name, or empty when none does.
QString usedIn(Kind kind, const QString& code, const QString& name = {});

}

namespace proc {

// p_delSupplier: bRet "1" when a document or payment names the supplier, else "0". Callers know
// it as a database procedure; it answers from the list above, which lives a floor above the
// procedures, so that the tables naming a supplier are listed once.
void p_delSupplier(const QString& supplierNo, QString& bRet);

}
