#include "platform/office/ExcelExport.h"
#include "platform/db/NoLink.h"
#include "platform/db/Fixed.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ResultGrid.h"
#include <xlsxwriter.h>
#include <zip.h>
#include <QRegularExpression>
#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QStandardPaths>
#include <QTableView>
#include <QTreeWidget>
#include <QUrl>
#include <memory>

namespace office {
namespace {

OpenHook& hook()
{
    static OpenHook h;
    return h;
}

struct WaitCursor {
    WaitCursor()
    {
        QApplication::processEvents();
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// One workbook with its formats; closing writes the file.
class Book {
public:
    // Written under a random name beside path and put in its place when whole, so that no link
    // planted at path is followed.
    Book(const QString& path, const QString& title) : m_final(path), m_writing(path), m_path(m_writing.temporary())
    {
        if (m_path.isEmpty()) return;
        m_wb = workbook_new(QFile::encodeName(m_path).constData());
        if (!m_wb) return;
        m_sheet = workbook_add_worksheet(m_wb, nullptr);
        m_title = title.toUtf8();
        lxw_doc_properties props{};
        props.title = m_title.data();
        workbook_set_properties(m_wb, &props);
        m_head = make(true, false);
        m_text = make(false, true);
        m_plain = make(false, false);
    }
    ~Book()
    {
        if (m_wb) workbook_close(m_wb);
    }
    bool ok() const { return m_wb && m_sheet; }
    // Why the workbook could not be begun, naming the file.
    QString notBegun() const
    {
        return m_writing.ok() ? QStringLiteral("无法创建文件 %1").arg(m_final) : m_writing.why();
    }
    lxw_worksheet* sheet() const { return m_sheet; }
    lxw_format* head() const { return m_head; }
    lxw_format* text() const { return m_text; }
    lxw_format* plain() const { return m_plain; }

    // Writes the file; false with libxlsxwriter's reason.
    bool close(QString* error)
    {
        const lxw_error e = workbook_close(m_wb);
        m_wb = nullptr;
        if (e != LXW_NO_ERROR && error) *error = QString::fromUtf8(lxw_strerror(e));
        if (e != LXW_NO_ERROR || !shortestNumbers(error)) return false;
        if (m_writing.commit()) return true;
        if (error) *error = m_writing.why();
        return false;
    }

    // Rows written from here on sit that many rows lower (titles above a grid).
    void setTop(int rows) { m_top = rows; }
    // A title row over the given columns: merged, bold, in the font size, centred or to the right.
    void titleRow(int row, int lastCol, const QString& s, double size, bool centred, double height)
    {
        lxw_format* f = workbook_add_format(m_wb);
        format_set_bold(f);
        format_set_font_size(f, size);
        format_set_align(f, centred ? LXW_ALIGN_CENTER : LXW_ALIGN_RIGHT);
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        if (height > 0) worksheet_set_row(m_sheet, lxw_row_t(row), height, nullptr);
        if (lastCol > 0)
            worksheet_merge_range(m_sheet, lxw_row_t(row), 0, lxw_row_t(row), lxw_col_t(lastCol), s.toUtf8().constData(), f);
        else
            worksheet_write_string(m_sheet, lxw_row_t(row), 0, s.toUtf8().constData(), f);
    }

    void string(int row, int col, const QString& s, lxw_format* f)
    {
        row += m_top;
        worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(col), s.toUtf8().constData(), f);
        fit(col, s);
    }
    void number(int row, int col, double d, lxw_format* f)
    {
        row += m_top;
        worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(col), d, f);
        fit(col, QString::number(d, 'g', 15));
    }
    void blank(int row, int col, lxw_format* f) { row += m_top; worksheet_write_blank(m_sheet, lxw_row_t(row), lxw_col_t(col), f); }
    void merge(int r1, int c1, int r2, int c2, const QString& s, lxw_format* f)
    {
        r1 += m_top;
        r2 += m_top;
        worksheet_merge_range(m_sheet, lxw_row_t(r1), lxw_col_t(c1), lxw_row_t(r2), lxw_col_t(c2),
                              s.toUtf8().constData(), f);
        if (c1 == c2) fit(c1, s);
    }
    // Column widths fitted to the longest text (a CJK character counts twice).
    void applyWidths()
    {
        for (auto it = m_widths.cbegin(); it != m_widths.cend(); ++it)
            worksheet_set_column(m_sheet, lxw_col_t(it.key()), lxw_col_t(it.key()), qBound(6, it.value() + 2, 60),
                                 nullptr);
    }

private:
    QString m_final;
    nolink::Writing m_writing;
    QString m_path;   // the file being written

