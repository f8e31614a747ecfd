#include "basedata/Supplier.h"
#include "platform/db/Like.h"
#include "families/codetable/CodeTable.h"
#include "families/record/CategoryRecord.h"
#include "core/InUse.h"
#include "core/Codes.h"
#include "core/OperLog.h"

using core::EditState;
using core::Refusal;
using codetable::dbErrorText;

namespace basedata::supplier {

namespace {
const QString kCaption = QStringLiteral("供应商维护");
const QString kCodeTaken = QStringLiteral("供应商编号重复，不能存盘！");
}

QString categoryName(const QString& lb) { return catrecord::categoryName("baseSupplierLb", lb); }

std::optional<Refusal> checkSave(EditState state, Row& row)
{
    for (QString* s : {&row.SupplierNo, &row.SupplierName, &row.Manager, &row.Lb, &row.Tel, &row.Fax, &row.ZipCode,
                       &row.KaifuHang, &row.ZhangHao, &row.Address, &row.Remark})
        *s = s->trimmed();
    row.SupplierNo = row.SupplierNo.toUpper();
    if (row.SupplierNo.isEmpty()) return Refusal{.message = QStringLiteral("供应商编号为空，不能存盘！"), .field = Code};
    if (row.SupplierName.isEmpty()) return Refusal{.message = QStringLiteral("供应商名称为空，不能存盘！"), .field = Name};
    if (categoryName(row.Lb).isEmpty()) return Refusal{.message = QStringLiteral("供应商类型为空，不能存盘！"), .field = Category};
    if (state == EditState::Insert
        && db::exists("select 1 from baseSupplier where SupplierNo = :c", {{"c", row.SupplierNo}}))
        return Refusal{.message = kCodeTaken, .field = Code};
    return std::nullopt;
}

QList<db::Stmt> saveStatements(EditState state, const Row& row)
{
    const db::Params p{{"no", row.SupplierNo}, {"name", row.SupplierName}, {"man", row.Manager},
                       {"cl", row.cldate.isValid() ? db::dateText(row.cldate) : QString()},
                       {"lb", row.Lb}, {"tel", row.Tel}, {"fax", row.Fax}, {"zip", row.ZipCode},
                       {"bank", row.KaifuHang}, {"acct", row.ZhangHao}, {"addr", row.Address},
                       {"remark", row.Remark}, {"st", row.static_}, {"cr", row.crdate}};
    if (state == EditState::Insert)
        return {{"insert into baseSupplier(SupplierNo,SupplierName,Manager,cldate,Lb,Tel,Fax,ZipCode,KaifuHang,"
                 "ZhangHao,Address,Remark,static,crdate,discount) "
                 "values(:no,:name,:man,:cl,:lb,:tel,:fax,:zip,:bank,:acct,:addr,:remark,:st,:cr,1)",
                 p}};
    return {operlog::record(QStringLiteral("修改"), kCaption, row.SupplierNo),
            db::affectingRow(
                {"update baseSupplier set SupplierName=:name, Manager=:man, cldate=:cl, Lb=:lb, Tel=:tel, Fax=:fax, "
                 "ZipCode=:zip, KaifuHang=:bank, ZhangHao=:acct, Address=:addr, Remark=:remark, static=:st, "
                 "discount=COALESCE(discount, 1) where SupplierNo=:no",
                 p})};
}

void save(EditState state, const Row& row) { db::runInTransaction(saveStatements(state, row)); }

QString saveError(const db::DbError& e) { return dbErrorText(e, kCodeTaken); }

std::optional<Refusal> checkDelete(const QString& code)
{
    QString bRet;
    proc::p_delSupplier(code.trimmed(), bRet);
    if (bRet == QLatin1String("1")) return Refusal{.message = QStringLiteral("该记录已生效，无法删除！")};
    return std::nullopt;
}

void remove(const QString& code)
{
    db::runInTransaction({operlog::record(QStringLiteral("删除"), kCaption, code),
                          db::affectingRow({"delete from baseSupplier where SupplierNo = :c", {{"c", code.trimmed()}}})});
}

QString proposeCode()
{
    return ProposeNextCode("baseSupplier", "SupplierNo", {}, QStringLiteral("0001"), {}, ProposeAfter::Greatest);
}

db::Stmt listStatement(const QString& lb) { return catrecord::listStatement("baseSupplier", lb); }

db::Stmt chooserStatement(const QString& code, const QString& name, const std::optional<QString>& category)
{
    db::Stmt s{"select supplierno,suppliername from basesupplier where static='0' and supplierno like :code" +
                   db::likeEscape() + " and suppliername like :name" + db::likeEscape(),
               {{"code", "%" + db::likeLiteral(code.trimmed()) + "%"}, {"name", "%" + db::likeLiteral(name.trimmed()) + "%"}}};
    if (category) {
        // The root lists the suppliers without a category.
        s.sql += category->isEmpty() ? " and (lb = '' or lb is null)" : " and lb = :lb";
        if (!category->isEmpty()) s.params.insert("lb", *category);
    }
    s.sql += " order by supplierno";
    return s;
}

}
