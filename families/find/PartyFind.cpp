#include "families/find/PartyFind.h"
#include "platform/db/Db.h"
#include "platform/db/Like.h"
#include <QRegularExpression>

namespace partyfind {
namespace {

struct Builder {
    QStringList clauses;
    db::Params params;
    // column op :name with the value bound; the column comes from the code below.
    void add(const QString& column, const QString& op, const QVariant& value)
    {
        const QString name = SqlFragment::unique("pf");
        clauses << column + " " + op + " :" + name;
        params.insert(name, value);
    }
    void equal(const QString& column, const QString& text)
    {
        if (!text.trimmed().isEmpty()) add(column, "=", text.trimmed());
    }
    void like(const QString& column, const QString& text, bool fromStart)
    {
        const QString t = text.trimmed();
        // The typed % and _ are characters to find, not wildcards.
        if (t.isEmpty()) return;
        const QString name = SqlFragment::unique("pf");
        clauses << column + " like :" + name + db::likeEscape();
        params.insert(name, (fromStart ? QString() : QStringLiteral("%")) + db::likeLiteral(t) + "%");
    }
};

}

QList<int> dayNumbers(const QString& text)
{
    QList<int> out;
    for (const QString& part : text.split(',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int d = part.trimmed().toInt(&ok);
        if (ok && d >= 1 && d <= 7 && !out.contains(d)) out << d;
    }
    return out;
}

SqlFragment where(const Criteria& c)
{
    Builder b;
    b.equal("a.tel", c.tel);
    if (!c.area.trimmed().isEmpty()) {
        // Area is a number column: the typed value is compared as a number.
        bool ok = false;
        const double v = c.area.trimmed().toDouble(&ok);
        if (ok) b.add("a.Area", "=", v);
        else b.clauses << "1=0";
    }
    b.equal("a.Manager", c.manager);
    b.equal("a.code", c.code);
    b.like("a.CounterNo", c.counterNo, false);
    b.like("a.CounterName", c.counterName, false);
    b.equal("a.lb", c.lb);
    if (c.stype >= 1 && c.stype <= 4) b.add("a.stype", "=", QString::number(c.stype));
    if (c.supply == 1 || c.supply == 2) b.add("a.flag", "=", QString::number(c.supply - 1));
    b.equal("a.qd_no", c.qdNo);
    b.equal("a.Quyu", c.quyu);
    b.equal("a.D_Level", c.level);
    if (c.clFrom.isValid()) b.add("date(a.Cldate)", ">=", c.clFrom.toString("yyyy-MM-dd"));
    if (c.clTo.isValid()) b.add("date(a.Cldate)", "<=", c.clTo.toString("yyyy-MM-dd"));
    b.like("a.address", c.address, true);
    b.like("a.remark", c.remark, false);
    // Static is a text flag, mark a number: each compared with a value of its own type.
    if (c.stopped == 1 || c.stopped == 2) b.add("a.Static", "=", QString::number(c.stopped - 1));
    if (c.dayItem == 1 || c.dayItem == 2) b.add("a.mark", "=", c.dayItem - 1);
    if (!c.setMealName.isEmpty()) b.add("a.setMealNo", "=", c.setMealNo);
    if (!c.psDate.isEmpty()) {
        const QList<int> days = dayNumbers(c.psDays);
        QStringList marks;
        for (int d : days) {
            const QString name = SqlFragment::unique("pfday");
            marks << ":" + name;
            b.params.insert(name, d);
        }
        b.clauses << (marks.isEmpty() ? QStringLiteral("1=0")
                                      : "exists(select 1 from baseCounter_psDate where counterno = a.counterno"
                                        " and psIs = 1 and psDay in (" + marks.join(',') + "))");
    }
    return {b.clauses.join(" and "), b.params};
}

QString lookupName(Name kind, const QString& code)
{
    static const char* const kSql[] = {
        "select codename from basequyu where codeno = :c",
        "select Lbname from BaseCounterLb where lb = :c",
        "select Levname from baseCounterLevel where lev = :c",
        "select Mbname from baseSetMealMb where Mbno = :c",
        "select countername from basecounter where stype = '3' and counterno = :c",
        "select StoreName from BaseStore where StoreNo = :c",
    };
    const QString c = code.trimmed();
    if (c.isEmpty()) return {};
    return db::text(db::scalar(QString::fromLatin1(kSql[int(kind)]), {{"c", c}}));
}

QList<QPair<QString, QString>> levels()
{
    QList<QPair<QString, QString>> out;
    for (const QSqlRecord& r : db::records("select lev, levname from baseCounterlevel order by lev"))
        out.append({db::text(r.value(0)), db::text(r.value(1))});
    return out;
}

}