    // The writer puts sixteen digits into a number cell, so 90.76 is stored as 90.76000000000001:
    // each number goes back as the shortest text that reads as the same double, the decimal the
    // grid showed.
    bool shortestNumbers(QString* error) const
    {
        static const char* const entry = "xl/worksheets/sheet1.xml";
        int err = 0;
        zip_t* z = zip_open(QFile::encodeName(m_path).constData(), 0, &err);
        if (!z) return fail(error);
        zip_stat_t st;
        zip_file_t* f = zip_stat(z, entry, 0, &st) == 0 ? zip_fopen(z, entry, 0) : nullptr;
        QByteArray xml(f ? qsizetype(st.size) : 0, Qt::Uninitialized);
        const bool read = f && zip_fread(f, xml.data(), st.size) == zip_int64_t(st.size);
        if (f) zip_fclose(f);
        if (!read) {
            zip_discard(z);
            return fail(error);
        }
        // Number cells only: a cell with a type (t="s", a shared string) holds no number.
        static const QRegularExpression cell(QStringLiteral("(<c r=\"[A-Z]+[0-9]+\"(?: s=\"[0-9]+\")?>)<v>([^<]*)</v>"));
        const QString in = QString::fromUtf8(xml);
        QString out;
        out.reserve(in.size());
        qsizetype done = 0;
        for (auto it = cell.globalMatch(in); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            bool ok = false;
            const double d = m.captured(2).toDouble(&ok);
            const QString shortest = QString::number(d, 'g', QLocale::FloatingPointShortest);
            out += QStringView(in).mid(done, m.capturedStart() - done);
            out += m.captured(1) + QStringLiteral("<v>") + (ok ? shortest : m.captured(2)) + QStringLiteral("</v>");
            done = m.capturedEnd();
        }
        out += QStringView(in).mid(done);
        const QByteArray patched = out.toUtf8();
        zip_source_t* src = zip_source_buffer(z, patched.constData(), zip_uint64_t(patched.size()), 0);
        if (!src || zip_file_add(z, entry, src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            if (src) zip_source_free(src);
            zip_discard(z);
            return fail(error);
        }
        if (zip_close(z) != 0) {
            zip_discard(z);
            return fail(error);
        }
        return true;
    }
    bool fail(QString* error) const
    {
        if (error) *error = QStringLiteral("无法写入文件 %1").arg(m_final);
        return false;
    }
    lxw_format* make(bool centred, bool asText)
    {
        lxw_format* f = workbook_add_format(m_wb);
        format_set_border(f, LXW_BORDER_THIN);
        format_set_font_size(f, 10);
        if (centred) {
            format_set_align(f, LXW_ALIGN_CENTER);
            format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        }
        if (asText) format_set_num_format(f, "@");
        return f;
    }
    void fit(int col, const QString& s)
    {
        int w = 0;
        for (QChar c : s) w += c.unicode() > 0x2e80 ? 2 : 1;
        int& cur = m_widths[col];
        cur = qMax(cur, w);
    }

    lxw_workbook* m_wb = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    QByteArray m_title;
    lxw_format* m_head = nullptr;
    lxw_format* m_text = nullptr;
    lxw_format* m_plain = nullptr;
    QMap<int, int> m_widths;
    int m_top = 0;
};

QString displayText(const QVariant& v)
{
    if (v.isNull()) return {};
    switch (v.typeId()) {
    case QMetaType::QDate: return v.toDate().toString("yyyy-MM-dd");
    case QMetaType::QDateTime: return v.toDateTime().toString("yyyy-MM-dd hh:mm:ss");
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("√") : QString();
    default: break;
    }
    if (v.canConvert<Fixed>() && v.userType() == qMetaTypeId<Fixed>()) return v.value<Fixed>().toString();
    return v.toString().trimmed();
}

// A number of a numeric column; false for an empty or non-numeric value.
bool numberOf(const QVariant& v, double& d)
{
    if (v.isNull()) return false;
    if (v.userType() == qMetaTypeId<Fixed>()) {
        d = v.value<Fixed>().toDouble();
        return true;
    }
    bool ok = false;
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Long: case QMetaType::ULong:
        d = v.toDouble(&ok);
        return ok;
    default:
        d = v.toString().trimmed().toDouble(&ok);
        return ok;
    }
}

// The number a cell holds as the decimal it shows: a sum added in binary (90.76000000000001) goes
// out as the 90.76 on screen; a display format that shows fewer places gives what it shows.
double shownNumber(double d, const QString& shown)
{
    bool ok = false;
    const double s = QString(shown).remove(',').toDouble(&ok);
    return Fixed::fromDouble(ok ? s : d).toDouble();
}

// A grid cell as the grid shows it: a number in its display format, anything else as its text.
// A data cell that shows exactly "0" is an empty cell; a footer keeps its zero.
void writeValue(Book& b, int row, int col, const QVariant& v, bool numeric, bool asText, const QString& format = {},
                bool zeroBlank = false)
{
    double d = 0;
    const bool number = numeric && numberOf(v, d);
    const QString s = number && !format.isEmpty() ? Fixed::fromDouble(d).format(format) : displayText(v);
    if (s.isEmpty() || (zeroBlank && s == QStringLiteral("0"))) {
        b.blank(row, col, b.text());
        return;
    }
    if (number && !asText) b.number(row, col, shownNumber(d, s), b.plain());
    else b.string(row, col, s, b.text());
}

// The title rows: "序号" and the multi-level titles, merged where neighbours share a group.
// serial: a "序号" column of the sheet's own first; without it the columns start at the first.
int writeTitles(Book& b, const QList<GridColumnInfo>& cols, bool serial)
{
    QList<QStringList> parts;
    int levels = 1;
    for (const auto& c : cols) {
        parts << c.title.split('|');
        levels = qMax(levels, int(parts.last().size()));
    }
    const int shift = serial ? 1 : 0;
    if (serial && levels > 1) b.merge(0, 0, levels - 1, 0, QStringLiteral("序号"), b.head());
    else if (serial) b.string(0, 0, QStringLiteral("序号"), b.head());

    // Group levels: a run of neighbours merges when the whole path down to that level matches,
    // so equal group texts under different parents stay apart.
    for (int k = 0; k < levels - 1; ++k) {
        int i = 0;
        while (i < cols.size()) {
            if (parts[i].size() <= k + 1) {
                ++i;
                continue;
            }
            const QStringList path = parts[i].mid(0, k + 1);
            int j = i + 1;
            while (j < cols.size() && parts[j].size() > k + 1 && parts[j].mid(0, k + 1) == path) ++j;
            if (j - i > 1) b.merge(k, i + shift, k, j - 1 + shift, path.last(), b.head());
            else b.string(k, i + shift, path.last(), b.head());
            i = j;
        }
    }
    // Each column's own title sits below its groups and reaches down to the last title row.
    for (int i = 0; i < cols.size(); ++i) {
        const int row = int(parts[i].size()) - 1;
        if (row < levels - 1) b.merge(row, i + shift, levels - 1, i + shift, parts[i].last(), b.head());
        else b.string(row, i + shift, parts[i].last(), b.head());
    }
    return levels;
}

QString sheetText(const QModelIndex& idx)
{
    return displayText(idx.data(Qt::DisplayRole));
}

bool finish(Book& book, QString* error)
{
    book.applyWidths();
    return book.close(error);
}

} // namespace

bool writeGridXlsx(const QString& path, const GridSnapshot& grid, const QString& title, int textColumns,
                   QString* error, const QStringList& above, bool serialColumn)
{
    Book b(path, title);
    if (!b.ok()) {
        if (error) *error = b.notBegun();
        return false;
    }
    QList<int> shown;
    QList<GridColumnInfo> cols;
    for (int i = 0; i < grid.columns.size(); ++i)
        if (grid.columns[i].visible) {
            shown << i;
            cols << grid.columns[i];
        }
    for (int i = 0; i < above.size(); ++i)
        b.titleRow(i, int(cols.size()) - (serialColumn ? 0 : 1), above[i], i == 0 ? 22 : 12, i == 0, i == 0 ? 32 : 0);
    b.setTop(int(above.size()));
    const int levels = writeTitles(b, cols, serialColumn);
    // Without the serial column the grid's own first column takes the sheet's first.
    const int first = serialColumn ? 0 : 1;

    int row = levels;
    int serial = 1;
    for (const QVariantList& r : grid.rows) {
        if (serialColumn) b.number(row, 0, serial, b.plain());
        ++serial;
        for (int c = 0; c < shown.size(); ++c)
            writeValue(b, row, c + 1 - first, r.value(shown[c]), cols[c].numeric, c + 1 - first < textColumns, cols[c].format,
                       true);
        ++row;
    }
    // The footer line carries the next serial number, as the grid's own footer row does.
    if (serialColumn) b.number(row, 0, serial, b.plain());
    for (int c = 0; c < shown.size(); ++c)
        writeValue(b, row, c + 1 - first, grid.footer.value(shown[c]), true, false, cols[c].format);
    return finish(b, error);
}

bool writeTreeXlsx(const QString& path, const QTreeWidget* tree, const QString& title, QString* error)
{
    Book b(path, title);
    if (!b.ok()) {
        if (error) *error = b.notBegun();
        return false;
    }
    b.string(0, 0, QStringLiteral("序号"), b.head());
    b.string(0, 1, QStringLiteral("编码"), b.head());
    b.string(0, 2, QStringLiteral("名称"), b.head());
    int n = 0;
    bool first = true;
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* it) {
        if (!first) {
            // "[code]name": the code between the first character and the first "]".
            const QString t = it->text(0).trimmed();
            const int close = t.indexOf(']');
            const QString code = close > 0 ? t.mid(1, close - 1) : QString();
            const QString name = close >= 0 ? t.mid(close + 1) : t;
            ++n;
            b.number(n, 0, n, b.plain());
            b.string(n, 1, code, b.text());
            b.string(n, 2, name, b.text());
        }
        first = false;
        for (int i = 0; i < it->childCount(); ++i) walk(it->child(i));
    };
    if (tree)
        for (int i = 0; i < tree->topLevelItemCount(); ++i) walk(tree->topLevelItem(i));
    b.number(n + 1, 0, n + 1, b.plain());
    b.string(n + 1, 1, QStringLiteral("记录数"), b.text());
    b.number(n + 1, 2, n, b.plain());
    return finish(b, error);
}

