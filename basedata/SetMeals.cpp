/*
 * Keeps set-meal templates, where one template is a group of rows in BaseSetMealMb that share a
 * code and repeat the header. The window fills lines from goods, and recompute or takeAmount
 * brings price and amounts into agreement after an edit. checkSave must run before save: it trims
 * the header and refuses incomplete or duplicate lines, which saveStatements does not look for.
 * Saving turns each line into an insert, update or delete by its stored key and its code, all in
 * one transaction.
 */
#include "basedata/SetMeals.h"
#include "platform/db/Like.h"
#include "families/goodsdoc/LineMath.h"
#include "basedata/Goods.h"
#include "core/Codes.h"
#include "core/OperLog.h"
#include "families/record/PartyRecord.h"

using core::EditState;

namespace basedata::setmeals {

namespace {
const QString kCaption = QStringLiteral("套餐组模板");

// For comparing only: "a01 " and "A01" are the same key, while saveStatements trims the text but
// stores its case as typed.
QString key(const QString& s) { return s.trimmed().toUpper(); }

// line is the index in the list, counted from 0; the messages show it plus 1.
SaveRefusal onLine(const QString& message, int line, const QString& field)
{
    return {.refusal = {.message = message, .field = Grid}, .line = line, .lineField = field};
}

bool hasCode(const Line& l) { return l.hasCode(); }
}

// The arithmetic of a set-meal line is that of a party's set meal.
Fixed number(const QString& text) { return partyrecord::cellNumber(text); }

// The stored hsnum is not read back, because Line::hsnum() works it out as hsl * num.
Line lineOf(const QSqlRecord& r)
{
    auto t = [&](const char* f) { return db::text(r.value(f)); };
    auto n = [&](const char* f) { return Fixed::fromVariant(r.value(f)); };
    return {.ord = r.value("ord"), .matno = t("matno"), .matname = t("matname"), .gg = t("gg"), .colorid = t("colorid"),
            .zunit = t("zunit"), .unit = t("unit"), .hsl = n("hsl"), .price = n("price"), .discount = n("discount"),
            .num = n("num"), .zkmoney = n("zkmoney"), .almoney = n("almoney"), .cbprice = n("cbprice"),
            .remark = t("remark")};
}

Fixed lineAmount(Fixed price, Fixed discount, Fixed num) { return partyrecord::lineAmount(price, discount, num); }

std::optional<Fixed> priceForAmount(Fixed amount, Fixed discount, Fixed num)
{
    return partyrecord::priceForAmount(amount, discount, num);
}

// 24 base units under a new rate of 12 give a quantity of 2.
std::optional<Fixed> numForRate(Fixed hsnum, Fixed hsl) { return partyrecord::quantityForRate(hsnum, hsl); }

// Both amounts get the same value: price 10, discount 90 and quantity 3 give 27.00.
void recompute(Line& l)
{
    l.zkmoney = l.almoney = lineAmount(l.price, l.discount, l.num);
}

// Works backwards from almoney: 27.00 at discount 90 and quantity 3 gives price 10. With quantity
// 0 the line stays as it is and the result is true. The amount is set from the typed figure and
// not computed again from the price, so rounding of the price cannot shift it.
bool takeAmount(Line& l)
{
    if (l.num.isZero()) return true;
    const Fixed amount = l.almoney.rounded(2);
    const auto price = priceForAmount(amount, l.discount, l.num);
    if (!price) {
        recompute(l);
        return false;
    }
    l.almoney = l.zkmoney = amount;
    l.price = *price;
    return true;
}

// Tries the outcome of takeAmount without changing the line, so both must derive the price in the
// same way. With no amount typed, or with quantity 0 where takeAmount changes nothing, the line's
// own price is tested.
bool fitsColumns(const Line& l, bool amountTyped)
{
    if (!l.cbprice.storable()) return false;
    if (!amountTyped || l.num.isZero())
        return goodsdoc::lineFitsColumns(l.price, l.num, l.discount, l.hsl, std::nullopt);
    const Fixed amount = l.almoney.rounded(2);
    // A zero discount keeps the price (takeAmount says so); any other must give one.
    const auto price = priceForAmount(amount, l.discount, l.num);
    if (!price && !l.discount.isZero()) return false;
    return goodsdoc::lineFitsColumns(price.value_or(l.price), l.num, l.discount, l.hsl, amount);
}

// The discount has to be looked at before matname is filled, because hasGoods() reads matname. A
// line that already had goods keeps a discount of 0 when its goods are replaced. recompute comes
// last, as it needs the new price.
void takeGoods(Line& l, const Goods& g)
{
    // A line without goods shows no discount: it starts at full price.
    if (!l.hasGoods() && l.discount.isZero()) l.discount = Fixed(100);
    l.matno = g.matno;
    l.matname = g.matname;
    l.gg = g.gg;
    l.colorid = g.colorid;
    l.zunit = g.zunit;
    l.unit = g.zunit;
    l.cbprice = g.cgprice;
    l.hsl = Fixed(1);
    l.price = g.xsprice;
    recompute(l);
}

// With matname empty hasGoods() turns false: checkSave refuses the line as long as its code stays,
// and the next takeGoods treats it as a line without goods.
void dropGoods(Line& l)
{
    l.matname.clear();
    l.gg.clear();
    l.colorid.clear();
    l.zunit.clear();
    l.hsl = l.price = l.cbprice = Fixed();
}

Totals totals(const QList<Line>& lines)
{
    Totals t;
    for (const Line& l : lines) {
        if (!hasCode(l)) continue;
        ++t.lines;
        t.num += l.num;
        t.hsnum += l.hsnum();
        t.zkmoney += l.zkmoney.rounded(2);
        t.almoney += l.almoney.rounded(2);
    }
    return t;
}

// Joins the unit row with mark '0', so goods without such a row are not found. colorid is left
// empty because the query does not select it.
std::optional<Goods> goods(const QString& matno)
{
    const std::optional<QSqlRecord> r = basedata::goods::scopedRow(
        "select a.Matno,a.MatName,a.gg,c.unit,c.hsl,c.cgprice,c.xsprice from baseMats a, baseMats_Unit c "
        "where a.Matno = :matno and a.matno = c.matno and c.mark = '0'",
        "a.xiaolb", matno);
    if (!r) return std::nullopt;
    return Goods{.matno = db::text(r->value("Matno")),
                 .matname = db::text(r->value("MatName")),
                 .gg = db::text(r->value("gg")),
                 .colorid = {},
                 .zunit = db::text(r->value("unit")),
                 .hsl = Fixed::fromVariant(r->value("hsl")),
                 .cgprice = Fixed::fromVariant(r->value("cgprice")),
                 .xsprice = Fixed::fromVariant(r->value("xsprice"))};
}

// distinct folds the rows of a template into one entry, which works as long as its rows carry the
// same header.
db::Stmt listStatement()
{
    return {"select distinct mbno,mbname,mbremark,mbstatus from BaseSetMealMb order by mbno", {}};
}

QList<QSqlRecord> lines(const QString& mbno)
{
    return db::records("select ord,matno,matname,gg,colorid,zunit,unit,hsl,price,discount,num,hsnum,zkmoney,almoney,"
                       "cbprice,remark from BaseSetMealMb where mbno = :c order by ord",
                       {{"c", mbno.trimmed()}});
}

QString proposeCode() { return ProposeNextCode("BaseSetMealMb", "mbno", {}, "001", {}, ProposeAfter::Greatest); }

// An index outside the list gives an empty Line through QList::value and so -1. With useCgUnit a
// line without a unit has no duplicate.
int duplicateLine(const QList<Line>& lines, int line, bool useCgUnit)
{
    const Line& l = lines.value(line);
    if (key(l.matno).isEmpty()) return -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (i == line || key(lines[i].matno) != key(l.matno)) continue;
        if (!useCgUnit || (!key(l.unit).isEmpty() && key(lines[i].unit) == key(l.unit))) return i;
    }
    return -1;
}

