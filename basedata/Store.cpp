/*
 * Maintains the warehouses in basestore: it checks and saves a row, deletes it and lists rows for
 * the window and the chooser. checkSave has to run before save, because it trims the row and puts
 * its code in upper case in place, and saveStatements binds the row as it finds it. Changes and
 * deletions carry a log entry in the same transaction, while a new warehouse is saved without one.
 */
#include "basedata/Store.h"
#include "platform/db/Like.h"
#include "families/codetable/CodeTable.h"
#include "families/record/CategoryRecord.h"
#include "core/Codes.h"
#include "core/OperLog.h"

using core::EditState;
using core::Refusal;
using codetable::dbErrorText;
using codetable::notNull;

namespace basedata::store {

namespace {
const QString kCaption = QStringLiteral("仓库维护");
const QString kCodeTaken = QStringLiteral("仓库编号重复，不能存盘！");
}

QString typeName(const QString& lb) { return catrecord::categoryName("basestorelb", lb); }

// Cleans the row first so that the empty checks and the duplicate search see the values that will
// be stored. A type for which typeName finds no name is refused.
std::optional<Refusal> checkSave(EditState state, Row& row)
{
    for (QString* s : {&row.StoreNo, &row.StoreName, &row.Manager, &row.Lb, &row.Address, &row.Remark}) *s = s->trimmed();
    row.StoreNo = row.StoreNo.toUpper();
    if (row.StoreNo.isEmpty()) return Refusal{.message = QStringLiteral("仓库编号为空，不能存盘！"), .field = Code};
    if (row.StoreName.isEmpty()) return Refusal{.message = QStringLiteral("仓库名称为空，不能存盘！"), .field = Name};
    if (typeName(row.Lb).isEmpty()) return Refusal{.message = QStringLiteral("仓库类型错误，不能存盘！"), .field = Type};
    // Only a quick test ahead of the insert; another user can still take the code before it runs,
    // and saveError hands the same message to dbErrorText for a failed save.
    if (state == EditState::Insert && db::exists("select 1 from basestore where storeno = :c", {{"c", row.StoreNo}}))
        return Refusal{.message = kCodeTaken, .field = Code};
    return std::nullopt;
}

QList<db::Stmt> saveStatements(EditState state, const Row& row)
{
    // A closing date that is not valid is bound as empty text.
    db::Params p{{"no", row.StoreNo},
                 {"name", row.StoreName},
                 {"addr", notNull(row.Address)},
                 {"man", notNull(row.Manager)},
                 {"lb", row.Lb},
                 {"cl", row.cldate.isValid() ? db::dateText(row.cldate) : QStringLiteral("")},
                 {"st", row.static_},
                 {"flag", row.flag},
                 {"remark", notNull(row.Remark)}};
    // crdate is bound for the insert alone; the update has no :cr and leaves the stored creation
    // date untouched. StoreNo only selects the row in the update, so a code cannot be changed
    // there.
    if (state == EditState::Insert) {
        p.insert("cr", row.crdate);
        return {{"insert into basestore(StoreNo,StoreName,Address,Manager,Lb,cldate,static,flag,crdate,Remark) "
                 "values(:no,:name,:addr,:man,:lb,:cl,:st,:flag,:cr,:remark)",
                 p}};
    }
    return {operlog::record(QStringLiteral("修改"), kCaption, row.StoreNo),
            db::affectingRow({"update basestore set StoreName=:name, Address=:addr, Manager=:man, Lb=:lb, cldate=:cl, "
                              "static=:st, flag=:flag, Remark=:remark where StoreNo=:no",
                              p})};
}

void save(EditState state, const Row& row) { db::runInTransaction(saveStatements(state, row)); }

QString saveError(const db::DbError& e) { return dbErrorText(e, kCodeTaken); }

// One use found anywhere is enough to refuse. The test is separate from remove, so the caller has
// to ask it first.
std::optional<Refusal> checkDelete(const QString& code)
{
    if (!inuse::usedIn(inuse::Kind::Store, code).isEmpty())
        return Refusal{.message = QStringLiteral("  有相关记录存在，不能删除!  ")};
    return std::nullopt;
}

QList<db::Stmt> deleteStatements(const QString& code)
{
    return {operlog::record(QStringLiteral("删除"), kCaption, code),
            db::affectingRow({"delete from basestore where StoreNo = :c", {{"c", code.trimmed()}}})};
}

void remove(const QString& code) { db::runInTransaction(deleteStatements(code)); }

QString proposeCode() { return ProposeNextCode("basestore", "StoreNo"); }

db::Stmt listStatement(const QString& lb) { return catrecord::listStatement("basestore", lb); }

db::Stmt chooserStatement(const QString& code, const QString& name, const QString& chooseMode,
                          const QString& inputMode, const std::optional<QString>& type)
{
    db::Stmt s{"select storeno,storename from basestore where storeno like :code" + db::likeEscape()
                   + " and storename like :name" + db::likeEscape(),
               {{"code", "%" + db::likeLiteral(code.trimmed()) + "%"}, {"name", "%" + db::likeLiteral(name.trimmed()) + "%"}}};
    // No type leaves the condition out, whereas a type that is present but empty still restricts
    // the list to rows with that lb.
    if (type) {
        s.sql += " and lb = :lb";
        s.params.insert("lb", notNull(*type));
    }
    // These words are compared with regard to case: "ck" adds a condition on flag, "CK" adds none
    // and lists both kinds.
    if (chooseMode == QLatin1String("ck")) s.sql += " and flag='1'";
    else if (chooseMode == QLatin1String("mat")) s.sql += " and flag='2'";
    if (inputMode == QLatin1String("Input")) s.sql += " and static='0'";
    return s;
}

}
