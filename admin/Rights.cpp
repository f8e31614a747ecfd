/*
 * Loads and stores operators' rights, limiting what a save can give to what the granter holds.
 * saveScope and saveButtons follow one path: refuse a target the granter may not manage, read the
 * granter's holdings and the target's stored state, merge these with what the window shows, and
 * run the resulting statements together. Codes are matched through keyOf, while the stored
 * spelling is used in deletes. Button rights travel as strings of "0" and "1" whose positions
 * follow PowerColumns(), so the order of that list ties together the queries, the strings and the
 * switch table.
 */
#include "admin/Rights.h"
#include "core/Session.h"
#include "core/UMyUtils.h"
#include "core/powerCK.h"
#include <QHash>
#include <QSet>

namespace admin::rights {

namespace {

QList<QStringList> pairs(const QString& sql, const db::Params& p = {})
{
    QList<QStringList> out;
    db::Rows q = db::exec(sql, p);
    while (q.next()) out << QStringList{db::text(q.value(0)), db::text(q.value(1))};
    return out;
}

// The form in which codes are compared: " A01 " and "a01" both become "a01". Sets and maps here
// hold such keys, so a lookup with a raw code could miss.
QString keyOf(const QString& code) { return code.trimmed().toLower(); }

QStringList column(const QString& sql, const QString& emp)
{
    QStringList out;
    db::Rows q = db::exec(sql, {{"e", emp.trimmed()}});
    while (q.next()) out << db::text(q.value(0));
    return out;
}

QSet<QString> keys(const QStringList& codes)
{
    QSet<QString> out;
    for (const QString& c : codes) out.insert(keyOf(c));
    return out;
}

// alias must bring its own dot, as in "a.", or be empty for a query on one table. A null right
// reads as "0".
QString rightsColumns(const QString& alias)
{
    QStringList cols;
    for (const QString& c : PowerColumns()) cols << "coalesce(" + alias + c + ",'0')";
    return cols.join(',');
}

// first is the index of the first right in the row; the query must select the rights side by side
// in the order of PowerColumns(). Any value other than "0" counts as held.
QString rightsOf(const db::Rows& q, int first)
{
    QString out(PowerColumns().size(), '0');
    for (int i = 0; i < out.size(); ++i)
        if (db::text(q.value(first + i)) != "0") out[i] = '1';
    return out;
}

// What the granting operator holds himself; Admin holds everything.
struct Holdings {
    // When this is set, menu, categories and sites stay empty, so a user of Holdings must test it
    // before looking anything up there.
    bool all = false;
    QHash<QString, QString> menu;   // SN key -> his fifteen rights on it
    QSet<QString> categories, sites;
    int days = 365;
    bool negative = false;
};

Holdings holdingsOf(const QString& granter)
{
    Holdings h;
    if (IsAdmin(granter)) {
        h.all = true;
        h.negative = true;
        // No number of days exceeds this, so the limit in saveScope never lowers what Admin
        // enters.
        h.days = INT_MAX;
        return h;
    }
    db::Rows q = db::exec("select SN, " + rightsColumns({}) + " from Operator where syscode='1' and Emp_Code=:e",
                           {{"e", granter.trimmed()}});
    while (q.next()) {
        // Two rows of one entry: a right held in either counts.
        QString& r = h.menu[keyOf(db::text(q.value(0)))];
        // Column 0 is SN, so the rights start at 1. Merging is a position-wise "or": rows
        // beginning "100" and "010" give "110".
        const QString more = rightsOf(q, 1);
        if (r.isEmpty()) r = more;
        else
            for (int i = 0; i < r.size(); ++i)
                if (more[i] == '1') r[i] = '1';
    }
    const Scope s = loadScope(granter);
    h.categories = keys(s.categories);
    h.sites = keys(s.sites);
    h.days = s.days;
    h.negative = s.fhlx == "2";
    return h;
}

// The set to store: what is shown of what the granter holds, and what is stored of the rest.
QStringList effective(const QStringList& shown, const QStringList& stored, bool all,
                      const std::function<bool(const QString&)>& held)
{
    // If the granter holds A and B, the target has B and C stored, and the window shows A and D,
    // the result is A and C: A is held and shown, D is not held, B is held but no longer shown,
    // and C lies outside the granter's reach.
    QStringList out;
    QSet<QString> seen;
    auto add = [&](const QString& c) {
        // Blank codes are dropped and the first spelling of a code wins, so the result has no
        // duplicates by key. The inserts made from it rely on that.
        if (!c.trimmed().isEmpty() && !seen.contains(keyOf(c))) {
            seen.insert(keyOf(c));
            out << c.trimmed();
        }
    };
    for (const QString& c : shown)
        if (all || held(keyOf(c))) add(c);
    if (!all)
        for (const QString& c : stored)
            if (!held(keyOf(c))) add(c);
    return out;
}

// Replaces the code rows of one scope table by the wanted set: deletes what went, inserts
// what came, leaves the rest. Table and column names come from the callers below.
int replaceCodes(QList<db::Stmt>& list, const QString& table, const QString& col, const QString& emp,
                 const QStringList& stored, const QStringList& wanted)
{
    // With a and b stored and b and c wanted, this deletes a, inserts c and returns 2; the row of
    // b isn't touched. wanted must be free of duplicates, or a new code would be inserted twice.
    const QSet<QString> want = keys(wanted), have = keys(stored);
    int changed = 0;
    for (const QString& c : stored)
        if (!want.contains(keyOf(c))) {
            list << db::Stmt{"delete from " + table + " where syscode='1' and Emp_Code=:e and " + col + "=:c",
                             {{"e", emp}, {"c", c}}};
            ++changed;
        }
    for (const QString& c : wanted)
        if (!have.contains(keyOf(c))) {
            list << db::Stmt{"insert into " + table + "(syscode,Emp_Code," + col + ",mark,flag) values('1',:e,:c,'0','0')",
                             {{"e", emp}, {"c", c}}};
            ++changed;
        }
    return changed;
}

int replaceValue(QList<db::Stmt>& list, const QString& table, const QString& col, const QString& emp,
                 const QVariant& stored, const QVariant& wanted)
{
    // An invalid stored value means there is no row yet, so the value is inserted even when it
    // equals the default. The comparison is by text, which lets a number match its stored text
    // form.
    if (stored.isValid() && db::text(stored) == db::text(wanted)) return 0;
    const db::Params p{{"e", emp}, {"v", wanted}};
    if (stored.isValid()) list << db::Stmt{"update " + table + " set " + col + "=:v where syscode='1' and Emp_Code=:e", p};
    else list << db::Stmt{"insert into " + table + "(syscode,Emp_Code," + col + ",flag) values('1',:e,:v,'0')", p};
    return 1;
}

void refuseUnlessManaged(const QString& granter, const QString& target)
{
    // Throwing here, before the saves build any statement, means a refused save writes nothing.
    if (!mayManage(granter, target)) throw db::DbError(db::DbError::Other, NotYours);
}

}

QString departmentOf(const QString& empCode)
{
    return db::text(db::scalar("select Dept_No from Dict_Employee where Emp_Code=:e", {{"e", empCode.trimmed()}}));
}

bool mayManage(const QString& granter, const QString& target)
{
    const QString g = granter.trimmed(), t = target.trimmed();
    // A blank code on either side is refused before the Admin test, so even Admin can't manage an
    // unnamed target.
    if (g.isEmpty() || t.isEmpty()) return false;
    if (IsAdmin(g)) return true;
    if (IsAdmin(t) || g.compare(t, Qt::CaseInsensitive) == 0) return false;
    const QString mine = departmentOf(g);
    // An empty department matches nobody; otherwise two operators without one would count as
    // colleagues.
    return !mine.isEmpty() && departmentOf(t).compare(mine, Qt::CaseInsensitive) == 0;
}

bool mayGrant(const QString& granter, const QString& target, Grant kind, const QString& key, const QString& right)
{
    if (!mayManage(granter, target)) return false;
    // Holding a right isn't enough: the target was checked first, and only then are the granter's
    // holdings read from the database.
    const Holdings h = holdingsOf(granter);
    if (h.all) return true;
    switch (kind) {
    case Grant::Menu: return h.menu.contains(keyOf(key));
    case Grant::Button: {
        // The index of the column in PowerColumns() is also the position in the rights string. An
        // unknown column name leaves -1, and the grant is refused.
        int at = -1;
        for (int c = 0; c < PowerColumns().size(); ++c)
            if (PowerColumns()[c].compare(right.trimmed(), Qt::CaseInsensitive) == 0) at = c;
        // An entry the granter lacks gives an empty string, which the next line tests before it
        // indexes.
        const QString r = h.menu.value(keyOf(key));
        return at >= 0 && !r.isEmpty() && r[at] == '1';
    }
    case Grant::Category: return h.categories.contains(keyOf(key));
    case Grant::Site: return h.sites.contains(keyOf(key));
    case Grant::Negative: return h.negative;
    }
    return false;
}

db::Stmt operatorsStatement(const QString& dept)
{
    return {"select emp_code, emp_name, dept_no from Dict_Employee where dept_no=:d order by emp_code",
            {{"d", dept.trimmed()}}};
}

QList<QStringList> ownDepartment(const QString& empCode)
{
    return pairs("select Dept_no, dept_name from baseDept where Dept_no=:d", {{"d", departmentOf(empCode)}});
}

QList<QStringList> topCategories()
{
    return pairs("select codeno, codename from basemats_lb where parentid='' or parentid is null order by codeno");
}

QList<QStringList> sitesOfType(const QString& lb)
{
    return pairs("select counterno, countername from basecounter where stype='1' and Lb=:lb order by counterno",
                 {{"lb", lb.trimmed()}});
}

std::optional<Scope> limitsOf(const QString& granter)
{
    // An empty optional means no limit, not that nothing may be granted; a caller has to tell it
    // apart from a Scope with empty lists.
    if (IsAdmin(granter)) return std::nullopt;
    return loadScope(granter);
}

Scope loadScope(const QString& empCode)
{
    Scope s;
    s.menu = column("select SN from Operator where syscode='1' and Emp_Code=:e order by ord", empCode);
    s.categories = column("select LbNO from Oper_matlb where syscode='1' and Emp_Code=:e", empCode);
    s.sites = column("select CounterNO from Oper_Counter where syscode='1' and Emp_Code=:e", empCode);
    const QVariant days = db::scalar("select Days from Oper_lshDT where syscode='1' and Emp_Code=:e", {{"e", empCode.trimmed()}});
    // Without a row, or with a null in it, the 365 days of Scope stand.
    if (days.isValid() && !days.isNull()) s.days = days.toInt();
    const QString fhlx = db::text(db::scalar("select Fhlx from Oper_Fhlx where syscode='1' and Emp_Code=:e",
                                             {{"e", empCode.trimmed()}}));
    // Everything except "2", a missing row included, reads as "1", so negative entries need an
    // explicit grant.
    s.fhlx = fhlx == "2" ? QStringLiteral("2") : QStringLiteral("1");
    return s;
}

QString defaultRights(const QString& switchStr)
{
    // The switch position of each right in the order of PowerColumns(); ReadNO has none.
    static const int positions[] = {1, 2, 3, 4, 5, 11, 12, 0, 16, 17, 8, 9, 13, 14, 15};
    // The table counts positions from 1 and uses 0 for a right without a switch. With "101" as the
    // switch string, positions 1 and 3 are on, and the result is "101" followed by twelve zeros,
    // because positions beyond the end of the string give "0". PowerColumns() may not grow longer
    // than the table.
    QString out(PowerColumns().size(), '0');
    for (int i = 0; i < out.size(); ++i) {
        const int p = positions[i];
        if (p > 0 && p <= switchStr.size() && switchStr[p - 1] != '0') out[i] = '1';
    }
    return out;
}

int saveScope(const QString& target, const Scope& shown)
{
    const QString granter = core::session().CurrUser.Emp_Code.trimmed();
    const QString emp = target.trimmed();
    // This must come before the holdings are used, since they limit what is given but not to whom.
    refuseUnlessManaged(granter, emp);
    const Holdings h = holdingsOf(granter);
    const Scope stored = loadScope(emp);
    QList<db::Stmt> list;
    int changed = 0;

    // Menu entries: rows that stay keep their key and button rights.
    const QStringList menu = effective(shown.menu, stored.menu, h.all, [&](const QString& k) { return h.menu.contains(k); });
    // The two key sets split the entries in three: stored but not wanted is deleted, wanted but
    // not stored is inserted, and entries in both are left alone.
    const QSet<QString> want = keys(menu), have = keys(stored.menu);
    for (const QString& sn : stored.menu)
        if (!want.contains(keyOf(sn))) {
            list << db::Stmt{"delete from Operator where syscode='1' and Emp_Code=:e and SN=:sn", {{"e", emp}, {"sn", sn}}};
            ++changed;
        }
    const QString defaults = defaultRights(core::session().SwitchStr);
    const QString dept = departmentOf(emp);
    QStringList cols = PowerColumns();
    QStringList marks;
    // Placeholders :r0, :r1 and so on match the parameter names inserted below; both loops run
    // over cols, so they stay in step with the column list.
    for (int i = 0; i < cols.size(); ++i) marks << ":r" + QString::number(i);
    for (const QString& sn : menu) {
        if (have.contains(keyOf(sn))) continue;
        db::Params p{{"e", emp}, {"sn", sn}, {"d", dept}};
        // An entry that reaches this line isn't stored yet, so effective let it through only
        // because the granter holds it. mine therefore has a character for each column.
        const QString mine = h.all ? QString(cols.size(), '1') : h.menu.value(keyOf(sn));
        // A right starts as "1" only if the switch default and the granter both have it; a default
        // of "1" that the granter lacks is stored as "0".
        for (int i = 0; i < cols.size(); ++i)
            p.insert("r" + QString::number(i), QString(defaults[i] == '1' && mine[i] == '1' ? '1' : '0'));
        list << db::Stmt{"insert into Operator(syscode,Emp_Code,SN,Dept_No," + cols.join(',') + ") values('1',:e,:sn,:d,"
                             + marks.join(',') + ")",
                         p};
        ++changed;
    }

    changed += replaceCodes(list, "Oper_matlb", "LbNO", emp, stored.categories,
                            effective(shown.categories, stored.categories, h.all,
                                      [&](const QString& k) { return h.categories.contains(k); }));
    changed += replaceCodes(list, "Oper_Counter", "CounterNO", emp, stored.sites,
                            effective(shown.sites, stored.sites, h.all, [&](const QString& k) { return h.sites.contains(k); }));

    // Read again although stored.days is known, because loadScope gives 365 both for a missing row
    // and for a stored 365, and replaceValue must choose between insert and update.
    const QVariant storedDays = db::scalar("select Days from Oper_lshDT where syscode='1' and Emp_Code=:e", {{"e", emp}});
    // The days are hidden in the window and come back as loaded: they stay as they are. Only a
    // value that differs from them is held to what the granter has himself.
    const int days = shown.days == stored.days ? stored.days : qMin(shown.days, qMax(h.days, stored.days));
    // If the granter has 30 days and the target 60, a shown 90 is cut to 60, while a shown 45 is
    // stored as 45.
    changed += replaceValue(list, "Oper_lshDT", "Days", emp, storedDays, days);
    const QVariant storedFhlx = db::scalar("select Fhlx from Oper_Fhlx where syscode='1' and Emp_Code=:e", {{"e", emp}});
    // Asking for "2" without holding it falls back to the stored value, so an existing "2" isn't
    // lost. Going back to "1" needs no holding.
    const QString fhlx = shown.fhlx == "2" && !h.negative ? stored.fhlx : shown.fhlx;
    changed += replaceValue(list, "Oper_Fhlx", "Fhlx", emp, storedFhlx, fhlx);

    // Nothing has been written up to here. Each counted change added one statement, so an empty
    // list goes with a return value of 0.
    if (!list.isEmpty()) db::runInTransaction(list);
    return changed;
}

QList<ButtonRow> loadButtons(const QString& empCode, const QString& source)
{
    QString sql = "select a.ord, a.SN, b.Frm_Name, " + rightsColumns("a.");
    const bool paste = !source.trimmed().isEmpty();
    if (paste) {
        QStringList cols;
        // The source's right comes first, then the target's own, then "0", so an entry the source
        // lacks keeps the target's rights.
        for (const QString& c : PowerColumns()) cols << "coalesce(s." + c + ", a." + c + ", '0')";
        sql += ", " + cols.join(',');
    }
    sql += " from Operator a join Modules b on b.SN = a.SN";
    // The source's conditions belong in the join; in the where clause they would drop the target's
    // entries that the source doesn't have.
    if (paste) sql += " left join Operator s on s.SN = a.SN and s.syscode='1' and s.Emp_Code=:s";
    // The order by ord puts rows doubled by the join next to each other, which the removal of the
    // previous row below depends on.
    sql += " where a.Emp_Code=:e and b.flag='1' and a.syscode='1' order by a.ord";
    db::Params p{{"e", empCode.trimmed()}};
    if (paste) p.insert("s", source.trimmed());
    QList<ButtonRow> out;
    db::Rows q = db::exec(sql, p);
    const int n = PowerColumns().size();
    while (q.next()) {
        // Three columns precede the rights. In a paste the target's own rights come first and the
        // merged ones after them, so with fifteen rights reading starts at 18 instead of 3.
        ButtonRow r{.ord = q.value(0).toLongLong(), .sn = db::text(q.value(1)), .name = db::text(q.value(2)),
                    .rights = rightsOf(q, paste ? 3 + n : 3)};
        // Two source rows of one entry: the last one read stands.
        if (paste && !out.isEmpty() && out.last().ord == r.ord) out.removeLast();
        out << r;
    }
    return out;
}

int saveButtons(const QString& target, const QList<ButtonRow>& rows)
{
    const QString granter = core::session().CurrUser.Emp_Code.trimmed();
    const QString emp = target.trimmed();
    refuseUnlessManaged(granter, emp);
    const Holdings h = holdingsOf(granter);
    QHash<qint64, QString> stored;
    // Called without a source, so these are the target's current rights as stored, not what the
    // window loaded earlier.
    for (const ButtonRow& r : loadButtons(emp)) stored.insert(r.ord, r.rights);

    const QStringList cols = PowerColumns();
    QList<db::Stmt> list;
    for (const ButtonRow& r : rows) {
        if (!stored.contains(r.ord)) continue;
        const QString before = stored.value(r.ord);
        // For an entry the granter doesn't have, the fallback is all zeros: rights on it can be
        // taken away but none given.
        const QString mine = h.all ? QString(cols.size(), '1') : h.menu.value(keyOf(r.sn), QString(cols.size(), '0'));
        QString after = before;
        // With "100" stored, "011" wanted and "001" held by the granter, the result is "001": the
        // first right is taken away, the second can't be given and stays "0", and the third is
        // given. Positions beyond a short rights string keep their stored value.
        for (int i = 0; i < cols.size() && i < r.rights.size(); ++i) {
            const QChar want = r.rights[i] == '1' ? '1' : '0';
            // Taking a right away is always allowed; giving one needs holding it.
            if (want == '0' || mine[i] == '1') after[i] = want;
        }
        if (after == before) continue;
        db::Params p{{"o", r.ord}, {"e", emp}};
        QStringList sets;
        for (int i = 0; i < cols.size(); ++i) {
            sets << cols[i] + "=:r" + QString::number(i);
            p.insert("r" + QString::number(i), QString(after[i]));
        }
        // Emp_Code stands beside the key so that the update can only hit a row of the checked
        // target.
        list << db::Stmt{"update Operator set " + sets.join(',') + " where ord=:o and Emp_Code=:e", p};
    }
    if (!list.isEmpty()) db::runInTransaction(list);
    // There is one statement for each changed row, so the size of the list is the number of rows
    // changed.
    return int(list.size());
}

}
