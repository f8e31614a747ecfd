/*
 * Gives SQLite statements a bound list as the table qr_rows, from either of two sources. A JSON
 * text is parsed in vtFilter into the cursor's own RowListData; a list built by RowListValues
 * arrives as a pointer and is read where it lies. After that both look the same: the cursor is
 * only a row number, and vtColumn picks values out of flat arrays by offset. A RowListValues is
 * filled row() first, then that row's values, and must outlive the run of the statement it is
 * bound to.
 */
#include "platform/db/RowList.h"
#include <sqlite3.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <tuple>
#include <vector>

// qr_rows(list): the bound row list as a table on SQLite, its text read once. json_each with a
// json_extract per column reads each row's text again for every column it takes: for a posting's
// rows of four figures that was a third of the statement.
namespace db {
namespace rowlist {

// The hidden list is therefore column kColumns + 1, here 17. The schema in vtConnect, the search
// in vtBestIndex and the cases in vtColumn all count on this order.
constexpr int kColumns = 16;   // c0 … c15; then n, then the hidden list

// One value of a row: its kind, a number as read, a text as where its bytes lie in the list's
// buffer.
struct Value {
    enum Kind : unsigned char { Null, Text, Integer, Real } kind = Null;
    // An offset rather than a pointer, so it stays valid when the buffer grows and moves.
    size_t at = 0, size = 0;
    sqlite3_int64 integer = 0;
    double real = 0;
};

}
using rowlist::kColumns;
using rowlist::Value;

// The rows of a list: read from its text, or made by RowListValues.
struct RowListData {
    std::string bytes;              // every text, unescaped, end to end
    std::vector<Value> values;      // every row's values, end to end
    std::vector<size_t> rows;       // where each row's values begin
    // A row's end is not stored: it is the start of the next row, or the end of all values for the
    // last one. With rows {0, 3} and five values the widths are 3 and 2. The row r must exist.
    size_t width(size_t r) const { return (r + 1 < rows.size() ? rows[r + 1] : values.size()) - rows[r]; }
};

namespace {

// What a list of values is bound as: a pointer of this kind, never a text.
constexpr const char* kValuesPointer = "qr_rows values";

struct RowsCursor {
    // Must stay the first member: SQLite is given the address of base, and every callback casts it
    // back to RowsCursor.
    sqlite3_vtab_cursor base{};
    RowListData own;                // the rows of a text list, read by this cursor
    // Points at own, or at a bound RowListData that the cursor does not own and so never frees.
    const RowListData* data = &own;
    size_t row = 0;
};

// Our own lists hold strings alone; numbers, null and booleans are read as json_each reads them.
class RowsParser {
public:
    RowsParser(const char* p, const char* end, RowListData& c) : m_p(p), m_end(end), m_c(c) {}
    // True only if the whole text is one list of rows with nothing but white space after it. An
    // empty list is valid and gives no rows. A comma must be followed by another row, so "[[1],]"
    // fails. On failure the rows read so far stay in the target, and the caller has to discard
    // them.
    bool list()
    {
        skip();
        if (!take('[')) return false;
        skip();
        if (take(']')) return atEnd();
        for (;;) {
            if (!row()) return false;
            skip();
            if (take(']')) return atEnd();
            if (!take(',')) return false;
        }
    }

private:
    bool atEnd()
    {
        skip();
        return m_p == m_end;
    }
    void skip()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t')) ++m_p;
    }
    bool take(char c)
    {
        if (m_p < m_end && *m_p == c) {
            ++m_p;
            return true;
        }
        return false;
    }
    bool row()
    {
        skip();
        if (!take('[')) return false;
        // Noted before any value is read, so an empty row "[]" still counts: it has width 0, keeps
        // its place n and reads as NULL in every column.
        m_c.rows.push_back(m_c.values.size());
        skip();
        if (take(']')) return true;
        for (;;) {
            skip();
            Value v;
            if (!value(v)) return false;
            m_c.values.push_back(v);
            skip();
            if (take(']')) return true;
            if (!take(',')) return false;
        }
    }
    bool value(Value& v)
    {
        if (m_p >= m_end) return false;
        if (*m_p == '"') return text(v);
        // Only the beginning is compared here; what follows is checked by row(), which accepts
        // just a comma or a closing bracket, so "nullx" is still refused.
        for (const auto& [word, kind, truth] : {std::tuple{"null", Value::Null, 0}, std::tuple{"true", Value::Integer, 1},
                                                std::tuple{"false", Value::Integer, 0}}) {
            const size_t n = std::strlen(word);
            if (size_t(m_end - m_p) >= n && std::memcmp(m_p, word, n) == 0) {
                m_p += n;
                v.kind = kind;
                v.integer = truth;
                return true;
            }
        }
        const char* from = m_p;
        bool real = false;
        // Takes every character a number may hold, in whatever order; whether they form a number
        // is decided by the conversion below.
        while (m_p < m_end && ((*m_p >= '0' && *m_p <= '9') || *m_p == '-' || *m_p == '+' || *m_p == '.' || *m_p == 'e'
                               || *m_p == 'E')) {
            real = real || *m_p == '.' || *m_p == 'e' || *m_p == 'E';
            ++m_p;
        }
        const size_t n = size_t(m_p - from);
        // Zero characters means something that is no value at all, such as a nested list or a
        // second comma. The upper limit leaves room for the terminating zero that strtod and
        // strtoll need.
        if (n == 0 || n >= 64) return false;
        char digits[64];
        std::memcpy(digits, from, n);
        digits[n] = 0;
        char* end = nullptr;
        if (real && decimal(from, n, v.real)) {
            v.kind = Value::Real;
            return true;
        }
        if (real) {
            v.kind = Value::Real;
            v.real = std::strtod(digits, &end);
        } else {
            v.kind = Value::Integer;
            // strtoll sets errno on overflow but does not clear it on success, so an older ERANGE
            // would otherwise be taken for this number's.
            errno = 0;
            v.integer = std::strtoll(digits, &end, 10);
            // Beyond 64 bits a whole number is read as json_each reads it, as a real.
            if (errno == ERANGE) {
                v.kind = Value::Real;
                v.real = std::strtod(digits, &end);
            }
        }
        // The conversion must have used up every character: for "1-2" it stops at the second sign
        // and the value is refused.
        return end == digits + n;
    }
    // A figure as the lists write them (digits, a point, at most four places): its digits over a
    // power of ten, both exact doubles, so the quotient is the nearest double as strtod gives it.
    static bool decimal(const char* p, size_t n, double& out)
    {
        // For "-12.50" digits becomes 1250 and places 2, so the result is 1250 / 100 with the sign
        // put back, -12.5. False means only that this short way does not apply, as with an
        // exponent or a leading plus; out is then untouched and the caller turns to strtod.
        const char* end = p + n;
        const bool negative = p < end && *p == '-';
        if (negative) ++p;
        int64_t digits = 0;
        int places = -1, count = 0;
        for (; p < end; ++p) {
            if (*p == '.') {
                if (places >= 0) return false;
                places = 0;
                continue;
            }
            // Fifteen digits stay below 2^53, up to which a double holds every whole number
            // exactly; with more the division could start from a rounded figure.
            if (*p < '0' || *p > '9' || ++count > 15) return false;
            digits = digits * 10 + (*p - '0');
            if (places >= 0) ++places;
        }
        if (places < 1 || places > 4 || count == 0) return false;
        static constexpr double kTen[] = {1, 10, 100, 1000, 10000};
        out = double(digits) / kTen[places];
        // The sign is applied to the double, not to the integer, so "-0.00" gives negative zero as
        // strtod does.
        if (negative) out = -out;
        return true;
    }
    static int hex(char c)
    {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }
    bool unit(unsigned& u)
    {
        if (m_end - m_p < 4) return false;
        u = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = hex(m_p[i]);
            if (h < 0) return false;
            u = u * 16 + unsigned(h);
        }
        m_p += 4;
        return true;
    }
    // Appends one code point as UTF-8 in one to four bytes: 0xE9 becomes C3 A9.
    void put(unsigned cp)
    {
        std::string& b = m_c.bytes;
        if (cp < 0x80) b += char(cp);
        else if (cp < 0x800) b += char(0xC0 | (cp >> 6)), b += char(0x80 | (cp & 0x3F));
        else if (cp < 0x10000) b += char(0xE0 | (cp >> 12)), b += char(0x80 | ((cp >> 6) & 0x3F)), b += char(0x80 | (cp & 0x3F));
        else
            b += char(0xF0 | (cp >> 18)), b += char(0x80 | ((cp >> 12) & 0x3F)), b += char(0x80 | ((cp >> 6) & 0x3F)),
                b += char(0x80 | (cp & 0x3F));
    }
    bool text(Value& v)
    {
        ++m_p;
        v.kind = Value::Text;
        v.at = m_c.bytes.size();
        for (;;) {
            // Everything up to the next quote or backslash is copied in one piece; only escapes
            // are handled singly.
            const char* run = m_p;
            while (m_p < m_end && *m_p != '"' && *m_p != '\\') ++m_p;
            m_c.bytes.append(run, size_t(m_p - run));
            if (m_p >= m_end) return false;
            if (*m_p++ == '"') break;
            if (m_p >= m_end) return false;
            const char e = *m_p++;
            switch (e) {
            case '"': m_c.bytes += '"'; break;
            case '\\': m_c.bytes += '\\'; break;
            case '/': m_c.bytes += '/'; break;
            case 'b': m_c.bytes += '\b'; break;
            case 'f': m_c.bytes += '\f'; break;
            case 'n': m_c.bytes += '\n'; break;
            case 'r': m_c.bytes += '\r'; break;
            case 't': m_c.bytes += '\t'; break;
            case 'u': {
                unsigned u = 0;
                if (!unit(u)) return false;
                if (u >= 0xD800 && u < 0xDC00 && m_end - m_p >= 6 && m_p[0] == '\\' && m_p[1] == 'u') {
                    m_p += 2;
                    unsigned low = 0;
                    if (!unit(low) || low < 0xDC00 || low > 0xDFFF) return false;
                    u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                }
                put(u);
                break;
            }
            default: return false;
            }
        }
        v.size = m_c.bytes.size() - v.at;
        return true;
    }

