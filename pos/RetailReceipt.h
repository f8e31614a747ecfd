#pragma once
#include "platform/devices/TextReceipt.h"
#include "pos/RetailBill.h"
#include "pos/SaleTicket.h"
#include <QDateTime>
#include <QString>

// The customer receipt of a retail bill. The receipt is built from the bill as the window holds
// it; printing raises the bill's print count (mat_xchumt.isprint) only once the printer took
// the receipt, so a failed print leaves the count, and the reprint mark, as they were.
namespace pos {

// The look from the session's settings: [Pos_print] of Sys_set.ini and the display formats.
TicketLook ticketLook();

enum class TicketKind { Plain, Card, OnAccount };
// On account when it has an on-account customer name, a card bill when it has a card, else plain.
TicketKind ticketKind(const Bill& bill);
// 2 for an on-account bill, else 1; raised to Num when Num is larger.
int ticketCopies(const Bill& bill, const devices::TicketHeader& header);

// The plain-text receipt (one copy's lines and the copies). printCount is the count this print
// gives the bill (the earlier count + 1): 2 or more marks the receipt "(补打)".
devices::Receipt retailReceipt(const Bill& bill, const TicketLook& look, const QString& checkDate,
                               int printCount, const QDateTime& printedAt);

// "PrintOut" or "PreView", without regard to case; anything else is a print.
bool isPreview(const QString& mode);

// Prints the receipt of the bill (bill.lsh, bill.custNo name the stored row; a bill without a
// number prints without counting). On success the count rises by one in mat_xchumt; on a
// printer failure nothing changes and the message says why. PrintExcel "0" prints the text
// receipt (a preview prints it too); any other value fills the sheet "Pos零售" of the sale
// template, shown on a preview and printed otherwise.
TicketPrinted printTicket(const Bill& bill, const TicketFacts& facts, const QString& mode,
                          const TicketOptions& options);

}
