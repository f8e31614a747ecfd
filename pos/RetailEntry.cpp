/*
 * Answers the retail desk's questions from the database: where the operator may sell, what a
 * scanned or typed text names, what goods cost and have in stock, which bills are held and what a
 * saved bill contains. A scan runs the three-argument findByBarcode, which leaves the goods row
 * and stock in one process-wide record. Then baseUnitLine and stock answer from that record while
 * it is under 500 ms old and the goods, scope or warehouse match; otherwise they query. A row that
 * is not found comes back as nullopt, an empty text or an empty hit, not as an error.
 */
#include "pos/RetailEntry.h"
#include "core/UMyUtils.h"
#include "core/powerCK.h"
#include "platform/db/Db.h"
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>

namespace pos::entry {

namespace {
Fixed fx(const QVariant& v) { return Fixed::fromVariant(v); }
QString num(const QVariant& v) { return fx(v).format("0.####"); }

// A line priced in the base unit from name, gg, unit, hsl, cgprice, xsprice read from column `at` on.
BillLine baseLine(const QString& matno, const db::Rows& q, int at)
{
    BillLine l;
    l.matno = matno;
    l.matname = db::text(q.value(at));
    l.gg = db::text(q.value(at + 1));
    l.zunit = db::text(q.value(at + 2));
    l.unit = l.zunit;
    // Column at + 3 holds hsl and is passed over: the base unit converts to itself, so the factor
    // is 1 whatever the row says.
    l.hsl = Fixed(1);
    l.cbprice = fx(q.value(at + 4));
    l.price = fx(q.value(at + 5));
    return l;
}

// What the last barcode scan read with its goods item, for the look-ups of the same scan. It
// holds for the scan's own turn only (a short while), so no later action sees old stock.
struct ScanRead {
    QString matno, storeNo, scopeSql;
    db::Params scopeParams;
    std::optional<BillLine> base;
    std::optional<Stock> stock;
    // Invalid until a barcode has been read in full, so a fresh or invalidated record answers
    // nothing.
    QElapsedTimer age;
};
ScanRead& lastScan()
{
    // One object for the whole process, made at first use; a later scan overwrites what the
    // earlier one left.
    static ScanRead r;
    return r;
}
bool fromLastScan(const QString& matno)
{
    const ScanRead& r = lastScan();
    // isValid() has to be tested first, as elapsed() of an invalid timer is undefined. At 499 ms
    // the record still answers, at 500 ms the callers go back to the database.
    return r.age.isValid() && r.age.elapsed() < 500 && r.matno.compare(matno.trimmed(), Qt::CaseInsensitive) == 0;
}
}

QStringList operatorSites(const QString& empCode)
{
    // The administrator's list leaves out counters of stype '4'; an operator's list is whatever
    // Oper_Counter assigns him, with no test of the type.
    db::Rows q = IsAdmin(empCode)
                      ? db::exec("SELECT counterno FROM basecounter WHERE stype <> '4' ORDER BY counterno")
                      : db::exec("SELECT CounterNO FROM Oper_Counter WHERE Emp_Code = :e ORDER BY CounterNO",
                                 {{"e", empCode}});
    QStringList out;
    while (q.next()) out << db::text(q.value(0));
    return out;
}

std::optional<Site> site(const QString& counterNo)
{
    // The scope condition names its column through the alias a, so the query below must keep that
    // alias for baseCounter.
    const SqlFragment scope = GetDataPower("baseZG", "a.counterno");
    db::Params p = scope.params;
    p.insert("c", counterNo.trimmed());
    db::Rows q = db::exec("SELECT countername, qd_no FROM baseCounter a WHERE stype IN ('1', '2', '3') "
                           "AND counterno = :c AND flag = '0'" + scope.andClause(),
                           p);
    if (!q.next()) return std::nullopt;
    return Site{.name = db::text(q.value(0)), .storeNo = db::text(q.value(1))};
}

QString storeName(const QString& storeNo)
{
    return db::text(db::scalar("SELECT storename FROM basestore WHERE storeno = :s", {{"s", storeNo.trimmed()}}));
}

QStringList activeStores()
{
    db::Rows q = db::exec("SELECT storeno FROM basestore WHERE static = '0' ORDER BY storeno");
    QStringList out;
    while (q.next()) out << db::text(q.value(0));
    return out;
}

std::optional<BarcodeHit> unitBarcode(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    // The condition on the empty barcode lets the partial barcode index answer.
    db::Rows q = db::kept("SELECT matno, unit FROM basemats_unit WHERE barcode = :b AND barcode <> '' LIMIT 1")
                       .exec({{"b", t}});
    std::optional<BarcodeHit> hit;
    if (q.next()) hit = BarcodeHit{.kind = BarcodeHit::One, .matno = db::text(q.value(0)), .unit = db::text(q.value(1))};
    // The prepared statement outlives this call, so its result is closed here, after the values
    // have been copied into hit.
    q.finish();
    return hit;
}

BarcodeHit findByBarcode(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    // A whole barcode wins over a partial match: goods whose code or name merely contains the same
    // digits are not even looked for.
    if (const auto hit = unitBarcode(t)) return *hit;
    // Wildcards typed by the cashier count as text.
    QString pattern = t;
    // The backslash must be doubled before the others are escaped. "5%" becomes "5\%"; with the
    // order reversed, the new backslash would be doubled too, giving "5\\%", where % is a wildcard
    // again.
    pattern.replace('\\', "\\\\").replace('%', "\\%").replace('_', "\\_");
    db::Rows like = db::exec("SELECT matno, unit FROM basemats WHERE matno LIKE :p ESCAPE '\\' "
                              "OR matname LIKE :p ESCAPE '\\' ORDER BY matno LIMIT 2",
                              {{"p", "%" + pattern + "%"}});
    // Two rows are enough to tell one match from several, hence the LIMIT 2. No row leaves kind at
    // None.
    BarcodeHit hit;
    while (like.next()) {
        // With a second match the first one is dropped, so Several carries no goods code or unit.
        if (hit.kind == BarcodeHit::One) return {.kind = BarcodeHit::Several};
        hit = {.kind = BarcodeHit::One, .matno = db::text(like.value(0)), .unit = db::text(like.value(1))};
    }
    return hit;
}

BarcodeHit findByBarcode(const QString& text, const QString& storeNo, const SqlFragment& goodsScope)
{
    // The old record is dropped before anything can return or fail; otherwise an empty or unknown
    // text could leave the previous goods answering for this scan.
    lastScan().age.invalidate();
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    // One statement per goods scope, kept prepared: the barcode's unit, the goods, the base unit
    // and the stock row, each by a unique index.
    const QString sql = "SELECT u.matno, u.unit, a.MatName, a.gg, b.unit, b.hsl, b.cgprice, b.xsprice, "
                        "CASE WHEN " + goodsScope.condition() + " THEN 1 ELSE 0 END, k.num, k.price "
                        "FROM basemats_unit u JOIN baseMats a ON a.matno = u.matno "
                        "LEFT JOIN baseMats_Unit b ON b.matno = u.matno AND b.mark = '0' "
                        "LEFT JOIN mat_kc k ON k.storeno = :scan_s AND k.matno = u.matno "
                        "WHERE u.barcode = :scan_b AND u.barcode <> '' LIMIT 1";
    // The scope's parameters and the scan's own two are bound together, so a scope must not use
    // the names scan_b and scan_s.
    db::Params p = goodsScope.params;
    p.insert("scan_b", t);
    p.insert("scan_s", storeNo.trimmed());
    db::Rows q = db::kept(sql).exec(p);
    if (!q.next()) {
        q.finish();
        // The one-argument form searches by code and name as well. The record stays invalid on
        // this road, so the look-ups that follow query for themselves.
        return findByBarcode(text);
    }
    ScanRead& r = lastScan();
    r.matno = db::text(q.value(0));
    r.storeNo = storeNo.trimmed();
    r.scopeSql = goodsScope.sql;
    r.scopeParams = goodsScope.params;
    r.base.reset();
    // Column 4 is null when the goods have no base-unit row, column 8 is 0 when they lie outside
    // the scope. Both leave base empty but still report the barcode as found, so the caller can
    // ask whyNotForSale for the reason.
    if (!q.value(4).isNull() && q.value(8).toInt() == 1) r.base = baseLine(r.matno, q, 2);
    r.stock.reset();
    // A null quantity, as the left join gives without a stock row, is remembered as no stock, and
    // stock() repeats that without a query.
    if (!q.value(9).isNull()) r.stock = Stock{.num = fx(q.value(9)), .price = fx(q.value(10))};
    const BarcodeHit hit{.kind = BarcodeHit::One, .matno = r.matno, .unit = db::text(q.value(1))};
    q.finish();
    // Started last, once all fields are filled: this is what makes the record usable.
    r.age.start();
    return hit;
}

std::optional<BillLine> baseUnitLine(const QString& matno, const SqlFragment& goodsScope)
{
    // The scope must be the same in text and parameters, because the record's base was decided
    // under it. An empty base is an answer too and returns nullopt without a query.
    if (fromLastScan(matno) && lastScan().scopeSql == goodsScope.sql && lastScan().scopeParams == goodsScope.params) {
        std::optional<BillLine> l = lastScan().base;
        // The line carries the code as the caller wrote it, as the query below would give it, even
        // where the letter case differs from the stored code.
        if (l) l->matno = matno.trimmed();
        return l;
    }
    db::Params p = goodsScope.params;
    p.insert("m", matno.trimmed());
    db::Rows q = db::kept("SELECT a.MatName, a.gg, c.unit, c.hsl, c.cgprice, c.xsprice "
                            "FROM baseMats a JOIN baseMats_Unit c ON c.matno = a.matno "
                            "WHERE a.Matno = :m AND c.mark = '0'" + goodsScope.andClause())
                       .exec(p);
    // No row means unknown goods, no base unit or outside the scope; whyNotForSale tells these
    // apart.
    if (!q.next()) {
        q.finish();
        return std::nullopt;
    }
    const BillLine l = baseLine(matno.trimmed(), q, 0);
    q.finish();
    return l;
}

bool goodsExist(const QString& matno)
{
    return db::exists("SELECT 1 FROM baseMats WHERE Matno = :m", {{"m", matno.trimmed()}});
}

QString whyNotForSale(const QString& matno, const SqlFragment& goodsScope)
{
    if (baseUnitLine(matno, goodsScope)) return {};
    const QString code = matno.trimmed();
    // Asking again without a scope isolates the cause: a row found now was held back by the scope
    // alone. Goods that are outside the scope and also lack a base unit fall through to the next
    // test and are reported as lacking the unit.
    if (!goodsScope.isEmpty() && baseUnitLine(code, {}))
        return "商品\"" + code + "\"不在您可以操作的商品类别内,不能销售！";
    if (goodsExist(code))
        return "商品\"" + code + "\"没有基本单位,不能销售！";
    return QStringLiteral("该编码不存在,请输入正确的数据");
}

std::optional<Stock> stock(const QString& matno, const QString& storeNo)
{
    // The record holds the stock of one warehouse only, so another warehouse needs its own query.
    if (fromLastScan(matno) && lastScan().storeNo.compare(storeNo.trimmed(), Qt::CaseInsensitive) == 0)
        return lastScan().stock;
    // Should a warehouse have several rows for the goods, the one with the highest ord counts.
    db::Rows q = db::kept("SELECT num, price FROM mat_kc WHERE matno = :m AND storeno = :s ORDER BY ord DESC LIMIT 1")
                       .exec({{"m", matno.trimmed()}, {"s", storeNo.trimmed()}});
    if (!q.next()) {
        q.finish();
        return std::nullopt;
    }
    const Stock s{.num = fx(q.value(0)), .price = fx(q.value(1))};
    q.finish();
    return s;
}

std::optional<QString> remarkName(const QString& code)
{
    db::Rows q = db::exec("SELECT codename FROM baseremark WHERE codeno = :c", {{"c", code.trimmed()}});
    if (!q.next()) return std::nullopt;
    return db::text(q.value(0));
}

std::optional<pos::settle::Card> settlementCard(const QString& cardId)
{
    db::Rows q = db::exec("SELECT card_id, cd_no, cd_name, tel, lb, lb_na, discount, pwdFlag, stype, "
                           "cardvalue, sjjf, avgjf, avgje, avgje_jf, avgje_je FROM v_Vip_Cardinfo WHERE card_id = :c",
                           {{"c", cardId.trimmed()}});
    if (!q.next()) return std::nullopt;
    // Reads by position, so the numbers below must follow the order of the SELECT list.
    auto t = [&](int i) { return db::text(q.value(i)); };
    pos::settle::Card c;
    c.cardId = t(0);
    c.cdNo = t(1);
    c.cdName = t(2);
    c.tel = t(3);
    c.lb = t(4);
    c.lbName = t(5);
    // A card without a discount gets "100", the same value a new BillLine starts with; a stored 0
    // stays 0.
    c.discount = q.value(6).isNull() ? QStringLiteral("100") : num(q.value(6));
    c.pwdFlag = t(7).isEmpty() ? QStringLiteral("0") : t(7);
    // The sense turns round here: stype "1" becomes "0", and anything else, an empty one included,
    // becomes "1".
    c.cdState = t(8) == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("1");
    c.balance = num(q.value(9));
    c.points = num(q.value(10));
    c.avgJf = num(q.value(11));
    c.avgJe = num(q.value(12));
    c.avgJeJf = num(q.value(13));
    c.avgJeJe = num(q.value(14));
    return c;
}

QStringList heldBills(const QString& counterNo)
{
    // Read through the index of the held bills alone: as quick after years of sales as on the first day.
    QStringList out;
    // A blank site is not searched for as such; it goes to the query over the operator's scope
    // below.
    if (!counterNo.trimmed().isEmpty()) {
        static const QString ofSite =
            "SELECT lsh FROM mat_xchumt a WHERE flag = '0' AND mark = '3' AND a.custno = :site ORDER BY lsh DESC";
        db::Rows q = db::kept(ofSite).exec({{"site", counterNo.trimmed()}});
        while (q.next()) out << db::text(q.value(0));
        q.finish();
        return out;
    }
    const SqlFragment where = GetDataPower("baseZG", "a.custno");
    db::Rows q = db::exec("SELECT lsh FROM mat_xchumt a WHERE flag = '0' AND mark = '3'" + where.andClause() +
                               " ORDER BY lsh DESC",
                           where.params);
    while (q.next()) out << db::text(q.value(0));
    return out;
}

std::optional<QString> billFlag(const QString& lsh)
{
    db::Rows q = db::exec("SELECT flag FROM mat_xchumt WHERE lsh = :l", {{"l", lsh.trimmed()}});
    if (!q.next()) return std::nullopt;
    return db::text(q.value(0));
}

std::optional<LoadedBill> loadBill(const QString& lsh)
{
    const QList<QSqlRecord> heads = db::records("SELECT * FROM mat_xchumt WHERE lsh = :l", {{"l", lsh.trimmed()}});
    if (heads.isEmpty()) return std::nullopt;
    const QSqlRecord& r = heads.first();
    // Head columns are read by name, so their order in the table does not matter, but a name that
    // does not exist yields an empty value instead of an error.
    auto t = [&](const char* c) { return db::text(r.value(QString::fromLatin1(c))); };
    auto f = [&](const char* c) { return fx(r.value(QString::fromLatin1(c))); };
    LoadedBill out;
    Bill& b = out.bill;
    b.lsh = t("lsh");
    b.orderdate = db::toDate(r.value("orderdate"));
    b.man = t("man");
    b.manName = t("man_na");
    const QDate made = db::toDate(r.value("mandate"));
    // Dates up to the end of 1900 count as no date: 1900-01-01 leaves manDate empty. The same
    // limit applies to checkDate below.
    if (made.isValid() && made.year() > 1900) out.manDate = db::dateText(made);
    b.manDate = out.manDate;
    b.storeNo = t("storeno");
    b.storeName = t("storename");
    b.custNo = t("custno");
    b.custName = t("custname");
    b.remarks = t("remarks");
    b.deptNo = t("Dept_no");
    b.deptName = t("Dept_name");
    b.llNo = t("LLno");
    b.llName = t("LLname");
    b.flNo = t("flno");
    b.flName = t("flname");
    b.sgh = t("sgh");
    b.hh = t("hh");
    b.payment = t("payment");
    b.delivery = t("delivery");
    b.zdiscount = f("zdiscount");
    b.fkMoney = f("fkMoney");
    b.yhMoney = f("yhMoney");
    b.cardId = t("Card_id");
    b.cdNo = t("cd_no");
    b.cdName = t("cd_name");
    b.tel = t("tel");
    b.pwdFlag = t("pwdFlag").isEmpty() ? QStringLiteral("0") : t("pwdFlag");
    b.kyje = f("kyje");
    b.kyjf = f("kyjf");
    b.xfjf = f("xfjf");
    b.tenders = Tenders{.cash = f("xjM"),
                        .bankCard = f("hyCardM"),
                        .online = f("wyCardM"),
                        .storedValue = f("cardM"),
                        .pointsMoney = f("jffhje"),
                        .pointsReturned = f("fhjf"),
                        .voucher = f("diyongM"),
                        .concession = f("molingM"),
                        .onAccount = f("gzM")};
    // Change and paid are taken as stored, not worked out again from the tenders.
    b.settlement = Settlement{.change = f("zhM"), .paid = f("paidM")};
    b.gzNo = t("gzNo");
    b.gzName = t("gzname");
    b.gzQljqk = f("gzQljqk");
    b.gzLjqk = f("gzLjqk");
    // A null or zero head count becomes 1, the least a bill can show.
    b.renCi = std::max(1, r.value("RenCi").toInt());
    b.deskNum = t("DeskNum").isEmpty() ? QStringLiteral("0") : t("DeskNum");
    out.audited = t("flag") == QLatin1String("1");
    out.checkMan = t("checkman");
    out.checkManName = t("checkman_na");
    const QDateTime checked = db::toDateTime(r.value("checkdate"));
    if (checked.isValid() && checked.date().year() > 1900) out.checkDate = checked.toString("yyyy-MM-dd hh:mm");
    out.printCount = r.value("isprint").toInt();

    db::Rows q = db::exec("SELECT ord, Matno, matname, GG, colorid, zunit, unit, hsl, price, discount, num, cbprice, "
                           "remark, almoney FROM mat_xchudt WHERE lsh = :l ORDER BY ord",
                           {{"l", b.lsh}});
    while (q.next()) {
        // A new line has no typed amount, so amount() further down computes from price, quantity
        // and discount, which must therefore be filled first. If they give 9.99 and the stored
        // amount is 10.00, the 10.00 is kept as typed and amount() returns it from then on.
        BillLine l;
        l.ord = q.value(0).toLongLong();
        l.matno = db::text(q.value(1));
        l.matname = db::text(q.value(2));
        l.gg = db::text(q.value(3));
        l.colorid = db::text(q.value(4));
        l.zunit = db::text(q.value(5));
        l.unit = db::text(q.value(6));
        l.hsl = fx(q.value(7));
        l.price = fx(q.value(8));
        l.discount = fx(q.value(9));
        l.num = fx(q.value(10));
        l.cbprice = fx(q.value(11));
        l.remark = db::text(q.value(12));
        // An amount that the price does not give was typed.
        if (const Fixed stored = fx(q.value(13)); stored != l.amount()) l.typedAmount = stored;
        b.lines << l;
    }
    return out;
}

}