    const char* m_p;
    const char* m_end;
    RowListData& m_c;
};

int vtConnect(sqlite3* db, void*, int, const char* const*, sqlite3_vtab** out, char**)
{
    std::string schema = "create table x(";
    for (int i = 0; i < kColumns; ++i) schema += "c" + std::to_string(i) + ", ";
    schema += "n, list hidden)";
    if (const int rc = sqlite3_declare_vtab(db, schema.c_str()); rc != SQLITE_OK) return rc;
    // SQLite's allocator, matched by sqlite3_free in vtDisconnect. The zeroing matters because
    // vtFilter frees zErrMsg before setting it. The table itself holds no rows; those belong to
    // each cursor.
    auto* t = static_cast<sqlite3_vtab*>(sqlite3_malloc(sizeof(sqlite3_vtab)));
    if (!t) return SQLITE_NOMEM;
    std::memset(t, 0, sizeof *t);
    sqlite3_vtab_config(db, SQLITE_VTAB_INNOCUOUS);
    *out = t;
    return SQLITE_OK;
}

int vtDisconnect(sqlite3_vtab* t)
{
    sqlite3_free(t);
    return SQLITE_OK;
}

// The list must be given: without it there is no table.
int vtBestIndex(sqlite3_vtab*, sqlite3_index_info* info)
{
    // SQLite turns the argument of qr_rows(x) into the constraint list = x on the hidden column,
    // which is what this loop looks for.
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        if (c.iColumn == kColumns + 1 && c.op == SQLITE_INDEX_CONSTRAINT_EQ) {
            // The list's value is not known at this place in a join order; this answer makes the
            // planner drop that plan and try another.
            if (!c.usable) return SQLITE_CONSTRAINT;
            // Passes the list to vtFilter as argv[0].
            info->aConstraintUsage[i].argvIndex = 1;
            // Asks SQLite not to test list = x itself: vtColumn gives NULL for the hidden column,
            // so that test would drop every row.
            info->aConstraintUsage[i].omit = 1;
            info->idxNum = 1;
            // Fixed guesses, the same for every list, as its length is not looked at here.
            info->estimatedCost = 100;
            info->estimatedRows = 100;
            return SQLITE_OK;
        }
    }
    return SQLITE_CONSTRAINT;
}

