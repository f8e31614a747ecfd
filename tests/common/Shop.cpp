/*
 * Writes a test's starting data straight into the open database, one insert or a few for each
 * call. Some calls spell out their SQL; others grow a column list and a parameter map side by side
 * and hand both to insertRow, so that an optional field left unset is missing from the statement.
 * The object holds no state of its own and each call returns it for chaining. A database must
 * therefore be open before the first call, and rows are written in the order of the calls.
 */
#include "tests/common/Shop.h"
#include "platform/db/Db.h"

namespace qrtest {

namespace {
// One row of the columns given, each bound under its own name; the others keep their defaults.
void insertRow(const QString& table, const QStringList& cols, const db::Params& p)
{
    // Columns Lb and LbName give ":Lb, :LbName", so each name in cols needs an entry spelled the
    // same in p. Table and column names go into the SQL as they are; only the values are bound.
    QStringList vals;
    for (const QString& col : cols) vals << ':' + col;
    db::execute("insert into " + table + "(" + cols.join(", ") + ") values(" + vals.join(", ") + ")", p);
}
}

Shop& Shop::store(const QString& code, const QString& name)
{
    db::execute("insert into basestore(storeno, storename) values(:c, :n)", {{"c", code}, {"n", name}});
    return *this;
}

Shop& Shop::site(const ShopSite& s)
{
    QStringList cols{"CounterNo", "CounterName", "Stype"};
    db::Params p{{"CounterNo", s.code}, {"CounterName", s.name}, {"Stype", s.stype}};
    // An empty warehouse leaves qd_no out instead of writing an empty text.
    if (!s.storeNo.isEmpty()) {
        cols << "qd_no";
        p.insert("qd_no", s.storeNo);
    }
    // Presence decides, not the value: a mark of 0 is written, an unset one is not.
    if (s.mark) {
        cols << "mark";
        p.insert("mark", *s.mark);
    }
    insertRow("BaseCounter", cols, p);
    return *this;
}

Shop& Shop::serviceItem(const ShopServiceItem& i)
{
    QStringList cols{"counterno", "XM_no", "XM_name", "dj", "istj", "sort", "flag"};
    db::Params p{{"counterno", i.site}, {"XM_no", i.code}, {"XM_name", i.name}, {"dj", i.price.toVariant()},
                 {"istj", i.special}, {"sort", i.sort}, {"flag", i.flag}};
    if (i.gg) {
        cols << "GG";
        p.insert("GG", *i.gg);
    }
    if (i.unit) {
        cols << "Unit";
        p.insert("Unit", *i.unit);
    }
    insertRow("basecounter_xm", cols, p);
    return *this;
}

Shop& Shop::goods(const ShopGoods& g)
{
    db::execute("insert into BaseMats(Matno, MatName, unit, xiaolb) values(:m, :n, :u, :x)",
                {{"m", g.matno}, {"n", g.name}, {"u", g.unit}, {"x", g.xiaolb}});
    // The units follow their goods row; goods without units get the BaseMats row alone.
    for (const ShopUnit& u : g.units) {
        db::Params p{{"m", g.matno}, {"u", u.unit}, {"h", u.hsl.toVariant()}, {"b", u.barcode},
                     {"x", u.xsprice.toVariant()}, {"k", u.mark}};
        // Without a purchase price the table's default stands.
        if (u.cgprice) p.insert("c", u.cgprice->toVariant());
        // Statement and parameters hang on the same test of cgprice, so :c is bound exactly when
        // the SQL names it.
        db::execute(u.cgprice ? QStringLiteral("insert into BaseMats_Unit(matno, unit, hsl, barcode, cgprice, xsprice, "
                                               "mark) values(:m, :u, :h, :b, :c, :x, :k)")
                              : QStringLiteral("insert into BaseMats_Unit(matno, unit, hsl, barcode, xsprice, mark) "
                                               "values(:m, :u, :h, :b, :x, :k)"),
                    p);
    }
    return *this;
}

Shop& Shop::stock(const ShopStock& s)
{
    // The amount is stored as given, not worked out from number and price: a test that wants 100
    // at 2 to be worth 200 says so itself.
    db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) values(:s, :m, :n, :p, :a)",
                {{"s", s.store}, {"m", s.matno}, {"n", s.num.toVariant()}, {"p", s.price.toVariant()},
                 {"a", s.amount.toVariant()}});
    return *this;
}

