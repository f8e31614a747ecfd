/*
 * Turns a checkout bill into a ticket and delivers it as a text receipt or a sheet. Both forms
 * start from checkoutTicket, so their items and amounts agree. printTicket picks the form and
 * hands printCounted two callbacks, one that delivers the receipt and one that stores the new
 * count.
 */
#include "pos/CheckoutReceipt.h"
#include "pos/SaleTicket.h"

namespace pos::checkout {

int ticketCopies(const Bill& bill)
{
    return bill.onAccount() ? 2 : 1;
}

namespace {
SaleTicket checkoutTicket(const Bill& bill, const TicketLook& look, const QString& checkDate, const QDateTime& printedAt)
{
    SaleTicket t = saleTicketOf(bill, totals(bill.lines).amount.format(look.moneyFmt), checkDate, printedAt);
    // Lines without an item, such as an emptied only line, get no row on the ticket.
    for (const Line& l : bill.lines)
        if (l.hasItem())
            t.items << TicketItem{.name = l.xmName,
                                  .qty = l.num.format(look.numFmt),
                                  .price = l.dj.format(look.priceFmt),
                                  .amount = l.amount().format(look.moneyFmt)};
    return t;
}

QString siteLine(const Bill& bill, int printCount)
{
    // The count includes the print under way, so 1 is the first print and 2 the first to carry the
    // mark.
    return bill.counterName.trimmed() + (printCount >= 2 ? QStringLiteral("(补打)") : QString());
}
}

devices::Receipt checkoutReceipt(const Bill& bill, const TicketLook& look, const QString& checkDate,
                                 int printCount, const QDateTime& printedAt)
{
    SaleTicket t = checkoutTicket(bill, look, checkDate, printedAt);
    // The head has to be in the ticket before saleReceipt builds the receipt from it; lines added
    // to t afterwards would not reach r.
    t.head << devices::ReceiptLine{.cells = {"      " + look.header.title}, .pointSize = 14}
           << devices::ReceiptLine{.cells = {"        " + siteLine(bill, printCount)}, .pointSize = 12};
    devices::Receipt r = saleReceipt(t);
    r.copies = ticketCopies(bill);
    return r;
}

TicketPrinted printTicket(const Bill& bill, const TicketFacts& facts, const QString& mode,
                          const TicketOptions& options)
{
    // Only "0" picks the text receipt; an empty setting or any other value gives the sheet.
    const bool sheet = options.printExcel.trimmed() != QLatin1String("0");
    // The text receipt prints on a preview too; the spreadsheet is shown instead.
    const auto deliver = [&](int count) {
        if (sheet)
            return printSaleSheet(checkoutTicket(bill, options.look, facts.checkDate, db::serverNow()),
                                  QStringLiteral("小票打印"), siteLine(bill, count), isPreview(mode));
        return printText(checkoutReceipt(bill, options.look, facts.checkDate, count, db::serverNow()), options);
    };
    return printCounted(facts.printCount, deliver, [&](int count) {
        // A bill without a number has no row to update, so false is returned before the database
        // is touched.
        if (bill.lsh.trimmed().isEmpty()) return false;
        db::execute("UPDATE Vip_JZMt SET isprint = :n WHERE lsh = :lsh AND counterno = :c",
                    {{"n", count}, {"lsh", bill.lsh.trimmed()}, {"c", bill.counterNo.trimmed()}});
        return true;
    });
}

}
