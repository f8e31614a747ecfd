#include "core/PayMethods.h"
#include "platform/db/Db.h"
#include <QSqlRecord>

namespace core {

QList<QStringList> payMethodRows()
{
    QList<QStringList> rows;
    for (const QSqlRecord& r : db::records("select CodeNo, CodeName from baseJies order by CodeNo"))
        rows << QStringList{db::text(r.value(0)), db::text(r.value(1))};
    return rows;
}

std::optional<PayMethod> payMethod(const QString& code)
{
    if (code.trimmed().isEmpty()) return std::nullopt;
    const QList<QSqlRecord> r =
        db::records("select CodeNo, CodeName, Bank, BankCard from baseJies where CodeNo = :c", {{"c", code.trimmed()}});
    if (r.isEmpty()) return std::nullopt;
    return PayMethod{.code = db::text(r[0].value(0)), .name = db::text(r[0].value(1)), .bank = db::text(r[0].value(2)),
                     .bankCard = db::text(r[0].value(3))};
}

QString payMethodName(const QString& code)
{
    const std::optional<PayMethod> m = payMethod(code);
    return m ? m->name : QString();
}

const QString& cashMethodName()
{
    static const QString name = QStringLiteral("现金");
    return name;
}

QString paidInCash(const QString& codeColumn, const QString& nameColumn)
{
    const QString code = "coalesce(" + codeColumn + ", '')", name = "coalesce(" + nameColumn + ", '')";
    return "(" + code + " = '' and " + name + " = '' or exists(select 1 from baseJies j where j.IsCash = '1' and (j.CodeNo = "
         + code + " or " + code + " = '' and j.CodeName = " + name + ")))";
}

}
