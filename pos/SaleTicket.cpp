#include "pos/SaleTicket.h"
#include "core/Session.h"
#include "platform/db/Paths.h"

namespace pos {

namespace {
// The settlement edits hold the shortest decimal text of their amounts.
QString shortest(Fixed f) { return f.format(QStringLiteral("0.####")); }

devices::ReceiptLine text(const QString& s) { return devices::ReceiptLine{.cells = {s}}; }
}

devices::Receipt saleReceipt(const SaleTicket& t)
{
    const QString dashes(28, QLatin1Char('-'));
    const Tenders& p = t.tenders;
    devices::Receipt r;
    r.columns = {{.width = 11}, {.width = 4, .alignRight = true}, {.width = 4, .alignRight = true}, {}};
    r.lines << t.head;
    r.lines << text(" 流 水 号: " + t.lsh.trimmed() + " 人数" + QString::number(t.renCi))
            << text(" 结账时间: " + t.checkDate.trimmed()) << text(dashes) << text(" 名  称  数 量  单 价  金 额");
    for (const TicketItem& i : t.items) {
        if (i.name.trimmed().isEmpty()) continue;
        r.lines << text(" " + i.name) << devices::ReceiptLine{.cells = {QString(), i.qty, i.price, i.amount}};
    }
    r.lines << text(dashes) << text(" 实    收 " + shortest(p.cash) + " 本单 " + t.total);
    if (!t.settlement.change.isZero()) r.lines << text(" 找    回 " + shortest(t.settlement.change));

    const auto tender = [&](const QString& label, Fixed amount) {
        if (!amount.isZero()) r.lines << text(label + shortest(amount));
    };
    if (!t.gzName.trimmed().isEmpty()) {
        r.lines << text(" " + t.gzName) << text(" 累计欠款 " + t.gzLjqk.format("0.00"));
    } else if (!t.cardId.trimmed().isEmpty()) {
        tender(" 现    金 ", t.settlement.paid);
        tender(" 银 行 卡 ", p.bankCard);
        tender(" 网上支付 ", p.online);
        tender(" 会 员 卡 ", p.storedValue);
        tender(" 积分返现 ", p.pointsMoney);
        tender(" 优    惠 ", p.concession);
        r.lines << text(" " + t.cardId)
                << text(" 余额 " + (t.kyje - p.storedValue).format("0.00") + " 积分 " +
                        (t.kyjf + t.xfjf - p.pointsReturned).format("0.00"));
    } else {
        tender(" 现    金 ", t.settlement.paid);
        tender(" 银 行 卡 ", p.bankCard);
        tender(" 网上支付 ", p.online);
        tender(" 优    惠 ", p.concession);
    }
    r.lines << text("---谢谢惠顾！欢迎下次光临！---")
            << text(" 打印日期: " + t.printedAt.toString("yyyy-MM-dd HH:mm")) << text(" 收银人:" + t.manName.trimmed())
            << text(" 签名栏: ");
    return r;
}

TicketPrinted printCounted(const std::function<devices::Receipt(int count)>& receipt, int printCount,
                           const TicketOptions& options, const std::function<bool(int count)>& record)
{
    TicketPrinted out{.printCount = printCount};
    const int count = printCount + 1;
    try {
        const devices::PrinterTarget target =
            options.target ? *options.target
                           : devices::readDeviceSettings(paths::inBin(core::session().UserPath.SysDataIni)).printer;
        devices::TextPrinter(target).print(receipt(count));
    } catch (const devices::DeviceError& e) {
        out.message = e.message();
        return out;
    }
    out.printed = true;
    // Counted once the printer took it, so a failed print is not taken for a reprint later.
    if (record(count)) out.printCount = count;
    return out;
}

}
