#include "hr/Employee.h"
#include "core/OperLog.h"
#include "core/Session.h"
#include "core/SqlFragment.h"
#include "db/procedures/Numbering.h"
#include "db/procedures/Operators.h"
#include "db/schema/Schema.h"
#include "platform/ui/DateEntry.h"
#include "platform/ui/TypedLines.h"
#include "platform/ui/TypedText.h"
#include <QDate>

namespace hr::emp {

const QStringList& cardColumns()
{
    static const QStringList c{"gh",      "Emp_code", "Emp_name", "Cardid", "sex",    "Dept_no", "zc",   "zw",
                               "rzDate",  "zf",       "htnum",    "ht",     "htbdate", "htedate", "zt",   "bankhao",
                               "xueli",   "birthday", "tel",      "remark", "minzu",  "height",  "weight", "tjr",
                               "qq",      "address",  "htel",     "haddress", "lljj", "photo"};
    return c;
}

bool isDateColumn(const QString& column)
{
    static const QStringList dates{"rzDate", "htbdate", "htedate", "birthday"};
    return dates.contains(column, Qt::CaseInsensitive);
}

namespace {

QString dateValue(const QVariant& v)
{
    const QDate d = db::toDate(v);
    return d.isValid() ? d.toString("yyyy-MM-dd") : db::text(v);
}

// The bound value of a card column: NULL for an empty date or number.
QVariant bound(const QString& column, const QString& text)
{
    const QString t = text.trimmed();
    if (isDateColumn(column)) return t.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(t);
    if (column.compare("htnum", Qt::CaseInsensitive) == 0) {
        const std::optional<int> n = ui::wholeNumber(t);
        return n ? QVariant(*n) : QVariant(QMetaType(QMetaType::Int));
    }
    return t;
}

}

Card load(const QString& ord)
{
    Card c;
    if (ord.trimmed().isEmpty()) return c;
    bool ok = false;
    const qint64 key = ord.trimmed().toLongLong(&ok);
    if (!ok) return c;
    const QList<QSqlRecord> rows = db::records("select * from BaseEmployee where ord = :o", {{"o", key}});
    if (rows.isEmpty()) return c;
    const QSqlRecord& r = rows.first();
    for (const QString& col : cardColumns() + QStringList{"ord", "mandate", "static", "man", "man_na"}) {
        const QVariant v = r.value(col);
        c.insert(col, isDateColumn(col) || col == "mandate" ? dateValue(v) : db::text(v));
    }
    if (c.value("mandate") == "1900-01-01") c["mandate"].clear();
    return c;
}

QString ordOfCode(const QString& code)
{
    return db::text(db::scalar("select ord from BaseEmployee where Emp_code = :c", {{"c", code.trimmed()}}));
}

QString lastOrd() { return db::text(db::scalar("select ord from BaseEmployee order by ord desc limit 1")); }

const RecordDesc& recordDesc(Records r)
{
    static const QList<RecordDesc> all{
        {.table = "baseEmployee_edu", .columns = {"byschool", "bykx", "bydate"}},
        {.table = "baseEmployee_work", .columns = {"workname", "drwork", "zw", "num", "lzdate", "lzy"}},
        {.table = "baseEmployee_Home", .columns = {"qxname", "ch", "birthday", "address", "tel"}},
        {.table = "baseEmployee_zj", .columns = {"zj", "zjname", "Edate", "remark"}},
    };
    return all[int(r)];
}

QList<RecordRow> loadRecords(Records r, const QString& code)
{
    QList<RecordRow> out;
    if (code.trimmed().isEmpty()) return out;
    const RecordDesc& d = recordDesc(r);
    db::Rows q = db::exec("select ord, " + d.columns.join(',') + " from " + d.table + " where code = :c order by ord",
                           {{"c", code.trimmed()}});
    while (q.next()) {
        RecordRow row{.ord = db::text(q.value(0))};
        for (int i = 0; i < d.columns.size(); ++i)
            row.cells << (d.columns[i] == "Edate" ? dateValue(q.value(i + 1)) : db::text(q.value(i + 1)));
        out << row;
    }
    return out;
}

QList<db::Stmt> recordStatements(Records r, const QString& code, const QList<RecordRow>& rows)
{
    const RecordDesc& d = recordDesc(r);
    QList<db::Stmt> out;
    QStringList sets, marks;
    for (int i = 0; i < d.columns.size(); ++i) {
        sets << d.columns[i] + " = :v" + QString::number(i);
        marks << ":v" + QString::number(i);
    }
    for (const RecordRow& row : rows) {
        const QString key = row.cells.value(0).trimmed(), ord = row.ord.trimmed();
        if (key.isEmpty() && ord.isEmpty()) continue;
        if (key.isEmpty()) {
            out << db::Stmt{"delete from " + d.table + " where ord = :ord and code = :code",
                            {{"ord", ord.toLongLong()}, {"code", code}}};
            continue;
        }
        db::Params p{{"code", code}};
        for (int i = 0; i < d.columns.size(); ++i) {
            const QString v = row.cells.value(i).trimmed();
            // An expiry date that is not given stays NULL: the column holds dates only.
            p.insert("v" + QString::number(i),
                     d.columns[i] == "Edate" && v.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(v));
        }
        if (ord.isEmpty()) {
            out << db::Stmt{"insert into " + d.table + "(code," + d.columns.join(',') + ") values(:code," + marks.join(',') + ")", p};
        } else {
            p.insert("ord", ord.toLongLong());
            out << db::affectingRow({"update " + d.table + " set " + sets.join(", ") + " where ord = :ord and code = :code", p});
        }
    }
    return out;
}

QString certificateName(const QString& code)
{
    if (code.trimmed().isEmpty()) return {};
    return db::text(db::scalar("select codename from v_zj where code = :c", {{"c", code.trimmed()}}));
}

QStringList branchCodes(const QString& dept)
{
    QStringList codes{dept.trimmed()};
    QStringList level{dept.trimmed()};
    for (int depth = 0; depth < 2 && !level.isEmpty(); ++depth) {
        const SqlFragment in = SqlFragment::inList("Parentid", level);
        QStringList next;
        db::Rows q = db::exec("select Dept_no from baseDept where " + in.sql + " order by Dept_no", in.params);
        while (q.next()) next << db::text(q.value(0));
        codes << next;
        level = next;
    }
    return codes;
}

db::Stmt listStatement(const QString& dept)
{
    const SqlFragment in = SqlFragment::inList("Dept_no", branchCodes(dept));
    return {"select ord, gh, Emp_code, Emp_name from BaseEmployee where static = '0' and " + in.sql + " order by ord",
            in.params};
}

QString proposeCode()
{
    const QString last = db::text(db::scalar("select Emp_code from BaseEmployee order by Emp_code desc limit 1"));
    return last.isEmpty() ? QStringLiteral("0001") : proc::NextCode(last);
}

QString departmentName(const QString& code)
{
    if (code.trimmed().isEmpty()) return {};
    return db::text(db::scalar("select Dept_Name from baseDept where Dept_no = :c", {{"c", code.trimmed()}}));
}

std::optional<core::Refusal> checkSave(core::EditState state, const Card& card, bool checkHireDate,
                                       const QString& registered)
{
    auto v = [&](const char* c) { return card.value(c).trimmed(); };
    if (v("gh").isEmpty()) return core::Refusal{.message = "工号为空，不能存盘！", .field = FGh};
    if (v("Emp_code").isEmpty()) return core::Refusal{.message = "员工编号为空，不能存盘！", .field = FCode};
    if (v("Emp_name").isEmpty()) return core::Refusal{.message = "员工名称为空，不能存盘！", .field = FName};
    // The account the name follows into takes no wider one, on either engine.
    if (v("Emp_name").size() > schema::kEmployeeNameWidth)
        return core::Refusal{.message = QStringLiteral("员工名称最多 %1 个字，不能存盘！").arg(schema::kEmployeeNameWidth),
                             .field = FName};
    if (departmentName(v("Dept_no")).isEmpty()) return core::Refusal{.message = "所属部门为空，不能存盘！", .field = FDept};
    if (!v("xueli").isEmpty()
        && !db::exists("select 1 from v_xueli where code = :c", {{"c", v("xueli")}}))
        return core::Refusal{.message = "该学历编号不存在，不能存盘！", .field = FBank};
    // The contract's end is its start and its months: months that take it beyond the dates a box
    // holds are a figure too large, never an end clamped to the last day.
    const QDate start = QDate::fromString(v("htbdate"), "yyyy-MM-dd");
    if (const std::optional<int> months = ui::wholeNumber(v("htnum")); start.isValid() && months) {
        const QDate end = start.addMonths(*months);
        if (!end.isValid() || end <= ui::datetyping::kNoDate || end > QDate(9999, 12, 31))
            return core::Refusal{.message = ui::tooLarge(v("htnum")), .field = FHtnum};
    }
    // A contract of fewer than no months would end before it begins.
    if (const std::optional<int> months = ui::wholeNumber(v("htnum")); months && *months < 0)
        return core::Refusal{.message = "合同期限不能小于0，不能存盘！", .field = FHtnum};
    if (state == core::EditState::Insert && checkHireDate) {
        const QDate hired = QDate::fromString(v("rzDate"), "yyyy-MM-dd");
        const QDate reg = QDate::fromString(registered.trimmed(), "yyyy-MM-dd");
        if (hired.isValid() && reg.isValid() && (hired > reg || hired.daysTo(reg) > 10))
            return core::Refusal{.message = "薪增员工的入职时间不能大于登记日期或小于登记日期10天以上", .field = FRzDate};
    }
    if (state == core::EditState::Insert
        && db::exists("select 1 from BaseEmployee where Emp_code = :c", {{"c", v("Emp_code")}}))
        return core::Refusal{.message = "员工编号重复，不能存盘！", .field = FCode};
    QString sql = "select 1 from BaseEmployee where gh = :gh and static = '0'";
    db::Params p{{"gh", v("gh")}};
    if (state == core::EditState::Edit) {
        sql += " and ord <> :ord";
        p.insert("ord", v("ord").toLongLong());
    }
    if (db::exists(sql, p)) return core::Refusal{.message = "工号重复，不能存盘！", .field = FGh};
    return std::nullopt;
}

SaveResult save(core::EditState state, const Card& card, const QList<QList<RecordRow>>& records, const Photo& photo)
{
    db::Transaction t;
    const TCurrUser& op = core::session().CurrUser;
    const QString code = card.value("Emp_code").trimmed();
    SaveResult result{.ord = card.value("ord").trimmed(), .photo = photo.name.trimmed()};
    if (!photo.jpeg.isEmpty() && result.photo.isEmpty()) result.photo = proc::Get_Code("TPSTOR").trimmed();

    db::Params p;
    QStringList marks, sets;
    for (int i = 0; i < cardColumns().size(); ++i) {
        const QString& col = cardColumns()[i];
        const QString key = "c" + QString::number(i);
        p.insert(key, col == "photo" ? QVariant(result.photo) : bound(col, card.value(col)));
        marks << ":" + key;
        sets << col + " = :" + key;
    }
    QList<db::Stmt> stmts;
    if (state == core::EditState::Insert) {
        p.insert("man", op.Emp_Code);
        p.insert("man_na", op.Emp_Name);
        result.ord = db::text(db::insertReturning(
            "insert into BaseEmployee(" + cardColumns().join(',') + ",mandate,static,man,man_na) values(" + marks.join(',')
                + ",getdate(),'0',:man,:man_na) returning ord",
            p));
    } else {
        p.insert("ord", result.ord.toLongLong());
        stmts << db::affectingRow({"update BaseEmployee set " + sets.join(", ") + " where ord = :ord", p})
              << operlog::record(QStringLiteral("修改"), QStringLiteral("员工维护"), code)
              << proc::operatorRenamed(code, card.value("Emp_name").trimmed());
        // An operator's department decides who may grant him rights: a desk's role may not
        // change it, so it is written only when it changes (refused at a desk, in words).
        const db::Params dept{{"dept", card.value("Dept_no").trimmed()}, {"code", code}};
        if (db::exists("select 1 from Dict_Employee where Emp_Code = :code and (counterno = '' or counterno is null) "
                       "and coalesce(Dept_No, '') <> :dept",
                       dept))
            stmts << db::Stmt{"update Dict_Employee set Dept_No = :dept where Emp_Code = :code "
                              "and (counterno = '' or counterno is null)",
                              dept};
    }
    if (!photo.jpeg.isEmpty())
        stmts << db::Stmt{"insert into BaseEmployee_photo(photo, pic, dt) values(:n, :pic, getdate()) "
                          "on conflict (photo) do update set pic = excluded.pic, dt = excluded.dt",
                          {{"n", result.photo}, {"pic", photo.jpeg}}};
    for (int r = 0; r < 4 && r < records.size(); ++r) stmts << recordStatements(Records(r), code, records[r]);
    db::runInTransaction(stmts);
    t.commit();
    return result;
}

QString saveError(const db::DbError& e)
{
    // A right the server keeps from a desk's role: its own words say which.
    if (e.nativeCode() == QLatin1String("42501")) return e.message();
    switch (e.kind()) {
    case db::DbError::ForeignKey: return QStringLiteral("  有相关记录存在，不能更改!  ");
    case db::DbError::Unique: return QStringLiteral("员工编号重复，不能存盘！");
    case db::DbError::RowGone: return e.message();
    default: return QStringLiteral("  数据存贮错误!  ");
    }
}

void p_delemployee(const QString& code, QString& bRet)
{
    bRet = db::exists("select 1 from dict_employee where Emp_Code = :c", {{"c", code.trimmed()}}) ? "1" : "0";
}

void remove(const QString& ord, const QString& code)
{
    const QString c = code.trimmed();
    QList<db::Stmt> stmts{db::affectingRow({"delete from BaseEmployee where ord = :ord", {{"ord", ord.trimmed().toLongLong()}}})};
    for (int r = 0; r < 4; ++r)
        stmts << db::Stmt{"delete from " + recordDesc(Records(r)).table + " where code = :c", {{"c", c}}};
    stmts << operlog::record(QStringLiteral("删除"), QStringLiteral("员工维护"), c);
    db::runInTransaction(stmts);
}

QByteArray photo(const QString& name)
{
    if (name.trimmed().isEmpty()) return {};
    return db::scalar("select pic from BaseEmployee_photo where photo = :n", {{"n", name.trimmed()}}).toByteArray();
}

}
