/*
 * Fills one sheet of an .xlsx template in memory and then previews or prints the saved copy.
 * open() reads the zip's members into a list and parses four of them (workbook, its relations,
 * content types, the kept sheet) into XML trees. The editing methods change only those trees, and
 * save() writes the trees back over their members and packs the whole list into a new zip, so the
 * other members pass through as read. Editing calls do nothing until open() has succeeded. Cell
 * positions are 1-based here while parseCellRef() answers 0-based, hence the many + 1.
 */
#include "platform/office/XlsxTemplate.h"
#include "platform/db/NoLink.h"
#include "platform/office/ExcelExport.h"
#include "platform/office/Render.h"
#include "platform/office/XlsxReader.h"
#include <pugixml.hpp>
#include <zip.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <list>
#include <map>

namespace office {

namespace {


QString str(const char* s) { return QString::fromUtf8(s); }
std::string utf8(const QString& s) { return s.toStdString(); }

// Every member of a zip file in its order; false when the file is no zip or a member is unreadable.
bool readMembers(const QString& path, std::list<std::pair<std::string, std::string>>& members)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z) return false;
    bool ok = true;
    // The count can be -1 only for a null archive, so the loop needs no check of its own for it.
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; ok && i < n; ++i) {
        zip_stat_t st;
        if (zip_stat_index(z, zip_uint64_t(i), 0, &st) != 0) { ok = false; break; }
        const std::string name = st.name;
        // Folder entries hold no data, so they are left out of the list and of the saved copy.
        if (!name.empty() && name.back() == '/') continue;
        std::string data(size_t(st.size), '\0');
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        // st.size is the unpacked size. A failed read gives -1 and a cut-off one gives less, so
        // both differ from it and end the loop with false.
        ok = f && zip_fread(f, data.data(), st.size) == zip_int64_t(st.size);
        if (f) zip_fclose(f);
        members.emplace_back(name, std::move(data));
    }
    // The archive was only read, so it is closed without writing anything back.
    zip_discard(z);
    return ok;
}

// The declaration is kept so that it goes out again on saving. Text made only of spaces survives
// when it is the sole content of its element, as in a <t> holding one space; the default would
// lose it.
constexpr unsigned kParse = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single;

bool parseXml(pugi::xml_document& doc, const std::string& data)
{
    // load_buffer() parses its own copy, so the tree does not depend on the member's string, which
    // save() overwrites later.
    return !data.empty() && doc.load_buffer(data.data(), data.size(), kParse);
}

std::string toXml(const pugi::xml_document& doc)
{
    struct Sink : pugi::xml_writer {
        std::string out;
        void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
    } sink;
    // Raw format adds no indentation or line breaks, so no white space gets in between the
    // elements.
    doc.save(sink, "", pugi::format_raw, pugi::encoding_utf8);
    return sink.out;
}

// A relation's target as a member name: relative to xl/ unless absolute.
QString partName(const QString& target)
{
    // "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml", "/xl/styles.xml" loses its slash,
    // and cleanPath() folds "../", so "../a.xml" gives "a.xml". Member names in the zip have no
    // leading slash.
    return target.startsWith('/') ? target.mid(1) : QDir::cleanPath(QStringLiteral("xl/") + target);
}

QString relsOf(const QString& part)
{
    // "xl/worksheets/sheet1.xml" gives "xl/worksheets/_rels/sheet1.xml.rels".
    const QFileInfo fi(part);
    return fi.path() + QStringLiteral("/_rels/") + fi.fileName() + QStringLiteral(".rels");
}

int rowOf(const pugi::xml_node& row) { return row.attribute("r").as_int(); }

// A plain string has its text directly in "t"; rich text splits it over "r" runs, which are joined
// here without their formatting. A null node gives an empty string.
QString runs(const pugi::xml_node& si)
{
    if (auto t = si.child("t")) return str(t.text().get());
    QString s;
    for (auto r : si.children("r")) s += str(r.child("t").text().get());
    return s;
}

struct Range {
    int r1, c1, r2, c2;   // 1-based, inclusive
};

