#include "platform/db/RowList.h"
#include "platform/db/Db.h"
#include <QJsonArray>
#include <QJsonDocument>

namespace db {

QVariant rowList(const QList<QStringList>& rows)
{
    QJsonArray all;
    for (const QStringList& r : rows) all.append(QJsonArray::fromStringList(r));
    return QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Compact));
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
