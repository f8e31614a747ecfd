/*
 * Loads, checks, saves and deletes goods items, each a BaseMats row plus BaseMats_Unit rows.
 * Numbers stay text in Item and UnitLine and are converted when they are bound. checkSave() has to
 * run before saveStatements(), because it normalises the fields in place and the statements are
 * built without further checks. The base unit's name and prices are stored in both tables, so an
 * edit updates both, while its barcode is kept in BaseMats_Unit alone. The functions returning
 * statements leave execution to their caller; save() and remove() run them as a transaction, and
 * remove() repeats the in-use question under a lock.
 */
#include "basedata/Goods.h"
#include "families/record/NumberCheck.h"
#include "platform/db/Like.h"
#include "platform/ui/TypedText.h"
#include "families/codetable/CodeTable.h"
#include "core/Codes.h"
#include "core/InUse.h"
#include "core/OperLog.h"
#include "core/Session.h"
#include "core/powerCK.h"
#include <QCoreApplication>
#include <QSqlRecord>

namespace basedata::goods {

using codetable::notNull;

namespace {

QString itemInUse() { return QStringLiteral("该记录已生效，无法删除！"); }

// At most four decimals are kept and trailing zeros dropped, so 2.5000 shows as 2.5.
QString shown(const QVariant& v) { return Fixed::fromVariant(v).format(QStringLiteral("0.####")); }

// A cell or field as a number: an empty text, "-" or anything else that is no number is 0.
Fixed number(const QString& s)
{
    bool ok = false;
    const Fixed f = Fixed::fromString(s.trimmed(), &ok);
    return ok ? f : Fixed();
}

// Unreadable text would be bound as zero without any message, which is why checkSave() tests the
// numbers first.
QVariant bound(const QString& s) { return number(s).toVariant(); }

// A row key as the database holds it; null for none.
QVariant key(const QVariant& ord)
{
    bool ok = false;
    // Parsing the text form accepts a key held as a number or as a string. An empty value fails
    // the parse and gives null, the sign of a unit line not yet saved.
    const qlonglong k = db::text(ord).toLongLong(&ok);
    return ok ? QVariant(k) : QVariant();
}
QString flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

std::optional<Item> loadWhere(const QString& column, const QVariant& value)
{
    // The column name is joined into the SQL as it stands, so callers must pass a fixed name; only
    // the value is bound.
    const QList<QSqlRecord> rows =
        db::records("select * from BaseMats where " + column + " = :k", {{"k", value}});
    if (rows.isEmpty()) return std::nullopt;
    const QSqlRecord& r = rows.first();
    Item it{.ord = r.value("ord"),
            .Matno = db::text(r.value("Matno")),
            .Matname = db::text(r.value("Matname")),
            .xiaolb = db::text(r.value("xiaolb")),
            .gg = db::text(r.value("gg")),
            .remark = db::text(r.value("remark")),
            .stopped = db::text(r.value("Status")) == QLatin1String("1")};
    // The card shows the base unit's row, not the copies in BaseMats.
    for (const QSqlRecord& u : db::records("select * from BaseMats_Unit where matno = :m order by ord", {{"m", it.Matno}})) {
        // Any mark other than 0, null included, makes the row an additional unit.
        const bool base = db::text(u.value("mark")) == QLatin1String("0");
        UnitLine line{.ord = u.value("ord"),
                      .unit = db::text(u.value("unit")),
                      .hsl = shown(u.value("hsl")),
                      .barcode = db::text(u.value("barcode")),
                      .cgprice = shown(u.value("cgprice")),
                      .xsprice = shown(u.value("xsprice")),
                      .pfprice = shown(u.value("pfprice")),
                      .pfprice2 = shown(u.value("pfprice2")),
                      .pfprice3 = shown(u.value("pfprice3")),
                      .iscg = db::text(u.value("iscg")) == QLatin1String("1"),
                      .isxs = db::text(u.value("isxs")) == QLatin1String("1")};
        if (!base) {
            it.units << line;
            continue;
        }
        // Only these fields of the base row are kept; its key, rate and default marks are not
        // carried in Item. An item without a base row loads with an empty unit, and checkSave()
        // then refuses it until one is entered.
        it.unit = line.unit;
        it.barcode = line.barcode;
        it.cgprice = line.cgprice;
        it.xsprice = line.xsprice;
        it.pfprice = line.pfprice;
        it.pfprice2 = line.pfprice2;
        it.pfprice3 = line.pfprice3;
    }
    return it;
}

// A barcode another unit row holds; while editing, rows of the item itself do not count.
bool barcodeTaken(EditState state, const QString& barcode, const QString& matno)
{
    // Without the matno condition, an item saved with its barcode unchanged would be refused
    // because of its own stored row.
    if (state == EditState::Edit)
        return db::exists("select 1 from BaseMats_Unit where barcode = :b and matno <> :m", {{"b", barcode}, {"m", matno}});
    return db::exists("select 1 from BaseMats_Unit where barcode = :b", {{"b", barcode}});
}

Refusal barcodeRefusal(const QString& barcode)
{
    // A plain box under the program's title.
    return Refusal{.message = barcode + QStringLiteral("该条形码已经存在!不能重复录入?"),
                   .caption = QCoreApplication::applicationName()};
}

// Ignores case, so Box and BOX count as one unit. Two empty texts are equal too, so callers rule
// out an empty value before comparing.
bool same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

std::optional<Refusal> checkUnits(EditState state, const Item& item, int* line)
{
    auto at = [line](int i, Refusal r) {
        if (line) *line = i;
        // Set here for each refusal, since barcodeRefusal() leaves the field unset.
        r.field = Units;
        return std::optional<Refusal>(r);
    };
    const QList<UnitLine>& u = item.units;
    for (int i = 0; i < u.size(); ++i) {
        // A line without a unit is not written by unitRows(), so its other cells do not matter; if
        // it was saved before, unitPrelude() deletes it.
        if (u[i].unit.isEmpty()) continue;
        if (same(u[i].unit, item.unit))
            return at(i, {.message = QStringLiteral("单位%1与基本单位重复,请重新输入!").arg(u[i].unit)});
        // Only later lines are compared, as earlier pairs were covered in previous rounds. The
        // later line gets the focus: with the same unit at indexes 0 and 2, *line becomes 2 and
        // the message names row 3.
        for (int j = i + 1; j < u.size(); ++j)
            if (same(u[j].unit, u[i].unit))
                return at(j, {.message = QStringLiteral("单位%1与%2行单位重复,请重新输入!").arg(u[i].unit).arg(j + 1)});
        const QList<std::pair<const QString*, QString>> numbers{
            {&u[i].hsl, QStringLiteral("换算率")},      {&u[i].cgprice, QStringLiteral("采购价")},
            {&u[i].xsprice, QStringLiteral("销售价")},  {&u[i].pfprice, QStringLiteral("批发价")},
            {&u[i].pfprice2, QStringLiteral("批发价2")}, {&u[i].pfprice3, QStringLiteral("批发价3")}};
        for (const auto& [text, what] : numbers)
            if (const QString r = recordcheck::numberRefusal(*text, what); !r.isEmpty())
                return at(i, {.message = QStringLiteral("第%1行 ").arg(i + 1) + r});
        // number() reads a blank rate as 0, so an empty cell is refused just like a typed 0.
        if (number(u[i].hsl).isZero()) return at(i, {.message = QStringLiteral("换算率不能为0!")});
        const QString& bc = u[i].barcode;
        if (bc.isEmpty()) continue;
        if (same(bc, item.barcode))
            return at(i, {.message = QStringLiteral("条形码%1与基本条形码重复,请重新输入!").arg(bc)});
        // Lines without a unit are passed over, because their barcode will not be stored.
        for (int j = i + 1; j < u.size(); ++j)
            if (!u[j].unit.isEmpty() && same(u[j].barcode, bc))
                return at(j, {.message = QStringLiteral("条形码%1与%2行条形码重复,请重新输入!").arg(bc).arg(j + 1)});
        // The database is asked only after this barcode has passed the comparisons within the
        // item.
        if (barcodeTaken(state, bc, item.Matno)) return at(i, barcodeRefusal(bc));
    }
    return std::nullopt;
}

db::Params unitParams(const QString& matno, const UnitLine& u)
{
    // Shared by the insert and the update in unitRows(); the update adds the row key as :ord.
    return {{"m", matno},
            {"unit", u.unit},
            {"hsl", bound(u.hsl)},
            {"bc", notNull(u.barcode)},
            {"cg", bound(u.cgprice)},
            {"xs", bound(u.xsprice)},
            {"pf", bound(u.pfprice)},
            {"pf2", bound(u.pfprice2)},
            {"pf3", bound(u.pfprice3)},
            {"iscg", flag(u.iscg)},
            {"isxs", flag(u.isxs)}};
}

// The additional units of an edit around the base row's update: first the removed rows go and the default
// marks and barcodes of the others are cleared, so that a mark or barcode passing from one row
// to another (the base row included) meets no unique index halfway; then the rows are written.
QList<db::Stmt> unitPrelude(const Item& item)
{
    QList<db::Stmt> out;
    QVariantList gone = item.removedUnits;
    // Emptying the unit of a saved line removes it just as taking it out of the grid does. A new
    // empty line has no key and needs no delete.
    for (const UnitLine& u : item.units)
        if (u.unit.isEmpty() && !key(u.ord).isNull()) gone << u.ord;
    for (const QVariant& ord : gone)
        out << db::Stmt{"delete from BaseMats_Unit where ord = :ord and matno = :m and mark = '1'",
                        {{"ord", key(ord)}, {"m", item.Matno}}};
    // For example, two lines swapping barcodes 111 and 222 would otherwise clash at the first
    // update, while the second row still held the value. unitRows() writes the final marks and
    // barcodes back, so this must not run without it.
    out << db::Stmt{"update BaseMats_Unit set iscg = '0', isxs = '0', barcode = '' where matno = :m and mark = '1'",
                    {{"m", item.Matno}}};
    return out;
}

QList<db::Stmt> unitRows(const Item& item)
{
    QList<db::Stmt> out;
    for (const UnitLine& u : item.units) {
        if (u.unit.isEmpty()) continue;
        db::Params p = unitParams(item.Matno, u);
        // The missing key, not the edit state, marks a line as new. A line with a key is updated,
        // and only if that row belongs to this item and is an additional unit.
        if (key(u.ord).isNull()) {
            out << db::Stmt{"insert into BaseMats_Unit(matno,unit,hsl,barcode,cgprice,xsprice,pfprice,pfprice2,pfprice3,"
                            "iscg,isxs,flag,mark) values(:m,:unit,:hsl,:bc,:cg,:xs,:pf,:pf2,:pf3,:iscg,:isxs,'0','1')",
                            p};
            continue;
        }
        p.insert("ord", key(u.ord));
        out << db::Stmt{"update BaseMats_Unit set unit = :unit, hsl = :hsl, barcode = :bc, cgprice = :cg, xsprice = :xs, "
                        "pfprice = :pf, pfprice2 = :pf2, pfprice3 = :pf3, iscg = :iscg, isxs = :isxs "
                        "where ord = :ord and matno = :m and mark = '1'",
                        p};
    }
    return out;
}

}

QString caption() { return QStringLiteral("商品维护"); }

std::optional<Item> load(const QString& matno) { return loadWhere("Matno", matno.trimmed()); }

std::optional<Item> loadByOrd(const QVariant& ord)
{
    const QVariant k = key(ord);
    // A key that is no number cannot match a row, so no query is made.
    if (k.isNull()) return std::nullopt;
    return loadWhere("ord", k);
}

QString categoryName(const QString& code)
{
    if (code.trimmed().isEmpty()) return {};
    return db::text(db::scalar("select codename from baseMats_lb where codeno = :c", {{"c", code.trimmed()}}));
}

db::Stmt listStatement(const QString& category) { return listStatement(category, {}); }

db::Stmt listStatement(const QString& category, const SqlFragment& search)
{
    db::Stmt s{.sql = "select ord,Matno,Matname,remark from BaseMats where ord > 0"};
    if (!category.trimmed().isEmpty()) {
        // The category and every category below it (UNION stops on a cycle in the data), read
        // first and bound one by one: the server then knows how many goods to expect and reads
        // a small category by its index, a large one in code order until the page is full.
        QStringList codes;
        // If A contains B and B contains C, asking for A yields A, B and C, bound below as :lb0,
        // :lb1 and :lb2. The tree is read on each call, when the statement is built, not when it
        // is run.
        for (const QSqlRecord& r : db::records(
                 "with recursive sub(code) as (select codeno from baseMats_lb where codeno = :lb "
                 "union select c.codeno from baseMats_lb c join sub on c.Parentid = sub.code) select code from sub",
                 {{"lb", category.trimmed()}}))
            codes << db::text(r.value(0));
        // A code without a category row yields nothing above. Using the code itself avoids an
        // empty in list, which is not valid SQL, and still finds goods that carry it.
        if (codes.isEmpty()) codes << category.trimmed();
        QStringList marks;
        for (int i = 0; i < codes.size(); ++i) {
            marks << ":lb" + QString::number(i);
            s.params.insert("lb" + QString::number(i), codes[i]);
        }
        s.sql += " and xiaolb in (" + marks.join(", ") + ")";
    }
    s.sql += search.andClause();
    // The search's parameters join the same map, so their names must differ from lb0, lb1 and so
    // on; search() takes a generated name.
    for (auto it = search.params.begin(); it != search.params.end(); ++it) s.params.insert(it.key(), it.value());
    // A fixed order is what lets listPage() cut pages that neither overlap nor skip rows while the
    // data is unchanged.
    s.sql += " order by Matno";
    return s;
}

db::Stmt listPage(const QString& category, const SqlFragment& search, int offset, int rows)
{
    db::Stmt s = listStatement(category, search);
    // Offset 100 with 50 rows gives items 101 to 150. The limit goes after the order by, so
    // listStatement() must keep that clause last.
    s.sql += " limit :page_rows offset :page_from";
    s.params.insert("page_rows", rows);
    s.params.insert("page_from", offset);
    return s;
}

SqlFragment search(bool byName, const QString& text)
{
    const QString t = text.trimmed();
    // Blank text gives an empty fragment, which leaves the list unnarrowed.
    if (t.isEmpty()) return {};
    // A fresh parameter name lets this fragment be combined with others without one value
    // replacing another.
    const QString p = SqlFragment::unique("find");
    // The name search uses one parameter twice and joins its halves with or, so it has to be
    // bracketed when other conditions are added.
    return {byName ? QStringLiteral("Matname like :%1%2 or remark like :%1%2").arg(p, db::likeEscape())
                   : QStringLiteral("Matno like :%1%2").arg(p, db::likeEscape()),
            {{p, "%" + db::likeLiteral(t) + "%"}}};
}

QString proposeCode()
{
    // This is only a suggestion: the user may type another code, and checkSave() tests whichever
    // one is finally used.
    return ProposeNextCode("BaseMats", "Matno", {}, QStringLiteral("00001"), {}, ProposeAfter::Greatest);
}

std::optional<Refusal> checkSave(EditState state, Item& item, int* line)
{
    // Reset first, so an index left from an earlier call is not taken for a refused line.
    if (line) *line = -1;
    // One-line fields: a tab or line break that came with a paste is a space, never stored.
    for (QString* s : {&item.Matno, &item.Matname, &item.xiaolb, &item.gg, &item.remark, &item.unit, &item.barcode,
                       &item.cgprice, &item.xsprice, &item.pfprice, &item.pfprice2, &item.pfprice3})
        *s = ui::oneLine(*s);
    for (UnitLine& u : item.units)
        for (QString* s : {&u.unit, &u.hsl, &u.barcode, &u.cgprice, &u.xsprice, &u.pfprice, &u.pfprice2, &u.pfprice3})
            *s = ui::oneLine(*s);

    if (item.Matno.isEmpty()) return Refusal{.message = QStringLiteral("编号为空，不能存盘！"), .field = Code};
    if (item.Matname.isEmpty()) return Refusal{.message = QStringLiteral("名称为空，不能存盘！"), .field = Name};
    // Looking the category up rather than testing for blank text also refuses a code with no
    // category row, or one whose name is empty.
    if (categoryName(item.xiaolb).isEmpty())
        return Refusal{.message = QStringLiteral("商品类别为空，不能存盘！"), .field = Category};
    if (item.unit.isEmpty()) return Refusal{.message = QStringLiteral("基本单位为空，不能存盘！"), .field = BaseUnit};
    if (!item.barcode.isEmpty() && barcodeTaken(state, item.barcode, item.Matno)) return barcodeRefusal(item.barcode);
    const QList<std::pair<const QString*, QString>> prices{
        {&item.cgprice, QStringLiteral("采购价")}, {&item.xsprice, QStringLiteral("销售价")},
        {&item.pfprice, QStringLiteral("批发价")}, {&item.pfprice2, QStringLiteral("批发价2")},
        {&item.pfprice3, QStringLiteral("批发价3")}};
    for (const auto& [text, what] : prices)
        if (const QString r = recordcheck::numberRefusal(*text, what); !r.isEmpty())
            return Refusal{.message = r, .field = Prices};
    // With withUnits false the grid's contents are not saved, so they are not checked either.
    if (item.withUnits)
        if (auto r = checkUnits(state, item, line)) return r;
    // The party links are not shown, so they never stop a save; they stay as stored.
    for (QString* s : {&item.cgprice, &item.xsprice, &item.pfprice, &item.pfprice2, &item.pfprice3})
        if (s->isEmpty()) *s = QStringLiteral("0");
    // An edit leaves out its own row by key; otherwise its unchanged code would count as taken.
    const bool taken = state == EditState::Edit
                           ? db::exists("select 1 from BaseMats where Matno = :m and ord <> :ord",
                                        {{"m", item.Matno}, {"ord", key(item.ord)}})
                           : db::exists("select 1 from BaseMats where Matno = :m", {{"m", item.Matno}});
    if (taken) return Refusal{.message = QStringLiteral("编号重复，不能存盘！"), .field = Code};
    return std::nullopt;
}

QList<db::Stmt> saveStatements(EditState state, const Item& item)
{
    // The statements below share this set, though the unit ones use only part of it. BaseMats
    // takes :cg as cbprice and :xs as price, whereas BaseMats_Unit calls them cgprice and xsprice.
    const db::Params p{{"m", item.Matno},
                       {"name", item.Matname},
                       {"lb", item.xiaolb},
                       {"gg", notNull(item.gg)},
                       {"remark", notNull(item.remark)},
                       {"st", flag(item.stopped)},
                       {"unit", item.unit},
                       {"bc", notNull(item.barcode)},
                       {"cg", bound(item.cgprice)},
                       {"xs", bound(item.xsprice)},
                       {"pf", bound(item.pfprice)},
                       {"pf2", bound(item.pfprice2)},
                       {"pf3", bound(item.pfprice3)}};
    QList<db::Stmt> out;
    const bool units = item.withUnits;
    if (state == EditState::Insert) {
        // A copy, because the operator's code and name belong only to the insert into BaseMats.
        db::Params ins = p;
        ins.insert("man", core::session().CurrUser.Emp_Code);
        ins.insert("manna", core::session().CurrUser.Emp_Name);
        out << db::Stmt{"insert into BaseMats(Matno,Matname,xiaolb,gg,remark,Status,man,man_na,mandate,unit,cbprice,price,"
                        "pfprice,pfprice2,pfprice3,colorid,yy,season) values(:m,:name,:lb,:gg,:remark,:st,:man,:manna,"
                        "getdate(),:unit,:cg,:xs,:pf,:pf2,:pf3,'','','')",
                        ins}
            << db::Stmt{"insert into BaseMats_Unit(matno,unit,hsl,barcode,cgprice,xsprice,pfprice,pfprice2,pfprice3,"
                        "iscg,isxs,flag,mark) values(:m,:unit,1,:bc,:cg,:xs,:pf,:pf2,:pf3,'1','1','0','0')",
                        p};
    } else {
        // The row is found by its code and Matno is not among the columns set, so an edit cannot
        // rename an item; item.Matno must still be the stored code.
        out << db::affectingRow({"update BaseMats set Matname = :name, xiaolb = :lb, gg = :gg, remark = :remark, "
                                 "unit = :unit, cbprice = :cg, price = :xs, pfprice = :pf, pfprice2 = :pf2, "
                                 "pfprice3 = :pf3, Status = :st where Matno = :m",
                                 p});
        if (units) out << unitPrelude(item);
        // The stored rate and default marks of the base row are left as they are. This has to
        // follow unitPrelude(), which frees any barcode the base row takes over from an additional
        // unit.
        out << db::Stmt{"update BaseMats_Unit set unit = :unit, cgprice = :cg, xsprice = :xs, barcode = :bc, "
                        "pfprice = :pf, pfprice2 = :pf2, pfprice3 = :pf3, flag = '0' where matno = :m and mark = '0'",
                        p}
            << operlog::record(QStringLiteral("修改"), caption(), item.Matno);
    }
    // A new item needs no prelude, as it has no stored units to clear; its lines simply follow the
    // base row.
    if (units) out << unitRows(item);
    return out;
}

void save(EditState state, const Item& item) { db::runInTransaction(saveStatements(state, item)); }

bool inUse(const QString& matno)
{
    QString bRet;
    // The procedure answers through bRet, and only 1 means in use; an answer left empty counts as
    // not in use.
    proc::p_delMats(matno.trimmed(), QString(), bRet);
    return bRet == QLatin1String("1");
}

bool unitInUse(const QString& matno, const QString& unit)
{
    QString bRet;
    proc::p_delMats_unit(matno.trimmed(), unit.trimmed(), bRet);
    return bRet == QLatin1String("1");
}

std::optional<Refusal> checkDelete(const QString& matno)
{
    if (inUse(matno)) return Refusal{.message = itemInUse()};
    return std::nullopt;
}

QList<db::Stmt> deleteStatements(const QString& matno)
{
    const db::Params p{{"m", matno.trimmed()}};
    return {db::affectingRow({"delete from BaseMats where Matno = :m", p}),
            {"delete from BaseMats_Unit where matno = :m", p},
            {"delete from BaseMats_cust where matno = :m", p},
            {"delete from mat_kc where matno = :m and num = 0 and alMoney = 0", p},
            operlog::record(QStringLiteral("删除"), caption(), matno)};
}

void remove(const QString& matno)
{
    // This outer transaction holds the row lock from the select below until commit(), so the check
    // and the deletes form one step. Asking before taking the lock would leave a gap in which a
    // document could start using the item.
    db::Transaction t;
    // Asked again under the item's row lock: a document saved since the question keeps it.
    db::exec("select ord from BaseMats where Matno = :m" + db::dialect::forUpdate(), {{"m", matno.trimmed()}});
    // Reported as a foreign key error, so a caller can handle it like a reference found by the
    // database.
    if (inUse(matno)) throw db::DbError(db::DbError::ForeignKey, itemInUse());
    db::runInTransaction(deleteStatements(matno));
    t.commit();
}

std::optional<QSqlRecord> scopedRow(const QString& select, const QString& categoryColumn, const QString& matno)
{
    const SqlFragment scope = GetDataPower("matlb", categoryColumn);
    db::Params p = scope.params;
    p.insert("matno", matno.trimmed());
    // The scope is appended as a further and condition, so select must already end in its where
    // clause. A missing item and one outside the operator's categories both give no row, and the
    // caller cannot tell them apart.
    const QList<QSqlRecord> rows = db::records(select + scope.andClause(), p);
    if (rows.isEmpty()) return std::nullopt;
    return rows.first();
}

}
