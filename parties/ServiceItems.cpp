#include "parties/ServiceItems.h"
#include "platform/db/Like.h"
#include "families/codetable/CodeTable.h"
#include "core/Codes.h"
#include "core/InUse.h"
#include "core/OperLog.h"
#include "families/record/NumberCheck.h"
#include <QSqlRecord>

namespace parties::serviceitems {

using codetable::notNull;

namespace {

QString inUseText() { return QStringLiteral("该项目 在使用不能删除！"); }

QString shown(const QVariant& v) { return Fixed::fromVariant(v).format(QStringLiteral("0.##")); }

// A typed amount: empty or anything that is no number is 0.
QVariant amount(const QString& s)
{
    bool ok = false;
    const Fixed f = Fixed::fromString(s.trimmed(), &ok);
    return (ok ? f : Fixed()).toVariant();
}

QVariant key(const QVariant& ord)
{
    bool ok = false;
    const qlonglong k = db::text(ord).toLongLong(&ok);
    return ok ? QVariant(k) : QVariant();
}

QString flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

bool inUse(const QString& xmNo) { return !inuse::usedIn(inuse::Kind::ServiceItem, xmNo).isEmpty(); }

// The typed parts of code and name, anywhere in them.
SqlFragment codeAndName(const QString& code, const QString& name)
{
    SqlFragment f;
    if (!code.trimmed().isEmpty()) f &= SqlFragment("b.xm_no like :si_code" + db::likeEscape(), {{"si_code", "%" + db::likeLiteral(code.trimmed()) + "%"}});
    if (!name.trimmed().isEmpty())
        f &= SqlFragment("b.xm_name like :si_name" + db::likeEscape(), {{"si_name", "%" + db::likeLiteral(name.trimmed()) + "%"}});
    return f;
}

SqlFragment categoryIs(const std::optional<QString>& category)
{
    if (!category) return {};
    return SqlFragment("b.lb = :si_lb", {{"si_lb", category->trimmed()}});
}

}

QString caption() { return QStringLiteral("项目维护"); }

std::optional<Item> loadByOrd(const QVariant& ord)
{
    const QVariant k = key(ord);
    if (k.isNull()) return std::nullopt;
    const QList<QSqlRecord> rows = db::records(
        "select ord,xm_no,xm_name,lb,JF,dj,TFnum,Remark,Static,flag from xm_info where ord = :ord", {{"ord", k}});
    if (rows.isEmpty()) return std::nullopt;
    const QSqlRecord& r = rows.first();
    return Item{.ord = r.value("ord"),
                .xm_no = db::text(r.value("xm_no")),
                .xm_name = db::text(r.value("xm_name")),
                .lb = db::text(r.value("lb")),
                .dj = shown(r.value("dj")),
                .jf = shown(r.value("JF")),
                .tfnum = shown(r.value("TFnum")),
                .remark = db::text(r.value("Remark")),
                .stopped = db::text(r.value("Static")) == QLatin1String("1"),
                .fixedAsset = db::text(r.value("flag")) == QLatin1String("1")};
}

QString categoryName(const QString& lb)
{
    if (lb.trimmed().isEmpty()) return {};
    return db::text(db::scalar("select Lbname from XM_Lb where Lb = :lb", {{"lb", lb.trimmed()}}));
}

db::Stmt listStatement(const QString& lb)
{
    return {"select a.ord, a.xm_no, a.xm_name, b.Lbname as Lb_na, a.lb, a.JF, a.dj, a.TFnum, a.Remark, a.Static, "
            "case when a.Static = '1' then '√' else '' end as Static_na, a.flag "
            "from xm_info a join XM_Lb b on b.Lb = a.lb where a.lb = :lb order by a.ord",
            {{"lb", lb.trimmed()}}};
}

QString proposeCode()
{
    return ProposeNextCode("xm_info", "xm_no", {}, QStringLiteral("001"), {}, ProposeAfter::Greatest);
}

std::optional<Refusal> checkSave(EditState state, Item& item)
{
    for (QString* s : {&item.xm_no, &item.xm_name, &item.lb, &item.dj, &item.jf, &item.tfnum, &item.remark})
        *s = s->trimmed();
    if (item.xm_no.isEmpty()) return Refusal{.message = QStringLiteral("编码为空，不能存盘！"), .field = Code};
    if (item.xm_name.isEmpty()) return Refusal{.message = QStringLiteral("名称为空，不能存盘！"), .field = Name};
    if (categoryName(item.lb).isEmpty())
        return Refusal{.message = QStringLiteral("类别为空，不能存盘！"), .field = Category};
    for (const auto& [text, what] : {std::pair{&item.dj, QStringLiteral("标准额")}, {&item.jf, QStringLiteral("积分")},
                                     {&item.tfnum, QStringLiteral("数量")}})
        if (const QString r = recordcheck::numberRefusal(*text, what); !r.isEmpty())
            return Refusal{.message = r, .field = Amounts};
    for (QString* s : {&item.dj, &item.jf, &item.tfnum})
        if (s->isEmpty()) *s = QStringLiteral("0");
    if (state == EditState::Insert && db::exists("select 1 from xm_info where xm_no = :c", {{"c", item.xm_no}}))
        return Refusal{.message = QStringLiteral("编码重复，不能存盘！"), .field = Code};
    return std::nullopt;
}

QList<db::Stmt> saveStatements(EditState state, const Item& item)
{
    db::Params p{{"no", item.xm_no},       {"name", item.xm_name},          {"lb", item.lb},
                 {"dj", amount(item.dj)},  {"jf", amount(item.jf)},         {"tf", amount(item.tfnum)},
                 {"remark", notNull(item.remark)}, {"st", flag(item.stopped)}, {"flag", flag(item.fixedAsset)}};
    if (state == EditState::Insert)
        return {{"insert into xm_info(xm_no,xm_name,lb,dj,JF,TFnum,Remark,Static,flag) "
                 "values(:no,:name,:lb,:dj,:jf,:tf,:remark,:st,:flag)",
                 p}};
    // The code of a saved item never changes: the row is found by its key.
    p.insert("ord", key(item.ord));
    p.remove("no");
    return {db::affectingRow({"update xm_info set xm_name = :name, lb = :lb, dj = :dj, JF = :jf, TFnum = :tf, "
                              "Remark = :remark, Static = :st, flag = :flag where ord = :ord",
                              p}),
            operlog::record(QStringLiteral("修改"), caption(), item.xm_no)};
}

void save(EditState state, Item& item)
{
    db::Transaction t;
    db::runInTransaction(saveStatements(state, item));
    if (state == EditState::Insert)
        item.ord = db::scalar("select ord from xm_info where xm_no = :c", {{"c", item.xm_no}});
    t.commit();
}

std::optional<Refusal> checkDelete(const QString& xmNo)
{
    if (inUse(xmNo.trimmed())) return Refusal{.message = inUseText(), .caption = QStringLiteral("警告")};
    return std::nullopt;
}

void remove(const QString& xmNo)
{
    const QString code = xmNo.trimmed();
    db::Transaction t;
    // Asked again under the item's row lock: a site given the item since the question keeps it.
    db::exec("select ord from xm_info where xm_no = :c" + db::dialect::forUpdate(), {{"c", code}});
    if (inUse(code)) throw db::DbError(db::DbError::ForeignKey, inUseText());
    db::runInTransaction({operlog::record(QStringLiteral("删除"), caption(), code),
                          db::affectingRow({"delete from xm_info where xm_no = :c", {{"c", code}}})});
    t.commit();
}

db::Stmt singleList(const SingleQuery& q)
{
    if (q.mode.trimmed() != QLatin1String("all")) return {};
    SqlFragment where("b.Static <> :si_stopped", {{"si_stopped", QStringLiteral("1")}});
    where &= codeAndName(q.code, q.name);
    where &= categoryIs(q.category);
    return {"select b.xm_no, b.xm_name, b.gg, b.unit, b.dj, b.JF as jf, (b.TFnum - b.synum) as kynum from xm_info b "
            "where " + where.condition() + " order by b.xm_no",
            where.params};
}

db::Stmt multiList(const MultiQuery& q)
{
    const QString mode = q.mode.trimmed().toLower();
    QString select;
    SqlFragment where;
    QString order = QStringLiteral(" order by b.xm_no");
    if (mode == u"all") {
        select = "select b.xm_no, b.xm_name, b.gg, b.unit, b.dj, b.JF as jf, (b.TFnum - b.synum) as kynum from xm_info b";
    } else if (mode == u"counter") {
        select = "select a.xm_no, a.xm_name, a.GG as gg, a.Unit as unit, a.price as dj, a.JF as jf, 0 as kynum "
                 "from basecounter_xm a join xm_info b on b.xm_no = a.XM_no";
        where = SqlFragment("a.counterno = :si_site", {{"si_site", q.site.trimmed()}});
        order = QStringLiteral(" order by a.sort, a.XM_no");
    } else if (mode == u"counter_day") {
        // A site with the daily mark offers only the day's list; any other site all its items.
        select = "select a.xm_no, a.xm_name, a.GG as gg, a.Unit as unit, a.dj, a.JF as jf, 0 as kynum "
                 "from basecounter_xm a join xm_info b on b.xm_no = a.XM_no join BaseCounter c on c.CounterNo = a.counterno";
        where = SqlFragment("a.counterno = :si_site and (c.mark = 0 or a.flag = 1)", {{"si_site", q.site.trimmed()}});
        order = QStringLiteral(" order by a.sort, a.XM_no");
    } else {
        return {};
    }
    where &= codeAndName(q.code, q.name);
    where &= categoryIs(q.category);
    where &= q.extra;
    return {select + " where " + where.condition() + order, where.params};
}

}
