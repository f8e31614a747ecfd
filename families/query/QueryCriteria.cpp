#include "families/query/QueryCriteria.h"
#include "core/DeptPicker.h"
#include "core/DocServices.h"
#include "core/powerCK.h"
#include "core/Session.h"
#include "platform/db/Db.h"
#include "platform/db/Like.h"

namespace query {

namespace {

// The name of a code in a fixed table; the code is bound.
QString lookUp(const char* sql, const QString& code)
{
    const QString c = code.trimmed();
    if (c.isEmpty()) return {};
    return db::text(db::scalar(QString::fromLatin1(sql), {{"c", c}}));
}

// A line table only from the fixed list of document tables.
QString checkedLineTable(const QString& lineTable)
{
    for (const core::DocTables& t : core::documentTables())
        if (t.lines.compare(lineTable.trimmed(), Qt::CaseInsensitive) == 0) return t.lines;
    throw std::invalid_argument("not the line table of a goods document: " + lineTable.toStdString());
}

QString checkedHeadTable(const QString& headTable)
{
    for (const core::DocTables& t : core::documentTables())
        if (t.head.compare(headTable.trimmed(), Qt::CaseInsensitive) == 0) return t.head;
    throw std::invalid_argument("not the header table of a goods document: " + headTable.toStdString());
}

std::optional<core::Picked> codeOnly(const std::optional<QString>& code)
{
    if (!code || code->trimmed().isEmpty()) return std::nullopt;
    return core::Picked{.code = code->trimmed()};
}

} // namespace

QList<Criterion> documentHeadCriteria(const QString& orderDateLabel, int daysBack)
{
    return {{.kind = Kind::Text, .label = QStringLiteral("流 水 号："), .box = "Edt_lsh", .column = "a.lsh",
             .enterSearches = true},
            {.kind = Kind::States, .label = QStringLiteral("状态"), .box = "ckb1", .box2 = "ckb2", .column = "a.flag"},
            {.kind = Kind::Dates, .label = QStringLiteral("制单日期："), .box = "DTPmandate", .box2 = "DTPmandate2",
             .column = "a.mandate"},
            {.kind = Kind::Dates, .label = QStringLiteral("审核时间："), .box = "DTPcheckDate", .box2 = "DTPcheckDate2",
             .column = "a.checkdate", .page = 1},
            {.kind = Kind::Dates, .label = orderDateLabel, .box = "DTPorderdate", .box2 = "DTPorderDate2",
             .column = "a.orderdate", .daysBack = daysBack},
            {.kind = Kind::Operator, .label = QStringLiteral("录 入 人："), .box = "Edtman", .box2 = "Edtman_name",
             .column = "a.man"},
            {.kind = Kind::Operator, .label = QStringLiteral("审 核 人："), .box = "Edtcheckman",
             .box2 = "Edtcheckman_name", .column = "a.checkman", .page = 1}};
}

QList<Criterion> documentGoodsCriteria()
{
    return {{.kind = Kind::LineGoods, .label = QStringLiteral("商品编号："), .box = "EdtMatno", .column = "Matno",
             .enterSearches = true},
            {.kind = Kind::LineText, .label = QStringLiteral("商品名称："), .box = "EdtMatName", .column = "Matname",
             .enterSearches = true},
            {.kind = Kind::LineText, .label = QStringLiteral("规    格："), .box = "EdtGG", .column = "GG",
             .enterSearches = true},
            {.kind = Kind::LineText, .label = QStringLiteral("颜    色："), .box = "Edtcolorid", .column = "Colorid",
             .hidden = true, .enterSearches = true}};
}

SqlFragment fragment(const Criterion& c, const Value& v, const QString& lineTable)
{
    if (c.column.isEmpty() || c.hidden) return {};
    const QString column = sqlident::checked(c.column);
    Where w;
    switch (c.kind) {
    case Kind::Dates:
        if (c.minutes) w.fromMinute(column, v.fromTime).toMinute(column, v.toTime);
        else w.fromDay(column, v.from).toDay(column, v.to);
        break;
    case Kind::States:
        // One box alone filters; both or neither list every state.
        if (v.on != v.off) w.equal(column, v.on ? QStringLiteral("1") : QStringLiteral("0"));
        break;
    case Kind::Contains:
        w.contains(column, v.text);
        break;
    case Kind::LineGoods:
    case Kind::LineText: {
        const QString t = v.text.trimmed();
        if (t.isEmpty()) break;
        const QString key = SqlFragment::unique("ln");
        w.add(SqlFragment("exists (select 1 from " + checkedLineTable(lineTable) + " b where b.lsh = a.lsh and b."
                              + column + " = :" + key + ")",
                          {{key, t}}));
        break;
    }
    case Kind::Codes:
        if (!v.codes.isEmpty()) w.in(column, v.codes);
        break;
    default:
        w.equal(column, v.text);
        break;
    }
    return w.fragment();
}

QString nameOf(const Criterion& c, const QString& code)
{
    if (c.name) return code.trimmed().isEmpty() ? QString() : c.name(code);
    switch (c.kind) {
    case Kind::Operator:
        return lookUp("select Emp_name from dict_employee where Emp_code = :c", code);
    case Kind::Employee:
        return lookUp("select Emp_name from baseemployee where Emp_code = :c and static = '0'", code);
    case Kind::Store:
        return lookUp("select storename from basestore where storeno = :c", code);
    case Kind::Dept:
        return lookUp("select Dept_Name from baseDept where Dept_no = :c", code);
    case Kind::Supplier:
        return lookUp("select SupplierName from baseSupplier where SupplierNo = :c", code);
    default:
        return {};
    }
}

std::optional<core::Picked> pickFor(const Criterion& c, QWidget* parent)
{
    if (c.pick) return c.pick(parent);
    switch (c.kind) {
    case Kind::Operator:
        return core::pick(core::EmployeePick{}, parent);
    case Kind::Employee:
        return core::pick(core::EmployeePick{.key = core::EmployeePick::Key::EmployeeCode}, parent);
    case Kind::Store:
        return core::pick(core::StorePick{}, parent);
    case Kind::Dept:
        return codeOnly(core::pickDept({.treeDepth = 3}, parent));
    case Kind::Supplier:
        return core::pick(core::SupplierPick{}, parent);
    case Kind::LineGoods:
        return core::pick(core::GoodsPick{}, parent);
    default:
        return std::nullopt;
    }
}

Where& Where::compare(const QString& column, const QString& op, const QVariant& value)
{
    const QString name = SqlFragment::unique("q");
    m_where &= SqlFragment(column + " " + op + " :" + name, {{name, value}});
    return *this;
}

Where& Where::equal(const QString& column, const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? *this : compare(column, "=", t);
}

Where& Where::contains(const QString& column, const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return *this;
    // The typed % and _ are characters to find, not wildcards.
    const QString name = SqlFragment::unique("q");
    m_where &= SqlFragment(column + " like :" + name + db::likeEscape(), {{name, "%" + db::likeLiteral(t) + "%"}});
    return *this;
}

Where& Where::fromDay(const QString& column, const QDate& day)
{
    return day.isValid() ? compare("date(" + column + ")", ">=", day.toString("yyyy-MM-dd")) : *this;
}

Where& Where::toDay(const QString& column, const QDate& day)
{
    return day.isValid() ? compare("date(" + column + ")", "<=", day.toString("yyyy-MM-dd")) : *this;
}

namespace {
QDateTime wholeMinute(const QDateTime& t) { return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute())); }
}