// "B2:D5" gives {2, 2, 5, 4}; a lone "B2" gives a range of one cell, {2, 2, 2, 2}. `out` is left
// untouched on failure.
bool parseRange(const QString& ref, Range& out)
{
    const QStringList ends = ref.split(':');
    int r1 = 0, c1 = 0;
    if (ends.isEmpty() || !parseCellRef(ends[0], r1, c1)) return false;
    int r2 = r1, c2 = c1;
    if (ends.size() == 2 && !parseCellRef(ends[1], r2, c2)) return false;
    out = Range{r1 + 1, c1 + 1, r2 + 1, c2 + 1};
    return true;
}

// The way back from parseRange(): a range of one cell is written without the colon. The corners
// are not reordered.
QString rangeName(const Range& r)
{
    const QString a = cellName(r.r1, r.c1), b = cellName(r.r2, r.c2);
    return a == b ? a : a + ':' + b;
}

} // namespace

QString cellName(int row, int col)
{
    QString letters;
    // Column letters count in 26s without a zero, hence the - 1 in both steps. Column 28: 27 % 26
    // = 1 gives B, then 27 / 26 = 1 gives A in front, so "AB". Column 26: 25 % 26 = 25 gives Z and
    // 25 / 26 = 0 ends the loop.
    for (int c = col; c > 0; c = (c - 1) / 26) letters.prepend(QChar('A' + (c - 1) % 26));
    return letters + QString::number(row);
}

// The open template. While it is open the four trees are the truth and their strings in `members`
// are out of date until save() refreshes them. `members` is a list so that pointers from member()
// stay valid when other members are dropped.
struct XlsxTemplate::Book {
    std::list<std::pair<std::string, std::string>> members;
    pugi::xml_document workbook, rels, types, sheet;
    // A cell of type "s" holds an index into this list, so its order must be that of the file.
    QStringList strings;   // the shared strings, for appending to a template's text
    // Member name of the kept sheet, under which save() puts the `sheet` tree back.
    std::string sheetPart;

    std::string* member(const std::string& name)
    {
        for (auto& m : members)
            if (m.first == name) return &m.second;
        return nullptr;
    }
    // Removes a part together with its content type entry, because an entry for a part that is
    // gone makes the package inconsistent. Content types name parts with a leading slash:
    // "xl/calcChain.xml" is listed as "/xl/calcChain.xml".
    void drop(const QString& name)
    {
        const std::string n = utf8(name);
        members.remove_if([&](const auto& m) { return m.first == n; });
        const std::string part = "/" + n;
        for (auto o = types.child("Types").child("Override"); o;) {
            // The next entry is fetched first, since a removed node can no longer be asked for its
            // sibling.
            auto next = o.next_sibling("Override");
            if (part == o.attribute("PartName").value()) types.child("Types").remove_child(o);
            o = next;
        }
    }

    pugi::xml_node sheetData() { return sheet.child("worksheet").child("sheetData"); }

    // Relies on the rows standing in ascending order and keeps them so: the walk stops at the
    // first higher number, and a new row goes in just before it. Without `create` a missing row
    // gives a null node.
    pugi::xml_node row(int r, bool create)
    {
        auto data = sheetData();
        for (auto n : data.children("row")) {
            if (rowOf(n) == r) return n;
            if (rowOf(n) > r) {
                if (!create) return {};
                auto fresh = data.insert_child_before("row", n);
                fresh.append_attribute("r") = r;
                return fresh;
            }
        }
        if (!create) return {};
        auto fresh = data.append_child("row");
        fresh.append_attribute("r") = r;
        return fresh;
    }

    // Works like row(), by column within one row; creating a cell also creates its row.
    pugi::xml_node cell(int r, int c, bool create)
    {
        auto rowNode = row(r, create);
        if (!rowNode) return {};
        const std::string ref = utf8(cellName(r, c));
        for (auto n : rowNode.children("c")) {
            int rr = 0, cc = 0;
            parseCellRef(str(n.attribute("r").value()), rr, cc);
            if (cc + 1 == c) return n;
            // With B3 and E3 present, a request for D3 (column 4) passes B (2), stops at E (5) and
            // inserts before it, so the cells stay in column order.
            if (cc + 1 > c) {
                if (!create) return {};
                auto fresh = rowNode.insert_child_before("c", n);
                fresh.append_attribute("r") = ref.c_str();
                return fresh;
            }
        }
        if (!create) return {};
        auto fresh = rowNode.append_child("c");
        fresh.append_attribute("r") = ref.c_str();
        return fresh;
    }

