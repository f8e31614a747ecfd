#include "basedata/SetMeals.h"
#include "core/Codes.h"
#include "core/OperLog.h"
#include "core/powerCK.h"
#include "families/record/PartyRecord.h"

using core::EditState;

namespace basedata::setmeals {

namespace {
const QString kCaption = QStringLiteral("套餐组模板");

QString key(const QString& s) { return s.trimmed().toUpper(); }

SaveRefusal onLine(const QString& message, int line, const QString& field)
{
    return {.refusal = {.message = message, .field = Grid}, .line = line, .lineField = field};
}

bool hasCode(const Line& l) { return !l.matno.trimmed().isEmpty(); }
}

// The arithmetic of a set-meal line is that of a party's set meal.
Fixed number(const QString& text) { return partyrecord::cellNumber(text); }

const QStringList& numberFields()
{
    static const QStringList f{"hsl", "price", "discount", "num", "hsnum", "zkmoney", "almoney", "cbprice"};
    return f;
}

Fixed Line::number(const QString& field) const
{
    if (const auto it = values.find(field); it != values.end()) return *it;
    const QString* text = field == QLatin1String("hsl")        ? &hsl
                          : field == QLatin1String("price")    ? &price
                          : field == QLatin1String("discount") ? &discount
                          : field == QLatin1String("num")      ? &num
                          : field == QLatin1String("zkmoney")  ? &zkmoney
                          : field == QLatin1String("almoney")  ? &almoney
                          : field == QLatin1String("cbprice")  ? &cbprice
                                                               : nullptr;
    return text ? setmeals::number(*text) : Fixed();
}

Fixed lineAmount(Fixed price, Fixed discount, Fixed num) { return partyrecord::lineAmount(price, discount, num); }

std::optional<Fixed> priceForAmount(Fixed amount, Fixed discount, Fixed num)
{
    return partyrecord::priceForAmount(amount, discount, num);
}

std::optional<Fixed> numForRate(Fixed hsnum, Fixed hsl) { return partyrecord::quantityForRate(hsnum, hsl); }

Totals totals(const QList<Line>& lines)
{
    Totals t;
    for (const Line& l : lines) {
        if (!hasCode(l)) continue;
        ++t.lines;
        t.num += l.number("num");
        t.hsnum += l.number("hsl") * l.number("num");
        t.zkmoney += l.number("zkmoney").rounded(2);
        t.almoney += l.number("almoney").rounded(2);
    }
    return t;
}

std::optional<Goods> goods(const QString& matno)
{
    const SqlFragment scope = GetDataPower("matlb", "a.xiaolb");
    db::Params p = scope.params;
    p.insert("matno", matno.trimmed());
    const QList<QSqlRecord> rows = db::records(
        "select a.Matno,a.MatName,a.gg,c.unit,c.hsl,c.cgprice,c.xsprice from baseMats a, baseMats_Unit c "
        "where a.Matno = :matno and a.matno = c.matno and c.mark = '0'"
            + scope.andClause(),
        p);
    if (rows.isEmpty()) return std::nullopt;
    const QSqlRecord& r = rows.first();
    return Goods{.matno = db::text(r.value("Matno")),
                 .matname = db::text(r.value("MatName")),
                 .gg = db::text(r.value("gg")),
                 .colorid = {},
                 .zunit = db::text(r.value("unit")),
                 .hsl = Fixed::fromVariant(r.value("hsl")),
                 .cgprice = Fixed::fromVariant(r.value("cgprice")),
                 .xsprice = Fixed::fromVariant(r.value("xsprice"))};
}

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

std::optional<SaveRefusal> checkSave(EditState state, Header& header, const QList<Line>& lines)
{
    for (QString* s : {&header.Mbno, &header.Mbname, &header.remark}) *s = s->trimmed();
    if (header.Mbno.isEmpty()) return SaveRefusal{.refusal = {.message = "编码不能为空,请输入编码", .field = Code}};
    if (header.Mbname.isEmpty()) return SaveRefusal{.refusal = {.message = "名称不能为空,请输入名称", .field = Name}};
    int counted = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        if (!hasCode(l)) continue;
        if (l.matname.trimmed().isEmpty()) return onLine("第" + l.lineNo + "行与品名为空, 不能保存!", i, "matno");
        if (l.unit.trimmed().isEmpty()) return onLine("第" + l.lineNo + "行与单位为空, 不能保存!", i, "unit");
        if (l.number("hsl").isZero()) return onLine("第" + l.lineNo + "行与换算率不能为0或空, 不能保存!", i, "hsl");
        ++counted;
        for (int j = i + 1; j < lines.size(); ++j)
            if (key(lines[j].matno) == key(l.matno) && key(lines[j].unit) == key(l.unit))
                return onLine("第" + l.lineNo + "行与" + lines[j].lineNo + "行 商品编码-采购单位重复,请重新输入!", j, "matno");
    }
    if (counted == 0) return SaveRefusal{.refusal = {.message = "商品不能都为空! 最好是1个及1个以上!", .field = Grid}};
    if (state == EditState::Insert && db::exists("select ord from BaseSetMealMb where mbno = :c", {{"c", header.Mbno}}))
        return SaveRefusal{.refusal = {.message = "编码不能为重复,请输入唯一编码", .field = Code}};
    return std::nullopt;
}

QList<db::Stmt> saveStatements(const Header& header, const QList<Line>& lines, const QList<db::Stmt>& pendingDeletes)
{
    const db::Params head{{"no", header.Mbno.trimmed()},
                          {"name", header.Mbname.trimmed()},
                          {"mbremark", header.remark.trimmed()},
                          {"status", header.status == QLatin1String("1") ? "1" : "0"}};
    QList<db::Stmt> out = pendingDeletes;
    for (const Line& l : lines) {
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
        const Fixed hsl = l.number("hsl"), num = l.number("num");
        p.insert("hsl", QVariant::fromValue(hsl));
        p.insert("price", QVariant::fromValue(l.number("price")));
        p.insert("discount", QVariant::fromValue(l.number("discount")));
        p.insert("num", QVariant::fromValue(num));
        p.insert("hsnum", QVariant::fromValue(hsl * num));
        p.insert("zkmoney", QVariant::fromValue(l.number("zkmoney").rounded(2)));
        p.insert("almoney", QVariant::fromValue(l.number("almoney").rounded(2)));
        p.insert("cbprice", QVariant::fromValue(l.number("cbprice")));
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

QList<db::Stmt> deleteStatements(const QString& mbno)
{
    return {db::affectingRow({"delete from BaseSetMealMb where mbno = :c", {{"c", mbno.trimmed()}}}),
            operlog::record(QStringLiteral("删除"), kCaption, mbno)};
}

void remove(const QString& mbno) { db::runInTransaction(deleteStatements(mbno)); }

db::Stmt chooserStatement() { return {"select distinct mbno,mbname from BaseSetMealMb order by mbno", {}}; }

db::Stmt chooserStatement(const QString& code, const QString& name)
{
    return {"select distinct mbno,mbname from BaseSetMealMb where mbstatus='0' and mbno like :code and mbname like :name "
            "order by mbno",
            {{"code", "%" + code.trimmed() + "%"}, {"name", "%" + name.trimmed() + "%"}}};
}

}