bool writeTableXlsx(const QString& path, const QTableView* grid, const QString& title, bool allText, QString* error)
{
    Book b(path, title);
    if (!b.ok()) {
        if (error) *error = b.notBegun();
        return false;
    }
    if (!GridToSheet(grid, b.sheet(), 1, 1, allText, allText ? b.text() : b.plain())) {
        if (error) *error = QStringLiteral("没有表格");
        return false;
    }
    return b.close(error);
}

void setOpenHook(OpenHook h) { hook() = std::move(h); }
bool hasOpenHook() { return bool(hook()); }

bool openDocument(const QString& path)
{
    if (hook()) return hook()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QString proposedExportPath(const QString& title)
{
    QString base = title.trimmed();
    static const QString bad = QStringLiteral("/\\:*?\"<>|");
    for (QChar& c : base)
        if (bad.contains(c) || c.isSpace()) c = '_';
    if (base.isEmpty()) base = QStringLiteral("export");
    return base + ".xlsx";
}

} // namespace office

namespace {

bool exportWith(const QString& path, const QString& title, const std::function<bool(const QString&, QString*)>& write)
{
    QString file = path;
    if (file.isEmpty()) {
        file = ui::saveFileName(QStringLiteral("导出到Excel"), office::proposedExportPath(title),
                                QStringLiteral("Excel 工作簿 (*.xlsx)"));
        if (file.isEmpty()) return false;
        if (QFileInfo(file).suffix().compare("xlsx", Qt::CaseInsensitive) != 0) file += ".xlsx";
    }
    QString why;
    bool written = false;
    {
        office::WaitCursor wait;
        written = write(file, &why);
    }
    if (!written) {
        qWarning("export to %s failed: %s", qPrintable(file), qPrintable(why));
        // A link planted at the name (or at a folder of the program's) is said as such.
        const QString refused = nolink::refusal(file);
        ui::message(QStringLiteral("导出excel失败，有错误.") + (refused.isEmpty() ? QString() : "\n" + refused),
                    QStringLiteral("信息"), ui::Icon::Info);
        return false;
    }
    ui::message(QStringLiteral("已导出到: ") + QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()),
                QStringLiteral("信息"), ui::Icon::Info);
    // Without a spreadsheet program the file is still there, where the message says.
    if (!office::openDocument(file)) qInfo("no program opened %s", qPrintable(file));
    return true;
}

}

