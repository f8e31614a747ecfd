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
    Store           // basestore.StoreNo
};

struct Ref {
    Kind kind;
    const char* table;
    const char* column;
    bool byName;    // the column holds the name (codename), not the code
};

// Every reference of the kind whose table and column the database has.
QList<Ref> refs(Kind kind);

// The first table (as listed) that holds the code or name, or empty when none does.
QString usedIn(Kind kind, const QString& code, const QString& name = {});

}
