#pragma once
#include "core/SqlFragment.h"
#include "platform/db/Db.h"
#include "platform/ui/GridColumn.h"
#include <QDate>
#include <QList>
#include <QString>

// The employee query without widgets: its criteria, the result statement, the certificate
// criterion the reports read back, and the history pages of an employee.
namespace hr::query {

// The certificate criterion: employees missing the named certificate (or holding one that ends
// on or before the date), or, with missing false, holding one that ends after it.
struct Certificate {
    QString name;
    QDate date;
    bool missing = true;
};

struct Search {
    db::Stmt stmt;
    QString certTitle;      // "缺少健康证 或 2026-1-5之前到期"; empty without a certificate name
    QString certName;       // the certificate name of the last search that named one
    QString certMissing;    // "1" or "0"
};

// Employees in service (alias a) meeting where and the certificate criterion, the newest
// (highest ord) first.
Search search(const SqlFragment& where, const Certificate& cert);
// The list before the first search: no row.
db::Stmt emptyList();

// The result grid's columns.
QList<GridColumn> resultColumns();

// ---- history pages ----
struct HistoryPage {
    QString caption;
    QList<GridColumn> columns;
};
const QList<HistoryPage>& historyPages();
// The rows of the page for the employee code (audited documents only).
db::Stmt historyStatement(int page, const QString& code);
int historyPageOf(const QString& caption);   // -1 when none

// The card: the employee with the names of its codes.
struct CardNames {
    QString dept, zc, zw, zf, zt, xueli;
};
CardNames cardNames(const QString& dept, const QString& zc, const QString& zw, const QString& zf, const QString& zt,
                    const QString& xueli);
QString operatorName(const QString& code);

}