void DBGridToExcel(const GridSnapshot& grid, const QString& title, int textColumns, const QString& path,
                  const QStringList& above, bool serialColumn)
{
    exportWith(path, title, [&](const QString& f, QString* e) {
        return office::writeGridXlsx(f, grid, title, textColumns, e, above, serialColumn);
    });
}

void DBGridToExcel(const ResultGrid* grid, const QString& title, int textColumns, const QString& path,
                  const QStringList& above)
{
    if (!grid) return;
    int first = 0;
    while (first < grid->columnCount() && !grid->isColumnVisible(first)) ++first;
    const bool ownSerial = first < grid->columnCount() && grid->column(first).title == QStringLiteral("序号")
        && grid->column(first).footer == GridColumn::Count;
    DBGridToExcel(grid->snapshot(), title, textColumns, path, above, !ownSerial);
}

void TreeToExcel(const QTreeWidget* tree, const QString& title, const QString& path)
{
    exportWith(path, title, [&](const QString& f, QString* e) { return office::writeTreeXlsx(f, tree, title, e); });
}

bool GridToExcel(const QTableView* grid, const QString& caption, int flag, const QString& path)
{
    return exportWith(path, caption,
                      [&](const QString& f, QString* e) { return office::writeTableXlsx(f, grid, caption, flag == 0, e); });
}

