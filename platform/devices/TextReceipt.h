#pragma once
#include "platform/devices/LabelProgram.h"
#include <QList>
#include <QString>
#include <QStringList>

// Text receipts: the sale receipts of the cash desks, the card recharge receipt and the day
// slip. Their windows say what goes on each line; the layout and the printing are done here
// once. Receipt printers print a fixed pitch where a Chinese character takes two places, so
// every width counts display columns: one per GBK byte.
namespace devices {

// Display columns of a text on a receipt.
int displayWidth(const QString& text);

// A column of the receipt's table: its width in display columns (a wider text is not cut, it
// pushes the rest of its line on) and its side.
struct ReceiptColumn {
    int width = 0;
    bool alignRight = false;
};

// One printed line. A line of one cell is printed as it stands; a line of several cells is laid
// into the receipt's columns, one blank between two columns.
struct ReceiptLine {
    QStringList cells;
    int pointSize = 9;
};

struct Receipt {
    QList<ReceiptColumn> columns;
    QList<ReceiptLine> lines;
    QString fontFamily = QStringLiteral("宋体");
    int copies = 1;
};

// The text of one copy, a line per entry, trailing blanks kept where a column needs them.
QStringList receiptLines(const Receipt& receipt);
QString receiptText(const Receipt& receipt);

// Where receipts go: a PDF file when pdfFile is set, else the named printer, else the
// default printer.
struct PrinterTarget {
    QString printerName;
    QString pdfFile;
};

// The receipt settings of this computer: [INPUTPORT] of SysData.ini, keys TicketPrinter and
// TicketPdf (both empty: the default printer) and DrawerPort (the cash drawer's device,
// /dev/lp0 when empty).
struct DeviceSettings {
    PrinterTarget printer;
    QString drawerPort = QStringLiteral("/dev/lp0");
};
DeviceSettings readDeviceSettings(const QString& sysDataIni);

// The receipt header of this computer: [Pos_print] of Sys_set.ini, keys BT, Address, tel and
// Num (copies, as written; empty when no receipt is set up). A missing file gives all empty.
struct TicketHeader {
    QString title, address, tel;
    QString copies;
};
TicketHeader readTicketHeader(const QString& sysSetIni);

// Prints receipts through Qt Print Support: every copy on a page of its own, one job.
class TextPrinter {
public:
    explicit TextPrinter(PrinterTarget target) : m_target(std::move(target)) {}
    // Throws DeviceError with the reason: no printer, a printer that cannot start, a file that
    // cannot be written. Nothing is printed then.
    void print(const Receipt& receipt) const;

private:
    PrinterTarget m_target;
};

} // namespace devices
