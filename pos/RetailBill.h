#pragma once
#include "families/goodsdoc/Document.h"
#include "families/goodsdoc/LineMath.h"
#include "platform/db/Db.h"
#include "platform/db/Fixed.h"
#include "platform/db/Once.h"
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// The retail bill of the cash desk: its line arithmetic, its check, and the save, audit,
// un-audit and delete of a bill in mat_xchumt (mark '3') and mat_xchudt. Each action is one
// transaction; database errors come back as db::DbError, with nothing of the action written.
namespace pos {

using goodsdoc::Auditor;
using goodsdoc::Outcome;
using goodsdoc::Result;
using goodsdoc::SavedAndAudited;
using BillProblem = goodsdoc::Problem;

// ---- line arithmetic ----

using goodsdoc::lineAmount;
using goodsdoc::priceForAmount;

struct BillLine {
    qint64 ord = 0;                 // 0 until saved
    QString matno, matname, gg, colorid;
    QString zunit;                  // base unit
    QString unit;                   // unit sold
    Fixed hsl = Fixed(1);           // base units per unit sold
    Fixed price;
    Fixed discount = Fixed(100);
    Fixed num;
    Fixed cbprice;                  // cost per base unit
    QString remark;
    // An amount the cashier typed: stored as typed, to the cent (the price then follows from it).
    std::optional<Fixed> typedAmount;

    bool hasGoods() const { return !matno.trimmed().isEmpty() && !matname.trimmed().isEmpty(); }
    Fixed hsnum() const { return goodsdoc::baseQuantity(num, hsl); }
    Fixed amount() const { return typedAmount ? typedAmount->rounded(2) : lineAmount(price, num, discount); }
};

// The line a repeated scan adds 1 to: with SdfsFlag "0" the line of the same goods and unit
// (letter case and blanks aside), else none (-1): the scan starts a new line.
int repeatScanLine(const QList<BillLine>& lines, const QString& matno, const QString& unit, const QString& sdfsFlag);

// A scan of one goods unit. With SdfsFlag "0" the bill keeps one line per goods and unit, so
// a repeated scan adds 1 to that line; otherwise every scan is a new line of quantity 1, in the
// place of an empty new line at the end when there is one. Returns the index of the line that
// took the scan.
int addScan(QList<BillLine>& lines, const BillLine& scanned, const QString& sdfsFlag);

struct Totals {
    Fixed qty;                      // sum of quantities
    Fixed baseQty;                  // sum of the quantities in base units
    Fixed amount;                   // sum of the stored line amounts
    Fixed gross;                    // sum of price × quantity, to the cent per line
};
Totals totals(const QList<BillLine>& lines);
// Whether the line fits the columns that store it (the documents' column check).
bool lineFits(const BillLine& line);
// The line at which the bill leaves the columns that store it: the first line that does not fit
// by itself, or, when the bill's totals do not fit, the first line whose sum with the lines
// before it does not. -1 when the bill can be stored.
int lineBeyondColumns(const QList<BillLine>& lines);
// What a desk says of a bill that leaves its columns at that line (from 0).
QString beyondColumns(int line);
// What a desk says of a scan, a pick, a tile or a discount that would leave the bill beyond its columns.
inline const QString kBillFull = QStringLiteral("本单合计超出范围,操作没有完成！");

// ---- tenders ----

// What a bill is paid with, as the bill stores it.
struct Tenders {
    Fixed cash;                     // xjM, cash handed over
    Fixed bankCard;                 // hyCardM
    Fixed online;                   // wyCardM
    Fixed storedValue;              // cardM, taken from the member card
    Fixed pointsMoney;              // jffhje, money for returned points
    Fixed pointsReturned;           // fhjf
    Fixed voucher;                  // diyongM
    Fixed concession;               // molingM
    Fixed onAccount;                // gzM