Shop& Shop::cardCategory(const ShopCategory& c)
{
    QStringList cols{"Lb", "LbName"};
    db::Params p{{"Lb", c.lb}, {"LbName", c.name}};
    // These fields share the type optional Fixed, which lets one loop serve them; months is an int
    // and follows separately. A value of 0 is still written.
    for (const auto& [col, v] : {std::pair{"ZK", c.discount}, std::pair{"avgjf", c.avgjf}, std::pair{"avgje", c.avgje},
                                 std::pair{"avgje_jf", c.avgjeJf}, std::pair{"avgje_je", c.avgjeJe},
                                 std::pair{"BeginJf", c.beginJf}})
        if (v) {
            cols << col;
            p.insert(col, v->toVariant());
        }
    if (c.months) {
        cols << "DTnum";
        p.insert("DTnum", *c.months);
    }
    insertRow("Vip_Lb", cols, p);
    return *this;
}

Shop& Shop::card(const ShopCard& c)
{
    // Columns left out keep the table's defaults.
    QStringList cols{"card_id", "Lb", "stype", "static", "cd_no", "Cardvalue", "SJjf"};
    db::Params p{{"card_id", c.cardId}, {"Lb", c.lb},   {"stype", c.stype},
                 {"static", c.status},  {"cd_no", c.cdNo}, {"Cardvalue", c.balance.toVariant()},
                 {"SJjf", c.points.toVariant()}};
    // Adds to both lists at once, so that no column is named without its value.
    auto add = [&](const char* col, const QVariant& v) {
        cols << col;
        p.insert(col, v);
    };
    if (c.cdName) add("cd_name", *c.cdName);
    if (c.tel) add("tel", *c.tel);
    if (c.discount) add("Discount", c.discount->toVariant());
    if (c.site) add("counterno", *c.site);
    // Flag and password are written together. The text goes in unchanged, so it must already have
    // its stored form.
    if (c.storedPwd) {
        add("Pwdflag", QStringLiteral("1"));
        add("Card_pwd", *c.storedPwd);
    }
    if (c.endDt) add("EndDt", *c.endDt);
    insertRow("Vip_Cardinfo", cols, p);
    return *this;
}

Shop& Shop::onAccountCustomer(const QString& code, const QString& name, const QString& stype, bool stopped)
{
    QStringList cols{"CounterNo", "CounterName", "Stype"};
    db::Params p{{"CounterNo", code}, {"CounterName", name}, {"Stype", stype}};
    if (stopped) {
        cols << "Static";
        p.insert("Static", QStringLiteral("1"));
    }
    insertRow("baseCounter_gz", cols, p);
    return *this;
}

Shop& Shop::onAccountLedger(const ShopLedgerRow& r)
{
    // The nine columns are written each time, so a field the test leaves out takes the default of
    // ShopLedgerRow, not the table's.
    insertRow("cust_imoney_Gz", {"lsh", "cust_no", "salemoney", "fymoney", "inmoney", "yhmoney", "flag", "mark", "stype"},
              {{"lsh", r.lsh},
               {"cust_no", r.custNo},
               {"salemoney", r.sale.toVariant()},
               {"fymoney", r.fees.toVariant()},
               {"inmoney", r.received.toVariant()},
               {"yhmoney", r.discount.toVariant()},
               {"flag", r.flag},
               {"mark", r.mark},
               {"stype", r.stype}});
    return *this;
}

Shop& Shop::payMethod(const QString& code, const QString& name)
{
    db::execute("insert into baseJies(CodeNo, CodeName) values(:c, :n)", {{"c", code}, {"n", name}});
    return *this;
}

Shop& Shop::closedMonth(const QString& store, const QDate& endDate, const QString& lsh)
{
    // Two months closed without a lsh of their own share the default "J1".
    db::execute("insert into Mat_jzmt(lsh, StoreNo, EndDate) values(:l, :s, :d)",
                {{"l", lsh}, {"s", store}, {"d", db::dateText(endDate)}});
    return *this;
}

}