// Lines are checked from the top and the first refusal ends the check. Lines without a code are
// skipped, yet the numbers in the messages still count them, so they match the grid.
std::optional<SaveRefusal> checkSave(EditState state, Header& header, const QList<Line>& lines)
{
    for (QString* s : {&header.Mbno, &header.Mbname, &header.remark}) *s = s->trimmed();
    if (header.Mbno.isEmpty()) return SaveRefusal{.refusal = {.message = "编码不能为空,请输入编码", .field = Code}};
    if (header.Mbname.isEmpty()) return SaveRefusal{.refusal = {.message = "名称不能为空,请输入名称", .field = Name}};
    int counted = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        if (!hasCode(l)) continue;
        const QString no = QString::number(i + 1);
        if (l.matname.trimmed().isEmpty()) return onLine("第" + no + "行与品名为空, 不能保存!", i, "matno");
        if (l.unit.trimmed().isEmpty()) return onLine("第" + no + "行与单位为空, 不能保存!", i, "unit");
        if (l.hsl.isZero()) return onLine("第" + no + "行与换算率不能为0或空, 不能保存!", i, "hsl");
        ++counted;
        // Looking only at later lines is enough, since pairs with an earlier line were compared
        // when that line was i. The refusal points to the later line of the pair.
        for (int j = i + 1; j < lines.size(); ++j)
            if (key(lines[j].matno) == key(l.matno) && key(lines[j].unit) == key(l.unit))
                return onLine("第" + no + "行与" + QString::number(j + 1) + "行 商品编码-采购单位重复,请重新输入!", j, "matno");
    }
    if (counted == 0) return SaveRefusal{.refusal = {.message = "商品不能都为空! 最好是1个及1个以上!", .field = Grid}};
    // Asked for a new template only; when an existing one is saved, its own rows already hold the
    // code.
    if (state == EditState::Insert && db::exists("select ord from BaseSetMealMb where mbno = :c", {{"c", header.Mbno}}))
        return SaveRefusal{.refusal = {.message = "编码不能为重复,请输入唯一编码", .field = Code}};
    return std::nullopt;
}

