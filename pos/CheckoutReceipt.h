#pragma once
#include "pos/CheckoutBill.h"
#include "pos/RetailReceipt.h"
#include <QDateTime>
#include <QString>

// The customer receipt of a checkout bill, built from the bill as the window holds it: the text
// receipt (PrintExcel "0", a preview prints as well) or the sheet "小票打印" of the sale template
// (shown on a preview, printed otherwise). The print count (Vip_JZMt.isprint) rises only once
// the receipt was printed or shown; from the second print on the receipt says "(补打)".
namespace pos::checkout {

// 2 for an on-account bill, else 1.
int ticketCopies(const Bill& bill);

// The receipt text: the business name (the title of the receipt settings), the site, then the
// body the cash desks share. printCount is the count this print gives the bill.
devices::Receipt checkoutReceipt(const Bill& bill, const TicketLook& look, const QString& checkDate,
                                 int printCount, const QDateTime& printedAt);

// Prints the receipt of the bill (bill.lsh and bill.counterNo name the stored row; a bill
// without a number prints without counting). When it cannot be printed nothing changes and
// the message says why.
TicketPrinted printTicket(const Bill& bill, const TicketFacts& facts, const QString& mode,
                          const TicketOptions& options);

}