int vtOpen(sqlite3_vtab*, sqlite3_vtab_cursor** out)
{
    // No exception may leave through SQLite's C code, so a failed allocation comes back as a null
    // pointer.
    auto* c = new (std::nothrow) RowsCursor;
    if (!c) return SQLITE_NOMEM;
    *out = &c->base;
    return SQLITE_OK;
}

int vtClose(sqlite3_vtab_cursor* base)
{
    delete reinterpret_cast<RowsCursor*>(base);
    return SQLITE_OK;
}

int vtFilter(sqlite3_vtab_cursor* base, int, const char*, int argc, sqlite3_value** argv)
{
    auto* c = reinterpret_cast<RowsCursor*>(base);
    // One cursor can be filtered many times in a statement, for example as the inner side of a
    // join, so everything from the run before is reset first.
    c->own.bytes.clear();
    c->own.values.clear();
    c->own.rows.clear();
    c->data = &c->own;
    c->row = 0;
    if (argc < 1) return SQLITE_OK;
    // Asked before the NULL test, because a bound pointer looks like NULL to every other
    // sqlite3_value call. A different kind string would also give null here.
    if (const void* given = sqlite3_value_pointer(argv[0], kValuesPointer)) {
        c->data = static_cast<const RowListData*>(given);
        return SQLITE_OK;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return SQLITE_OK;
    try {
        // The text is fetched before its length: the call may convert the value to UTF-8, and the
        // byte count must be that of the converted form.
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        const int n = sqlite3_value_bytes(argv[0]);
        if (!p) return SQLITE_NOMEM;
        // Unescaping never lengthens a text, so this one reservation holds all of them.
        c->own.bytes.reserve(size_t(n));
        if (!RowsParser(p, p + n, c->own).list()) {
            sqlite3_free(base->pVtab->zErrMsg);
            base->pVtab->zErrMsg = sqlite3_mprintf("qr_rows: not a list of rows");
            return SQLITE_ERROR;
        }
    } catch (const std::bad_alloc&) {
        return SQLITE_NOMEM;
    }
    return SQLITE_OK;
}

int vtNext(sqlite3_vtab_cursor* base)
{
    ++reinterpret_cast<RowsCursor*>(base)->row;
    return SQLITE_OK;
}

int vtEof(sqlite3_vtab_cursor* base)
{
    const auto* c = reinterpret_cast<RowsCursor*>(base);
    return c->row >= c->data->rows.size();
}

int vtColumn(sqlite3_vtab_cursor* base, sqlite3_context* ctx, int i)
{
    const auto* c = reinterpret_cast<RowsCursor*>(base);
    if (i == kColumns) {
        sqlite3_result_int64(ctx, sqlite3_int64(c->row));
        return SQLITE_OK;
    }
    const RowListData& d = *c->data;
    // Covers the hidden list and the columns a short row does not have.
    if (i > kColumns || size_t(i) >= d.width(c->row)) {
        sqlite3_result_null(ctx);
        return SQLITE_OK;
    }
    const Value& v = d.values[d.rows[c->row] + size_t(i)];
    switch (v.kind) {
    case Value::Null: sqlite3_result_null(ctx); break;
    // Copied by SQLite, since the buffer is cleared at the cursor's next vtFilter.
    case Value::Text: sqlite3_result_text(ctx, d.bytes.data() + v.at, int(v.size), SQLITE_TRANSIENT); break;
    case Value::Integer: sqlite3_result_int64(ctx, v.integer); break;
    case Value::Real: sqlite3_result_double(ctx, v.real); break;
    }
    return SQLITE_OK;
}

int vtRowid(sqlite3_vtab_cursor* base, sqlite3_int64* out)
{
    *out = sqlite3_int64(reinterpret_cast<RowsCursor*>(base)->row);
    return SQLITE_OK;
}

// SQLite keeps the pointer to this table of callbacks, so it has to live as long as any
// connection. With no xUpdate the table is read-only.
const sqlite3_module kModule = {
    .iVersion = 0,
    .xCreate = nullptr,   // eponymous only: no table of this kind is ever made
    .xConnect = vtConnect,
    .xBestIndex = vtBestIndex,
    .xDisconnect = vtDisconnect,
    .xDestroy = nullptr,
    .xOpen = vtOpen,
    .xClose = vtClose,
    .xFilter = vtFilter,
    .xNext = vtNext,
    .xEof = vtEof,
    .xColumn = vtColumn,
    .xRowid = vtRowid,
};

} // namespace

