/*
 * Turns a Report and the State of its window into SQL, and decides which columns exist and show.
 * scopedStatement adds the site condition and calls the report's own builder or linesStatement;
 * Statement::sql joins the parts into one text with its parameters. search() also tries to have
 * the lines grouped beforehand: preGrouping takes a simple grouped statement apart, and the engine
 * decides whether it runs as two nested groupings or over a table of grouped rows. What cannot be
 * taken apart runs as the plain statement. The functions at the end make the usual columns,
 * options and criteria.
 */
#include "families/stats/StatsReport.h"
#include "core/DocServices.h"
#include "core/Session.h"
#include "core/powerCK.h"
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <stdexcept>

namespace stats {

namespace {

// Document tables only from the fixed list.
QString checkedTable(const QString& t)
{
    // The spelling of the list is returned, not the argument, so the text given by a report never
    // enters the SQL itself.
    for (const core::DocTables& d : core::documentTables()) {
        if (d.head.compare(t, Qt::CaseInsensitive) == 0) return d.head;
        if (d.lines.compare(t, Qt::CaseInsensitive) == 0) return d.lines;
    }
    throw std::invalid_argument("not a document table: " + t.toStdString());
}

// The brackets carry the sign over the whole expression: x - y becomes -(x - y), not -x - y.
QString signedExpr(const QString& expr, bool negate) { return negate ? "-(" + expr + ")" : expr; }

QStringList bares(const QStringList& cols)
{
    QStringList out;
    for (const QString& c : cols) out << bare(c);
    return out;
}

bool isAdmin() { return core::session().CurrUser.Emp_Code.compare(QLatin1String("Admin"), Qt::CaseInsensitive) == 0; }

}

// "a.orderdate" gives "orderdate". The select around a union needs this, as it sees the result
// names and not the aliases inside.
QString bare(const QString& column)
{
    const int dot = column.lastIndexOf('.');
    return dot < 0 ? column.trimmed() : column.mid(dot + 1).trimmed();
}

// Gives the parameters names of their own, in the text and in the map, so that one fragment can
// stand in several parts of a statement.
SqlFragment renamed(const SqlFragment& f, const QString& suffix)
{
    SqlFragment out;
    out.sql = f.sql;
    for (auto it = f.params.cbegin(); it != f.params.cend(); ++it) {
        const QString to = it.key() + "_" + suffix;
        // The lookahead stops at whole names: with suffix u1, :p1 becomes :p1_u1 while :p10 stays.
        out.sql.replace(QRegularExpression(":" + QRegularExpression::escape(it.key()) + "(?![A-Za-z0-9_])"), ":" + to);
        out.params.insert(to, it.value());
    }
    return out;
}

namespace {

// The group columns without those that follow from a code grouped too, codes by their rows' keys.
QString leanGroupBy(const QString& groupBy, const QHash<QString, QString>& follows,
                    const QHash<QString, QString>& primaryKeys)
{
    // With neither map set the text goes back untouched.
    if (follows.isEmpty() && primaryKeys.isEmpty()) return groupBy;
    QStringList cols;
    for (const QString& c : groupBy.split(',')) cols << c.trimmed();
    QStringList kept;
    for (const QString& c : cols) {
        const QString code = follows.value(c);
        // A name is dropped only when its code is grouped too. With c.Name following b.SiteNo,
        // "b.SiteNo, c.Name" shrinks to b.SiteNo; without b.SiteNo in the list c.Name stays.
        if (!code.isEmpty() && cols.contains(code)) continue;
        // The code is then replaced by the key of its row, say c.SiteNo. PostgreSQL lets the other
        // columns of a table be selected when its primary key is grouped by, so c.Name may still
        // be shown. Two codes with one key leave a single term.
        const QString key = primaryKeys.value(c, c);
        if (!kept.contains(key)) kept << key;
    }
    return kept.join(", ");
}

}

db::Stmt Statement::sql() const
{
    QStringList selects;
    db::Params params;
    for (const Part& p : parts) {
        // The 1=1 gives the criteria something to attach to when a part has no condition of its
        // own.
        QString s = "select " + p.select + " from " + p.from + " where " + (p.where.isEmpty() ? "1=1" : p.where)
            + p.criteria.andClause();
        selects << s;
        // The parts share one map, so a name used in two parts must carry the same value in both;
        // linesStatement renames them for that reason.
        for (auto it = p.criteria.params.cbegin(); it != p.criteria.params.cend(); ++it) params.insert(it.key(), it.value());
    }
    QString sql = selects.join(" union all ");
    // The alias c is fixed: outer expressions refer to it.
    if (!outer.isEmpty()) sql = "select " + outer + " from (" + sql + ") c";
    if (!groupBy.isEmpty()) sql += " group by " + leanGroupBy(groupBy, follows, primaryKeys);
    if (!orderBy.isEmpty()) sql += " order by " + orderBy;
    return {.sql = sql, .params = params};
}

Statement linesStatement(const Report& r, const State& s)
{
    const LinesShape& shape = r.lines;
    // A kind outside the list gives an empty Choice, which has no sources and ends in the
    // exception below.
    const QList<Source>& sources = r.kinds.isEmpty() ? shape.sources : r.kinds.value(s.kind).sources;
    if (sources.isEmpty()) throw std::logic_error("a statistics report without documents");

    // The options' group columns and their order columns.
    QStringList extras;
    QList<std::pair<int, QString>> orders;
    // The detail list is not grouped, so the options add no columns to it.
    if (!s.detail)
        for (const Option& o : r.options) {
            if (o.detail || !s.on.contains(o.box)) continue;
            extras += o.columns;
            if (!o.orderBy.isEmpty()) orders << std::pair{o.orderRank, o.orderBy};
        }
    // Stable, so options of equal rank keep the order of the report. Ranks 2, 1, 1 sort as the
    // second option, the third, then the first; the fixed order columns come last.
    std::stable_sort(orders.begin(), orders.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    QStringList orderCols;
    for (const auto& o : orders) orderCols << o.second;
    orderCols += shape.order;

    const bool many = sources.size() > 1;
    Statement st;
    for (int i = 0; i < sources.size(); ++i) {
        const Source& src = sources[i];
        Part p;
        p.from = checkedTable(src.head) + " a, " + checkedTable(src.lines) + " b";
        p.where = "a.lsh = b.lsh and a.flag = '1'" + (src.where.isEmpty() ? QString() : " and " + src.where);
        // The first part keeps the parameter names; the second gets the ending _u1, the third _u2.
        p.criteria = i == 0 ? s.criteria : renamed(s.criteria, "u" + QString::number(i));
        QStringList select;
        if (s.detail) {
            select = shape.detail;
            for (const Measure& m : shape.measures) select << signedExpr(m.expr, src.negate) + " as " + m.as;
        } else {
            select = shape.keys;
            // With several sources each gives its lines unsummed and signed, and the outer select
            // adds them up: a sale of 10 and a negated return of 3 come out as 7. One source is
            // summed right here.
            for (const Measure& m : shape.measures)
                select << (many ? signedExpr(m.expr, src.negate) + " as " + m.as : "sum(" + m.expr + ") as " + m.as);
            select += extras;
        }
        p.select = select.join(", ");
        st.parts << p;
    }
    if (s.detail) {
        // The order columns may use the aliases a and b, which the result of a union does not
        // have, so a union list stays unordered.
        if (!many) st.orderBy = shape.detailOrder;
        return st;
    }
    if (!many) {
        st.groupBy = (shape.keys + extras).join(", ");
        st.orderBy = orderCols.join(", ");
        return st;
    }
    QStringList outer = bares(shape.keys);
    // A line without a value counts as 0, so a group of such lines shows 0 and not null.
    for (const Measure& m : shape.measures) outer << "sum(coalesce(c." + m.as + ", 0)) as " + m.as;
    outer += bares(extras);
    st.outer = outer.join(", ");
    st.groupBy = bares(shape.keys + extras).join(", ");
    st.orderBy = bares(orderCols).join(", ");
    return st;
}

// Raises the sorting limits of the connection for as long as the object lives. On SQLite the old
// values are read first and put back by the destructor; otherwise a transaction of its own bounds
// the settings. Inside a running transaction nothing is changed.
Tuned::Tuned()
{
    if (db::engine() == db::Engine::SQLite) {
        // The sorter sorts its runs on helper threads only when it may write them to temporary
        // files (in memory it makes one run on one thread), with the default cache keeping them
        // small. The connection keeps its journals in memory otherwise; not inside a transaction,
        // where the setting cannot change.
        if (db::inTransaction()) return;
        try {
            m_tempStore = db::scalar("PRAGMA temp_store").toInt();
            m_threads = db::scalar("PRAGMA threads").toInt();
            db::execute("PRAGMA temp_store = FILE");
            // Half the processors, between 1 and 4: 6 give 3, 16 give 4, and a single one still
            // gives 1.
            db::execute("PRAGMA threads = " + QString::number(std::clamp(QThread::idealThreadCount() / 2, 1, 4)));
        } catch (const db::DbError&) {
            // A statement still open: it runs as it is.
        }
        return;
    }
    if (db::inTransaction()) return;
    // SET LOCAL lasts until the transaction ends, so these settings need one and need no
    // restoring.
    m_transaction.emplace();
    // It ends in a rollback: it only reads.
    db::execute("SET LOCAL work_mem = '64MB'");
    db::execute("SET LOCAL max_parallel_workers_per_gather = 4");
}

Tuned::~Tuned()
{
    // Negative means no thread setting was read, so there is nothing to put back.
    if (m_threads < 0) return;
    try {
        db::execute("PRAGMA threads = " + QString::number(m_threads));
        db::execute("PRAGMA temp_store = " + QString::number(m_tempStore));
    } catch (const db::DbError&) {
        // A lost connection: a new one gets its settings when it opens.
    }
}

namespace {

Statement scopedStatement(const Report& r, const State& s)
{
    State scoped = s;
    // Added to a copy of the state before the choice of builder, so a report's own builder gets
    // the site condition as well.
    if (!r.siteColumn.isEmpty()) scoped.criteria &= GetDataPower("baseZG", r.siteColumn);
    return r.build ? r.build(r, scoped) : linesStatement(r, scoped);
}

// A list of our own statement's text split at its top-level commas (not inside brackets or
// quotes).
QStringList topLevel(const QString& list)
{
    // "a.x, f(b, c) as y" gives two items, as the second comma lies in brackets. A doubled quote
    // inside a literal flips the flag twice and leaves it right. Unclosed brackets or quotes give
    // an empty list, while empty text gives one empty item.
    QStringList out;
    int depth = 0, from = 0;
    bool quoted = false;
    for (int i = 0; i < list.size(); ++i) {
        const QChar c = list[i];
        if (c == '\'') quoted = !quoted;
        else if (quoted) continue;
        else if (c == '(') ++depth;
        else if (c == ')') --depth;
        else if (c == ',' && depth == 0) {
            out << list.mid(from, i - from).trimmed();
            from = i + 1;
        }
    }
    if (depth != 0 || quoted) return {};
    out << list.mid(from).trimmed();
    return out;
}

bool balanced(const QString& expr) { return topLevel(expr).size() == 1; }

const QRegularExpression& identifier()
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z_0-9]*(\\.[A-Za-z_][A-Za-z_0-9]*)?$"));
    return re;
}

// A min or max of two plain values matches too; that costs the shortcut, not the result.
bool aggregates(const QString& expr)
{
    static const QRegularExpression re(QStringLiteral("\\b(sum|count|avg|min|max|total|group_concat)\\s*\\("),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(expr).hasMatch();
}

// The tables of a FROM list of our own by their aliases ("BaseCounter c"); sub-selects are left out.
QHash<QString, QString> tablesOf(const QString& from)
{
    // "sale a, BaseCounter c left join ..." gives a and c. A table without an alias is followed by
    // a word such as "on"; the word list keeps that from being taken for one. Aliases are stored
    // in lower case, so look them up that way.
    static const QRegularExpression split(QStringLiteral("\\bjoin\\b|,"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression named(QStringLiteral("^\\s*([A-Za-z_][A-Za-z_0-9]*)\\s+(?:as\\s+)?([A-Za-z_][A-Za-z_0-9]*)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QStringList words{"on", "inner", "left", "right", "cross", "natural", "outer", "where", "using"};
    QHash<QString, QString> out;
    for (const QString& part : from.split(split))
        if (const auto m = named.match(part); m.hasMatch() && !words.contains(m.captured(2), Qt::CaseInsensitive))
            out.insert(m.captured(2).toLower(), m.captured(1));
    return out;
}

}

db::Stmt statement(const Report& r, const State& s) { return scopedStatement(r, s).sql(); }

// Reads a statement back from its text into keys, sums, joins and order terms that refer to one
// another by index. Anything it cannot place for certain gives nullopt, and the caller then runs
// the statement as written.
std::optional<PreGrouping> preGrouping(const Statement& st)
{
    if (st.parts.size() != 1 || !st.outer.isEmpty() || st.groupBy.isEmpty()) return std::nullopt;
    static const QRegularExpression having(QStringLiteral("\\bhaving\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression distinct(QStringLiteral("^\\s*distinct\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression alias(QStringLiteral("^(.*\\S)\\s+as\\s+([A-Za-z_][A-Za-z_0-9]*)$"),
                                          QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression sum(QStringLiteral("^sum\\s*\\((.*)\\)$"),
                                        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression direction(QStringLiteral("^(.*\\S)\\s+(asc|desc)$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression place(QStringLiteral("^\\d+$"));
    const Part& p = st.parts.first();
    // A having clause filters whole groups and distinct drops rows after grouping; neither
    // survives a split into two steps.
    if (having.match(st.groupBy).hasMatch() || distinct.match(p.select).hasMatch()) return std::nullopt;

    PreGrouping g;
    QStringList aliases;
    // Returns the place of an expression among the keys, adding it on first use, so select, group
    // and order terms that agree share one column.
    const auto keyOf = [&](const QString& expr) {
        for (int i = 0; i < g.spec.keys.size(); ++i)
            if (g.spec.keys[i].compare(expr, Qt::CaseInsensitive) == 0) return i;
        g.spec.keys << expr;
        return int(g.spec.keys.size() - 1);
    };
    // A column that follows from a row key grouped by (a site's name from the site's row) is
    // read once per group through that key instead of being carried through every line.
    const QStringList lean = topLevel(leanGroupBy(st.groupBy, st.follows, st.primaryKeys));
    const QHash<QString, QString> tables = tablesOf(p.from);
    // For c.Name following b.SiteNo, whose row key is c.SiteNo, this joins the table of c as f_c
    // on that key and returns f_c.Name. Both have to be of the same alias and the key must be
    // grouped by, or one group could meet several names. An empty result means the column has to
    // be a key itself.
    const auto fetched = [&](const QString& expr) -> QString {
        const QString code = st.follows.value(expr, expr), key = st.primaryKeys.value(code);
        const QString alias = expr.section('.', 0, 0).toLower();
        if (key.isEmpty() || !lean.contains(key, Qt::CaseInsensitive) || key.section('.', 0, 0).toLower() != alias
            || !tables.contains(alias) || !identifier().match(expr).hasMatch())
            return {};
        const QString row = "f_" + alias;
        // One join per table, however many of its columns are read.
        if (std::none_of(g.joins.cbegin(), g.joins.cend(), [&](const PreGrouping::Join& j) { return j.row == row; }))
            g.joins << PreGrouping::Join{.table = tables[alias], .row = row, .column = bare(key), .key = keyOf(key)};
        return row + "." + bare(expr);
    };
    const QStringList items = topLevel(p.select);
    if (items.isEmpty()) return std::nullopt;
    for (const QString& item : items) {
        QString expr = item, as;
        // The last "as" of an item names it; the balance check keeps one inside brackets from
        // being taken for it.
        if (const auto m = alias.match(item); m.hasMatch() && balanced(m.captured(1))) {
            expr = m.captured(1).trimmed();
            as = m.captured(2);
        }
        if (const auto m = sum.match(expr); m.hasMatch() && balanced(m.captured(1))) {
            // "sum(a) + sum(b)" fits the pattern from the first bracket to the last and captures
            // "a) + sum(b"; the aggregate left inside is what turns it down. A sum without a name
            // is refused too.
            if (as.isEmpty() || aggregates(m.captured(1))) return std::nullopt;
            g.items << PreGrouping::Item{.as = as, .sum = int(g.spec.sums.size())};
            g.spec.sums << m.captured(1).trimmed();
        } else {
            if (aggregates(expr)) return std::nullopt;
            if (as.isEmpty()) {
                if (!identifier().match(expr).hasMatch()) return std::nullopt;   // no name of its own
                as = bare(expr);
            }
            PreGrouping::Item i{.as = as, .fetched = fetched(expr)};
            if (i.fetched.isEmpty()) i.key = keyOf(expr);
            g.items << i;
        }
        aliases << as;
    }
    const auto isAlias = [&](const QString& term) { return aliases.contains(term, Qt::CaseInsensitive); };

    for (const QString& term : lean) {
        // A bare name that is also a result's name: which of the two SQLite groups by is its own rule.
        if (term.isEmpty() || aggregates(term) || place.match(term).hasMatch() || (!term.contains('.') && isAlias(term)))
            return std::nullopt;
        // The key may already have been added by the select list; then its index is used again.
        g.groupKeys << keyOf(term);
    }
    for (QString term : st.orderBy.trimmed().isEmpty() ? QStringList() : topLevel(st.orderBy)) {
        PreGrouping::Order o;
        // The direction is cut off before the term is compared, and put back when the order is
        // written.
        if (const auto m = direction.match(term); m.hasMatch()) {
            term = m.captured(1).trimmed();
            o.dir = " " + m.captured(2);
        }
        if (term.isEmpty() || aggregates(term) || place.match(term).hasMatch()) return std::nullopt;
        // A result's name orders by that result, as it does in the statement.
        if (isAlias(term)) o.alias = term;
        else if ((o.fetched = fetched(term)).isEmpty()) o.key = keyOf(term);
        g.order << o;
    }
    // The same condition as in Statement::sql: both ways must read the same lines.
    g.spec.from = "from " + p.from + " where " + (p.where.isEmpty() ? "1=1" : p.where) + p.criteria.andClause();
    g.spec.params = p.criteria.params;
    return g;
}

namespace {
QString keyColumn(int k) { return QStringLiteral("c.k%1").arg(k); }
// Left joins, so a group whose code has no row stays in the result, with an empty name.
QString joinsOf(const QList<PreGrouping::Join>& joins)
{
    QString out;
    for (const PreGrouping::Join& j : joins)
        out += QStringLiteral(" left join %1 %2 on %2.%3 = %4").arg(j.table, j.row, j.column, keyColumn(j.key));
    return out;
}
}

// Writes the final select over a table of grouped rows, with the keys in columns k0, k1 and so on
// and the sums in s0, s1. Sums are added once more because several of its rows may fall into one
// final group.
QString PreGrouping::overTable(const QString& table) const
{
    QStringList select, group, by;
    for (const Item& i : items)
        select << (i.sum >= 0 ? QStringLiteral("sum(c.s%1)").arg(i.sum) : i.key >= 0 ? keyColumn(i.key) : i.fetched) + " as "
                + i.as;
    for (int k : groupKeys) group << keyColumn(k);
    for (const Order& o : order) by << (!o.alias.isEmpty() ? o.alias : o.key >= 0 ? keyColumn(o.key) : o.fetched) + o.dir;
    return "select " + select.join(", ") + " from " + table + " c" + joinsOf(joins) + " group by " + group.join(", ")
        + (by.isEmpty() ? QString() : " order by " + by.join(", "));
}

// With a caseless key, lines "ab" adding to 3 and "AB" adding to 4 leave the inner select as two
// rows and the outer one as a single row with 7.
db::Stmt PreGrouping::inTwoSteps(const QSet<int>& caseless) const
{
    // The lines grouped on the keys as spelled (caseless text as plain text; the concatenation
    // keeps the planner on the columns' statistics for the number of groups) ...
    QStringList inner, innerGroup;
    for (int k = 0; k < spec.keys.size(); ++k) {
        const QString e = caseless.contains(k) ? db::dialect::castText(spec.keys[k]) + " || ''" : spec.keys[k];
        inner << e + " as k" + QString::number(k);
        innerGroup << e;
    }
    for (int s = 0; s < spec.sums.size(); ++s) inner << QStringLiteral("sum(%1) as s%2").arg(spec.sums[s]).arg(s);
    // ... then folded caselessly; a spelling shows by its smallest form.
    const auto grouped = [&](int k) {
        return caseless.contains(k) ? db::dialect::caselessKey(keyColumn(k)) : keyColumn(k);
    };
    const auto shown = [&](int k) {
        // PostgreSQL refuses a selected column that is neither grouped nor aggregated. A caseless
        // key is grouped by its folded form, and a key outside groupKeys is not grouped at all, so
        // both are shown through min.
        return groupKeys.contains(k) && !caseless.contains(k) ? keyColumn(k) : "min(" + keyColumn(k) + ")";
    };
    QStringList select, group, by;
    for (const Item& i : items)
        select << (i.sum >= 0 ? QStringLiteral("sum(c.s%1)").arg(i.sum) : i.key >= 0 ? shown(i.key) : "min(" + i.fetched + ")")
                + " as " + i.as;
    for (int k : groupKeys) group << grouped(k);
    for (const Order& o : order)
        by << (!o.alias.isEmpty() ? o.alias
               : o.key >= 0      ? (groupKeys.contains(o.key) ? grouped(o.key) : "min(" + keyColumn(o.key) + ")")
                                 : "min(" + o.fetched + ")")
                + o.dir;
    // The placeholders stand in the inner select alone, so the parameters of the spec are all it
    // needs.
    return {.sql = "select " + select.join(", ") + " from (select " + inner.join(", ") + " " + spec.from + " group by "
                + innerGroup.join(", ") + ") c" + joinsOf(joins) + " group by " + group.join(", ")
                + (by.isEmpty() ? QString() : " order by " + by.join(", ")),
            .params = spec.params};
}

namespace {
// The order of members counts: tuned is made first, so rows are gathered under its settings, and
// destroyed last, so they are gone before the settings are put back or the transaction ends.
struct Held {
    Tuned tuned;
    std::unique_ptr<db::PreGrouped> rows;
    bool twoSteps = false;
};
}

db::HeldStmt search(const Report& r, const State& s)
{
    const Statement st = scopedStatement(r, s);
    auto held = std::make_shared<Held>();
    // The plain statement is set first and stays if no grouping is possible. It holds the tuning
    // as well, so the caller must keep the result until its rows are read.
    db::HeldStmt out{.stmt = st.sql(), .keep = held};
    const std::optional<PreGrouping> g = preGrouping(st);
    if (!g) return out;
    if (db::engine() == db::Engine::PostgreSQL) {
        const QHash<QString, QString> tables = tablesOf(st.parts.first().from);
        QSet<int> caseless;
        for (int k = 0; k < g->spec.keys.size(); ++k) {
            const QString& e = g->spec.keys[k];
            // Only a plain alias.column can be looked up as caseless text; other expressions are
            // grouped as they compare.
            if (identifier().match(e).hasMatch() && e.contains('.')
                && db::isCaselessText(tables.value(e.section('.', 0, 0).toLower()), bare(e)))
                caseless << k;
        }
        out.stmt = g->inTwoSteps(caseless);
        held->twoSteps = true;
    } else if ((held->rows = db::PreGrouped::make(g->spec))) {
        // No parameters here: the conditions were in the spec given to make, and this select has
        // no placeholders.
        out.stmt = {.sql = g->overTable(held->rows->table())};
        held->twoSteps = true;
    }
    return out;
}

bool preGrouped(const db::HeldStmt& s)
{
    // The pointer has no type of its own, so this holds only for a statement that came from
    // search().
    const auto* held = static_cast<const Held*>(s.keep.get());
    return held && held->twoSteps;
}

bool has(Need n, const QString& rightsId)
{
    const core::Session& se = core::session();
    switch (n) {
    case Need::None: return true;
    case Need::CgUnit: return se.UserMode.UseCgUnit;
    case Need::CgDiscount: return se.UserMode.CgDiscount;
    case Need::GgVisible: return se.Switches.GgVisible;
    case Need::XsDiscount: return se.Switches.XsDiscount;
    case Need::YkDiscount: return se.Switches.YkDiscount;
    // The one case that uses rightsId; Admin, in any letter case, passes without the check.
    case Need::CostRight: return isAdmin() || CheckPower(se.CurrUser.Emp_Code, rightsId, "APriceNo");
    }
    return false;
}

QList<Column> columnsFor(const Report& r)
{
    const QString rightsId = WindowRightsId(r.className);
    QList<Column> out;
    for (const Column& c : r.columns)
        if (has(c.need, rightsId)) out << c;
    // Runs on the columns left after the rights test, so a report adjusts what this user gets.
    if (r.adjust) r.adjust(out);
    return out;
}

// Hiding goes before showing: first the kind's lists, then, in a summary, those of the options
// that are on. What is left depends on the show rule and the column's own option box.
bool shown(const Report& r, const Column& c, const State& s)
{
    if (!r.kinds.isEmpty()) {
        const Choice& k = r.kinds.value(s.kind);
        if (k.hidden.contains(c.grid.field, Qt::CaseInsensitive)) return false;
        if (s.detail && k.detailHidden.contains(c.grid.field, Qt::CaseInsensitive)) return false;
    }
    if (!s.detail)
        for (const Option& o : r.options)
            if (s.on.contains(o.box) && o.hides.contains(c.grid.field, Qt::CaseInsensitive)) return false;
    switch (c.show) {
    case Show::Never: return false;
    case Show::Detail: return s.detail;
    case Show::Summary: if (s.detail) return false; break;
    // In the list an Always column shows even with its option box off; in a summary it needs the
    // box.
    case Show::Always: if (s.detail) return true; break;
    }
    return c.option.isEmpty() || s.on.contains(c.option);
}

query::Criterion goods(const QString& box, const QString& nameBox, const QString& column, bool enter)
{
    return {.kind = query::Kind::Code, .label = QStringLiteral("商    品："), .box = box, .box2 = nameBox,
            .column = column, .enterSearches = enter,
            .name = [](const QString& code) {
                return db::text(db::scalar("select Matname from BaseMats where MatNo = :c", {{"c", code.trimmed()}}));
            },
            .pick = [](QWidget* p) { return core::pick(core::GoodsPick{}, p); }};
}

query::Criterion text(const QString& label, const QString& box, const QString& column, bool enter, int page)
{
    return {.kind = query::Kind::Text, .label = label, .box = box, .column = column, .page = page, .enterSearches = enter};
}

query::Criterion codes(const QString& label, const QString& box, const QString& column,
                       std::function<std::optional<core::Picked>(QWidget*)> pick)
{
    return {.kind = query::Kind::Codes, .label = label, .box = box, .column = column, .pick = std::move(pick)};
}

query::Criterion dates(const QString& label, const QString& box, const QString& box2, const QString& column, int page)
{
    return {.kind = query::Kind::Dates, .label = label, .box = box, .box2 = box2, .column = column, .page = page};
}

// The prefix must bring its own dot: "a." gives a.checkman, an empty one the bare column.
QList<query::Criterion> auditCriteria(const QString& prefix)
{
    using query::Kind;
    return {{.kind = Kind::Operator, .label = QStringLiteral("审 核 人："), .box = "Edt_checkMan",
             .box2 = "Edt_checkManName", .column = prefix + "checkman", .page = 1},
            dates(QStringLiteral("审核时间："), "DTPcheckDate", "DTPcheckDate2", prefix + "checkdate", 1),
            {.kind = Kind::Operator, .label = QStringLiteral("录 入 人："), .box = "Edt_man", .box2 = "Edt_manName",
             .column = prefix + "man", .page = 1},
            dates(QStringLiteral("制单日期："), "DTPmandate", "DTPmandate2", prefix + "mandate", 1)};
}

Column col(const QString& field, const QString& title, int width, Show show, const QString& option, Need need)
{
    return {.grid = {.field = field, .title = title, .width = width}, .show = show, .option = option, .need = need};
}

Column num(const QString& field, const QString& title, int width, bool sum, Need need, const QString& format)
{
    return {.grid = {.field = field, .title = title, .kind = GridColumn::Number, .format = format, .width = width,
                     .footer = sum ? GridColumn::Sum : GridColumn::NoFooter},
            .need = need};
}

Column money(const QString& field, const QString& title, int width, Need need)
{
    return num(field, title, width, true, need, QStringLiteral("0.00"));
}

Column dateColumn(const QString& field, const QString& title, const QString& option, Show show)
{
    return {.grid = {.field = field, .title = title, .kind = GridColumn::Date, .width = 84}, .show = show, .option = option};
}

Column priceColumn(Show show)
{
    // No footer, unlike the money columns: a sum of unit prices means nothing.
    return {.grid = {.field = "Price", .title = QStringLiteral("单价"), .kind = GridColumn::Number, .format = "0.####",
                     .width = 45},
            .show = show};
}

Option detailOption(const QString& box)
{
    // The 0 has the form untick this box when the criteria are cleared.
    return {.box = box, .caption = QStringLiteral("显示明细"), .cleared = 0, .detail = true};
}

QList<Measure> lineMeasures()
{
    // Pairs of expression and result name. The b is the lines table as linesStatement names it,
    // and a column shows a measure by having the result name as its field.
    return {{"b.num", "num"}, {"b.hsnum", "hsnum"}, {"b.zkMoney", "zkMoney"}, {"b.alMoney", "alMoney"}};
}

}