Where& Where::fromMinute(const QString& column, const QDateTime& t)
{
    return t.isValid() ? compare(column, ">=", db::dateTimeText(wholeMinute(t))) : *this;
}

Where& Where::toMinute(const QString& column, const QDateTime& t)
{
    return t.isValid() ? compare(column, "<", db::dateTimeText(wholeMinute(t).addSecs(60))) : *this;
}

Where& Where::in(const QString& column, const QStringList& values)
{
    m_where &= SqlFragment::inList(column, values);
    return *this;
}

Where& Where::add(const SqlFragment& f)
{
    m_where &= f;
    return *this;
}

db::Stmt headsStatement(const QString& headTable, const QString& select, const SqlFragment& where)
{
    return {.sql = "select " + select + " from " + checkedHeadTable(headTable) + " a where a.ord > 0" + where.andClause()
                + " order by a.ord desc",
            .params = where.params};
}

db::Stmt linesStatement(const QString& lineTable, const QString& lsh, const QString& computed)
{
    const QString extra = computed.trimmed().isEmpty() ? QString() : ", " + computed.trimmed();
    return {.sql = "select *" + extra + " from " + checkedLineTable(lineTable) + " where lsh = :lsh order by ord",
            .params = {{"lsh", lsh.trimmed()}}};
}

SqlFragment makerScope(const QString& rightsId, const QString& column)
{
    const QString me = core::session().CurrUser.Emp_Code;
    if (me.compare(QLatin1String("Admin"), Qt::CaseInsensitive) == 0 || CheckPower(me, rightsId, "AQueryNo")) return {};
    const QString key = SqlFragment::unique("scope");
    return SqlFragment(sqlident::checked(column) + " = :" + key, {{key, me}});
}

}