QList<db::Stmt> saveStatements(const Header& header, const QList<Line>& lines, const QList<db::Stmt>& pendingDeletes)
{
    // Goes unchanged into every row written, which keeps the header alike across the template. Any
    // status other than "1" is stored as "0".
    const db::Params head{{"no", header.Mbno.trimmed()},
                          {"name", header.Mbname.trimmed()},
                          {"mbremark", header.remark.trimmed()},
                          {"status", header.status == QLatin1String("1") ? "1" : "0"}};
    QList<db::Stmt> out = pendingDeletes;
    for (const Line& l : lines) {
        // A null key and an empty one both mean that the line has no row yet.
        const bool saved = !l.ord.isNull() && !db::text(l.ord).isEmpty();
        if (!hasCode(l)) {
            if (saved) out << db::affectingRow({"delete from BaseSetMealMb where ord=:ord", {{"ord", l.ord}}});
            continue;
        }
        db::Params p = head;
        for (const auto& [field, text] : {std::pair{"matno", l.matno}, {"matname", l.matname}, {"gg", l.gg},
                                          {"colorid", l.colorid}, {"zunit", l.zunit}, {"unit", l.unit},
                                          {"remark", l.remark}})
            p.insert(field, text.trimmed());
        p.insert("hsl", QVariant::fromValue(l.hsl));
        p.insert("price", QVariant::fromValue(l.price));
        p.insert("discount", QVariant::fromValue(l.discount));
        p.insert("num", QVariant::fromValue(l.num));
        p.insert("hsnum", QVariant::fromValue(l.hsnum()));
        p.insert("zkmoney", QVariant::fromValue(l.zkmoney.rounded(2)));
        p.insert("almoney", QVariant::fromValue(l.almoney.rounded(2)));
        p.insert("cbprice", QVariant::fromValue(l.cbprice));
        // Serves the update only. Another column has to be added here, in both lists of the insert
        // and in the bound values, or new and changed lines would store different things.
        const QString columns = "mbno=:no, mbname=:name, mbremark=:mbremark, mbstatus=:status, matno=:matno, "
                                "matname=:matname, gg=:gg, colorid=:colorid, zunit=:zunit, unit=:unit, hsl=:hsl, "
                                "price=:price, discount=:discount, num=:num, hsnum=:hsnum, zkmoney=:zkmoney, "
                                "almoney=:almoney, cbprice=:cbprice, remark=:remark";
        if (saved) {
            p.insert("ord", l.ord);
            out << db::affectingRow({"update BaseSetMealMb set " + columns + " where ord=:ord", p});
        } else {
            out << db::Stmt{"insert into BaseSetMealMb(flag,mbno,mbname,mbremark,mbstatus,matno,matname,gg,colorid,"
                            "zunit,unit,hsl,price,discount,num,hsnum,zkmoney,almoney,cbprice,remark) "
                            "values('0',:no,:name,:mbremark,:status,:matno,:matname,:gg,:colorid,:zunit,:unit,:hsl,"
                            ":price,:discount,:num,:hsnum,:zkmoney,:almoney,:cbprice,:remark)",
                            p};
        }
    }
    return out;
}

void save(const Header& header, const QList<Line>& lines, const QList<db::Stmt>& pendingDeletes)
{
    db::runInTransaction(saveStatements(header, lines, pendingDeletes));
}

// The log entry stands in the same list as the delete, so remove writes both or neither.
QList<db::Stmt> deleteStatements(const QString& mbno)
{
    return {db::affectingRow({"delete from BaseSetMealMb where mbno = :c", {{"c", mbno.trimmed()}}}),
            operlog::record(QStringLiteral("删除"), kCaption, mbno)};
}

void remove(const QString& mbno) { db::runInTransaction(deleteStatements(mbno)); }

db::Stmt chooserStatement() { return {"select distinct mbno,mbname from BaseSetMealMb order by mbno", {}}; }

// An empty part gives "%%", which matches any text but not null. Wildcards in the typed text are
// escaped, so "5%" finds a literal "5%".
db::Stmt chooserStatement(const QString& code, const QString& name)
{
    return {"select distinct mbno,mbname from BaseSetMealMb where mbstatus='0' and mbno like :code" + db::likeEscape()
                + " and mbname like :name" + db::likeEscape() + " order by mbno",
            {{"code", "%" + db::likeLiteral(code.trimmed()) + "%"}, {"name", "%" + db::likeLiteral(name.trimmed()) + "%"}}};
}

}
