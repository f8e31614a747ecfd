#include "platform/db/PreGroup.h"
#include "platform/db/Params.h"
#include "platform/db/Session.h"
#include <QRegularExpression>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <cstdint>
#include <algorithm>
#include <vector>
#include <sqlite3.h>

namespace db {

namespace {

[[noreturn]] void fail(sqlite3* h, const QString& sql)
{
    const QString text = QString::fromUtf8(sqlite3_errmsg(h));
    throw DbError(DbError::Other, text, QString::number(sqlite3_extended_errcode(h)), sql);
}

struct Statement {
    sqlite3_stmt* s = nullptr;
    Statement(sqlite3* h, const QString& sql)
    {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &s, nullptr) != SQLITE_OK) fail(h, sql);
    }
    ~Statement() { sqlite3_finalize(s); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
};

void bind(sqlite3* h, sqlite3_stmt* s, int at, const QVariant& raw, const QString& sql)
{
    const QVariant v = prepareValue(raw);
    int rc = SQLITE_OK;
    if (v.isNull()) rc = sqlite3_bind_null(s, at);
    else
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Short:
        case QMetaType::UShort: rc = sqlite3_bind_int64(s, at, v.toLongLong()); break;
        case QMetaType::Double:
        case QMetaType::Float: rc = sqlite3_bind_double(s, at, v.toDouble()); break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            rc = sqlite3_bind_blob64(s, at, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray t = v.toString().toUtf8();
            rc = sqlite3_bind_text64(s, at, t.constData(), sqlite3_uint64(t.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        }
    if (rc != SQLITE_OK) fail(h, sql);
}

// sum() as SQLite sums: integers exactly, anything else as a real; NULLs are left out and a
// group of NULLs sums to NULL. Reals are added with compensation (the final sum over the
// groups adds few values).
struct Sum {
    sqlite3_int64 whole = 0;
    double real = 0, carry = 0;
    bool any = false, approx = false;
    void addReal(double x)
    {
        const double t = real + x;
        carry += std::abs(real) >= std::abs(x) ? (real - t) + x : (x - t) + real;
        real = t;
        approx = true;
    }
    void add(sqlite3_value* v)
    {
        const int type = sqlite3_value_numeric_type(v);
        if (type == SQLITE_NULL) return;
        any = true;
        if (type == SQLITE_INTEGER) {
            const sqlite3_int64 x = sqlite3_value_int64(v);
            if (__builtin_add_overflow(whole, x, &whole)) addReal(double(x));   // as a real, not an error
            return;
        }
        addReal(sqlite3_value_double(v));
    }
};

template <typename T>
void put(std::string& key, const T& v)
{
    key.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// One key value appended as its type and exact bytes.
void appendKey(std::string& key, sqlite3_value* v)
{
    const int type = sqlite3_value_type(v);
    key.push_back(char(type));
    switch (type) {
    case SQLITE_INTEGER: put(key, sqlite3_value_int64(v)); break;
    case SQLITE_FLOAT: put(key, sqlite3_value_double(v)); break;
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const void* p = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(v)) : sqlite3_value_blob(v);
        const int n = sqlite3_value_bytes(v);
        put(key, n);
        key.append(static_cast<const char*>(p), size_t(n));
        break;
    }
    default: break;
    }
}

// The groups of the pre-grouping being read: their keys one after another in one buffer, found
// through an open-addressed table (a node per group made a report of a hundred thousand goods
// items chase a pointer per line).
struct Groups {
    int keys = 0, sums = 0;
    std::string bytes;
    std::vector<std::pair<size_t, size_t>> spans;   // each group's key in bytes, as first met
    std::vector<size_t> hashes;
    std::vector<uint32_t> table;                    // group + 1, 0 free; a power of two long
    std::vector<Sum> totals;
    std::string key;

    // The group of the key, a new one when it was not met before.
    size_t find(std::string_view k)
    {
        if ((spans.size() + 1) * 2 > table.size()) grow();
        const size_t h = std::hash<std::string_view>{}(k), mask = table.size() - 1;
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            if (const uint32_t s = table[i]) {
                const size_t g = s - 1;
                if (hashes[g] == h && spans[g].second == k.size()
                    && std::memcmp(bytes.data() + spans[g].first, k.data(), k.size()) == 0)
                    return g;
                continue;
            }
            spans.emplace_back(bytes.size(), k.size());
            bytes.append(k);
            hashes.push_back(h);
            totals.resize(totals.size() + size_t(sums));
            table[i] = uint32_t(spans.size());
            return spans.size() - 1;
        }
    }
    void grow()
    {
        table.assign(std::max<size_t>(64, table.size() * 2), 0);
        const size_t mask = table.size() - 1;
        for (size_t g = 0; g < hashes.size(); ++g) {
            size_t i = hashes[g] & mask;
            while (table[i]) i = (i + 1) & mask;
            table[i] = uint32_t(g + 1);
        }
    }
};
Groups* g_reading = nullptr;

// qr_pregroup(keys..., sums...) adds one row to the groups being read. The rows are handed over
// inside SQLite's own loop (a function of the statement, not a result row per line): reading a
// million result rows column by column costs more than the whole scan.
void pregroupRow(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    Groups* g = g_reading;
    if (!g || argc != g->keys + g->sums) {
        sqlite3_result_error(ctx, "qr_pregroup outside a pre-grouping", -1);
        return;
    }
    g->key.clear();
    for (int c = 0; c < g->keys; ++c) appendKey(g->key, argv[c]);
    const size_t group = g->find(g->key);   // may move the totals
    Sum* row = g->totals.data() + group * size_t(g->sums);
    for (int c = 0; c < g->sums; ++c) row[c].add(argv[g->keys + c]);
    sqlite3_result_null(ctx);
}

// Binds the key values back from their bytes; returns where the next one starts.
const char* bindKey(sqlite3_stmt* s, int at, const char* p)
{
    const int type = *p++;
    switch (type) {
    case SQLITE_INTEGER: {
        sqlite3_int64 v;
        std::memcpy(&v, p, sizeof v);
        sqlite3_bind_int64(s, at, v);
        return p + sizeof v;
    }
    case SQLITE_FLOAT: {
        double v;
        std::memcpy(&v, p, sizeof v);
        sqlite3_bind_double(s, at, v);
        return p + sizeof v;
    }
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        int n;
        std::memcpy(&n, p, sizeof n);
        p += sizeof n;
        if (type == SQLITE_TEXT) sqlite3_bind_text(s, at, p, n, SQLITE_STATIC);
        else sqlite3_bind_blob(s, at, p, n, SQLITE_STATIC);
        return p + n;
    }
    default: sqlite3_bind_null(s, at); return p;
    }
}

