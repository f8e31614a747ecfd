/*
 * Builds a bill's receipt and prints it as text or as a spreadsheet. Both forms start from the
 * same ticket body, so lines, totals and formats agree; the text form adds a greeting, the shop's
 * title, address and telephone, and the copies. printTicket hands printCounted two callbacks, one
 * that delivers the ticket for a given count and one that stores the count on the saved bill.
 */
#include "pos/RetailReceipt.h"
#include "core/Session.h"
#include "platform/db/Paths.h"
#include "pos/SaleTicket.h"

namespace pos {

TicketLook ticketLook()
{
    const core::Session& s = core::session();
    return TicketLook{.header = devices::readTicketHeader(paths::inBin(s.UserPath.SysSetIni)),
                      .numFmt = s.SysSet.NumFmt,
                      .priceFmt = s.SysSet.PriceFmt,
                      .moneyFmt = s.SysSet.MoneyFmt};
}

TicketKind ticketKind(const Bill& bill)
{
    // The on-account customer is tested first: a bill with both a customer and a card is an
    // on-account ticket.
    if (!bill.gzName.trimmed().isEmpty()) return TicketKind::OnAccount;
    if (!bill.cardId.trimmed().isEmpty()) return TicketKind::Card;
    return TicketKind::Plain;
}

int ticketCopies(const Bill& bill, const devices::TicketHeader& header)
{
    const int base = ticketKind(bill) == TicketKind::OnAccount ? 2 : 1;
    bool whole = false;
    // The setting can only raise the number. For an on-account bill "3" gives 3 and "1" gives 2;
    // text that is no whole number, such as "2.5", also leaves the base of 2.
    const int num = header.copies.trimmed().toInt(&whole);
    return whole && num > base ? num : base;
}

namespace {
// The body of the bill's receipt, both forms: number, lines, totals, tenders and foot.
SaleTicket retailTicket(const Bill& bill, const TicketLook& look, const QString& checkDate, const QDateTime& printedAt)
{
    SaleTicket t = saleTicketOf(bill, totals(bill.lines).amount.format(look.moneyFmt), checkDate, printedAt);
    for (const BillLine& l : bill.lines)
        t.items << TicketItem{.name = l.matname,
                              .qty = l.num.format(look.numFmt),
                              .price = l.price.format(look.priceFmt),
                              .amount = l.amount().format(look.moneyFmt)};
    return t;
}

QString siteLine(const Bill& bill, int printCount)
{
    // From a count of 2 on, the site name carries the reprint mark.
    return bill.custName + (printCount >= 2 ? QStringLiteral("(补打)") : QString());
}
}

devices::Receipt retailReceipt(const Bill& bill, const TicketLook& look, const QString& checkDate,
                               int printCount, const QDateTime& printedAt)
{
    SaleTicket t = retailTicket(bill, look, checkDate, printedAt);
    const auto line = [](const QString& text, int size = 9) {
        return devices::ReceiptLine{.cells = {text}, .pointSize = size};
    };
    // The head has to be complete before saleReceipt turns the ticket into lines; address and
    // telephone are added after it and so end up at the foot.
    t.head << line(QStringLiteral("        欢迎光临"), 14) << line(look.header.title, 14)
           << line(QStringLiteral("        ") + siteLine(bill, printCount), 12);
    devices::Receipt r = saleReceipt(t);
    r.lines << line(QStringLiteral("地址：") + look.header.address) << line(QStringLiteral("电话：") + look.header.tel)
            << line(QStringLiteral(" "));
    r.copies = ticketCopies(bill, look.header);
    return r;
}

bool isPreview(const QString& mode) { return mode.trimmed().compare(QLatin1String("PreView"), Qt::CaseInsensitive) == 0; }

TicketPrinted printTicket(const Bill& bill, const TicketFacts& facts, const QString& mode,
                          const TicketOptions& options)
{
    const QString lsh = bill.lsh.trimmed();
    // Only "0" selects the text receipt; an empty setting means the spreadsheet.
    const bool sheet = options.printExcel.trimmed() != QLatin1String("0");
    // The text receipt prints on a preview too; the spreadsheet is shown instead.
    const auto deliver = [&](int count) {
        if (sheet)
            return printSaleSheet(retailTicket(bill, options.look, facts.checkDate, db::serverNow()),
                                  QStringLiteral("Pos零售"), siteLine(bill, count), isPreview(mode));
        return printText(retailReceipt(bill, options.look, facts.checkDate, count, db::serverNow()), options);
    };
    return printCounted(facts.printCount, deliver, [&](int count) {
        // A bill without a number has no row to hold a count, so false is returned and nothing is
        // written.
        if (lsh.isEmpty()) return false;
        db::execute("UPDATE mat_xchumt SET isprint = :n WHERE lsh = :lsh AND custno = :c",
                    {{"n", count}, {"lsh", lsh}, {"c", bill.custNo.trimmed()}});
        return true;
    });
}

}
