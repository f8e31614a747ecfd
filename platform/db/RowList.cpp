#include "platform/db/RowList.h"
#include "platform/db/Db.h"

namespace db {

namespace {
// A text as a JSON string: quotes, backslashes and control characters escaped, the rest as it is.
void appendJsonString(QString& out, const QString& text)
{
    out += u'"';
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'"' || u == u'\\') {
            out += u'\\';
            out += c;
        } else if (u < 0x20) {
            out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QChar(u'0'));
        } else {
            out += c;
        }
    }
    out += u'"';
}
}

// Written directly: a document's lines make hundreds of rows, which a JSON document object
// would build value by value first.
QVariant rowList(const QList<QStringList>& rows)
{
    qsizetype size = 2;
    for (const QStringList& r : rows)
        for (const QString& c : r) size += c.size() + 3;
    QString out;
    out.reserve(size + 3 * rows.size());
    out += u'[';
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i) out += u',';
        out += u'[';
        const QStringList& r = rows[i];
        for (qsizetype j = 0; j < r.size(); ++j) {
            if (j) out += u',';
            appendJsonString(out, r[j]);
        }
        out += u']';
    }
    out += u']';
    return out;
}

QVariant valueList(const QStringList& values)
{
    QString out;
    out += u'[';
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i) out += u',';
        appendJsonString(out, values[i]);
    }
    out += u']';
    return out;
}

QString rowListTable(const QString& param, int columns)
{
    QStringList cols;
    if (engine() == Engine::PostgreSQL) {
        for (int i = 0; i < columns; ++i) cols << QStringLiteral("e ->> %1 c%1").arg(i);
        return "(select " + cols.join(", ") + ", i - 1 n from json_array_elements(cast(" + param
            + " as json)) with ordinality x(e, i))";
    }
    for (int i = 0; i < columns; ++i) cols << QStringLiteral("json_extract(value, '$[%1]') c%1").arg(i);
    return "(select " + cols.join(", ") + ", key n from json_each(" + param + "))";
}

QString listCode(const QString& expr) { return dialect::asCaseless(expr); }

QString listDate(const QString& expr)
{
    return engine() == Engine::PostgreSQL ? "CAST(nullif(" + expr + ", '') AS date)" : "nullif(" + expr + ", '')";
}

} // namespace db
