#include "platform/db/Db.h"
#include "platform/db/Digest.h"
#include "platform/db/Fixed.h"
#include <sodium.h>
#include <sqlite3.h>
#include <cstring>
#include <new>
#include <vector>

// A digest of a set of rows worked out by the statement that finds them, so that a posting can
// tell later whether they are still as it left them without reading them out. Each row is hashed
// on its own and the hashes added lane by lane: the digest does not hang on the order the rows
// come in (SQLite gives an aggregate no order). A figure is hashed as the fixed-point figure it
// reads as, so 0 and 0.0 are one value.
namespace db {

namespace {

struct Digest {
    uint64_t lane[4];
    int64_t rows;
};

void digestStep(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto* d = static_cast<Digest*>(sqlite3_aggregate_context(ctx, sizeof(Digest)));
    if (!d) return sqlite3_result_error_nomem(ctx);
    // The row's fields laid end to end and hashed at once: many small updates of the hash cost
    // more than the hash itself.
    static thread_local std::vector<unsigned char> bytes;
    bytes.clear();
    const auto put = [](const void* p, size_t n) {
        const auto* c = static_cast<const unsigned char*>(p);
        bytes.insert(bytes.end(), c, c + n);
    };
    // Nothing may leave through SQLite's own frames: a row too large to lay out is SQLite's
    // out-of-memory error.
    try {
        for (int i = 0; i < argc; ++i) {
            const int type = sqlite3_value_type(argv[i]);
            unsigned char tag = 0;
            switch (type) {
            case SQLITE_INTEGER:
            case SQLITE_FLOAT: {
                tag = 1;
                int64_t raw = 0;
                if (type == SQLITE_INTEGER) {
                    if (__builtin_mul_overflow(int64_t(sqlite3_value_int64(argv[i])), Fixed::Scale, &raw))
                        raw = sqlite3_value_int64(argv[i]), tag = 2;
                } else {
                    raw = Fixed::fromDouble(sqlite3_value_double(argv[i])).raw();
                }
                put(&tag, 1);
                put(&raw, sizeof raw);
                break;
            }
            case SQLITE_NULL:
                tag = 3;
                put(&tag, 1);
                break;
            default: {
                tag = 4;
                const unsigned char* text = sqlite3_value_text(argv[i]);
                const int64_t n = sqlite3_value_bytes(argv[i]);
                put(&tag, 1);
                put(&n, sizeof n);
                if (text) put(text, size_t(n));
            }
            }
        }
    } catch (const std::bad_alloc&) {
        return sqlite3_result_error_nomem(ctx);
    }
    unsigned char out[32];
    crypto_generichash(out, sizeof out, bytes.data(), bytes.size(), nullptr, 0);
    for (int l = 0; l < 4; ++l) {
        uint64_t v;
        std::memcpy(&v, out + 8 * l, 8);
        d->lane[l] += v;
    }
    ++d->rows;
}

void digestFinal(sqlite3_context* ctx)
{
    auto* d = static_cast<Digest*>(sqlite3_aggregate_context(ctx, 0));
    char text[24 + 4 * 16 + 1];
    const uint64_t* lane = d ? d->lane : nullptr;
    int n = std::snprintf(text, sizeof text, "%lld:", static_cast<long long>(d ? d->rows : 0));
    for (int l = 0; l < 4; ++l)
        n += std::snprintf(text + n, sizeof text - size_t(n), "%016llx", static_cast<unsigned long long>(lane ? lane[l] : 0));
    sqlite3_result_text(ctx, text, n, SQLITE_TRANSIENT);
}

}

void registerDigest(sqlite3* h)
{
    sqlite3_create_function_v2(h, "qr_digest", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr, digestStep,
                               digestFinal, nullptr);
}

namespace dialect {
QString rowsDigest(const QStringList& columns)
{
    if (engine() == Engine::SQLite) return "qr_digest(" + columns.join(", ") + ")";
    // Each row as one text, its fields apart (NULL apart from ''), the texts in their order.
    QStringList fields;
    for (const QString& c : columns) fields << "coalesce('=' || cast(" + c + " as text), '-')";
    const QString row = "concat_ws(chr(31), " + fields.join(", ") + ")";
    return "count(*) || ':' || encode(sha256(convert_to(coalesce(string_agg(" + row + ", chr(30) order by " + row
        + "), ''), 'UTF8')), 'hex')";
}
}

} // namespace db