    // Clears the value and formula, keeping the cell's style.
    pugi::xml_node clearedCell(int r, int c)
    {
        auto n = cell(r, c, true);
        // The old type must go with the old value: a number left under type "s" would be read as
        // an index into the shared strings. The style sits in attribute "s" and stays.
        n.remove_attribute("t");
        while (n.first_child()) n.remove_child(n.first_child());
        return n;
    }

    // Moves a row to row number r, its cells with it.
    static void renumber(pugi::xml_node rowNode, int r)
    {
        // The column is taken from the old reference and only the row number changes: "C7" moved
        // to row 12 becomes "C12". set_value() does nothing on a missing attribute, so rows must
        // have been numbered by numberRowsAndCells() first.
        rowNode.attribute("r").set_value(r);
        for (auto c : rowNode.children("c")) {
            int rr = 0, cc = 0;
            if (parseCellRef(str(c.attribute("r").value()), rr, cc))
                c.attribute("r").set_value(utf8(cellName(r, cc + 1)).c_str());
        }
    }

    // Rows and cells written without their number get it, so that every later step can rely on it.
    void numberRowsAndCells()
    {
        int r = 0;
        for (auto n : sheetData().children("row")) {
            // A row without a number follows the one before it: after row 5 comes 6. Cells do the
            // same by column, so one without a reference after C5 becomes D5.
            r = n.attribute("r") ? n.attribute("r").as_int() : r + 1;
            if (!n.attribute("r")) n.append_attribute("r") = r;
            int col = 0;
            for (auto c : n.children("c")) {
                int rr = 0, cc = 0;
                if (c.attribute("r") && parseCellRef(str(c.attribute("r").value()), rr, cc)) {
                    col = cc + 1;
                    continue;
                }
                ++col;
                // A reference that is there but cannot be parsed is overwritten with the counted
                // one as well.
                if (!c.attribute("r")) c.append_attribute("r");
                c.attribute("r").set_value(utf8(cellName(r, col)).c_str());
            }
        }
    }
};

// Both are defined here because the unique_ptr needs the complete Book, which the header only
// declares.
XlsxTemplate::XlsxTemplate() = default;
XlsxTemplate::~XlsxTemplate() = default;

bool XlsxTemplate::isOpen() const { return bool(m); }
QString XlsxTemplate::error() const { return m_error; }

