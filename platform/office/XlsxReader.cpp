#include "platform/office/XlsxReader.h"
#include <pugixml.hpp>
#include <zip.h>
#include <QDir>
#include <QFileInfo>
#include <QFile>

namespace office {

QString XlsxSheet::text(int row, int col) const
{
    const QVariant v = value(row, col);
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        return QString::number(d, 'g', 15);
    }
    return v.toString();
}

bool XlsxSheet::isNumber(int row, int col) const
{
    return value(row, col).typeId() == QMetaType::Double;
}

bool parseCellRef(const QString& ref, int& row, int& col)
{
    int i = 0;
    col = 0;
    while (i < ref.size() && ref[i].isLetter()) {
        col = col * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        ++i;
    }
    if (i == 0 || i == ref.size()) return false;
    bool ok = false;
    row = ref.mid(i).toInt(&ok) - 1;
    --col;
    return ok && row >= 0;
}

namespace {

class Zip {
public:
    explicit Zip(const QString& path)
    {
        int err = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    }
    ~Zip()
    {
        if (m_zip) zip_discard(m_zip);
    }
    bool ok() const { return m_zip; }
    // Empty when the member is missing.
    QByteArray read(const QString& name) const
    {
        zip_stat_t st;
        const QByteArray n = name.toUtf8();
        if (zip_stat(m_zip, n.constData(), 0, &st) != 0) return {};
        zip_file_t* f = zip_fopen(m_zip, n.constData(), 0);
        if (!f) return {};
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        const zip_int64_t got = zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        if (got < 0) return {};
        data.truncate(qsizetype(got));
        return data;
    }

private:
    zip_t* m_zip = nullptr;
};

bool parse(pugi::xml_document& doc, const QByteArray& data)
{
    return !data.isEmpty() && doc.load_buffer(data.constData(), size_t(data.size()));
}

QString str(const char* s) { return QString::fromUtf8(s); }

// The text of a shared string or inline string: all its runs.
QString runsText(const pugi::xml_node& si)
{
    if (auto t = si.child("t")) return str(t.text().get());
    QString s;
    for (auto r : si.children("r")) s += str(r.child("t").text().get());
    return s;
}

}

bool readXlsx(const QString& path, XlsxBook& book, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    book.sheets.clear();
    Zip zip(path);
    // A file that opens but is no zip archive is not a workbook, whatever its name says.
    if (!zip.ok())
        return fail(QFileInfo(path).isReadable() ? QStringLiteral("文件不是Excel工作簿")
                                                 : QStringLiteral("无法打开文件 %1").arg(path));

    pugi::xml_document wb, rels, shared;
    if (!parse(wb, zip.read("xl/workbook.xml"))) return fail(QStringLiteral("文件不是Excel工作簿"));
    QMap<QString, QString> targets;
    if (parse(rels, zip.read("xl/_rels/workbook.xml.rels")))
        for (auto r : rels.child("Relationships").children("Relationship"))
            targets.insert(str(r.attribute("Id").value()), str(r.attribute("Target").value()));
    QStringList strings;
    if (parse(shared, zip.read("xl/sharedStrings.xml")))
        for (auto si : shared.child("sst").children("si")) strings << runsText(si);

    for (auto s : wb.child("workbook").child("sheets").children("sheet")) {
        XlsxSheet sheet;
        sheet.name = str(s.attribute("name").value());
        QString target = targets.value(str(s.attribute("r:id").value()));
        if (target.isEmpty()) continue;
        target = target.startsWith('/') ? target.mid(1) : QDir::cleanPath("xl/" + target);
        pugi::xml_document sx;
        if (!parse(sx, zip.read(target))) return fail(QStringLiteral("工作表 %1 无法读取").arg(sheet.name));
        auto ws = sx.child("worksheet");
        for (auto row : ws.child("sheetData").children("row")) {
            if (row.attribute("hidden").as_bool()) sheet.hiddenRows.insert(row.attribute("r").as_int() - 1);
            for (auto c : row.children("c")) {
                int r = 0, col = 0;
                if (!parseCellRef(str(c.attribute("r").value()), r, col)) continue;
                const QString type = str(c.attribute("t").value());
                QVariant v;
                if (type == "s") {
                    const int i = c.child("v").text().as_int(-1);
                    v = (i >= 0 && i < strings.size()) ? strings[i] : QString();
                } else if (type == "inlineStr") {
                    v = runsText(c.child("is"));
                } else if (type == "str" || type == "e") {
                    v = str(c.child("v").text().get());
                } else if (type == "b") {
                    v = QString(c.child("v").text().as_int() ? "TRUE" : "FALSE");
                } else if (c.child("v")) {
                    v = c.child("v").text().as_double();
                } else {
                    continue;   // a formatted but empty cell
                }
                sheet.cells.insert({r, col}, v);
                sheet.rowCount = qMax(sheet.rowCount, r + 1);
                sheet.columnCount = qMax(sheet.columnCount, col + 1);
            }
        }
        for (auto m : ws.child("mergeCells").children("mergeCell")) {
            const QStringList ends = str(m.attribute("ref").value()).split(':');
            XlsxRange range;
            if (ends.size() == 2 && parseCellRef(ends[0], range.firstRow, range.firstCol)
                && parseCellRef(ends[1], range.lastRow, range.lastCol))
                sheet.merges << range;
        }
        book.sheets << sheet;
    }
    if (book.sheets.isEmpty()) return fail(QStringLiteral("文件不是Excel工作簿"));
    return true;
}

}
