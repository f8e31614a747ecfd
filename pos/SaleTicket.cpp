#include "pos/SaleTicket.h"
#include "core/Session.h"
#include "platform/db/Paths.h"
#include "platform/office/XlsxTemplate.h"
#include <QFile>
#include <QFileInfo>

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

TicketPrinted printCounted(int printCount, const std::function<QString(int count)>& deliver,
                           const std::function<bool(int count)>& record)
{
    TicketPrinted out{.printCount = printCount};
    const int count = printCount + 1;
    out.message = deliver(count);
    if (!out.message.isEmpty()) return out;
    out.printed = true;
    // Counted once delivered, so a failed print is not taken for a reprint later.
    if (record(count)) out.printCount = count;
    return out;
}

QString printText(const devices::Receipt& receipt, const TicketOptions& options)
{
    try {
        const devices::PrinterTarget target =
            options.target ? *options.target
                           : devices::readDeviceSettings(paths::inBin(core::session().UserPath.SysDataIni)).printer;
        devices::TextPrinter(target).print(receipt);
    } catch (const devices::DeviceError& e) {
        return e.message();
    }
    return {};
}

QString saleTemplatePath() { return paths::inProgram(QStringLiteral("销售单.xlsx")); }

QString fillSaleSheet(const SaleTicket& t, const QString& sheet, const QString& site, const QString& out)
{
    office::XlsxTemplate book;
    if (!book.open(saleTemplatePath(), sheet)) return book.error();
    const Tenders& p = t.tenders;
    // Figures go in as the desk shows them; those that read as numbers become numbers.
    const auto figure = [&](int row, int col, const QString& text) {
        bool number = false;
        const Fixed f = Fixed::fromString(text.trimmed(), &number);
        if (number) book.setNumber(row, col, f.toDouble());
        else book.setText(row, col, text);
    };
    book.setText(2, 1, site);
    book.setText(3, 2, t.lsh.trimmed());
    book.setText(4, 2, t.checkDate.trimmed());
    figure(8, 3, t.total);
    const Fixed tenders[] = {t.settlement.paid, p.bankCard, p.online, p.storedValue, p.pointsMoney, p.concession};
    for (int i = 0; i < 6; ++i) book.setNumber(9 + i, 3, tenders[i].toDouble());

    if (!t.gzName.trimmed().isEmpty()) {
        book.appendText(15, 1, t.gzName);
        book.setText(16, 1, "累计欠款 " + t.gzLjqk.format("0.00"));
        for (int row = 9; row <= 14; ++row) book.hideRow(row);
    } else if (!t.cardId.trimmed().isEmpty()) {
        book.appendText(15, 1, t.cardId);
        book.setText(16, 1, " 余额 " + (t.kyje - p.storedValue).format("0.00") + " 积分 " +
                                (t.kyjf + t.xfjf - p.pointsReturned).format("0.00"));
        for (int i = 0; i < 6; ++i)
            if (tenders[i].isZero()) book.hideRow(9 + i);
    } else {
        for (int row : {12, 13, 15, 16}) book.hideRow(row);
        for (int i : {0, 1, 2, 5})
            if (tenders[i].isZero()) book.hideRow(9 + i);
    }
    book.appendText(18, 1, t.printedAt.toString("yyyy-MM-dd HH:mm"));
    book.appendText(18, 4, t.manName.trimmed());

    // Each named line takes the two rows of the template's line block (6 and 7).
    QList<TicketItem> items;
    for (const TicketItem& i : t.items)
        if (!i.name.trimmed().isEmpty()) items << i;
    const int n = int(items.size());
    if (n > 1) book.copyRows(6, 7, 8, n - 1);
    for (int k = 0; k < n; ++k) {
        const int row = 6 + 2 * k;
        book.setText(row, 1, items[k].name);
        figure(row + 1, 2, items[k].qty);
        figure(row + 1, 3, items[k].price);
        figure(row + 1, 4, items[k].amount);
    }
    // On account the customer signs one copy and keeps the other: the receipt twice on the sheet.
    if (!t.gzName.trimmed().isEmpty()) {
        const int end = 2 * qMax(n, 1) + 17;
        book.copyRows(1, end, end + 2);
    }
    if (!book.save(out)) return book.error();
    return {};
}

QString printSaleSheet(const SaleTicket& t, const QString& sheet, const QString& site, bool preview)
{
    const QString out = office::filledCopyPath(QFileInfo(saleTemplatePath()).completeBaseName());
    QString why = fillSaleSheet(t, sheet, site, out);
    if (!why.isEmpty()) return why;
    if (preview ? office::previewDocument(out, &why) : office::printDocument(out, &why)) return {};
    QFile::remove(out);   // nobody will read it
    return why.isEmpty() ? QStringLiteral("打印失败") : why;
}

}
