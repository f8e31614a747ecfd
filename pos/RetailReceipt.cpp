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
    if (!bill.gzName.trimmed().isEmpty()) return TicketKind::OnAccount;
    if (!bill.cardId.trimmed().isEmpty()) return TicketKind::Card;
    return TicketKind::Plain;
}

int ticketCopies(const Bill& bill, const devices::TicketHeader& header)
{
    const int base = ticketKind(bill) == TicketKind::OnAccount ? 2 : 1;
    bool whole = false;
    const int num = header.copies.trimmed().toInt(&whole);
    return whole && num > base ? num : base;
}

devices::Receipt retailReceipt(const Bill& bill, const TicketLook& look, const QString& checkDate,
                               int printCount, const QDateTime& printedAt)
{
    SaleTicket t = saleTicketOf(bill, totals(bill.lines).amount.format(look.moneyFmt), checkDate, printedAt);
    const auto line = [](const QString& text, int size = 9) {
        return devices::ReceiptLine{.cells = {text}, .pointSize = size};
    };
    t.head << line(QStringLiteral("        欢迎光临"), 14) << line(look.header.title, 14)
           << line(QStringLiteral("        ") + bill.custName + (printCount >= 2 ? QStringLiteral("(补打)") : QString()),
                   12);
    for (const BillLine& l : bill.lines)
        t.items << TicketItem{.name = l.matname,
                              .qty = l.num.format(look.numFmt),
                              .price = l.price.format(look.priceFmt),
                              .amount = l.amount().format(look.moneyFmt)};
    devices::Receipt r = saleReceipt(t);
    r.lines << line(QStringLiteral("地址：") + look.header.address) << line(QStringLiteral("电话：") + look.header.tel)
            << line(QStringLiteral(" "));
    r.copies = ticketCopies(bill, look.header);
    return r;
}

bool isPreview(const QString& mode) { return mode.trimmed().compare(QLatin1String("PreView"), Qt::CaseInsensitive) == 0; }

TicketPrinted printAndCount(const devices::Receipt& receipt, const TicketOptions& options, int printCount,
                            const std::optional<db::Stmt>& count)
{
    TicketPrinted out{.printCount = printCount};
    try {
        const devices::PrinterTarget target =
            options.target ? *options.target
                           : devices::readDeviceSettings(paths::inBin(core::session().UserPath.SysDataIni)).printer;
        devices::TextPrinter(target).print(receipt);
    } catch (const devices::DeviceError& e) {
        out.message = e.message();
        return out;
    }
    out.printed = true;
    // Counted once the printer took it, so a failed print is not taken for a reprint later.
    if (count) {
        db::execute(count->sql, count->params);
        out.printCount = printCount + 1;
    }
    return out;
}

TicketPrinted printTicket(const Bill& bill, const TicketFacts& facts, const QString& mode,
                          const TicketOptions& options)
{
    Q_UNUSED(mode) // the text receipt prints on a preview too
    // No spreadsheet form is offered here: whatever PrintExcel says, the text receipt is printed.
    const int count = facts.printCount + 1;
    const QString lsh = bill.lsh.trimmed();
    std::optional<db::Stmt> counting;
    if (!lsh.isEmpty())
        counting = db::Stmt{.sql = "UPDATE mat_xchumt SET isprint = :n WHERE lsh = :lsh AND custno = :c",
                            .params = {{"n", count}, {"lsh", lsh}, {"c", bill.custNo.trimmed()}}};
    return printAndCount(retailReceipt(bill, options.look, facts.checkDate, count, db::serverNow()), options,
                         facts.printCount, counting);
}

}
