#include "core/Codes.h"
#include "platform/db/Db.h"
#include "core/UMyUtils.h"

bool AutoNewIdEx(const QString& table, const QString& column, QString& code, const Filter& filter)
{
    QString id = code.trimmed();
    if (id.isEmpty() && proc::isKnownColumn(table, column))
        id = proc::LastCode(proc::columnCodes(table, column, filter));
    if (proc::p_AutoNewId(table, column, id, filter) != 1)
        throw EMyUtilsError(QStringLiteral("自动生成编码失败"));
    code = id.trimmed();
    return true;
}

bool AutoNewId(const QString& table, const QString& column, QString& code)
{
    return AutoNewIdEx(table, column, code, {});
}

bool GetSerialNumber(const QString& prefix, const QString& shopId, QString& number, int length)
{
    QString out = number;
    switch (proc::p_GetSerialNumber(prefix, shopId, out, length == 0 ? core::session().SysSet.SerialLen : length)) {
    case 1:
        number = out.trimmed();
        return true;
    case -1: throw EMyUtilsError(QStringLiteral("输入的参数不合法"));
    case -2: throw EMyUtilsError(QStringLiteral("参数所在dict_Parameter表不合法"));
    default: return false;
    }
}

int GetKeyId(const QString& table, const QString& column, const TquObj& obj)
{
    if (!obj.connection().isValid() || !obj.connection().isOpen()) throw EquObjError(QStringLiteral(" 类实例化时 \"缺少\" 已开通的数据库连接路径 !"));
    QString missing;
    if (!proc::isKnownTable(table)) missing += QStringLiteral("缺少表名 ") + table + QStringLiteral(" !\n");
    if (!proc::isKnownColumn(table, column)) missing += QStringLiteral("缺少字段 ") + column + QStringLiteral(" !\n");
    if (!missing.isEmpty()) throw EquObjError(missing);
    const int key = proc::P_GetKeyId(table, column);
    if (key <= 0) throw EquObjError(QStringLiteral("自动获取自增id失败"));
    return key;
}

QString ProposeNextCode(const QString& table, const QString& column, const QString& series, const QString& firstCode,
                        const Filter& filter, ProposeAfter after)
{
    // columnCodes refuses names outside the schema before any name reaches the SQL below.
    const QStringList codes = proc::columnCodes(table, column, filter);
    const QString prefix = series.trimmed();
    const QString last = after == ProposeAfter::Greatest
                             ? db::text(db::scalar("SELECT " + column.trimmed() + " FROM " + table.trimmed()
                                                       + " WHERE 1=1" + filter.sql + " ORDER BY " + column.trimmed()
                                                       + " DESC LIMIT 1",
                                                   filter.params))
                             : proc::LastCode(codes, prefix.isEmpty() ? QString() : prefix);
    if (last.isEmpty()) {
        const QString first = prefix + firstCode;
        for (const QString& c : codes)
            if (c.compare(first, Qt::CaseInsensitive) == 0) return proc::nextFreeCode(codes, first);
        return first;
    }
    return proc::nextFreeCode(codes, last);
}
