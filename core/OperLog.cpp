/*
 * Builds the insert for one operation-log row as SQL text with named values; nothing is executed
 * here, so the row exists only once the caller runs the returned statement.
 */
#include "core/OperLog.h"
#include "core/UMyUtils.h"

namespace operlog {

db::Stmt record(const QString& oper, const QString& formName, const QString& key)
{
    // The operator is read from the session when the statement is built, but getdate() is
    // evaluated when it runs.
    return {" insert into T_Operlog(Emp_code,Emp_name,Oper,Formname,dt,lsh) "
            "values(:emp,:empname,:oper,:form,getdate(),:lsh)",
            {{"emp", core::session().CurrUser.Emp_Code}, {"empname", core::session().CurrUser.Emp_Name}, {"oper", oper},
             {"form", formName}, {"lsh", key.trimmed()}}};
}

db::Stmt document(const QString& oper, const QString& formName, const QString& number, const QString& maker,
                  const QString& makeDate, const QString& docDate, const QString& makerName)
{
    // Blank or all-space text is bound as NULL; " 2024-01-05 " is bound as "2024-01-05".
    auto nullIfEmpty = [](const QString& s) { return s.trimmed().isEmpty() ? QVariant() : QVariant(s.trimmed()); };
    // Maker and number are only trimmed, never turned into NULL here, while a makerName left at
    // its default goes in as NULL.
    return {" insert into T_Operlog(Emp_code,Emp_name,Oper,Formname,dt,man,man_na,mandt,orderdate,lsh) "
            "values(:emp,:empname,:oper,:form,getdate(),:man,:manna,:mandt,:orderdate,:lsh)",
            {{"emp", core::session().CurrUser.Emp_Code}, {"empname", core::session().CurrUser.Emp_Name}, {"oper", oper}, {"form", formName},
             {"man", maker.trimmed()}, {"manna", nullIfEmpty(makerName)}, {"mandt", nullIfEmpty(makeDate)},
             {"orderdate", nullIfEmpty(docDate)}, {"lsh", number.trimmed()}}};
}

}