    // What came in apart from cash.
    Fixed nonCash() const { return bankCard + online + storedValue + pointsMoney + voucher + concession + onAccount; }
};

// What the card offers at settlement; a bill without a card offers nothing.
struct CardFunds {
    Fixed balance;
    Fixed points;
};

struct Settlement {
    Fixed change;                   // zhM
    Fixed paid;                     // paidM: cash net of change
};
// The tenders against the amount due: every tender again, never a negative one. The message is
// empty when the bill may be settled.
struct TenderCheck {
    QString message;
    Settlement settlement;
    bool ok() const { return message.isEmpty(); }
};
TenderCheck checkTenders(const Tenders& t, Fixed due, const std::optional<CardFunds>& card);

// A card that asks for its password takes only that password; a cancelled prompt (nullopt) is a
// wrong password.
bool cardPasswordAccepted(const QString& cardId, const std::optional<QString>& typed, QString* refusal = nullptr);

// ---- the bill ----

struct Bill {
    QString lsh;                    // empty until the first save; then the saved bill's number
    QDate orderdate;
    QString deptNo, deptName, storeNo, storeName, llNo, llName;
    QString custNo, custName;       // the site
    QString man, manName;
    QString manDate;                // making date as shown, for the log rows
    QString remarks;
    Fixed zdiscount = Fixed(100);
    QString sgh, hh, payment, delivery, flNo, flName;
    Fixed fkMoney, yhMoney;
    QString cardId, cdNo, cdName, tel;
    QString pwdFlag = QStringLiteral("0");
    Fixed kyje, kyjf;               // card balance and points before the sale
    Fixed xfjf;                     // points earned
    Tenders tenders;
    Settlement settlement;
    QString gzNo, gzName;           // on-account customer
    Fixed gzQljqk, gzLjqk;
    int renCi = 1;
    QString deskNum = QStringLiteral("0");
    QList<BillLine> lines;
    QList<qint64> removedOrds;      // saved lines taken off the bill since the last save
};

// The first problem of the bill, with where the window puts the focus: field is "storeno",
// "custno", "flno", "llno", "orderdate", "tenders" or a line column.
std::optional<BillProblem> checkBill(const Bill& bill);

// Writes the bill: a bill without a number gets one from the numbering ("XSSTOR") in the
// bill's transaction and is inserted; a bill with a number is updated (only while unaudited) with its
// "修改" log row. On success bill.lsh holds the number, new lines their ord and removedOrds is
// empty, so saving again updates the same bill.
Result saveBill(Bill& bill, const QString& formName);

// Posts a held bill: flag '0' to '1' (refused when another desk got there first), the stock
// through p_matXS_update, the receivables rows, the on-account row and the card's money and
// points. The card is re-read inside the transaction: it must be issued, and neither its
// balance nor its points may fall below zero.
Result auditBill(const QString& lsh);
// The settlement road: saveBill and auditBill in one transaction. A refused audit leaves the
// bill saved and held, with its number and line keys in bill, as the two calls would.
SavedAndAudited saveAndAuditBill(Bill& bill, const QString& formName);
// The same for a desk that keeps its attempt: after an answer lost at the commit the desk learns
// whether the bill was written (see db::once); an unknown outcome is asked again at the next try.
SavedAndAudited saveAndAuditBill(Bill& bill, const QString& formName, db::Attempt& attempt);
Result saveBill(Bill& bill, const QString& formName, db::Attempt& attempt);
// The same on a desk's own connection, with the operator and server time given.
Result auditBill(QSqlDatabase connection, const QString& lsh, const Auditor& auditor);

// The reverse of the audit, with its "反审核" log row.
Result unAuditBill(const QString& lsh, const QString& formName);

// Deletes a held bill with its "删除" log row.
Result deleteBill(const QString& lsh, const QString& formName);

// A customer's on-account debt: sale + fees − received − discount over the audited rows of the
// on-account ledger that are neither advance payments nor deposits.
Fixed onAccountDebt(const QString& custNo);

}
