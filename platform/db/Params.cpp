#include "platform/db/Params.h"
#include "platform/db/Db.h"
#include "platform/db/FixedText.h"
#include <QHash>
#include <QLocale>
#include <cmath>

namespace db {

QVariant prepareValue(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QDateTime: return dateTimeText(v.toDateTime());
    case QMetaType::QDate: return dateText(v.toDate());
    case QMetaType::Bool: return v.toBool() ? 1 : 0;
    // A figure bound as a double is checked as the fixed-point value it reads as.
    case QMetaType::Double: {
        const double d = v.toDouble();
        if (!std::isfinite(d) || std::fabs(d) >= 1e15) checkFigure(Fixed::fromRaw(Fixed::ColumnLimit));
        checkFigure(Fixed::fromDouble(d));
        return v;
    }
    default:
        if (v.typeId() == qMetaTypeId<Fixed>()) return bindFixed(v.value<Fixed>());
        return v;
    }
}

void bindKept(QSqlQuery& q, const Params& params, Placeholders& known)
{
    // A name the last call bound and this one does not is bound NULL, as a fresh statement
    // would have it: the query keeps its values from one call to the next.
    Placeholders left;
    size_t i = 0;
    for (auto it = params.begin(); it != params.end(); ++it, ++i) {
        if (i == known.size()) known.emplace_back();
        auto& [name, placeholder] = known[i];
        if (name != it.key()) {
            if (!name.isEmpty()) left.emplace_back(name, placeholder);
            name = it.key();
            placeholder = ':' + name;
        }
        q.bindValue(placeholder, prepareValue(it.value()));
    }
    for (size_t j = i; j < known.size(); ++j) left.push_back(std::move(known[j]));
    known.resize(i);
    for (const auto& [name, placeholder] : left)
        if (!params.contains(name)) q.bindValue(placeholder, QVariant());
}

// Per kept statement, for the life of the statement; never destroyed, as kept statements may
// outlive any static of this file at program exit.
std::unordered_map<const PreparedStmt*, Placeholders>& placeholderTable()
{
    static auto* all = new std::unordered_map<const PreparedStmt*, Placeholders>;
    return *all;
}
Placeholders& placeholdersOf(const PreparedStmt* p) { return placeholderTable()[p]; }

void bindAll(QSqlQuery& q, const Params& params)
{
    // The placeholder texts are made once per name: a bill binds some five hundred values.
    // (A name the statement holds twice sends the SQLite driver down a slow path: the hot
    // statements name each placeholder once.)
    thread_local QHash<QString, QString> placeholders;
    for (auto it = params.begin(); it != params.end(); ++it) {
        QString& placeholder = placeholders[it.key()];
        if (placeholder.isEmpty()) placeholder = ':' + it.key();
        q.bindValue(placeholder, prepareValue(it.value()));
    }
}

Numbered numbered(const QString& sql)
{
    const auto word = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
    };
    QString out;
    out.reserve(sql.size() + 16);
    QStringList names;
    QChar quote;
    for (qsizetype i = 0; i < sql.size();) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == u':' && (i == 0 || sql.at(i - 1) != u':') && i + 1 < sql.size() && word(sql.at(i + 1))) {
            qsizetype end = i + 1;
            while (end < sql.size() && word(sql.at(end))) ++end;
            names << sql.mid(i + 1, end - i - 1);
            out += u'$' + QString::number(names.size());
            i = end;
            continue;
        } else if (c == u'\'' || c == u'"' || c == u'`') {
            quote = c;
        }
        out += c;
        ++i;
    }
    return {out.toUtf8(), names};
}

bool pgText(const QVariant& raw, std::optional<QByteArray>& out)
{
    const QVariant v = prepareValue(raw);
    out.reset();
    if (!v.isValid() || v.isNull()) return true;
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QString t = v.toString();
        if (t.contains(QChar(0))) return false;
        out = t.toUtf8();
        return true;
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        out = v.toString().toLatin1();
        return true;
    case QMetaType::Double:
        out = QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest).toLatin1();
        return true;
    default:
        return false;
    }
}

bool appendPgText(const QVariant& raw, QByteArray& arena, bool& null)
{
    null = false;
    // A document's figures and texts without a converted copy of each: the two kinds of nearly
    // every value its lines send.
    if (raw.typeId() == qMetaTypeId<Fixed>()) {
        const Fixed f = raw.value<Fixed>();
        checkFigure(f);
        appendFixed(arena, f);
        arena.append('\0');
        return true;
    }
    if (raw.typeId() == QMetaType::QString) {
        const QString& t = *static_cast<const QString*>(raw.constData());
        const qsizetype from = arena.size();
        arena.resize(from + t.size() + 1);
        char* out = arena.data() + from;
        for (const QChar c : t) {
            if (c.unicode() == 0) return false;
            if (c.unicode() >= 0x80) {
                arena.truncate(from);
                if (t.contains(QChar(0))) return false;
                arena.append(t.toUtf8());
                arena.append('\0');
                return true;
            }
            *out++ = char(c.unicode());
        }
        *out = '\0';
        return true;
    }
    std::optional<QByteArray> one;
    if (!pgText(raw, one)) return false;
    if (!one) {
        null = true;
        return true;
    }
    arena.append(*one);
    arena.append('\0');
    return true;
}

} // namespace db