// Everything is built in a local Book that becomes `m` only at the very end, so a failed open
// leaves the object closed. A template opened earlier is given up in either case.
bool XlsxTemplate::open(const QString& path, const QString& sheetName)
{
    m.reset();
    m_error.clear();
    const QString damaged = QStringLiteral("模板文件已损坏: %1").arg(QDir::toNativeSeparators(path));
    if (!QFileInfo(path).isFile()) {
        m_error = QStringLiteral("找不到模板文件: %1").arg(QDir::toNativeSeparators(path));
        return false;
    }
    const auto fail = [&](const QString& why) {
        m_error = why;
        return false;
    };
    auto b = std::make_unique<Book>();
    if (!readMembers(path, b->members)) return fail(damaged);
    auto* wbXml = b->member("xl/workbook.xml");
    auto* relsXml = b->member("xl/_rels/workbook.xml.rels");
    auto* typesXml = b->member("[Content_Types].xml");
    if (!wbXml || !relsXml || !typesXml || !parseXml(b->workbook, *wbXml) || !parseXml(b->rels, *relsXml)
        || !parseXml(b->types, *typesXml))
        return fail(damaged);

    auto wb = b->workbook.child("workbook");
    auto relsRoot = b->rels.child("Relationships");
    const auto relation = [&](const char* id) { return relsRoot.find_child_by_attribute("Relationship", "Id", id); };

    // Keep the named sheet, drop the others with everything that names them.
    auto sheets = wb.child("sheets");
    // Counts positions in the workbook as read, removed sheets included, because localSheetId
    // below refers to those positions.
    int index = 0, keptIndex = -1;
    QStringList dropped;
    for (auto s = sheets.child("sheet"); s; ++index) {
        auto next = s.next_sibling("sheet");
        const QString name = str(s.attribute("name").value());
        auto rel = relation(s.attribute("r:id").value());
        const QString part = partName(str(rel.attribute("Target").value()));
        // Only the first sheet of that name is kept.
        if (name == sheetName && keptIndex < 0) {
            keptIndex = index;
            b->sheetPart = utf8(part);
        } else {
            dropped << name;
            if (rel) {
                b->drop(part);
                b->drop(relsOf(part));
                relsRoot.remove_child(rel);
            }
            sheets.remove_child(s);
        }
        s = next;
    }
    if (keptIndex < 0)
        return fail(QStringLiteral("模板 %1 中没有工作表“%2”").arg(QFileInfo(path).fileName(), sheetName));
    auto* sheetXml = b->member(b->sheetPart);
    // A sheet without sheetData, such as a chart sheet, has no cells to fill and is refused too.
    if (!sheetXml || !parseXml(b->sheet, *sheetXml) || !b->sheetData()) return fail(damaged);

    if (auto names = wb.child("definedNames")) {
        for (auto d = names.child("definedName"); d;) {
            auto next = d.next_sibling("definedName");
            bool keep = true;
            if (auto local = d.attribute("localSheetId")) {
                // A name local to a sheet stays only if that sheet is the kept one, which is now
                // at position 0. With the third sheet kept (keptIndex 2), localSheetId 2 becomes 0
                // and names with 0 or 1 are removed.
                keep = local.as_int() == keptIndex;
                if (keep) local.set_value(0);
            } else {
                const QString formula = str(d.text().get());
                for (const QString& gone : dropped) {
                    QString quoted = gone;
                    // Inside a quoted sheet name an apostrophe is doubled: the sheet It's appears
                    // in formulas as 'It''s'!.
                    quoted.replace('\'', QStringLiteral("''"));
                    if (formula.contains(gone + '!') || formula.contains('\'' + quoted + QStringLiteral("'!"))) keep = false;
                }
            }
            if (!keep) names.remove_child(d);
            d = next;
        }
        if (!names.child("definedName")) wb.remove_child(names);
    }
    for (auto view : wb.child("bookViews").children("workbookView")) {
        // Both attributes are sheet positions and would point past the single sheet left.
        if (auto a = view.attribute("activeTab")) a.set_value(0);
        if (auto a = view.attribute("firstSheet")) a.set_value(0);
    }
    for (auto view : b->sheet.child("worksheet").child("sheetViews").children("sheetView")) {
        // The template may have been saved with another sheet active, so the kept one is marked as
        // selected here.
        if (!view.attribute("tabSelected")) view.append_attribute("tabSelected");
        view.attribute("tabSelected").set_value(1);
    }
    // The calculation chain lists cells of every sheet; the spreadsheet program rebuilds it.
    for (auto r = relsRoot.child("Relationship"); r;) {
        auto next = r.next_sibling("Relationship");
        if (QString(r.attribute("Type").value()).endsWith(QLatin1String("/calcChain"))) {
            b->drop(partName(str(r.attribute("Target").value())));
            relsRoot.remove_child(r);
        }
        r = next;
    }
    for (auto r : relsRoot.children("Relationship")) {
        // A missing or unparsable string table is no error: the list stays empty and text() then
        // gives an empty string for the cells that refer to it.
        if (!QString(r.attribute("Type").value()).endsWith(QLatin1String("/sharedStrings"))) continue;
        pugi::xml_document sst;
        if (auto* data = b->member(utf8(partName(str(r.attribute("Target").value())))); data && parseXml(sst, *data))
            for (auto si : sst.child("sst").children("si")) b->strings << runs(si);
    }
    // Must come before any edit: row(), cell() and copyRows() find their place by these numbers.
    b->numberRowsAndCells();
    m = std::move(b);
    return true;
}

