/*
 * Searches the maker column of the document tables for an operator's code, and builds the
 * statement that carries an employee's new name into his account. The search queries at once; the
 * rename is only returned, for the caller to run.
 */
#include "db/procedures/Operators.h"
#include "db/procedures/Numbering.h"
#include "platform/db/Db.h"

namespace proc {

void p_delOperater(const QString& empCode, QString& bRet)
{
    // The records that carry their maker's code; a table the schema does not have (yet) is
    // skipped, so the list can name every document family.
    static const char* const makers[] = {
        "Mat_Sqmt",  "Mat_CGmt",  "Mat_RKmt",  "Mat_THmt",      "mat_xchumt",      "Mat_Xthmt",
        "Mat_YKmt",  "Mat_SYmt",  "Mat_PDmt",  "Mat_LLmt",      "Mat_TLmt",        "Mat_jzmt",
        "sup_imoney", "cust_imoney", "cust_imoney_Gz", "basecounter_zzd", "Vip_CZ", "Vip_JZMt",
        "LP_RKmt",   "LP_FFmt",   "LP_HSmt"};
    const QString code = empCode.trimmed();
    // Stands when no table matches, skipped ones included; the first match ends the search with
    // "1".
    bRet = QStringLiteral("0");
    for (const char* t : makers) {
        const QString table = QString::fromLatin1(t);
        if (!isKnownColumn(table, "man")) continue;
        if (db::exists("select 1 from " + table + " where man = :emp", {{"emp", code}})) {
            bRet = QStringLiteral("1");
            return;
        }
    }
}

}

namespace proc {

db::Stmt operatorRenamed(const QString& empCode, const QString& name)
{
    const db::Params p{{"name", name}, {"code", empCode}};
    if (db::engine() == db::Engine::PostgreSQL) return {"select qr_emp_rename(:code, :name)", p};
    // A null counterno needs its own test, as = '' is not true for null.
    return {"update Dict_Employee set Emp_Name = :name where Emp_Code = :code and (counterno = '' or counterno is null)", p};
}

}
