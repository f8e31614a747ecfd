/*
 * Reads and writes the gift records, and builds the SQL for their list, the gift chooser and the
 * stock query. A save is meant to run checkSave first, which trims and completes the record, and
 * then save; a delete asks checkDelete and then calls remove, which tests again under a lock. The
 * chooser and stock functions execute nothing and return statements with their parameters for the
 * caller to run. Stock is read from LP_counter, whose flag separates site rows ('1') from
 * warehouse rows ('0'), whereas the flag in lp_info marks fixed assets.
 */
#include "gifts/Gifts.h"
#include "core/Codes.h"
#include "core/OperLog.h"
#include "core/SqlFragment.h"
#include "families/record/NumberCheck.h"
#include "platform/db/Like.h"
#include <QHash>
#include <QSqlRecord>

namespace gifts {
namespace {

QString shown(const QVariant& v) { return Fixed::fromVariant(v).format(QStringLiteral("0.##")); }

// A checked amount: empty is 0.
QVariant amount(const QString& s) { return Fixed::fromString(s.trimmed()).toVariant(); }

// Turns the record key into a number for binding: "17" gives 17, while empty or non-numeric text
// gives a null value that loadByOrd takes as "no record".
QVariant key(const QVariant& ord)
{
    bool ok = false;
    const qlonglong k = db::text(ord).toLongLong(&ok);
    return ok ? QVariant(k) : QVariant();
}

QString flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

// Qt binds a null string as SQL NULL, so a remark never filled in is turned into an empty one
// first.
QString notNull(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }

QString stockedText() { return QStringLiteral("该礼品还有库存，不能删除！"); }

// Any single row other than zero counts, negative ones included, at a site or in a warehouse. Rows
// of 3 and -3 therefore still keep the gift, though their sum is 0.
bool stocked(const QString& lpNo)
{
    return db::exists("select 1 from LP_counter where lp_no = :c and num <> 0", {{"c", lpNo}});
}

// Parts of code and name, anywhere in them; the typed % and _ match themselves.
SqlFragment contains(const QString& column, const QString& name, const QString& text)
{
    // Blank text sets no condition; otherwise " cup " is trimmed and searched as %cup%. The caller
    // supplies the parameter name, which must be unique within its statement.
    if (text.trimmed().isEmpty()) return {};
    return SqlFragment(column + " like :" + name + db::likeEscape(), {{name, "%" + db::likeLiteral(text.trimmed()) + "%"}});
}

SqlFragment equals(const QString& column, const QString& name, const QString& value)
{
    if (value.trimmed().isEmpty()) return {};
    return SqlFragment(column + " = :" + name, {{name, value.trimmed()}});
}

}

// Also serves as the existence test in checkSave: an unknown code and a category without a name
// both come back empty.
QString categoryName(const QString& lb)
{
    if (lb.trimmed().isEmpty()) return {};
    return db::text(db::scalar("select Lbname from LP_lb where LB = :lb", {{"lb", lb.trimmed()}}));
}

namespace records {

QString caption() { return QStringLiteral("礼品档案"); }

std::optional<Gift> loadByOrd(const QVariant& ord)
{
    const QVariant k = key(ord);
    // A record not yet saved has no usable key, so the database is not asked.
    if (k.isNull()) return std::nullopt;
    const QList<QSqlRecord> rows = db::records(
        "select ord,lp_no,lp_name,lb,JF,dj,TFnum,Remark,Static,flag from lp_info where ord = :ord", {{"ord", k}});
    if (rows.isEmpty()) return std::nullopt;
    const QSqlRecord& r = rows.first();
    return Gift{.ord = r.value("ord"),
                .lp_no = db::text(r.value("lp_no")),
                .lp_name = db::text(r.value("lp_name")),
                .lb = db::text(r.value("lb")),
                .dj = shown(r.value("dj")),
                .jf = shown(r.value("JF")),
                .remark = db::text(r.value("Remark")),
                .tfnum = shown(r.value("TFnum")),
                .stopped = db::text(r.value("Static")) == QLatin1String("1"),
                .fixedAsset = db::text(r.value("flag")) == QLatin1String("1")};
}

db::Stmt listStatement(const QString& lb)
{
    // The inner join leaves out a gift whose category has no LP_lb record. Static is selected
    // twice, raw for the code and as a tick mark for display.
    return {"select a.ord, a.lp_no, a.lp_name, b.Lbname as Lb_na, a.lb, a.JF, a.dj, a.TFnum, a.Remark, a.Static, "
            "case when a.Static = '1' then '√' else '' end as Static_na, a.flag "
            "from lp_info a join LP_lb b on b.LB = a.lb where a.lb = :lb order by a.ord",
            {{"lb", lb.trimmed()}}};
}

QString proposeCode()
{
    return ProposeNextCode("lp_info", "lp_no", {}, QStringLiteral("001"), {}, ProposeAfter::Greatest);
}

// Changes the record as well as judging it, and save relies on that, since it writes code, name
// and category as they stand. The first failing check wins and names the field to return to, so
// the order of the checks is the order in which the user meets the messages.
std::optional<Refusal> checkSave(EditState state, Gift& g)
{
    for (QString* s : {&g.lp_no, &g.lp_name, &g.lb, &g.dj, &g.jf, &g.remark}) *s = s->trimmed();
    if (g.lp_no.isEmpty()) return Refusal{.message = QStringLiteral("编码为空，不能存盘！"), .field = Code};
    if (g.lp_name.isEmpty()) return Refusal{.message = QStringLiteral("名称为空，不能存盘！"), .field = Name};
    // Looks the code up instead of testing for blank, so a category code that does not exist is
    // refused too.
    if (categoryName(g.lb).isEmpty()) return Refusal{.message = QStringLiteral("类别为空，不能存盘！"), .field = Category};
    if (const QString r = recordcheck::numberRefusal(g.dj, QStringLiteral("单价")); !r.isEmpty())
        return Refusal{.message = r, .field = Price};
    if (const QString r = recordcheck::numberRefusal(g.jf, QStringLiteral("积分")); !r.isEmpty())
        return Refusal{.message = r, .field = Points};
    // Comes after the number checks and writes into the caller's record, so a blank price or
    // points figure is 0 in the card as well as in the table.
    for (QString* s : {&g.dj, &g.jf})
        if (s->isEmpty()) *s = QStringLiteral("0");
    // Only a new record is tested: an edit keeps its code, which would otherwise be found as its
    // own duplicate.
    if (state == EditState::Insert && db::exists("select 1 from lp_info where lp_no = :c", {{"c", g.lp_no}}))
        return Refusal{.message = QStringLiteral("编码重复，不能存盘！"), .field = Code};
    return std::nullopt;
}

void save(EditState state, Gift& g)
{
    db::Params p{{"no", g.lp_no},      {"name", g.lp_name},           {"lb", g.lb},
                 {"dj", amount(g.dj)}, {"jf", amount(g.jf)},          {"remark", notNull(g.remark)},
                 {"st", flag(g.stopped)}, {"flag", flag(g.fixedAsset)}};
    db::Transaction t;
    if (state == EditState::Insert) {
        // A new record holds no stock yet.
        g.ord = db::insertReturning("insert into lp_info(lp_no,lp_name,lb,dj,JF,TFnum,synum,Remark,Static,flag) "
                                    "values(:no,:name,:lb,:dj,:jf,0,0,:remark,:st,:flag) returning ord",
                                    p);
    } else {
        // The code stays; the stock figures belong to the stock procedures and are not written
        // back from what the card loaded.
        p.remove("no");
        // The update finds its row by ord. The code's parameter was taken out because that
        // statement has no placeholder for it.
        p.insert("ord", key(g.ord));
        // The change and its log entry are run together, ahead of the commit that makes both
        // final.
        db::runInTransaction({db::affectingRow({"update lp_info set lp_name = :name, lb = :lb, dj = :dj, JF = :jf, "
                                                "Remark = :remark, Static = :st, flag = :flag where ord = :ord",
                                                p}),
                              operlog::record(QStringLiteral("修改"), caption(), g.lp_no)});
    }
    t.commit();
}

// Lets the window refuse early with a warning. It takes no lock, so its answer can be out of date
// by the time the user confirms, and remove does not rely on it.
std::optional<Refusal> checkDelete(const QString& lpNo)
{
    if (stocked(lpNo.trimmed())) return Refusal{.message = stockedText(), .caption = QStringLiteral("警告")};
    return std::nullopt;
}

void remove(const QString& lpNo)
{
    const QString code = lpNo.trimmed();
    db::Transaction t;
    // Asked again under the record's lock: a posting since the question keeps the record.
    db::exec("select ord from lp_info where lp_no = :c" + db::dialect::forUpdate(), {{"c", code}});
    // Leaves before the commit with the error kind of a foreign key violation, so callers can
    // treat it like a record still referred to elsewhere. The text is the one checkDelete gives.
    if (stocked(code)) throw db::DbError(db::DbError::ForeignKey, stockedText());
    db::runInTransaction({operlog::record(QStringLiteral("删除"), caption(), code),
                          db::affectingRow({"delete from lp_info where lp_no = :c", {{"c", code}}})});
    t.commit();
}

// The result follows the order of the codes asked for, not that of the query. With B2, A1, ZZ, B2
// and no gift ZZ it holds B2, A1, B2: unknown codes are dropped and repeats are kept.
QList<core::PickedGift> picked(const QStringList& codes)
{
    QList<core::PickedGift> out;
    if (codes.isEmpty()) return out;
    const SqlFragment in = SqlFragment::inList("lp_no", codes);
    QHash<QString, core::PickedGift> found;
    for (const QSqlRecord& r : db::records("select lp_no, lp_name, JF, dj from lp_info where " + in.sql, in.params)) {
        const QString code = db::text(r.value(0));
        // The hash key is case-folded so that a code differing from the record only in case still
        // finds it. The result carries the code as the record spells it.
        found.insert(code.toCaseFolded(), core::PickedGift{.code = code,
                                                           .name = db::text(r.value(1)),
                                                           .jf = Fixed::fromVariant(r.value(2)),
                                                           .dj = Fixed::fromVariant(r.value(3))});
    }
    for (const QString& c : codes)
        if (found.contains(c.trimmed().toCaseFolded())) out << found.value(c.trimmed().toCaseFolded());
    return out;
}

}

namespace chooser {

// The mode decides the source: "all" reads the gift records and ignores the site, while "counter"
// and "lp" read site stock. An unrecognised mode yields an empty statement, which the caller must
// expect.
db::Stmt list(const Query& q)
{
    const QString mode = q.mode.trimmed().toLower();
    QString select;
    SqlFragment where;
    QString group;
    if (mode == u"all") {
        // The available quantity is the difference of two figures in the gift record: a TFnum of
        // 10 and a synum of 4 give 6. LP_counter plays no part in this mode.
        select = "select b.lp_no, b.lp_name, b.JF as jf, b.dj, (b.TFnum - b.synum) as kynum from lp_info b";
        where &= contains("b.lp_no", "gc_code", q.code);
    } else if (mode == u"counter" || mode == u"lp") {
        // Available here is the sum of the matching stock rows. In mode "lp" with no site named, 3
        // at one site and 4 at another give 7.
        select = "select a.lp_no, b.lp_name, b.JF as jf, b.dj, sum(a.num) as kynum "
                 "from LP_counter a join lp_info b on b.lp_no = a.lp_no";
        // The gifts a site holds: its own rows, never a warehouse's.
        where = SqlFragment("a.flag = :gc_site_flag", {{"gc_site_flag", QStringLiteral("1")}});
        // "counter" always limits to the site passed in, even a blank one; "lp" does so only when
        // a site is given.
        if (mode == u"counter" || !q.site.trimmed().isEmpty())
            where &= SqlFragment("a.Counterno = :gc_site", {{"gc_site", q.site.trimmed()}});
        // Keeps fixed assets out: save writes '1' to this flag for them and '0' for ordinary
        // gifts.
        if (mode == u"lp") where &= SqlFragment("b.flag = :gc_gift", {{"gc_gift", QStringLiteral("0")}});
        where &= contains("a.lp_no", "gc_code", q.code);
        group = " group by a.lp_no, b.lp_name, b.JF, b.dj";
    } else {
        return {};
    }
    where &= contains("b.lp_name", "gc_name", q.name);
    // A category that is set is compared even when blank, unlike code and name, where blank means
    // no condition.
    if (q.category) where &= SqlFragment("b.lb = :gc_lb", {{"gc_lb", q.category->trimmed()}});
    const QString order = mode == u"all" ? QStringLiteral(" order by b.lp_no") : QStringLiteral(" order by a.lp_no");
    return {select + " where " + where.condition() + group + order, where.params};
}

}

namespace stock {

// Each combination of place and summing has its own column list, so the grid reading the result
// has to match the same criteria.
db::Stmt statement(const Criteria& c)
{
    SqlFragment where;
    // The site counts only while the sites are listed, summed or not.
    if (c.place == Place::Counter) where &= equals("a.Counterno", "ks_site", c.site);
    where &= equals("a.lp_no", "ks_lp", c.lp);
    where &= equals("c.lb", "ks_lb", c.lb);
    if (c.kind != Kind::All)
        where &= SqlFragment("c.flag = :ks_kind", {{"ks_kind", c.kind == Kind::Gift ? QStringLiteral("0") : QStringLiteral("1")}});
    // Returns before the place flag is added, so without a site the sums take in site and
    // warehouse rows together. Price and points come from the stock rows and are part of the key:
    // 3 and 4 pieces at price 5 and 2 at price 6, all with equal points, give two rows, 7 and 2.
    if (c.summed)
        return {"select a.lp_no, c.lp_name, a.dj, a.jf, sum(a.num) as num from LP_counter a "
                "join LP_info c on c.lp_no = a.lp_no where " + where.condition()
                    + " group by a.lp_no, c.lp_name, a.dj, a.jf order by a.lp_no, a.dj, a.jf",
                where.params};
    where &= SqlFragment("a.flag = :ks_flag", {{"ks_flag", c.place == Place::Counter ? QStringLiteral("1") : QStringLiteral("0")}});
    // The site's name comes through an inner join, so stock under a code with no BaseCounter
    // record is not listed.
    if (c.place == Place::Counter)
        return {"select a.Counterno, b.CounterName as Countername, a.lp_no, c.lp_name, a.dj, a.jf, a.num "
                "from LP_counter a join BaseCounter b on b.CounterNo = a.Counterno join LP_info c on c.lp_no = a.lp_no "
                "where " + where.condition() + " order by a.Counterno, a.lp_no",
                where.params};
    return {"select a.lp_no, c.lp_name, a.dj, a.jf, a.num from LP_counter a join LP_info c on c.lp_no = a.lp_no "
            "where " + where.condition() + " order by a.Counterno, a.lp_no",
            where.params};
}

}

}
