#include "platform/db/RowList.h"
#include "platform/db/FixedText.h"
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
    RowListText out(rows.size(), rows.isEmpty() ? 0 : int(rows.first().size()));
    for (const QStringList& r : rows) {
        out.row();
        for (const QString& c : r) out.text(c);
    }
    return out.value();
}

RowListText::RowListText(qsizetype rows, int columns)
{
    m_out.reserve(2 + rows * (3 + qsizetype(columns) * 12));
    m_out += u'[';
}

RowListText& RowListText::row()
{
    if (m_rowOpen) m_out += u"],[";
    else m_out += u'[';
    m_rowOpen = true;
    m_valueAfter = false;
    return *this;
}

RowListText& RowListText::text(const QString& value)
{
    if (m_valueAfter) m_out += u',';
    m_valueAfter = true;
    appendJsonString(m_out, value);
    return *this;
}

RowListText& RowListText::figure(Fixed value)
{
    // A number, not a text: the list's reader takes it as one without parsing a text again.
    if (m_valueAfter) m_out += u',';
    m_valueAfter = true;
    appendFixed(m_out, value);
    return *this;
}

RowListText& RowListText::integer(qint64 value)
{
    if (m_valueAfter) m_out += u',';
    m_valueAfter = true;
    m_out += QString::number(value);
    return *this;
}

QVariant RowListText::value()
{
    m_out += m_rowOpen ? u"]]" : u"]";
    m_rowOpen = false;
    return m_out;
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
    if (columns > 16) throw DbError(DbError::Other, QStringLiteral("一个列表最多16列"));
    // Read once into a table of our own (registerRowList): json_extract parses a row's text again
    // for every column it takes.
    for (int i = 0; i < columns; ++i) cols << QStringLiteral("c%1").arg(i);
    return "(select " + cols.join(", ") + (columns ? ", " : "") + "n from qr_rows(" + param + "))";
}

QString rowListByKey(const QString& param, int columns, const QString& key)
{
    QString sql = rowListTable(param, columns) + " v where " + key + " = cast(v.c0 as bigint)";
    if (engine() == Engine::PostgreSQL)
        sql += " and " + key + " = any(array(select cast(e ->> 0 as bigint) from json_array_elements(cast(" + param
            + " as json)) e))";
    return sql;
}

QString listCode(const QString& expr) { return dialect::asCaseless(expr); }

QSet<QString> codesWhere(const QStringList& codes, const QString& condition, QVariantMap params, bool keep)
{
    QSet<QString> found;
    if (codes.isEmpty()) return found;
    QList<QStringList> rows;
    rows.reserve(codes.size());
    for (const QString& c : codes) rows << QStringList{c};
    params.insert(QStringLiteral("codes"), rowList(rows));
    const QString sql = "SELECT v.c0 FROM " + rowListTable(QStringLiteral(":codes"), 1) + " v WHERE " + condition;
    Rows q = keep ? kept(sql).exec(params) : exec(sql, params);
    while (q.next()) found.insert(q.value(0).toString());
    q.finish();
    return found;
}

QString listDate(const QString& expr)
{
    return engine() == Engine::PostgreSQL ? "CAST(nullif(" + expr + ", '') AS date)" : "nullif(" + expr + ", '')";
}

} // namespace db
