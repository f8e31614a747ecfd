#include "platform/devices/TextReceipt.h"
#include "platform/db/Gbk.h"
#include "platform/db/NoLink.h"
#include "platform/db/PlainIni.h"
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace devices {

int displayWidth(const QString& text) { return int(gbk::encode(text).size()); }

namespace {
// A receipt file set in the settings is a .pdf and replaces only an earlier receipt: any other
// file of the user's the setting might name stays as it is.
bool heldReceiptOrNothing(const QString& file)
{
    if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) return false;
    const int fd = nolink::open(file, O_RDONLY);
    if (fd < 0) return errno == ENOENT;
    char head[5] = {};
    const bool pdf = ::read(fd, head, sizeof head) == ssize_t(sizeof head) && QByteArray(head, 5) == "%PDF-";
    ::close(fd);
    return pdf;
}

QString padded(const QString& text, const ReceiptColumn& c)
{
    const QString fill(qMax(0, c.width - displayWidth(text)), QLatin1Char(' '));
    return c.alignRight ? fill + text : text + fill;
}
}

QStringList receiptLines(const Receipt& receipt)
{
    QStringList out;
    for (const ReceiptLine& line : receipt.lines) {
        if (line.cells.size() <= 1) {
            out << line.cells.value(0);
            continue;
        }
        QStringList laid;
        for (int i = 0; i < line.cells.size(); ++i) {
            // The last cell needs no trailing fill; cells beyond the columns stand as they are.
            const bool last = i == line.cells.size() - 1;
            const ReceiptColumn c = receipt.columns.value(i);
            laid << (last && !c.alignRight ? line.cells.at(i) : padded(line.cells.at(i), c));
        }
        out << laid.join(QLatin1Char(' '));
    }
    return out;
}

QString receiptText(const Receipt& receipt) { return receiptLines(receipt).join(QLatin1Char('\n')); }

DeviceSettings readDeviceSettings(const QString& sysDataIni)
{
    const ini::PlainIni ini(sysDataIni);
    DeviceSettings s;
    s.printer.printerName = ini.read("INPUTPORT", "TicketPrinter").trimmed();
    s.printer.pdfFile = ini.read("INPUTPORT", "TicketPdf").trimmed();
    const QString port = ini.read("INPUTPORT", "DrawerPort").trimmed();
    if (!port.isEmpty()) s.drawerPort = port;
    return s;
}

TicketHeader readTicketHeader(const QString& sysSetIni)
{
    if (!QFileInfo::exists(sysSetIni)) return {};
    const ini::PlainIni ini(sysSetIni);
    return {.title = ini.read("Pos_print", "BT"),
            .address = ini.read("Pos_print", "Address"),
            .tel = ini.read("Pos_print", "tel"),
            .copies = ini.read("Pos_print", "Num").trimmed()};
}

void TextPrinter::print(const Receipt& receipt) const
{
    const QStringList text = receiptLines(receipt);
    QPrinter printer(QPrinter::HighResolution);
    std::optional<nolink::Writing> pdf;
    if (!m_target.pdfFile.isEmpty()) {
        const QFileInfo dir(QFileInfo(m_target.pdfFile).absolutePath());
        if (!dir.isDir() || !dir.isWritable())
            throw DeviceError(QStringLiteral("小票文件不能写入: ") + m_target.pdfFile);
        pdf.emplace(m_target.pdfFile, 0644);
        if (!pdf->ok()) throw DeviceError(QStringLiteral("小票文件不能写入: ") + pdf->why());
        if (!heldReceiptOrNothing(m_target.pdfFile))
            throw DeviceError(QStringLiteral("小票文件 %1 不是PDF文件,没有写入。").arg(QFileInfo(m_target.pdfFile).absoluteFilePath()));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf->temporary());
        // A roll of 80 mm, as long as the receipt needs.
        printer.setPageSize(QPageSize(QSizeF(80, qMax(40, 10 + 6 * int(text.size()))), QPageSize::Millimeter));
        printer.setPageMargins(QMarginsF(4, 4, 4, 4), QPageLayout::Millimeter);
    } else {
        const QPrinterInfo info = m_target.printerName.isEmpty() ? QPrinterInfo::defaultPrinter()
                                                                 : QPrinterInfo::printerInfo(m_target.printerName);
        if (info.isNull())
            throw DeviceError(m_target.printerName.isEmpty() ? QStringLiteral("没有默认打印机")
                                                             : QStringLiteral("找不到打印机: ") + m_target.printerName);
        printer.setPrinterName(info.printerName());
    }
    printer.setDocName(QStringLiteral("小票"));
    if (!printer.isValid()) throw DeviceError(QStringLiteral("打印机不可用: ") + printer.printerName());

    QPainter painter;
    if (!painter.begin(&printer)) throw DeviceError(QStringLiteral("打印机不能开始打印: ") + printer.printerName());
    const QRect page = painter.viewport();
    for (int copy = 0; copy < qMax(1, receipt.copies); ++copy) {
        if (copy > 0 && !printer.newPage()) {
            painter.end();
            throw DeviceError(QStringLiteral("打印机不能换页"));
        }
        int y = 0;
        for (int i = 0; i < text.size(); ++i) {
            // A fixed pitch where a Chinese character is two columns wide keeps the columns.
            QFont font;
            font.setFamilies({receipt.fontFamily, QStringLiteral("Noto Sans Mono CJK SC")});
            font.setStyleHint(QFont::TypeWriter);
            font.setFixedPitch(true);
            font.setPointSize(receipt.lines.at(i).pointSize);
            painter.setFont(font);
            const QFontMetrics fm(font, &printer);
            if (y + fm.height() > page.height() && y > 0) {
                printer.newPage();
                y = 0;
            }
            painter.drawText(0, y + fm.ascent(), text.at(i));
            y += fm.lineSpacing();
        }
    }
    if (!painter.end()) throw DeviceError(QStringLiteral("打印没有完成: ") + printer.printerName());
    if (pdf && (!QFileInfo(pdf->temporary()).size() || !pdf->commit()))
        throw DeviceError(QStringLiteral("小票文件不能写入: ") + (pdf->why().isEmpty() ? m_target.pdfFile : pdf->why()));
}

} // namespace devices