void XlsxTemplate::setText(int row, int col, const QString& text)
{
    if (!m || row < 1 || col < 1) return;
    auto c = m->clearedCell(row, col);
    // An inline string needs no entry in the shared string table, which can therefore stay as
    // read.
    c.append_attribute("t") = "inlineStr";
    auto t = c.append_child("is").append_child("t");
    // Without this, spreadsheet programs may drop spaces at the start or end of the text.
    t.append_attribute("xml:space") = "preserve";
    t.text().set(utf8(text).c_str());
}

void XlsxTemplate::setNumber(int row, int col, double value)
{
    if (!m || row < 1 || col < 1) return;
    // A cell without a type is a number, and clearedCell() has removed the type. 15 significant
    // digits hide binary rounding, so 0.1 + 0.2 is written as 0.3, and QString::number() uses a
    // decimal point in any locale.
    m->clearedCell(row, col).append_child("v").text().set(utf8(QString::number(value, 'g', 15)).c_str());
}

QString XlsxTemplate::text(int row, int col) const
{
    if (!m) return {};
    // Looks without creating, so reading leaves the sheet unchanged.
    auto c = m->cell(row, col, false);
    if (!c) return {};
    const QString type = str(c.attribute("t").value());
    // A missing index reads as -1, and value() gives an empty string for anything outside the
    // list.
    if (type == QLatin1String("s")) return m->strings.value(c.child("v").text().as_int(-1));
    if (type == QLatin1String("inlineStr")) return runs(c.child("is"));
    // For a formula cell this is the result stored in the file, not the formula.
    return str(c.child("v").text().get());
}

void XlsxTemplate::appendText(int row, int col, const QString& more)
{
    // The old text is read before setText() clears the cell. A number or formula there becomes
    // plain text, and rich text loses its formatting.
    setText(row, col, text(row, col) + more);
}

void XlsxTemplate::hideRow(int row)
{
    if (!m || row < 1) return;
    // The row is created when the sheet has none, since only an existing element can carry the
    // hidden mark.
    auto r = m->row(row, true);
    if (!r.attribute("hidden")) r.append_attribute("hidden");
    r.attribute("hidden").set_value(1);
}

void XlsxTemplate::setStyleLike(int row, int col, int fromRow, int fromCol)
{
    if (!m || row < 1 || col < 1 || fromRow < 1 || fromCol < 1) return;
    const auto from = m->cell(fromRow, fromCol, false);
    // "s" is an index into the workbook's one style table, so copying the number is enough. A
    // source cell that is missing or has no style leaves the target without one.
    const char* style = from ? from.attribute("s").value() : "";
    auto c = m->cell(row, col, true);
    c.remove_attribute("s");
    if (*style) c.append_attribute("s") = style;
}

void XlsxTemplate::merge(int row1, int col1, int row2, int col2)
{
    if (!m) return;
    auto merges = m->sheet.child("worksheet").child("mergeCells");
    if (!merges) return;
    // The range is written as given, so the top left corner must come first.
    merges.append_child("mergeCell").append_attribute("ref") = utf8(rangeName(Range{row1, col1, row2, col2})).c_str();
    if (!merges.attribute("count")) merges.append_attribute("count");
    // Counted afresh from the elements, so the attribute is right even when it was absent before.
    merges.attribute("count").set_value(int(std::distance(merges.children("mergeCell").begin(), merges.children("mergeCell").end())));
}

