/*
 * Turns a party card and its child grids into SQL statements and runs them, and holds the look-ups
 * and set-meal arithmetic that feed them. PartyDesc switches columns, joins and checks per kind of
 * party, so one set of functions serves several kinds that share a table. Data comes in through
 * party, childLines and days, is checked by checkSave against names already looked up, and leaves
 * through saveStatements, which save runs in one transaction. Line holds both the text of a cell
 * and its exact number, and the calculations go through Line::number to pick between them.
 * Statement builders return lists whose order matters, because later statements read rows that
 * earlier ones wrote.
 */
#include "families/record/PartyRecord.h"
#include "families/goodsdoc/LineMath.h"
#include "core/Codes.h"
#include "core/OperLog.h"
#include "core/Session.h"
#include "core/SqlFragment.h"
#include "families/record/NumberCheck.h"
#include <QDate>
#include <QRegularExpression>
#include <tuple>

using core::EditState;
using core::Refusal;

namespace partyrecord {

namespace {

// Card columns whose text becomes a date in bound; a column missing from these lists is stored as
// text unless bound names it itself.
const QStringList kDateColumns{"BDate", "Edate", "Cldate"};
const QStringList kNumberColumns{"quota", "setMealHjsl", "setMealHjje", "discount", "Area"};
// linesOf matches these by column name alone, whatever the grid, so the price of an Items line
// gets a stored value behind its cell as well.
const QStringList kSetMealNumbers{"hsl", "price", "discount", "num", "hsnum", "zkmoney", "almoney", "cbprice"};
// Those set-meal numbers that are rounded to two decimals when stored; the rest keep the precision
// they were worked out with.
const QStringList kMoney{"zkmoney", "almoney"};
// The numeric columns of the child grids, whose stored values stay behind their cells.
const QStringList kNumbers = kSetMealNumbers + QStringList{"SqDay"};
const Fixed kHundred(100);

QString trimmed(const Card& c, const QString& column) { return c.value(column).trimmed(); }

// One type per column: dates NULL when empty, numbers as numbers, mark as an integer, the
// rest (flags included) as text.
QVariant bound(const QString& column, const QString& text)
{
    const QString t = text.trimmed();
    if (kDateColumns.contains(column, Qt::CaseInsensitive)) {
        // Only the first ten characters count, so "2024-03-05 00:00:00" gives 5 March 2024. Text
        // that is no valid date becomes a null that still has the date type, not an error.
        const QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
        return d.isValid() ? QVariant(d) : QVariant(QMetaType::fromType<QDate>());
    }
    // The two empty cases must come before the general number rule, which would turn empty text
    // into 0: an empty Area stays null and an empty discount is stored as 1.
    if (column.compare("Area", Qt::CaseInsensitive) == 0 && t.isEmpty()) return QVariant();
    if (column.compare("discount", Qt::CaseInsensitive) == 0 && t.isEmpty()) return QVariant::fromValue(Fixed(1));
    // Text that is not a number ends up as 0 here; checkSave refuses such text in quota, discount
    // and Area beforehand.
    if (kNumberColumns.contains(column, Qt::CaseInsensitive)) return QVariant::fromValue(cellNumber(t));
    if (column.compare("mark", Qt::CaseInsensitive) == 0) return t == QLatin1String("1") ? 1 : 0;
    return t;
}

// The card columns a member writes: the settlement customer only where the card has it.
QStringList writtenColumns(const PartyDesc& d)
{
    // A copy of the shared list, trimmed per member: a member with neither option writes all card
    // columns but Fkno and FkName, and one with a supply channel gets qd_no at the end.
    QStringList cols = cardColumns();
    if (!d.settlementField) {
        cols.removeAll("Fkno");
        cols.removeAll("FkName");
    }
    if (d.supplyChannel) cols << "qd_no";
    return cols;
}

// A row key as the integer it is; null for none.
QVariant key(const QVariant& ord)
{
    // Going through text accepts a key that arrives as a number or as a string. Empty or
    // non-numeric text fails the conversion and gives a null, which matches no row when compared
    // in SQL.
    bool ok = false;
    const qlonglong k = db::text(ord).toLongLong(&ok);
    return ok ? QVariant(k) : QVariant();
}

// Tells a stored line from a new one, and so decides between update and insert, and whether a line
// with an emptied key column needs a delete at all.
bool hasKey(const Line& l) { return !l.ord.isNull() && !db::text(l.ord).isEmpty(); }

// The statements of one child grid: update a stored line, insert a new one, delete a stored
// line whose key column was emptied.
QList<db::Stmt> childStatements(Child c, const QString& code, const QList<Line>& lines)
{
    const QString table = childTable(c);
    const QStringList cols = childColumns(c);
    QList<db::Stmt> out;
    for (const Line& l : lines) {
        // The grid's key column decides whether a line exists: a new line without it is dropped
        // silently, a stored one is deleted.
        if (l.cell(childKey(c)).isEmpty()) {
            if (hasKey(l)) out << db::Stmt{"delete from " + table + " where ord = :ord", {{"ord", l.ord}}};
            continue;
        }
        // The code is written on updates too, so the stored lines handed in follow the party when
        // its code was changed on the card.
        db::Params p{{"counterno", code}};
        QStringList sets, marks;
        for (int i = 0; i < cols.size(); ++i) {
            const QString& col = cols[i];
            // Parameters are numbered by column position, for example matno is :c0 and matname
            // :c1, which keeps them apart from :counterno and :ord.
            const QString key = "c" + QString::number(i);
            QVariant v = l.cell(col);
            if (c == Child::SetMeal && kSetMealNumbers.contains(col)) {
                // Taken from the number and not from the cell text, so that a stored or computed
                // value is not cut to the digits the cell shows.
                Fixed f = l.number(col);
                if (kMoney.contains(col)) f = f.rounded(2);
                v = QVariant::fromValue(f);
            } else if (c == Child::Items && col == QLatin1String("price")) {
                // An item price is rounded to two decimals like money, whereas the price of a
                // set-meal line keeps its full precision.
                v = QVariant::fromValue(l.number(col).rounded(2));
            } else if (c == Child::Items && col == QLatin1String("sort")) {
                // Empty or non-numeric text becomes 0.
                v = l.cell(col).toInt();
            }
            p.insert(key, v);
            sets << col + " = :" + key;
            marks << ":" + key;
        }
        if (hasKey(l)) {
            p.insert("ord", l.ord);
            out << db::affectingRow(
                {"update " + table + " set counterno = :counterno, " + sets.join(", ") + " where ord = :ord", p});
        } else {
            // Set-meal rows have an additional flag column that is set to 0 on insert and left
            // alone by the update.
            const bool flag = c == Child::SetMeal;
            out << db::Stmt{"insert into " + table + "(" + (flag ? "flag, " : "") + "counterno, " + cols.join(", ")
                                + ") values(" + (flag ? "0, " : "") + ":counterno, " + marks.join(", ") + ")",
                            p};
        }
    }
    return out;
}

// Unlike childStatements this never deletes or skips: an unticked day is stored as a row with psIs
// 0. A party saved for the first time with the seven entries of emptyDays gets seven rows.
QList<db::Stmt> dayStatements(const QString& code, const QList<Day>& days)
{
    QList<db::Stmt> out;
    for (const Day& d : days) {
        db::Params p{{"counterno", code}, {"day", d.psDay}, {"is", d.ticked ? 1 : 0}, {"remark", d.remark.trimmed()}};
        // The same test as hasKey, repeated because a Day is not a Line.
        if (!d.ord.isNull() && !db::text(d.ord).isEmpty()) {
            p.insert("ord", d.ord);
            out << db::affectingRow({"update basecounter_psDate set counterno = :counterno, psDay = :day, psIs = :is, "
                                     "Remark = :remark where ord = :ord",
                                     p});
        } else {
            out << db::Stmt{"insert into basecounter_psDate(counterno, psDay, psIs, Remark) "
                            "values(:counterno, :day, :is, :remark)",
                            p};
        }
    }
    return out;
}

// Keeps the row order of the query and copies only the asked columns, so a select * may return
// more than the grid knows.
QList<Line> linesOf(const QList<QSqlRecord>& rows, const QStringList& cols)
{
    QList<Line> out;
    for (const QSqlRecord& r : rows) {
        Line l{.ord = r.value("ord")};
        for (const QString& c : cols) {
            // A column absent from the result gives an empty cell and no stored number instead of
            // failing, which lets tables with slightly different columns share this reader.
            const int at = r.indexOf(c);
            l.cells.insert(c, at < 0 ? QString() : db::text(r.value(at)));
            if (at >= 0 && kNumbers.contains(c)) l.values.insert(c, Fixed::fromVariant(r.value(at)));
        }
        out << l;
    }
    return out;
}

}

// This one list drives the insert, the update, the parameters and, through logColumns, the
// change-log copy. A column added here must therefore exist in the party table and in the log
// table under the same name.
const QStringList& cardColumns()
{
    static const QStringList cols{"CounterNo", "CounterName", "code", "Quyu", "Lb", "D_Level", "BDate", "Edate",
                                  "Address", "Tel", "quota", "gdno", "gdname", "shno", "shname", "payment",
                                  "delivery", "psDate", "setMealno", "setMealName", "setMealHjsl", "setMealHjje",
                                  "Remark", "Static", "Stype", "flag", "mark", "discount", "Manager", "Area",
                                  "Cldate", "Fkno", "FkName"};
    return cols;
}

const QStringList& logColumns()
{
    // The card's columns with those only an insert writes, in the table's order.
    static const QStringList cols = [] {
        // Built once from cardColumns by putting each additional column behind a fixed neighbour,
        // 33 card columns plus 5 giving 38. If a neighbour were renamed or removed in cardColumns,
        // the column hung on it would vanish from the log without an error.
        QStringList out;
        for (const QString& c : cardColumns()) {
            out << c;
            if (c == QLatin1String("setMealHjje")) out << "Cardid";
            else if (c == QLatin1String("discount")) out << "Dingjin";
            else if (c == QLatin1String("Area")) out << "crdate";
            else if (c == QLatin1String("Cldate")) out << "qd_no" << "ht_no";
        }
        return out;
    }();
    return cols;
}

// The order gives the numbering of the parameters in childStatements, and linesOf uses the same
// names for the cells, so reading and writing stay in step. Names must match the cell names asked
// for elsewhere, including their case.
QStringList childColumns(Child c)
{
    switch (c) {
    case Child::SetMeal:
        return {"matno", "matname", "gg", "colorid", "zunit", "unit", "hsl", "price", "discount", "num", "hsnum",
                "zkmoney", "almoney", "cbprice", "remark"};
    case Child::Days: return {"psDay", "psIs", "Remark"};
    case Child::Contacts: return {"LxMan", "Post", "LxTel", "LxEmail", "Remark"};
    case Child::PauseRequests:
        return {"Lsh", "orderDate", "counterno", "countername", "BeginDT", "EndDT", "SqDay", "Remarks", "man_na",
                "manDate", "checkman_na", "checkDate"};
    case Child::Items: return {"XM_no", "XM_name", "GG", "Unit", "price", "sort", "Remark"};
    }
    return {};
}

QString childTable(Child c)
{
    switch (c) {
    case Child::SetMeal: return QStringLiteral("basecounter_SetMeal");
    case Child::Days: return QStringLiteral("basecounter_psDate");
    case Child::Contacts: return QStringLiteral("basecounter_lxfs");
    case Child::PauseRequests: return QStringLiteral("basecounter_psDateSQ");
    case Child::Items: return QStringLiteral("basecounter_xm");
    }
    return {};
}

// An empty value in this column means there is no line, both for childStatements and for the
// totals, which test matno and Lsh by name.
QString childKey(Child c)
{
    switch (c) {
    case Child::SetMeal: return QStringLiteral("matno");
    case Child::Days: return QStringLiteral("psDay");
    case Child::Contacts: return QStringLiteral("LxMan");
    case Child::PauseRequests: return QStringLiteral("Lsh");
    case Child::Items: return QStringLiteral("XM_no");
    }
    return {};
}

const QStringList& dayNames()
{
    static const QStringList names{"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
    return names;
}

QString deliveryDaysText(const QList<Day>& days)
{
    QStringList out;
    // Looping over the weekday first puts the names in weekday order whatever the order of the
    // list, and the break keeps a day entered twice from being named twice. Days 3 and 1 ticked
    // give "星期日,星期二".
    for (int day = 1; day <= 7; ++day)
        for (const Day& d : days)
            if (d.psDay == day && d.ticked) {
                out << dayNames().value(day - 1);
                break;
            }
    return out.join(',');
}

QSet<int> daysOfText(const QString& text)
{
    // The position in this string plus one is the psDay number, so the order must stay that of
    // dayNames.
    static const QString kShort = QStringLiteral("日一二三四五六");
    QSet<int> out;
    for (QString part : text.split(QRegularExpression("[,，、;；\\s]+"), Qt::SkipEmptyParts)) {
        part = part.trimmed();
        // 天 is another word for 日 and is not in kShort, so both spellings are brought to 星期日
        // first.
        if (part == QLatin1String("星期天") || part == QLatin1String("周天")) part = QStringLiteral("星期日");
        for (const QString& prefix : {QStringLiteral("星期"), QStringLiteral("周")})
            if (part.size() == prefix.size() + 1 && part.startsWith(prefix)) {
                const int at = kShort.indexOf(part.back());
                if (at >= 0) out.insert(at + 1);
            }
    }
    return out;
}

QList<Day> emptyDays(const QSet<int>& ticked)
{
    QList<Day> out;
    // The entry for a day always sits at index day - 1, which days() relies on when it replaces
    // entries.
    for (int day = 1; day <= 7; ++day) out << Day{.psDay = day, .ticked = ticked.contains(day)};
    return out;
}

Fixed Line::number(const QString& column) const
{
    // The number behind a cell wins over its text. Whoever puts new text into a cell must
    // therefore also replace or remove the entry in values, or the old number keeps counting.
    if (const auto it = values.find(column); it != values.end()) return *it;
    return cellNumber(cell(column));
}

Fixed cellNumber(const QString& text)
{
    bool ok = false;
    const Fixed f = Fixed::fromString(text.trimmed(), &ok);
    // Failure is not reported, so a caller that must tell 0 from bad text has to check the text
    // itself, as setMealLineFits does.
    return ok ? f : Fixed();
}

// For instance 3 units at a rate of 12 make 36; quantityForRate goes the other way, from 36 and 12
// back to 3.
Fixed convertedQuantity(Fixed num, Fixed hsl) { return num * hsl; }

// The parameter order differs from that of the goodsdoc function, which takes the quantity before
// the discount. All three are Fixed, so swapping them would compile and go unnoticed.
Fixed lineAmount(Fixed price, Fixed discount, Fixed num)
{
    // The one line rule of the documents and desks: rounded once, from the exact product.
    return goodsdoc::lineAmount(price, num, discount);
}

// Reorders its arguments in the same way as lineAmount; an empty result means no price can be
// derived.
std::optional<Fixed> priceForAmount(Fixed amount, Fixed discount, Fixed num)
{
    return goodsdoc::priceForAmount(amount, num, discount);
}

bool setMealLineFits(const Line& l, const QString& typed)
{
    const QString t = l.cell(typed);
    // The typed text itself is tested first, because Line::number would quietly read bad text as 0
    // and let it pass. An emptied cell is acceptable.
    bool ok = t.isEmpty();
    if (!ok) Fixed::fromString(t, &ok);
    if (!ok) return false;
    const Fixed num = l.number("num"), hsl = l.number("hsl");
    Fixed price = l.number("price"), discount = l.number("discount");
    std::optional<Fixed> amount;
    // With a quantity of 0 no price can follow from the amount, so the line is then judged by the
    // price it already has.
    if (typed == QLatin1String("almoney") && !num.isZero()) {
        // As the grid takes it: an empty discount is full price, the price follows the amount.
        amount = l.number("almoney").rounded(2);
        if (l.cell("discount").isEmpty()) discount = kHundred;
        // An amount of 90 for a quantity of 10 with an empty discount, taken as 100, gives a price
        // of 9, and that derived price is what gets checked. When none can be derived the old
        // price stays, but the amount is still checked.
        if (const auto p = priceForAmount(*amount, discount, num)) price = *p;
    }
    return goodsdoc::lineFitsColumns(price, num, discount, hsl, amount);
}

std::optional<Fixed> quantityForRate(Fixed hsnum, Fixed hsl)
{
    // A zero rate gives no quantity rather than a 0, so the caller can leave the existing quantity
    // alone.
    if (hsl.isZero()) return std::nullopt;
    return hsnum / hsl;
}

bool setMealTotalsFit(const QList<Line>& lines)
{
    // The sum can overflow Fixed before there is a total to compare with the columns; both cases
    // count as not fitting.
    try {
        const SetMealTotals t = setMealTotals(lines);
        return goodsdoc::totalsFitColumns({t.num, t.hsnum, t.zkmoney, t.almoney});
    } catch (const std::overflow_error&) {
        return false;
    }
}

SetMealTotals setMealTotals(const QList<Line>& lines)
{
    SetMealTotals t;
    for (const Line& l : lines) {
        // Lines without a goods code are not stored by childStatements, so they must not count
        // here either.
        if (l.cell("matno").isEmpty()) continue;
        t.num += l.number("num");
        t.hsnum += l.number("hsnum");
        // Rounded per line before adding, as the stored rows are, so that the total equals the sum
        // of the saved amounts: two lines of 1.004 give 2.00, while rounding the sum would give
        // 2.01.
        t.zkmoney += l.number("zkmoney").rounded(2);
        t.almoney += l.number("almoney").rounded(2);
    }
    return t;
}

Fixed pauseDayTotal(const QList<Line>& requests)
{
    Fixed t;
    // A request without a number is treated as an empty line, even if it has days filled in.
    for (const Line& l : requests)
        if (!l.cell("Lsh").isEmpty()) t += l.number("SqDay");
    return t;
}

// The look-ups trim the code, as bound does on storing. An unknown code comes back as an empty
// name, which is what checkSave goes by.
QString areaName(const QString& code)
{
    return db::text(db::scalar("select codename from basequyu where codeno = :c", {{"c", code.trimmed()}}));
}

QString typeName(const QString& code)
{
    return db::text(db::scalar("select lbname from basecounterlb where lb = :c", {{"c", code.trimmed()}}));
}

QString levelName(const QString& code)
{
    return db::text(db::scalar("select levname from baseCounterLevel where lev = :c", {{"c", code.trimmed()}}));
}

// The code of an employee whose static is not '0' yields an empty name, so to checkSave it looks
// the same as a code that does not exist.
QString employeeName(const QString& code)
{
    return db::text(db::scalar("select Emp_name from BaseEmployee where Emp_code = :c and static = '0'",
                               {{"c", code.trimmed()}}));
}

// Stype '5' restricts the match to settlement customers, although all kinds passed to the same
// table share its codes.
QString settlementName(const QString& code)
{
    return db::text(db::scalar("select CounterName from BaseCounter where CounterNo = :c and Stype = '5'",
                               {{"c", code.trimmed()}}));
}

QString storeName(const QString& code)
{
    return db::text(db::scalar("select StoreName from BaseStore where StoreNo = :c", {{"c", code.trimmed()}}));
}

namespace {
QString soleCode(const QString& sql)
{
    // Two rows are enough to tell one from several, so the whole table is not read. The limit is
    // appended here, which means the given statement must not end in one of its own.
    const QList<QSqlRecord> rows = db::records(sql + " limit 2");
    return rows.size() == 1 ? db::text(rows.first().value(0)).trimmed() : QString();
}
}

QString soleType() { return soleCode(QStringLiteral("select Lb from baseCounterLb order by Lb")); }
QString soleLevel() { return soleCode(QStringLiteral("select Lev from baseCounterLevel order by Lev")); }

QList<QPair<QString, QString>> levels()
{
    QList<QPair<QString, QString>> out;
    for (const QSqlRecord& r : db::records("select lev, levname from baseCounterLevel order by lev"))
        out << qMakePair(db::text(r.value(0)), db::text(r.value(1)));
    return out;
}

namespace {
// A table name cannot be a bound parameter, so it goes into the text after passing through
// sqlident::checked.
QStringList names(const QString& table)
{
    QStringList out;
    for (const QSqlRecord& r : db::records("select codename from " + sqlident::checked(table) + " order by codeno"))
        out << db::text(r.value(0));
    return out;
}

// Ends inside an open where clause, so callers append " and ..." and must supply the :stype
// parameter. The Qd_Na column and the join on basestore depend on the same option, because the
// column refers to the alias e.
QString listHead(const PartyDesc& d)
{
    // A site whose warehouse is gone is still listed, with an empty 供货渠道.
    return " select a.*, b.codename as quyu_na, c.lbname lb_na, d.levname D_level_na, "
           "(case a.mark when 1 then '√' else '' end) Mark_Na"
        + QString(d.supplyChannel ? ", coalesce(e.storename, '') Qd_Na" : "") + " from " + sqlident::checked(d.view)
        + " a inner join basequyu b on b.codeno = a.quyu inner join basecounterlb c on c.lb = a.lb "
          "inner join basecounterlevel d on d.lev = a.D_level"
        + QString(d.supplyChannel ? " left join basestore e on e.storeno = a.qd_no" : "") + " where a.stype = :stype"
        + d.listWhere;
}
}

QStringList paymentNames() { return names(QStringLiteral("BasePayMent")); }
QStringList deliveryNames() { return names(QStringLiteral("BaseDelivery")); }

db::Stmt listStatement(const PartyDesc& d, const QString& area)
{
    return {listHead(d) + " and a.Quyu = :quyu order by a.counterno", {{"stype", d.stype}, {"quyu", area.trimmed()}}};
}

db::Stmt findStatement(const PartyDesc& d, const QString& whereSql, const db::Params& whereParams)
{
    db::Params p = whereParams;
    // Added to the caller's parameters for the head of the statement; the find condition must not
    // use the name stype for a value of its own, as this would replace it.
    p.insert("stype", d.stype);
    const SqlFragment where(whereSql, {});
    return {listHead(d) + where.andClause() + " order by a.counterno", p};
}

QString proposeCode(const QString& table, const QString& stype, const QString& first)
{
    // The first proposal looks at codes of this kind alone, which keeps each kind in its own
    // number range.
    const QString own = ProposeNextCode(table, QStringLiteral("CounterNo"), {}, first,
                                        Filter{.sql = QStringLiteral(" and Stype = :st"), .params = {{"st", stype}}});
    // Another kind may hold the code already: the code is unique over the whole table.
    const QStringList all = proc::columnCodes(table, QStringLiteral("CounterNo"));
    // Compared without regard to case. If another kind already holds the proposal, the search goes
    // on from it over the codes of all kinds.
    if (!all.contains(own, Qt::CaseInsensitive)) return own;
    return proc::nextFreeCode(all, own);
}

QSqlRecord party(const PartyDesc& d, const QVariant& ord)
{
    // Without a usable key no query is made, and value(0) on an empty result also gives an empty
    // record, so the caller can test both cases with isEmpty.
    if (key(ord).isNull()) return {};
    return db::records("select * from " + sqlident::checked(d.table) + " where ord = :ord", {{"ord", key(ord)}}).value(0);
}

QList<Line> childLines(Child c, const QString& code)
{
    const db::Params p{{"c", code.trimmed()}};
    // Pause requests are read through their own query because they are filtered by Flag = 1 and
    // sorted by number, while the other grids come in the order they were stored.
    if (c == Child::PauseRequests)
        return linesOf(db::records("select ord, " + childColumns(c).join(", ")
                                       + " from basecounter_psDateSQ where Flag = 1 and counterno = :c order by Lsh desc",
                                   p),
                       childColumns(c));
    return linesOf(db::records("select * from " + childTable(c) + " where counterno = :c order by ord", p),
                   childColumns(c));
}

QList<Day> days(const QString& code)
{
    // Starts from seven empty days and lays the stored rows over them. A weekday without a row
    // stays without a key, so the next save inserts it, while those found are updated.
    QList<Day> out = emptyDays();
    for (const QSqlRecord& r : db::records("select ord, psDay, psIs, Remark from basecounter_psDate "
                                           "where counterno = :c order by psDay",
                                           {{"c", code.trimmed()}})) {
        const int day = r.value("psDay").toInt();
        // Any other psDay would index outside the seven entries.
        if (day < 1 || day > 7) continue;
        out[day - 1] = Day{.ord = r.value("ord"), .psDay = day, .ticked = r.value("psIs").toInt() == 1,
                           .remark = db::text(r.value("Remark"))};
    }
    return out;
}

QList<Line> templateLines(const QString& mbno)
{
    return linesOf(db::records("select * from BaseSetMealMb where mbno = :c order by ord", {{"c", mbno.trimmed()}}),
                   childColumns(Child::SetMeal));
}

// The kind is part of the condition because several kinds share the table. A missing ord is bound
// as null, and a comparison with null matches nothing, so there is then no next party.
QVariant nextOrd(const PartyDesc& d, const QVariant& ord)
{
    return db::scalar("select ord from " + sqlident::checked(d.table)
                          + " where stype = :st and ord > :ord order by ord limit 1",
                      {{"st", d.stype}, {"ord", key(ord)}});
}

// No condition on the kind is needed, since a code is unique over the whole table.
QVariant ordOf(const PartyDesc& d, const QString& code)
{
    return db::scalar("select ord from " + sqlident::checked(d.table) + " where CounterNo = :c", {{"c", code.trimmed()}});
}

// Stops at the first failing check, so the order decides which message the user sees and which
// field the refusal points to. An empty result means the save may go on.
std::optional<Refusal> checkSave(const PartyDesc& d, EditState state, const Card& card,
                                 const QMap<QString, QString>& names)
{
    auto refuse = [](const char* message, Field f) {
        return Refusal{.message = QString::fromUtf8(message), .field = f};
    };
    const QString code = trimmed(card, "CounterNo");
    if (code.isEmpty()) return refuse("编码为空，不能存盘！", CodeField);
    if (trimmed(card, "CounterName").isEmpty()) return refuse("名称为空，不能存盘！", NameField);
    // Area, type and level are tested by their looked-up names and not by their codes, so an
    // unknown code is refused just like an empty one.
    if (names.value("Quyu").trimmed().isEmpty()) return refuse("区域为空，不能存盘！", AreaField);
    if (names.value("Lb").trimmed().isEmpty()) return refuse("类型为空，不能存盘！", TypeField);
    if (names.value("D_Level").trimmed().isEmpty()) return refuse("等级为空，不能存盘！", LevelField);
    if (d.datesRequired) {
        if (trimmed(card, "BDate").isEmpty()) return refuse("起始日期为空，不能存盘！", BeginField);
        if (trimmed(card, "Edate").isEmpty()) return refuse("结束日期为空，不能存盘！", EndField);
    }
    // The people and the settlement customer are optional: an empty code passes, and a code is
    // refused only when its look-up gave no name.
    if (!trimmed(card, "gdno").isEmpty() && names.value("gdno").trimmed().isEmpty())
        return refuse("跟单人为 不存在，不能存盘！", FollowField);
    if (!trimmed(card, "shno").isEmpty() && names.value("shno").trimmed().isEmpty())
        return refuse("送货人为 不存在，不能存盘！", DeliveryManField);
    if (d.settlementField && !trimmed(card, "Fkno").isEmpty() && names.value("Fkno").trimmed().isEmpty())
        return refuse("结算客户为 不存在，不能存盘！", SettlementField);
    if (d.supplyChannel && names.value("qd_no").trimmed().isEmpty())
        return refuse("供应渠道为空，不能存盘！", SupplyField);
    // A number box that holds no number the column can keep (text, or past its range) would be
    // stored as 0: it is refused instead.
    for (const auto& [column, what, field] :
         {std::tuple{"quota", "限额", QuotaField}, std::tuple{"discount", "折扣", DiscountField}, std::tuple{"Area", "面积", SizeField}})
        if (const QString r = recordcheck::numberRefusal(trimmed(card, column), QString::fromUtf8(what), true); !r.isEmpty())
            return Refusal{.message = r, .field = field};
    // Limited to new parties, because an edited one would find its own row and be refused as a
    // duplicate.
    if (state == EditState::Insert) {
        if (code.compare(QLatin1String("ckLs"), Qt::CaseInsensitive) == 0)
            return refuse("编码不能为ckls(为仓库零售而预备的编码)", CodeField);
        if (db::exists("select CounterNo from " + sqlident::checked(d.table) + " where CounterNo = :c", {{"c", code}}))
            return refuse("编码重复，不能存盘！", CodeField);
    }
    return std::nullopt;
}

QList<db::Stmt> saveStatements(const PartyDesc& d, EditState state, const Card& card, const QVariant& ord,
                               const Children& children)
{
    const QString code = trimmed(card, "CounterNo");
    const QString table = sqlident::checked(d.table);
    Card values = card;
    // These columns are set here whatever the card holds: the kind comes from the member, a Static
    // other than "1" becomes "0", and psDate is rebuilt from the ticked days so that the text
    // agrees with the weekday rows.
    values["Stype"] = d.stype;
    values["flag"] = QStringLiteral("0");
    values["Static"] = trimmed(card, "Static") == QLatin1String("1") ? "1" : "0";
    values["psDate"] = deliveryDaysText(children.days);

    QList<db::Stmt> out;
    QStringList cols = writtenColumns(d);
    db::Params p;
    // Each parameter bears the name of its column, which is why the insert and the update can
    // build their placeholders straight from cols.
    for (const QString& c : cols) p.insert(c, bound(c, values.value(c)));
    if (state == EditState::Insert) {
        // A member that does not handle mark starts it at 0 on insert; on an edit the column is
        // left out instead, so the stored mark survives.
        if (!d.dayItemField) p.insert("mark", 0);
        QStringList marks;
        for (const QString& c : cols) marks << ":" + c;
        // The table's qd_no must appear exactly once: from the card when the member has a supply
        // channel, otherwise as an empty literal among the fixed columns.
        const bool qd = cols.contains("qd_no");
        out << db::Stmt{"insert into " + table + "(" + cols.join(", ") + ", Cardid, Dingjin, crdate, "
                            + (qd ? "" : "qd_no, ") + "ht_no) values(" + marks.join(", ") + ", '', 0, getdate(), "
                            + (qd ? "" : "'', ") + "'')",
                        p};
    } else {
        QStringList kept = d.keptOnEdit;
        if (!d.dayItemField) kept << "mark";
        // Column and parameter are removed together, so no value is passed for a placeholder that
        // is gone. The match is case-sensitive, so keptOnEdit must spell the names as cardColumns
        // does.
        for (const QString& c : kept) {
            cols.removeAll(c);
            p.remove(c);
        }
        QStringList sets;
        for (const QString& c : cols) sets << c + " = :" + c;
        p.insert("ord", key(ord));
        // The row is found by its key and not by its code, which allows the code itself to be
        // changed.
        out << db::affectingRow({"update " + table + " set " + sets.join(", ") + " where ord = :ord", p});
        out << operlog::record(QStringLiteral("修改"), d.caption, code);
    }
    if (d.withChildren) out << children.pendingDeletes;
    const QString logCols = logColumns().join(", ");
    // Copies the party row inside the database, so it must come after the insert or update: placed
    // earlier it would log the old values, or for a new party find no row.
    out << db::Stmt{"insert into " + sqlident::checked(d.logTable) + "(" + logCols
                        + ", Emp_code, Emp_name, Oper, Formname, dt) select " + logCols
                        + ", :emp, :empname, '修改', :form, getdate() from " + table + " where CounterNo = :code",
                    {{"emp", core::session().CurrUser.Emp_Code},
                     {"empname", core::session().CurrUser.Emp_Name},
                     {"form", d.caption},
                     {"code", code}}};
    // Pause requests are not written here, as Children has no place for them; a save leaves their
    // rows alone.
    if (d.withChildren) {
        out << childStatements(Child::SetMeal, code, children.setMeal);
        out << dayStatements(code, children.days);
        out << childStatements(Child::Contacts, code, children.contacts);
        out << childStatements(Child::Items, code, children.items);
    }
    return out;
}

QVariant save(const PartyDesc& d, EditState state, const Card& card, const QVariant& ord, const Children& children)
{
    // This outer transaction spans both batches, so the party and its child rows are not committed
    // until the afterSave statements have run as well.
    db::Transaction t;
    db::runInTransaction(saveStatements(d, state, card, ord, children));
    // Made once the child rows stand, so that they see the lines just added.
    if (d.afterSave) db::runInTransaction(d.afterSave(trimmed(card, "CounterNo")));
    t.commit();
    // Looked up by code, which works for an insert and an edit alike and needs no key handed back
    // by the insert.
    return ordOf(d, trimmed(card, "CounterNo"));
}

QList<db::Stmt> deleteStatements(const PartyDesc& d, const QString& code)
{
    const QString c = code.trimmed();
    // Unlike the log row of a save, this one copies no card columns: it records who deleted which
    // code and from which window.
    QList<db::Stmt> out{
        {"insert into " + sqlident::checked(d.logTable)
             + "(Emp_code, Emp_name, Oper, Formname, dt, counterno) values(:emp, :empname, '删除', :form, getdate(), :c)",
         {{"emp", core::session().CurrUser.Emp_Code},
          {"empname", core::session().CurrUser.Emp_Name},
          {"form", d.caption},
          {"c", c}}},
        operlog::record(QStringLiteral("删除"), d.caption, c),
        db::affectingRow({"delete from " + sqlident::checked(d.table) + " where CounterNo = :c", {{"c", c}}})};
    // Child tables are touched only for members that load and save them; for the others just the
    // log rows and the party row are handled.
    if (!d.withChildren) return out;
    // Every row that belongs to the party goes with it; pause requests never stay behind (the
    // in-use check refuses a party that has them).
    for (const char* t : {"basecounter_ht", "basecounter_lxfs", "basecounter_psDate", "basecounter_SetMeal",
                          "basecounter_xm", "basecounter_psDateSQ"})
        out << db::Stmt{"delete from " + QString::fromLatin1(t) + " where counterno = :c", {{"c", c}}};
    return out;
}

std::optional<Refusal> remove(const PartyDesc& d, const QString& code)
{
    db::Transaction t;
    // Decided inside the transaction, so that nothing naming the party slips in between.
    QString bRet;
    // bRet starts empty, so a member without an in-use check goes straight on to the delete. The
    // early return leaves before anything is deleted or committed.
    if (d.inUse) d.inUse(code.trimmed(), bRet);
    if (bRet == QLatin1String("1")) return Refusal{.message = QStringLiteral("该记录已生效，无法删除！")};
    db::runInTransaction(deleteStatements(d, code));
    t.commit();
    return std::nullopt;
}

}
