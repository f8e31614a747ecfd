#include "pos/CheckoutReceipt.h"
#include "pos/SaleTicket.h"

namespace pos::checkout {

int ticketCopies(const Bill& bill)
{
    return bill.onAccount() ? 2 : 1;
}

devices::Receipt checkoutReceipt(const Bill& bill, const TicketLook& look, const QString& checkDate,
                                 int printCount, const QDateTime& printedAt)
{
    SaleTicket t = saleTicketOf(bill, totals(bill.lines).amount.format(look.moneyFmt), checkDate, printedAt);
    t.head << devices::ReceiptLine{.cells = {"      " + look.header.title}, .pointSize = 14}
           << devices::ReceiptLine{.cells = {"        " + bill.counterName.trimmed() +
                                             (printCount >= 2 ? QStringLiteral("(补打)") : QString())},
                                   .pointSize = 12};
    for (const Line& l : bill.lines)
        if (l.hasItem())
            t.items << TicketItem{.name = l.xmName,
                                  .qty = l.num.format(look.numFmt),
                                  .price = l.dj.format(look.priceFmt),
                                  .amount = l.amount().format(look.moneyFmt)};
    devices::Receipt r = saleReceipt(t);
    r.copies = ticketCopies(bill);
    return r;
}

TicketPrinted printTicket(const Bill& bill, const TicketFacts& facts, const QString& mode,
                          const TicketOptions& options)
{
    Q_UNUSED(mode) // the text receipt prints on a preview too
    const auto receipt = [&](int count) {
        return checkoutReceipt(bill, options.look, facts.checkDate, count, db::serverNow());
    };
    return printCounted(receipt, facts.printCount, options, [&](int count) {
        if (bill.lsh.trimmed().isEmpty()) return false;
        db::execute("UPDATE Vip_JZMt SET isprint = :n WHERE lsh = :lsh AND counterno = :c",
                    {{"n", count}, {"lsh", bill.lsh.trimmed()}, {"c", bill.counterNo.trimmed()}});
        return true;
    });
}

}