void XlsxTemplate::setLandscape(bool on)
{
    if (!m) return;
    auto ws = m->sheet.child("worksheet");
    auto setup = ws.child("pageSetup");
    if (!setup) {
        // The schema's order: after the margins, before the header and footer and what follows them.
        if (auto margins = ws.child("pageMargins")) {
            setup = ws.insert_child_after("pageSetup", margins);
        } else {
            // These elements come after pageSetup, in schema order, so `next` becomes the earliest
            // one the sheet has: with drawing and tableParts present, pageSetup goes in before
            // drawing. With none of them it goes at the end.
            static const char* const after[] = {"headerFooter", "rowBreaks", "colBreaks", "customProperties",
                                                "cellWatches", "ignoredErrors", "smartTags", "drawing",
                                                "legacyDrawing", "legacyDrawingHF", "picture", "oleObjects",
                                                "controls", "webPublishItems", "tableParts", "extLst"};
            pugi::xml_node next;
            for (const char* n : after)
                if (!next) next = ws.child(n);
            setup = next ? ws.insert_child_before("pageSetup", next) : ws.append_child("pageSetup");
        }
    }
    if (!setup.attribute("orientation")) setup.append_attribute("orientation");
    setup.attribute("orientation").set_value(on ? "landscape" : "portrait");
}

bool XlsxTemplate::landscape() const
{
    // Missing nodes and attributes read as an empty string, so a sheet without a page setup counts
    // as not landscape.
    return m && QLatin1String(m->sheet.child("worksheet").child("pageSetup").attribute("orientation").value())
                    == QLatin1String("landscape");
}

double XlsxTemplate::columnWidth(int col) const
{
    if (!m) return 0;
    // One "col" element covers a span of columns: min 2 and max 4 set the width of columns 2, 3
    // and 4.
    for (pugi::xml_node c : m->sheet.child("worksheet").child("cols").children("col"))
        if (c.attribute("min").as_int() <= col && col <= c.attribute("max").as_int())
            return c.attribute("width").as_double();
    return 0;
}

// Rows, merged ranges, the dimension and defined names all use the same `at` and `shift`, so they
// must change together. Example: copyRows(5, 6, 7, 2) has height 2 and shift 4; old row 7 becomes
// 11, and the copies fill rows 7, 8 and 9, 10.
void XlsxTemplate::copyRows(int first, int last, int at, int times)
{
    if (!m || first < 1 || last < first || at < 1 || times < 1) return;
    const int height = last - first + 1;
    const int shift = height * times;
    auto data = m->sheetData();

    pugi::xml_document block;   // the rows as they were, before anything moves
    // Rows the sheet does not list are absent here too and stay gaps in every copy.
    for (auto r : data.children("row"))
        if (rowOf(r) >= first && rowOf(r) <= last) block.append_copy(r);

    // All rows from `at` on move by the same amount, so the ascending order holds and a gap of
    // `shift` rows opens.
    for (auto r : data.children("row"))
        if (rowOf(r) >= at) Book::renumber(r, rowOf(r) + shift);

    // Insert the copies in order, each before the first row below it.
    pugi::xml_node before = data.child("row");
    while (before && rowOf(before) < at) before = before.next_sibling("row");
    for (int k = 0; k < times; ++k)
        for (auto r : block.children("row")) {
            // `before` is the first moved row and stays the same, so each copy lands right after
            // the previous one. When nothing lies below the insertion, the copies are appended.
            auto copy = before ? data.insert_copy_before(r, before) : data.append_copy(r);
            Book::renumber(copy, at + k * height + (rowOf(r) - first));
        }

    // Merged ranges: those below move, one across the insertion grows, those inside the block repeat.
    if (auto merges = m->sheet.child("worksheet").child("mergeCells")) {
        QList<Range> out;
        for (auto mc : merges.children("mergeCell")) {
            Range g;
            if (!parseRange(str(mc.attribute("ref").value()), g)) continue;
            Range moved = g;
            // The two edges are tested separately. With at 7 and shift 4, A8:B9 moves to A12:B13,
            // A6:B7 grows to A6:B11, and A5:B6 stays.
            if (g.r1 >= at) moved.r1 += shift;
            if (g.r2 >= at) moved.r2 += shift;
            out << moved;
            // Tests the range as it was before moving, and only one wholly inside the block
            // repeats. For rows 5 to 6 copied twice at 7, A5:B6 also yields A7:B8 and A9:B10.
            if (g.r1 >= first && g.r2 <= last)
                for (int k = 0; k < times; ++k)
                    out << Range{g.r1 - first + at + k * height, g.c1, g.r2 - first + at + k * height, g.c2};
        }
        while (merges.first_child()) merges.remove_child(merges.first_child());
        for (const Range& g : out) merges.append_child("mergeCell").append_attribute("ref") = utf8(rangeName(g)).c_str();
        if (!merges.attribute("count")) merges.append_attribute("count");
        merges.attribute("count").set_value(int(out.size()));
    }

    if (auto dim = m->sheet.child("worksheet").child("dimension").attribute("ref")) {
        Range g;
        if (parseRange(str(dim.value()), g)) {
            if (g.r2 >= at) g.r2 += shift;
            dim.set_value(utf8(rangeName(g)).c_str());
        }
    }

    // Defined names (a print area) follow their rows; only the kept sheet is left to point at.
    static const QRegularExpression ref(QStringLiteral("(?<![A-Za-z0-9_.])(\\$?[A-Z]{1,3}\\$?)(\\d+)"));
    for (auto d : m->workbook.child("workbook").child("definedNames").children("definedName")) {
        const QString formula = str(d.text().get());
        // Only the part after the last "!" is searched, so letters and digits in a sheet name are
        // left alone. Without a "!" this is 0 and the whole formula is searched.
        const int bang = int(formula.lastIndexOf('!')) + 1;
        QString tail = formula.mid(bang), moved;
        qsizetype pos = 0;
        for (auto it = ref.globalMatch(tail); it.hasNext();) {
            const auto hit = it.next();
            const int r = hit.captured(2).toInt();
            // Column letters and dollar signs pass through and only the row number changes: with
            // at 7 and shift 4, $A$1:$H$20 becomes $A$1:$H$24.
            moved += tail.mid(pos, hit.capturedStart() - pos) + hit.captured(1) + QString::number(r >= at ? r + shift : r);
            pos = hit.capturedEnd();
        }
        moved += tail.mid(pos);
        d.text().set(utf8(formula.left(bang) + moved).c_str());
    }
}

