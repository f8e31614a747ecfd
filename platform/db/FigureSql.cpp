#include "platform/db/Db.h"
#include "platform/db/FigureSql.h"
#include "platform/db/Fixed.h"
#include <sqlite3.h>

// SQLite adds REAL figures in binary: a sum of two figures it keeps exactly may come out as one
// of a few neighbouring figures (99999999999999.50 + 0.49 gives …99.9844). These sums are made
// as the fixed-point figures the operands read as, and refused where the column's REAL would not
// give the sum back; a sum beyond the column is left to the column's trigger, which names it.
namespace db {

namespace {

// The figure a value reads as; false for NULL. Throws FixedOverflow beyond 64 bits.
bool figureOf(sqlite3_value* v, Fixed& out)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return false;
    case SQLITE_INTEGER: {
        int64_t raw = 0;
        if (__builtin_mul_overflow(int64_t(sqlite3_value_int64(v)), Fixed::Scale, &raw)) throw FixedOverflow();
        out = Fixed::fromRaw(raw);
        return true;
    }
    default: out = Fixed::fromDouble(sqlite3_value_double(v)); return true;
    }
}

void giveBack(sqlite3_context* ctx, Fixed sum)
{
    if (sum.fitsColumn() && Fixed::fromDouble(nearestDouble(sum)) != sum) {
        try {
            checkFigure(sum);
        } catch (const DbError& e) {
            sqlite3_result_error(ctx, e.message().toUtf8().constData(), -1);
            sqlite3_result_error_code(ctx, SQLITE_CONSTRAINT_FUNCTION);
            return;
        }
    }
    sqlite3_result_double(ctx, nearestDouble(sum));
}

void figureSum(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    Fixed a, b;
    try {
        if (!figureOf(argv[0], a) || !figureOf(argv[1], b)) return sqlite3_result_null(ctx);
        giveBack(ctx, a + b);
    } catch (const FixedOverflow&) {
        // Far beyond any column: the trigger of the column written refuses it.
        sqlite3_result_double(ctx, sqlite3_value_double(argv[0]) + sqlite3_value_double(argv[1]));
    }
}

struct Total {
    Fixed sum;
    double binary = 0;   // kept alongside: what is left when the exact sum overflows
    bool any = false, overflow = false;
};

void totalStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto* t = static_cast<Total*>(sqlite3_aggregate_context(ctx, sizeof(Total)));
    if (!t || sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
    t->any = true;
    t->binary += sqlite3_value_double(argv[0]);
    if (t->overflow) return;
    try {
        Fixed f;
        figureOf(argv[0], f);
        t->sum += f;
    } catch (const FixedOverflow&) {
        t->overflow = true;
    }
}

void totalFinal(sqlite3_context* ctx)
{
    auto* t = static_cast<Total*>(sqlite3_aggregate_context(ctx, 0));
    if (!t || !t->any) return sqlite3_result_null(ctx);
    if (t->overflow) return sqlite3_result_double(ctx, t->binary);
    giveBack(ctx, t->sum);
}

}

void registerFigureSums(sqlite3* h)
{
    sqlite3_create_function_v2(h, "qr_figure_sum", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, figureSum, nullptr,
                               nullptr, nullptr);
    sqlite3_create_function_v2(h, "qr_figure_total", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr, totalStep,
                               totalFinal, nullptr);
}

namespace dialect {
QString figureSum(const QString& a, const QString& b)
{
    if (engine() == Engine::PostgreSQL) return "round(" + a + " + " + b + ", 4)";
    return "qr_figure_sum(" + a + ", " + b + ")";
}
QString figureTotal(const QString& expr)
{
    return (engine() == Engine::PostgreSQL ? "sum(" : "qr_figure_total(") + expr + ")";
}
}

} // namespace db
