#pragma once
#include "pos/RetailBill.h"
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// The checkout bill of the service-item cash desk: Vip_JZMt (header) and Vip_JZDt (lines).
// It moves no stock; its audit charges the member card (stored value and points) and writes the
// on-account row of cust_imoney_Gz, its un-audit takes both back. Each action is one
// transaction; database errors come back as db::DbError with nothing of the action written.
// Results, tenders and the auditor are those of the retail bill (pos/RetailBill.h).
namespace pos::checkout {

// The window's caption, written into the operation log.
inline const QString kFormName = QStringLiteral("Vip结算");

struct Line {
    qint64 ord = 0;                 // 0 until saved
    QString xmNo, xmName, gg, unit;
    Fixed dj;                       // price
    Fixed num = Fixed(1);           // quantity
    QString remark;

    bool hasItem() const { return !xmNo.trimmed().isEmpty(); }
    // dj × num to the cent.
    Fixed amount() const;
};

struct Totals {
    Fixed qty;                      // over the lines with an item code
    Fixed amount;                   // sum of the line amounts
};
Totals totals(const QList<Line>& lines);
// Whether the line's quantity, price and amount fit the columns that store them: the column
// check of the retail desk and the goods documents.
bool lineFits(const Line& line);
// The line at which the bill leaves the columns that store it (a line by itself, or the line
// whose sum with the lines before it leaves the header's totals); -1 when it can be stored.
int lineBeyondColumns(const QList<Line>& lines);

struct Bill {
    QString lsh;                    // empty until the first save
    QDate orderdate;
    QString counterNo, counterName; // the site
    QString cardId, cdNo, cdName, tel;
    QString pwdFlag = QStringLiteral("0");
    Fixed kyje, kyjf;               // card balance and points read at settlement
    Fixed xfjf;                     // points earned
    Tenders tenders;                // xjM, hyCardM, wyCardM, cardM, jffhje, fhjf, diyongM, molingM, gzM
    Settlement settlement;          // zhM (change), paidM (cash part)
    QString gzNo, gzName;           // on-account customer
    Fixed gzQljqk, gzLjqk;          // the customer's debt before and after the sale
    int renCi = 1;
    int isprint = 0;                // print count
    QString remarks;
    QString man, manName;
    QDateTime mandate;              // making time; invalid until saved
    bool audited = false;           // flag '1'
    QString checkman, checkmanName;
    QDateTime checkdate;            // audit time; invalid while held
    QList<Line> lines;
    QList<qint64> removedOrds;      // saved lines taken off the bill since the last save

    bool onAccount() const { return !gzName.trimmed().isEmpty(); }
    Fixed totalM() const { return totals(lines).amount; }
};

// The stored bill with its lines in entry order; nullopt when there is no such bill.
std::optional<Bill> loadBill(const QString& lsh);
QList<Line> loadBillLines(const QString& lsh);

// The first problem of the bill before a save: the message and where the window puts the focus.
// field: "shopid" (site), "card" (card number) or a line column ("XM_no", "num") with row.
std::optional<BillProblem> checkBill(const Bill& bill);

// Writes the bill: without a number it draws one from Get_Code ("VJSTOR") in the transaction
// and inserts; with a number it updates the held bill, runs the removed lines' deletions and
// writes the "修改" log row. On success bill.lsh holds the number, new lines their ord and
// removedOrds is empty. When a fresh bill fails after its number was drawn, bill.lsh keeps the
// number empty so that the next save draws a new one.
Result saveBill(Bill& bill, const QString& formName = kFormName);

// Audits a held bill (current operator, server time): the bill is dated on the audit day, the
// card is charged and the on-account row written. Refused when the site's audit day is closed
// ("该柜台-日期 已经日结转, 不能再消费审核"), when the card is no longer issued, or when another
// desk audited the bill first.
Result auditBill(const QString& lsh);
// The settlement road: saveBill and auditBill in one transaction. A refused audit leaves the
// bill saved and held, with its number and line keys in bill, as the two calls would.
SavedAndAudited saveAndAuditBill(Bill& bill, const QString& formName = kFormName);
// The same for a desk that keeps its attempt (see pos::saveAndAuditBill).
SavedAndAudited saveAndAuditBill(Bill& bill, db::Attempt& attempt, const QString& formName = kFormName);
// The same on a desk's own connection.
Result auditBill(QSqlDatabase connection, const QString& lsh, const Auditor& auditor);

// Takes an audited bill back to held with its "反审核" log row; the bill keeps its audit-day date.
Result unAuditBill(const QString& lsh, const QString& formName = kFormName);

// Deletes a held bill and its lines with the "删除" log row.
Result deleteBill(const QString& lsh, const QString& formName = kFormName);

// The newest bill's number (the window shows it after a delete), empty when there is none.
QString newestBill();

// Held bills, newest number first: of the site when counterNo is given, otherwise within the
// current operator's site scope.
QStringList heldBills(const QString& counterNo);

}
