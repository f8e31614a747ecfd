#pragma once
#include "families/stats/StatsReport.h"

// The ledger statistics: the audited rows of a payables or receivables ledger summed per party,
// per date, listed, or in one total, always split by receipt type and row kind.
namespace stats {

struct Ledger {
    QString className, caption, objectName;
    QString table;                  // the ledger ("sup_imoney", "cust_imoney", "cust_imoney_Gz")
    QString party;                  // the party table, alias b
    QString join;                   // the ledger row to its party
    bool joinAlways = false;        // the date and total summaries read the party too
    QString codeColumn;             // "a.sup_no"
    QString nameColumn;             // "b.SupplierName"
    QString nameAs;                 // the result field of the party name
    QString stypeCase;              // the receipt-type label, "case a.stype ... end"
    QString markCase;               // the row-kind label
    QStringList stypeItems;         // the 收款类型 list; an item's place is its code, "" chooses none
    QStringList markItems;          // the 类别 list after its empty item; place = code
    QList<query::Criterion> criteria;   // the member's own, joined before the shared ones
    QString listScope;              // the site scope on this column, in the list only
    QString saleTitle, paidTitle;   // 进货金额 / 销售金额, 付款金额 / 到款金额
    QString typeBox = QStringLiteral("Cmbb_stype"), kindBox = QStringLiteral("cmbb_lb");
    std::function<SqlFragment(const State&)> where;     // conditions the member reads from its boxes
};

Report ledgerReport(const Ledger& l);

}
