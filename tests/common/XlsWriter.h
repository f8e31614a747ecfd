/*
 * Builds a one-sheet workbook in memory and writes it to disk in one go. A single pass over the
 * rows produces the cell records and the shared texts side by side, because the texts belong to
 * the workbook part, ahead of the sheet that refers to them by index. The finished stream is
 * padded to whole 512-byte sectors, and only then can its sector chain and directory entry be
 * made. The file is laid out as header, sector 0 the FAT, sector 1 the directory, and the stream
 * from sector 2.
 */
#pragma once
#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <algorithm>

namespace qrtest {

// A small .xls (a compound document holding a BIFF8 workbook stream) of one sheet, written here
// byte by byte since no library writes the old format: texts through the shared string table,
// numbers as numbers, QDate cells as numbers in a date format.
class XlsWriter {
public:
    static bool write(const QString& path, const QList<QVariantList>& rows)
    {
        QByteArray strings;
        QStringList table;
        QByteArray cells;
        int lastCol = 0;
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c) {
                const QVariant& v = rows[r][c];
                // An empty cell writes no record but keeps its place: later cells still take their
                // column from c.
                if (v.isNull() || !v.isValid()) continue;
                lastCol = std::max(lastCol, c + 1);
                QByteArray body = u16(quint16(r)) + u16(quint16(c));
                // Only Double and Int become numbers; another type, a qint64 for instance, is
                // stored as its text.
                if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int) {
                    cells += record(0x0203, body + u16(0) + f64(v.toDouble()));
                } else if (v.typeId() == QMetaType::QDate) {
                    // Day 0 is 1899-12-30, so 2026-12-01 is stored as 46357; the 1 picks the
                    // second XF record below, the date format.
                    cells += record(0x0203, body + u16(1) + f64(double(QDate(1899, 12, 30).daysTo(v.toDate()))));
                } else {
                    // A repeated text reuses its first index: "A", "B", "A" gives 0, 1, 0.
                    int i = int(table.indexOf(v.toString()));
                    if (i < 0) {
                        i = int(table.size());
                        table << v.toString();
                        strings += u16(quint16(v.toString().size())) + char(1) + utf16(v.toString());
                    }
                    cells += record(0x00FD, body + u16(0) + u32(quint32(i)));
                }
            }
        const QByteArray bofBook = record(0x0809, u16(0x0600) + u16(0x0005) + u16(0x0DBB) + u16(0x07CC) + u32(0) + u32(6));
        // Cells name these by position: 0 is general, 1 carries built-in date format 14.
        const QByteArray xfs = record(0x00E0, u16(0) + u16(0) + QByteArray(16, '\0'))
                               + record(0x00E0, u16(0) + u16(14) + QByteArray(16, '\0'));
        QByteArray globals = bofBook + record(0x0042, u16(1200)) + xfs
                             + record(0x00FC, u32(quint32(table.size())) + u32(quint32(table.size())) + strings);
        const QString name = "Sheet1";
        // The sheet's offset is needed before its own record is appended: record head 4, fixed
        // fields 8, the name, and the closing record 4. For "Sheet1" that is 28 past the present
        // size.
        const int sheetAt = int(globals.size()) + 4 + 8 + 2 * int(name.size()) + 4;
        globals += record(0x0085, u32(quint32(sheetAt)) + char(0) + char(0) + char(name.size()) + char(1) + utf16(name));
        globals += record(0x000A, {});
        QByteArray stream = globals + record(0x0809, u16(0x0600) + u16(0x0010) + u16(0x0DBB) + u16(0x07CC) + u32(0) + u32(6))
                            + record(0x0200, u32(0) + u32(quint32(rows.size())) + u16(0) + u16(quint16(lastCol)) + u16(0))
                            + cells;
        // A stream of 4096 bytes or less would go to the mini stream: a record no reader knows
        // fills it up before the sheet's end.
        if (stream.size() < 4100) stream += record(0x0000, QByteArray(4100 - stream.size(), '\0'));
        stream += record(0x000A, {});
        // Rounds up: 4108 bytes take 9 sectors, 4608 bytes.
        const int streamSectors = int((stream.size() + 511) / 512);
        stream += QByteArray(streamSectors * 512 - stream.size(), '\0');

        const quint32 end = 0xFFFFFFFE, none = 0xFFFFFFFF;
        QByteArray header("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
        header += QByteArray(16, '\0') + u16(0x003E) + u16(0x0003) + u16(0xFFFE) + u16(9) + u16(6) + QByteArray(6, '\0');
        header += u32(0) + u32(1) + u32(1) + u32(0) + u32(4096) + u32(end) + u32(0) + u32(end) + u32(0);
        header += u32(0);                                      // the FAT in sector 0
        for (int i = 1; i < 109; ++i) header += u32(none);
        QByteArray fat = u32(0xFFFFFFFD) + u32(end);           // sector 0: FAT, sector 1: directory
        // Stream sector i lies in file sector i + 2, so its entry points to i + 3, and the last
        // one ends the chain.
        for (int i = 0; i < streamSectors; ++i) fat += u32(i + 1 < streamSectors ? quint32(i + 3) : end);
        while (fat.size() < 512) fat += u32(none);
        QByteArray dir = entry("Root Entry", 5, 1, end, 0) + entry("Workbook", 2, none, 2, quint32(stream.size()));
        // Two unused entries bring the directory to four of 128 bytes, exactly one sector.
        dir += entry({}, 0, none, 0, 0) + entry({}, 0, none, 0, 0);
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(header + fat + dir + stream) > 0;
    }

private:
    // These helpers copy the value's memory as it lies, so the little-endian file format relies on
    // a little-endian host.
    static QByteArray u16(quint16 v) { return QByteArray(reinterpret_cast<const char*>(&v), 2); }
    static QByteArray u32(quint32 v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); }
    static QByteArray f64(double v) { return QByteArray(reinterpret_cast<const char*>(&v), 8); }
    static QByteArray utf16(const QString& s)
    {
        return QByteArray(reinterpret_cast<const char*>(s.utf16()), 2 * s.size());
    }
    static QByteArray record(quint16 type, const QByteArray& body) { return u16(type) + u16(quint16(body.size())) + body; }
    static QByteArray entry(const QString& name, quint8 type, quint32 child, quint32 start, quint32 size)
    {
        QByteArray e = utf16(name);
        e += QByteArray(64 - e.size(), '\0');
        // The name length is in bytes with its terminator: 18 for "Workbook", 0 for an unused
        // entry.
        e += u16(quint16(name.isEmpty() ? 0 : 2 * name.size() + 2)) + char(type) + char(1);
        e += u32(0xFFFFFFFF) + u32(0xFFFFFFFF) + u32(child) + QByteArray(16, '\0') + u32(0) + QByteArray(16, '\0');
        e += u32(start) + u32(size) + u32(0);
        return e;
    }
};

} // namespace qrtest