// open() succeeded only with these four members present, so the lookups below find them. The trees
// are not changed by saving, so the template can be edited further and saved again.
bool XlsxTemplate::save(const QString& path)
{
    if (!m) {
        m_error = QStringLiteral("模板没有打开");
        return false;
    }
    *m->member("xl/workbook.xml") = toXml(m->workbook);
    *m->member("xl/_rels/workbook.xml.rels") = toXml(m->rels);
    *m->member("[Content_Types].xml") = toXml(m->types);
    *m->member(m->sheetPart) = toXml(m->sheet);

    // libzip writes by name: into a temporary beside the file, which then takes its name.
    QString refused;
    m_error.clear();
    const bool written = nolink::writeThrough(path, [&](const QString& temporary) {
        int err = 0;
        // Truncating makes libzip ignore whatever the temporary file already holds.
        zip_t* z = zip_open(QFile::encodeName(temporary).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        if (!z) {
            m_error = QStringLiteral("无法写入文件: %1").arg(QDir::toNativeSeparators(path));
            return false;
        }
        for (const auto& [name, data] : m->members) {
            // With the last argument 0 libzip neither copies nor frees the data, so the member
            // strings must stay unchanged until zip_close() has read them.
            zip_source_t* src = zip_source_buffer(z, data.data(), data.size(), 0);
            if (!src || zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8) < 0) {
                // A successful zip_file_add() takes over the source; after a failed one it is
                // still ours to free.
                if (src) zip_source_free(src);
                zip_discard(z);
                m_error = QStringLiteral("无法写入文件: %1").arg(QDir::toNativeSeparators(path));
                return false;
            }
        }
        // The data is compressed and written only here, so a full disk shows up at this point.
        // After a failure the archive is still open: its message is read first, then it is
        // discarded.
        if (zip_close(z) != 0) {
            m_error = QStringLiteral("无法写入文件: %1 (%2)").arg(QDir::toNativeSeparators(path), str(zip_strerror(z)));
            zip_discard(z);
            return false;
        }
        return true;
    }, &refused);
    // The callback has set its own reason if it failed; otherwise the reason comes from
    // writeThrough().
    if (!written && m_error.isEmpty()) m_error = refused;
    return written;
}

