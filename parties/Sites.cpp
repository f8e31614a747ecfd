#include "parties/Sites.h"
#include "core/OperLog.h"
#include "families/record/NumberCheck.h"
#include <QMap>
#include <QSqlRecord>

namespace sites {

namespace {
const Fixed kHundred(100);

Fixed number(const QString& text)
{
    bool ok = false;
    const Fixed f = Fixed::fromString(text.trimmed(), &ok);
    return ok ? f : Fixed();
}

db::Stmt resetStatement(const QString& site)
{
    return {"update basecounter_xm set flag = 0, istj = 0, zk = 100, dj = price where counterno = :c",
            {{"c", site.trimmed()}}};
}
}

ItemPrice itemPrice(bool special, Fixed price, Fixed specialPrice)
{
    if (!special) return {.zk = kHundred, .dj = price};
    if (price.isZero()) return {.zk = Fixed(), .dj = specialPrice};
    return {.zk = (specialPrice * kHundred / price).rounded(1), .dj = specialPrice};
}

QList<db::Stmt> itemPriceStatements(const QString& site)
{
    const QString c = site.trimmed();
    QList<db::Stmt> out{{"delete from basecounter_xm where counterno = :c and trim(coalesce(XM_no, '')) = ''",
                         {{"c", c}}}};
    for (const QSqlRecord& r : db::records("select ord, istj, price, dj from basecounter_xm "
                                           "where counterno = :c and trim(coalesce(XM_no, '')) <> ''",
                                           {{"c", c}})) {
        const Fixed price = Fixed::fromVariant(r.value("price"));
        const ItemPrice p = itemPrice(r.value("istj").toInt() == 1, price, Fixed::fromVariant(r.value("dj")));
        out << db::Stmt{"update basecounter_xm set price = :price, sort = coalesce(sort, 0), zk = :zk, dj = :dj "
                        "where ord = :ord",
                        {{"price", QVariant::fromValue(price)},
                         {"zk", QVariant::fromValue(p.zk)},
                         {"dj", QVariant::fromValue(p.dj)},
                         {"ord", r.value("ord")}}};
    }
    return out;
}

CatalogueItem catalogueItem(const QString& code)
{
    const QSqlRecord r = db::records("select xm_no, xm_name, gg, unit, dj from xm_info where upper(xm_no) = upper(:c)",
                                     {{"c", code.trimmed()}})
                             .value(0);
    if (r.isEmpty()) return {};
    return {.code = db::text(r.value(0)).trimmed(),
            .name = db::text(r.value(1)),
            .gg = db::text(r.value(2)),
            .unit = db::text(r.value(3)),
            .price = Fixed::fromVariant(r.value(4))};
}

namespace {
// The refusal of a number cell of a line.
QString badNumber(int line, const QString& text, const QString& what)
{
    const QString r = recordcheck::numberRefusal(text, what);
    return r.isEmpty() ? r : QStringLiteral("第%1行 ").arg(line + 1) + r;
}
}

QString checkItemLines(const QList<partyrecord::Line>& lines)
{
    for (int i = 0; i < lines.size(); ++i) {
        const partyrecord::Line& l = lines[i];
        if (l.cell("XM_no").isEmpty()) continue;
        if (l.cell("XM_name").isEmpty()) return QStringLiteral("第%1行 项目不存在，不能存盘！").arg(i + 1);
        for (const auto& [col, what] : {std::pair{"price", QStringLiteral("标准金额")}, {"sort", QStringLiteral("排序")}})
            if (const QString r = badNumber(i, l.cell(col), what); !r.isEmpty()) return r;
    }
    return {};
}

QList<QSqlRecord> dayItems(const QString& site)
{
    return db::records("select * from basecounter_xm where flag = 1 and counterno = :c order by sort, xm_no, ord",
                       {{"c", site.trimmed()}});
}

SqlFragment notOnDayList(const QString& site)
{
    return SqlFragment(" not exists(select 1 from basecounter_xm x where x.xm_no = b.xm_no and x.flag = 1 "
                       "and x.counterno = :day_site)",
                       {{"day_site", site}});
}

QSqlRecord siteItem(const QString& site, const QString& xmNo)
{
    return db::records("select xm_Name, gg, unit, price dj, sort from basecounter_xm where xm_no = :x and counterno = :c",
                       {{"x", xmNo.trimmed()}, {"c", site.trimmed()}})
        .value(0);
}

QString remarkText(const QString& code)
{
    return db::text(db::scalar("select codename from baseremark where codeno = :c", {{"c", code.trimmed()}}));
}

Fixed amountOfRate(Fixed price, Fixed rate) { return (price * rate / kHundred).rounded(2); }

Fixed rateOfAmount(Fixed price, Fixed amount)
{
    if (price.isZero()) return Fixed();
    return (amount * kHundred / price).rounded(2);
}

QString checkDayLines(const QList<DayLine>& lines)
{
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].xmNo.trimmed().isEmpty()) continue;
        for (const auto& [text, what] : {std::pair{lines[i].dj, QStringLiteral("折扣金额")}, {lines[i].sort, QStringLiteral("排序")}})
            if (const QString r = badNumber(i, text, what); !r.isEmpty()) return r;
    }
    return {};
}

QList<db::Stmt> saveDayStatements(const QString& site, const QList<DayLine>& lines)
{
    const QString c = site.trimmed();
    QMap<QString, Fixed> prices;
    for (const QSqlRecord& r : db::records("select XM_no, price from basecounter_xm where counterno = :c", {{"c", c}}))
        prices.insert(db::text(r.value(0)).trimmed().toUpper(), Fixed::fromVariant(r.value(1)));
    QList<db::Stmt> out{resetStatement(c)};
    for (const DayLine& l : lines) {
        const QString code = l.xmNo.trimmed();
        if (code.isEmpty()) continue;
        // The stored price decides, not the grid's: a code the site lacks changes nothing.
        const ItemPrice p = itemPrice(l.special, prices.value(code.toUpper()), number(l.dj).rounded(2));
        out << db::Stmt{"update basecounter_xm set flag = 1, istj = :t, sort = :s, Remark = :r, dj = :dj, zk = :zk "
                        "where counterno = :c and XM_no = :x",
                        {{"t", l.special ? 1 : 0},
                         {"s", qRound(number(l.sort).toDouble())},
                         {"r", l.remark.trimmed()},
                         {"dj", QVariant::fromValue(p.dj)},
                         {"zk", QVariant::fromValue(p.zk)},
                         {"c", c},
                         {"x", code}}};
    }
    return out;
}

QList<db::Stmt> clearDayStatements(const QString& site, const QString& caption)
{
    return {operlog::record(QStringLiteral("删除"), caption, site.trimmed()), resetStatement(site)};
}

}