bool GridToSheet(const QTableView* grid, lxw_worksheet* sheet, int firstCol, int firstRow, bool allText, lxw_format* cell)
{
    if (!grid || !grid->model() || !sheet) return false;
    firstCol = qMax(1, firstCol) - 1;
    firstRow = qMax(1, firstRow) - 1;
    const QAbstractItemModel* m = grid->model();

    // Hidden rows and columns are left out: sheet positions of the visible ones.
    QList<int> rows, cols;
    QHash<int, int> colAt, rowAt;
    for (int c = 0; c < m->columnCount(); ++c)
        if (!grid->isColumnHidden(c)) {
            colAt[c] = firstCol + int(cols.size());
            cols << c;
        }
    const bool header = grid->horizontalHeader() && !grid->horizontalHeader()->isHidden();
    const int top = firstRow + (header ? 1 : 0);
    for (int r = 0; r < m->rowCount(); ++r)
        if (!grid->isRowHidden(r)) {
            rowAt[r] = top + int(rows.size());
            rows << r;
        }

    auto put = [&](int row, int col, const QString& s, bool asNumber) {
        bool ok = false;
        const double d = s.toDouble(&ok);
        if (asNumber && ok) worksheet_write_number(sheet, lxw_row_t(row), lxw_col_t(col), d, cell);
        else worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(col), s.toUtf8().constData(), cell);
    };
    if (header)
        for (int c : cols) put(firstRow, colAt[c], m->headerData(c, Qt::Horizontal).toString(), false);

    QSet<QPair<int, int>> covered;
    for (int r : rows) {
        for (int c : cols) {
            if (covered.contains({r, c})) continue;
            const QString s = office::sheetText(m->index(r, c));
            const int rs = grid->rowSpan(r, c), cs = grid->columnSpan(r, c);
            if (rs > 1 || cs > 1) {
                // The span's last visible row and column in the sheet.
                int lastRow = rowAt[r], lastCol = colAt[c];
                for (int rr = r; rr < r + rs; ++rr)
                    for (int cc = c; cc < c + cs; ++cc) {
                        covered.insert({rr, cc});
                        if (rowAt.contains(rr)) lastRow = qMax(lastRow, rowAt[rr]);
                        if (colAt.contains(cc)) lastCol = qMax(lastCol, colAt[cc]);
                    }
                if (lastRow > rowAt[r] || lastCol > colAt[c]) {
                    worksheet_merge_range(sheet, lxw_row_t(rowAt[r]), lxw_col_t(colAt[c]), lxw_row_t(lastRow),
                                          lxw_col_t(lastCol), s.toUtf8().constData(), cell);
                    continue;
                }
            }
            put(rowAt[r], colAt[c], s, !allText);
        }
    }
    return true;
}