namespace {
// A folder only this account can enter: another one could read or swap a filled document
// between its writing and its printing.
bool ownedPrivately(const QString& dir)
{
    // lstat() looks at the name itself, so a symbolic link to a folder is refused. The mask 077
    // covers the group's and others' permissions: mode 0700 passes, 0750 does not.
    struct stat st {};
    return ::lstat(QFile::encodeName(dir).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()
        && (st.st_mode & 077) == 0;
}

// "qirui-print" in the user's runtime folder (itself the user's alone); else, once per run,
// a folder of a random name and mode 0700 in the temporary folder.
QString printFolder()
{
    static QString made;
    // The remembered folder is checked again on each call, since it may have been removed while
    // the program runs.
    if (!made.isEmpty() && ownedPrivately(made)) return made;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && ownedPrivately(runtime)) {
        const QString dir = runtime + QStringLiteral("/qirui-print");
        ::mkdir(QFile::encodeName(dir).constData(), 0700);
        // The result of mkdir() is not needed: the folder may remain from an earlier run, and this
        // check decides either way.
        if (ownedPrivately(dir)) return made = dir;
    }
    QByteArray name = QFile::encodeName(QDir::tempPath() + QStringLiteral("/qirui-print-XXXXXX"));
    // mkdtemp() replaces the X characters in place, so `name` holds the real folder name
    // afterwards.
    if (::mkdtemp(name.data())) return made = QFile::decodeName(name);
    return {};
}
}

// Only chooses a name and creates no file; the result is empty when there is no folder to use.
QString filledCopyPath(const QString& base)
{
    const QString dir = printFolder();
    if (dir.isEmpty()) return {};
    // Copies of earlier days are done with: the folder does not grow without end.
    const QDateTime dayAgo = QDateTime::currentDateTime().addDays(-1);
    for (const QFileInfo& old : QDir(dir).entryInfoList({QStringLiteral("*.xlsx")}, QDir::Files))
        if (old.lastModified() < dayAgo) QFile::remove(old.absoluteFilePath());
    const QString stem = dir + '/' + base + '-' + QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss");
    // Copies with the same base made within one second are told apart by this number: -1, then -2
    // once the first exists.
    for (int i = 1;; ++i) {
        const QString p = stem + '-' + QString::number(i) + QStringLiteral(".xlsx");
        if (!QFileInfo::exists(p)) return p;
    }
}

bool previewDocument(const QString& path, QString* error)
{
    // The pages as LibreOffice renders them; else the desktop's spreadsheet program. Tests that
    // take over opening documents are not rendered.
    if (!hasOpenHook() && !officeProgram().isEmpty()) return showRenderedPages(path, error);
    // Reached only with a hook set or without an office program; a failed rendering above is
    // reported as it is and does not fall back to the desktop.
    if (openDocument(path)) return true;
    if (error) *error = noRendererMessage();
    return false;
}

PrintCommand printCommand(const QString& path)
{
    const QString program = officeProgram();
    if (program.isEmpty()) return {};
    // The arguments go to the program as a list and not through a shell, so a path with spaces
    // needs no quoting.
    return PrintCommand{.program = program, .arguments = {QStringLiteral("--headless"), QStringLiteral("-p"), path}};
}

namespace {
PrintHook& printHook()
{
    // Created on first use, so a hook can be set at any time, even during static initialisation.
    static PrintHook h;
    return h;
}
}

void setPrintHook(PrintHook hook) { printHook() = std::move(hook); }

bool printDocument(const QString& path, QString* error)
{
    // A hook takes over completely, including the result and the error text.
    if (printHook()) return printHook()(path, error);
    const PrintCommand cmd = printCommand(path);
    if (cmd.program.isEmpty()) {
        if (error) *error = noPrinterProgramMessage();
        return false;
    }
    // True means that the process was started, not that anything was printed. It reads the file
    // after this returns, so the caller must not delete the copy; filledCopyPath() clears old ones
    // later.
    if (!QProcess::startDetached(cmd.program, cmd.arguments)) {
        if (error) *error = QStringLiteral("无法启动 %1 打印").arg(cmd.program);
        return false;
    }
    return true;
}

}
