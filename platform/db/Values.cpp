/*
 * Turns figures, dates and times into the values SQL statements bind, and reads the database's
 * answers back into Qt types. Figures pass one check before they take the form the engine in use
 * needs. Dates and times are written and read digit by digit; values outside the plain shape fall
 * back to Qt's own formatter and parsers. Text that nothing can read gives an invalid date, not an
 * error, so callers must test for it.
 */
#include "platform/db/Values.h"
#include "platform/db/Db.h"
#include "platform/db/Errors.h"
#include <optional>

namespace db {

void checkFigure(Fixed f)
{
    if (f.storable()) return;
    const QString shown = f.format(QStringLiteral("0.####"));
    if (!f.fitsColumn()) throw DbError(DbError::Figure, beyondColumns(shown));
    throw DbError(DbError::Figure,
                  QStringLiteral("数值 %1 超出范围: 数据库不能准确保存这么多位有效数字。本次操作没有完成,没有保存任何内容！")
                      .arg(shown));
}

QVariant bindFixed(Fixed f)
{
    // Checked before the engine is asked, so a figure is refused alike on both.
    checkFigure(f);
    if (engine() == Engine::PostgreSQL) return f.toString(4);
    return nearestDouble(f);
}

// Written by hand: the format parser of QDate::toString costs more than the statement it binds for.
static void putDigits(QChar*& out, int v, int n)
{
    // Fills from the right, so short values get leading zeros: v = 7, n = 2 writes "07". The
    // caller's pointer then moves past the field.
    for (int i = n - 1; i >= 0; --i, v /= 10) out[i] = QChar(u'0' + v % 10);
    out += n;
}

QString dateText(const QDate& d)
{
    // Four digits hold only years 1 to 9999; an invalid date comes out as empty text.
    if (!d.isValid() || d.year() < 1 || d.year() > 9999) return d.toString("yyyy-MM-dd");
    QString s(10, Qt::Uninitialized);
    QChar* p = s.data();
    putDigits(p, d.year(), 4);
    *p++ = u'-';
    putDigits(p, d.month(), 2);
    *p++ = u'-';
    putDigits(p, d.day(), 2);
    return s;
}

QString dateTimeText(const QDateTime& dt)
{
    if (!dt.isValid() || dt.date().year() < 1 || dt.date().year() > 9999) return dt.toString("yyyy-MM-dd hh:mm:ss");
    const QTime t = dt.time();
    QString s = dateText(dt.date());
    // The nine added characters are uninitialized until written below; the pointer is taken after
    // the resize, which may move the buffer.
    s.resize(19);
    QChar* p = s.data() + 10;
    *p++ = u' ';
    putDigits(p, t.hour(), 2);
    *p++ = u':';
    putDigits(p, t.minute(), 2);
    *p++ = u':';
    putDigits(p, t.second(), 2);
    return s;
}

// The texts the database hands back ("yyyy-MM-dd", "yyyy-MM-dd hh:mm[:ss[.fff]]", also with a
// "T"), read by hand: the format parser is slow, and the cash desks read dates of every bill.
static std::optional<QDateTime> plainDateTime(const QString& s)
{
    auto digits = [&](int at, int n, int* out) {
        if (at + n > s.size()) return false;
        int v = 0;
        for (int i = at; i < at + n; ++i) {
            const char16_t c = s.at(i).unicode();
            if (c < u'0' || c > u'9') return false;
            v = v * 10 + (c - u'0');
        }
        *out = v;
        return true;
    };
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, ms = 0;
    // The length test must come first: s.at(4) and s.at(7) have no bounds check of their own,
    // while digits() does.
    if (s.size() < 10 || !digits(0, 4, &y) || s.at(4) != u'-' || !digits(5, 2, &mo) || s.at(7) != u'-'
        || !digits(8, 2, &d))
        return std::nullopt;
    const QDate date(y, mo, d);
    if (!date.isValid()) return std::nullopt;
    if (s.size() == 10) return date.startOfDay();
    if ((s.at(10) != u' ' && s.at(10) != u'T') || !digits(11, 2, &h) || s.size() < 16 || s.at(13) != u':'
        || !digits(14, 2, &mi))
        return std::nullopt;
    int at = 16;
    if (at < s.size()) {
        if (s.at(at) != u':' || !digits(at + 1, 2, &sec)) return std::nullopt;
        at += 3;
        if (at < s.size()) {
            if (s.at(at) != u'.') return std::nullopt;
            int n = 0, frac = 0;
            for (int i = at + 1; i < s.size() && n < 3; ++i, ++n) {
                if (!digits(i, 1, &frac)) return std::nullopt;
                ms = ms * 10 + frac;
            }
            // Scales a short fraction to milliseconds: ".5" gives 5, then 500. Of ".123456" only
            // 123 counts; the rest must be digits but is cut off, not rounded.
            for (int k = n; k < 3; ++k) ms *= 10;
            for (int i = at + 1 + n; i < s.size(); ++i)
                if (!s.at(i).isDigit()) return std::nullopt;
            if (n == 0) return std::nullopt;
        }
    }
    const QTime time(h, mi, sec, ms);
    if (!time.isValid()) return std::nullopt;
    return QDateTime(date, time);
}

QDateTime toDateTime(const QVariant& v)
{
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    if (v.typeId() == QMetaType::QDate) return v.toDate().startOfDay();
    QString s = v.toString().trimmed();
    if (const std::optional<QDateTime> dt = plainDateTime(s)) return *dt;
    for (const char* f : {"yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd hh:mm:ss.zzz", "yyyy-MM-ddThh:mm:ss", "yyyy-MM-dd hh:mm", "yyyy-MM-dd"}) {
        QDateTime dt = QDateTime::fromString(s, f);
        if (dt.isValid()) return dt;
    }
    // Last resort, for example for text with a zone such as "2024-03-01T10:00:00Z", which none of
    // the formats above match.
    return QDateTime::fromString(s, Qt::ISODate);
}

QDate toDate(const QVariant& v) { return toDateTime(v).date(); }

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

} // namespace db