void registerRowList(sqlite3* h) { sqlite3_create_module_v2(h, "qr_rows", &kModule, nullptr, nullptr); }

RowListValues::RowListValues(qsizetype rows, int columns) : m_d(std::make_unique<RowListData>())
{
    m_d->rows.reserve(size_t(rows));
    m_d->values.reserve(size_t(rows) * size_t(columns));
}

// Defined here, where RowListData is a complete type, as unique_ptr needs to delete it.
RowListValues::~RowListValues() = default;

RowListValues& RowListValues::row()
{
    // Values added from now on belong to this row. Any added before the first row() would lie
    // ahead of every row's start and never be read.
    m_d->rows.push_back(m_d->values.size());
    return *this;
}

RowListValues& RowListValues::figure(Fixed value)
{
    m_d->values.push_back(Value{.kind = Value::Real, .real = nearestDouble(value)});
    return *this;
}

RowListValues& RowListValues::integer(qint64 value)
{
    m_d->values.push_back(Value{.kind = Value::Integer, .integer = value});
    return *this;
}

int RowListValues::bindTo(sqlite3_stmt* statement, int i) const
{
    // The null destructor leaves ownership with this object. The kind string must be the one
    // vtFilter asks for, or the list would read as NULL and give no rows.
    return sqlite3_bind_pointer(statement, i, m_d.get(), kValuesPointer, nullptr);
}

} // namespace db
