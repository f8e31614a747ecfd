#pragma once
#include "platform/devices/TextReceipt.h"
#include "pos/RetailBill.h"
#include <optional>
#include <functional>
#include <QDateTime>
#include <QList>
#include <QString>

// The body both cash desks print on a customer receipt, from the bill number down to the
// signature line: the item lines, the tender block of the bill's kind and the foot. Each desk
// puts its own head lines above it.
namespace pos {

// What the bill on screen shows beyond the bill itself.
struct TicketFacts {
    QString checkDate;              // EdtCheckDate as shown
    int printCount = 0;             // Edtisprint before this print
};

// The receipt's look: [Pos_print] of Sys_set.ini and the grid's display formats.
struct TicketLook {
    devices::TicketHeader header;   // BT, Address, tel, Num
    QString numFmt = QStringLiteral("0.##");
    QString priceFmt = QStringLiteral("0.####");
    QString moneyFmt = QStringLiteral("0.##");
};

struct TicketOptions {
    QString printExcel = QStringLiteral("0");  // [FRMMAT_XCHUPOS] PrintExcel: "0" plain text
    TicketLook look;
    // Where the text receipt goes; empty: [INPUTPORT] TicketPrinter/TicketPdf of SysData.ini.
    std::optional<devices::PrinterTarget> target;
};

struct TicketPrinted {
    bool printed = false;
    int printCount = 0;             // the bill's count afterwards: Edtisprint shows it
    QString message;                // what the cashier is told when the print failed
    bool ok() const { return printed; }
};


struct TicketItem {
    QString name;
    QString qty, price, amount;     // as the desk shows them
};

struct SaleTicket {
    QList<devices::ReceiptLine> head;
    QString lsh;
    int renCi = 1;
    QString checkDate;              // audit time as shown
    QList<TicketItem> items;        // items without a name are not printed
    QString total;                  // the bill's amount as shown
    Tenders tenders;
    Settlement settlement;
    QString cardId, gzName;
    Fixed kyje, kyjf, xfjf;         // card balance and points before the sale, points earned
    Fixed gzLjqk;                   // on-account debt after the sale
    QString manName;
    QDateTime printedAt;
};

// The facts a receipt takes from a bill of either desk (their bills share these fields).
template <class BillT>
SaleTicket saleTicketOf(const BillT& bill, const QString& total, const QString& checkDate, const QDateTime& printedAt)
{
    return SaleTicket{.lsh = bill.lsh,
                      .renCi = bill.renCi,
                      .checkDate = checkDate,
                      .total = total,
                      .tenders = bill.tenders,
                      .settlement = bill.settlement,
                      .cardId = bill.cardId,
                      .gzName = bill.gzName,
                      .kyje = bill.kyje,
                      .kyjf = bill.kyjf,
                      .xfjf = bill.xfjf,
                      .gzLjqk = bill.gzLjqk,
                      .manName = bill.manName,
                      .printedAt = printedAt};
}

// One copy's lines; copies stay 1. The item figures start at column 13, quantity and price
// take at least four columns and a longer text pushes the rest of its line on.
devices::Receipt saleReceipt(const SaleTicket& t);

// The print road of both forms. deliver(count) prints or shows the receipt that carries the
// print count `count` (the earlier count + 1) and returns an empty text, or the message the
// cashier is told. Once it delivered, record(count) stores the count (the caller skips a bill
// without a number); after a failure nothing is recorded.
TicketPrinted printCounted(int printCount, const std::function<QString(int count)>& deliver,
                           const std::function<bool(int count)>& record);

// The text form: the receipt to the options' target, or else the computer's receipt printer
// ([INPUTPORT] of SysData.ini). Empty, or why the printer did not take it.
QString printText(const devices::Receipt& receipt, const TicketOptions& options);

// The spreadsheet form, from the template 销售单.xlsx in the program folder. Both desks' sheets
// are laid out alike: site A2, number B3, audit time B4, the line block of rows 6 and 7, total
// C8, tenders C9:C14, card or customer A15:A16, print time A18 and cashier D18. `site` is the
// site line as printed, "(补打)" included.
QString saleTemplatePath();
// Fills `sheet` of the template and writes the copy to `out`; empty, or why it failed.
QString fillSaleSheet(const SaleTicket& t, const QString& sheet, const QString& site, const QString& out);
// Fills a copy and shows it ("PreView") or prints it; empty, or the message for the cashier.
QString printSaleSheet(const SaleTicket& t, const QString& sheet, const QString& site, bool preview);

}