// The collation a key groups with: its column's; BINARY for any other expression, unless it
// names one (COLLATE, or a CAST or unary plus of a column) or reads a sub-select's column,
// whose collation the statement does not tell: empty then.
QString collationOf(sqlite3* h, sqlite3_stmt* s, int c, const QString& expr)
{
    const char* column = sqlite3_column_origin_name(s, c);
    if (column) {
        const char* coll = nullptr;
        if (sqlite3_table_column_metadata(h, sqlite3_column_database_name(s, c), sqlite3_column_table_name(s, c), column,
                                          nullptr, &coll, nullptr, nullptr, nullptr) != SQLITE_OK || !coll)
            return {};
        return QString::fromUtf8(coll);
    }
    // Only a CAST or unary plus at the top passes its column's collation on; lower(cast(x)) is BINARY.
    static const QRegularExpression named(QStringLiteral("\\bcollate\\b|^\\s*cast\\s*\\(|^\\s*\\+"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression identifier(QStringLiteral("^\\s*[A-Za-z_][A-Za-z_0-9]*(\\.[A-Za-z_][A-Za-z_0-9]*)?\\s*$"));
    if (named.match(expr).hasMatch() || identifier.match(expr).hasMatch()) return {};
    return QStringLiteral("BINARY");
}

int g_serial = 0;

}

void registerPreGroup(sqlite3* h)
{
    sqlite3_create_function_v2(h, "qr_pregroup", -1, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, pregroupRow, nullptr, nullptr,
                               nullptr);
}

std::unique_ptr<PreGrouped> PreGrouped::make(const Spec& spec) { return make(QList<Spec>{spec}); }

std::unique_ptr<PreGrouped> PreGrouped::make(const QList<Spec>& specs)
{
    if (engine() != Engine::SQLite || specs.isEmpty() || specs.first().keys.isEmpty()) return nullptr;
    if (!isOpen()) throw DbError(DbError::Connection, QStringLiteral("数据库未连接"));
    sqlite3* h = sqliteHandle(connection());
    if (!h) return nullptr;

    const int keys = int(specs.first().keys.size()), sums = int(specs.first().sums.size());
    if (keys + sums > 127) return nullptr;   // SQLite's most arguments of a function
    // The keys alone first: their collations, the same in every select.
    QStringList collations;
    for (const Spec& spec : specs) {
        if (spec.keys.size() != keys || spec.sums.size() != sums) throw std::logic_error("pre-grouped selects differ");
        const Statement probe(h, "select " + spec.keys.join(", ") + " " + spec.from);
        for (int c = 0; c < keys; ++c) {
            const QString coll = collationOf(h, probe.s, c, spec.keys[c]);
            if (coll.isEmpty()) return nullptr;
            if (collations.size() == c) collations << coll;
            else if (collations[c].compare(coll, Qt::CaseInsensitive) != 0) return nullptr;
        }
    }
    QStringList columns;
    for (int c = 0; c < keys; ++c) columns << QStringLiteral("k%1 collate \"%2\"").arg(c).arg(collations[c]);
    for (int c = 0; c < sums; ++c) columns << QStringLiteral("s%1").arg(c);

    Groups groups;
    groups.keys = keys;
    groups.sums = sums;
    if (g_reading) throw std::logic_error("a pre-grouping inside another");
    for (const Spec& spec : specs) {
        const QString sql = "select count(qr_pregroup(" + (spec.keys + spec.sums).join(", ") + ")) " + spec.from;
        const Statement read(h, sql);
        for (auto it = spec.params.cbegin(); it != spec.params.cend(); ++it)
            if (const int at = sqlite3_bind_parameter_index(read.s, (':' + it.key()).toUtf8().constData()); at > 0)
                bind(h, read.s, at, it.value(), sql);
        g_reading = &groups;
        const int rc = sqlite3_step(read.s);
        g_reading = nullptr;
        if (rc != SQLITE_ROW) fail(h, sql);
    }
    const std::vector<Sum>& totals = groups.totals;

    std::unique_ptr<PreGrouped> out(new PreGrouped);
    out->m_table = QStringLiteral("temp.qr_group_%1").arg(++g_serial);
    execute("create table " + out->m_table + " (" + columns.join(", ") + ")");
    const QString insertSql = "insert into " + out->m_table + " values (" + QStringList(keys + sums, "?").join(", ") + ")";
    const auto raw = [&](const char* s) {
        if (sqlite3_exec(h, s, nullptr, nullptr, nullptr) != SQLITE_OK) fail(h, QString::fromUtf8(s));
    };
    raw("SAVEPOINT qr_group");
    try {
        const Statement insert(h, insertSql);
        for (size_t g = 0; g < groups.spans.size(); ++g) {
            const char* p = groups.bytes.data() + groups.spans[g].first;
            for (int c = 0; c < keys; ++c) p = bindKey(insert.s, c + 1, p);
            const Sum* row = totals.data() + g * size_t(sums);
            for (int c = 0; c < sums; ++c) {
                const Sum& t = row[c];
                if (!t.any) sqlite3_bind_null(insert.s, keys + c + 1);
                else if (t.approx) sqlite3_bind_double(insert.s, keys + c + 1, double(t.whole) + (t.real + t.carry));
                else sqlite3_bind_int64(insert.s, keys + c + 1, t.whole);
            }
            if (sqlite3_step(insert.s) != SQLITE_DONE) fail(h, insertSql);
            sqlite3_reset(insert.s);
        }
        raw("RELEASE qr_group");
    } catch (...) {
        sqlite3_exec(h, "ROLLBACK TO qr_group; RELEASE qr_group", nullptr, nullptr, nullptr);
        throw;
    }
    out->m_groups = qsizetype(groups.spans.size());
    return out;
}

PreGrouped::~PreGrouped()
{
    try {
        if (isOpen()) execute("drop table if exists " + m_table);
    } catch (const DbError&) {
        // A lost connection took its temporary tables with it.
    }
}

}
