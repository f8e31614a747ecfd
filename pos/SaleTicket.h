#pragma once
#include "platform/devices/TextReceipt.h"
#include "pos/RetailBill.h"
#include "pos/RetailReceipt.h"
#include <functional>
#include <QDateTime>
#include <QList>
#include <QString>

// The body both cash desks print on a customer receipt, from the bill number down to the
// signature line: the item lines, the tender block of the bill's kind and the foot. Each desk
// puts its own head lines above it.
namespace pos {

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

// Prints receipt(count), count being the print count this print gives the bill, to the options'
// target or else the computer's receipt printer ([INPUTPORT] of SysData.ini). Once the printer
// took it, record(count) stores the count (the caller skips a bill without a number). On a
// printer failure nothing is recorded and the message says why.
TicketPrinted printCounted(const std::function<devices::Receipt(int count)>& receipt, int printCount,
                           const TicketOptions& options, const std::function<bool(int count)>& record);

}
