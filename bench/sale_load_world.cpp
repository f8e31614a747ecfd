#include "bench/sale_load_world.h"
#include "tests/common/Shop.h"
#include "core/Session.h"
#include <QElapsedTimer>
#include <QSqlRecord>
#include <algorithm>

namespace saleload {
namespace {

const QString kForm = QStringLiteral("Pos零售");

QString goodsCode(int i) { return QStringLiteral("G%1").arg(i, 4, 10, QChar('0')); }
QString cardCode(int i) { return QStringLiteral("C%1").arg(i, 4, 10, QChar('0')); }
// A price per base unit between 1.50 and 37.50.
Fixed basePrice(int i) { return Fixed(1 + i % 37) + Fixed::fromRaw(Fixed::Scale / 2); }

Fixed fx(const QVariant& v) { return Fixed::fromVariant(v); }

} // namespace

void seed(const World& w)
{
    db::Transaction t;
    qrtest::Shop shop;
    shop.site({.code = "S01", .name = "一店", .storeNo = "01"}).store("01", "总仓");
    for (int i = 1; i <= w.goods; ++i)
        shop.goods({.matno = goodsCode(i),
                    .name = QStringLiteral("商品%1").arg(i),
                    .unit = "个",
                    .units = {{.unit = "个", .barcode = QStringLiteral("69%1").arg(i, 8, 10, QChar('0')),
                               .xsprice = basePrice(i)},
                              {.unit = "箱", .hsl = Fixed(6), .barcode = QStringLiteral("68%1").arg(i, 8, 10, QChar('0')),
                               .xsprice = basePrice(i) * Fixed(6), .mark = "1"}}})
            .stock({.store = "01", .matno = goodsCode(i), .num = w.stock, .price = Fixed(2), .amount = w.stock * Fixed(2)});
    for (int i = 1; i <= w.cards; ++i)
        shop.card({.cardId = cardCode(i), .cdNo = QString::number(1000 + i), .cdName = QStringLiteral("会员%1").arg(i),
                   .balance = w.balance, .points = w.points, .site = "S01"});
    t.commit();
}

void setDeskOperator(int desk)
{
    core::setOperator(TCurrUser{.Emp_Code = QStringLiteral("E%1").arg(desk), .Emp_Name = QStringLiteral("收银员%1").arg(desk)});
}

pos::Bill randomBill(const World& w, QRandomGenerator& rng)
{
    const TCurrUser& u = core::session().CurrUser;
    pos::Bill b{.orderdate = QDate::currentDate(), .storeNo = "01", .storeName = "总仓", .custNo = "S01",
                .custName = "一店", .man = u.Emp_Code, .manName = u.Emp_Name};
    const int lines = 1 + int(rng.bounded(20));
    for (int k = 0; k < lines; ++k) {
        const int i = 1 + int(rng.bounded(w.goods));
        const bool box = rng.bounded(4) == 0;
        b.lines << pos::BillLine{.matno = goodsCode(i), .matname = QStringLiteral("商品%1").arg(i), .zunit = "个",
                                 .unit = box ? "箱" : "个", .hsl = Fixed(box ? 6 : 1),
                                 .price = box ? basePrice(i) * Fixed(6) : basePrice(i),
                                 .num = Fixed(1 + int(rng.bounded(3))), .cbprice = Fixed(2)};
    }
    const Fixed due = pos::totals(b.lines).amount;
    b.fkMoney = due;
    std::optional<pos::CardFunds> funds;
    if (rng.bounded(2) == 0) {
        const int c = 1 + int(rng.bounded(w.cards));
        b.cardId = cardCode(c);
        b.cdNo = QString::number(1000 + c);
        b.cdName = QStringLiteral("会员%1").arg(c);
        b.tenders.pointsReturned = Fixed(int(rng.bounded(6)));
        b.tenders.pointsMoney = std::min(due, Fixed::fromRaw(b.tenders.pointsReturned.raw() / 10));
        b.tenders.storedValue = ((due - b.tenders.pointsMoney) * Fixed(int(rng.bounded(101))) / Fixed(100)).rounded(2);
        b.xfjf = Fixed(int(due.raw() / Fixed::Scale));
        funds = pos::CardFunds{.balance = w.balance, .points = w.points};
    }
    b.tenders.cash = due - b.tenders.storedValue - b.tenders.pointsMoney;
    b.settlement = pos::checkTenders(b.tenders, due, funds).settlement;
    return b;
}

void sellOne(const World& w, QRandomGenerator& rng, DeskStats& s, db::Attempt* attempt)
{
    pos::Bill b = randomBill(w, rng);
    shownErrors(s.errors, [&] {
        // The settlement road of the desk: save and audit in one transaction.
        QElapsedTimer t;
        t.start();
        const pos::SavedAndAudited r = attempt ? pos::saveAndAuditBill(b, kForm, *attempt) : pos::saveAndAuditBill(b, kForm);
        s.auditMs << double(t.nsecsElapsed()) / 1e6;
        s.lockedMs << db::lastLockedSpanMs();
        if (!r.saved.ok()) {
            s.errors << "save: " + r.saved.message;
            return;
        }
        ++s.saved;
        s.numbers << b.lsh;
        if (r.audited.ok()) ++s.audited;
        else s.errors << "audit " + b.lsh + ": " + r.audited.message;
    });
}

Checks check(const World& w)
{
    Checks c;
    auto count = [](const QString& sql) { return db::scalar(sql).toInt(); };
    auto expectNone = [&](const QString& what, const QString& sql) {
        if (const int n = count(sql)) c.failures << QStringLiteral("%1: %2").arg(what).arg(n);
    };

    // One reading: a killed desk's session may still be committing between two.
    const QSqlRecord counts = db::records("select count(*), count(case when flag = '1' then 1 end), count(distinct lsh) "
                                          "from mat_xchumt where mark = '3'").value(0);
    c.bills = counts.value(0).toInt();
    c.audited = counts.value(1).toInt();
    const int distinct = counts.value(2).toInt();
    if (distinct != c.bills) c.failures << QStringLiteral("bill numbers given twice: %1").arg(c.bills - distinct);

    // Half saved: a header without lines, lines without a header, totals that are not the lines'.
    expectNone("bills without lines",
               "select count(*) from mat_xchumt m where not exists (select 1 from mat_xchudt d where d.lsh = m.lsh)");
    expectNone("lines without a bill",
               "select count(*) from mat_xchudt d where not exists (select 1 from mat_xchumt m where m.lsh = d.lsh)");
    expectNone("bills whose total is not their lines'",
               "select count(*) from mat_xchumt m where abs(hjje - (select sum(zkMoney) from mat_xchudt d "
               "where d.lsh = m.lsh)) > 0.005");
    // Half audited: the header's audit marks, and exactly one ledger row per audited bill.
    expectNone("audited bills without their audit marks",
               "select count(*) from mat_xchumt where mark = '3' and flag = '1' and (tflag <> '1' or coalesce(checkman, '') = '')");
    expectNone("held bills with audit marks",
               "select count(*) from mat_xchumt where mark = '3' and flag = '0' and (tflag <> '0' or coalesce(checkman, '') <> '')");
    expectNone("audited bills without exactly one ledger row",
               "select count(*) from mat_xchumt m where m.mark = '3' and m.flag = '1' and (select count(*) from cust_imoney c "
               "where c.Ys_lsh = m.lsh and c.mark = '1') <> 1");
    expectNone("ledger rows of a bill not audited",
               "select count(*) from cust_imoney c where c.mark = '1' and not exists (select 1 from mat_xchumt m "
               "where m.lsh = c.Ys_lsh and (m.mark = '3' and m.flag = '1' or m.mark = '0' and m.tflag = '1'))");
    expectNone("ledger rows whose amount is not the bill's",
               "select count(*) from cust_imoney c join mat_xchumt m on m.lsh = c.Ys_lsh where c.mark = '1' and m.mark = '3' "
               "and abs(c.salemoney - m.hjje) > 0.005");

    // Stock: what left each goods item is what the audited bills' lines took (with clerks at work
    // too, the movement rule checks it instead).
    int goodsWrong = 0;
    Fixed moved;
    const QString byBills = "select k.matno, k.num, (select coalesce(sum(d.hsnum), 0) from mat_xchudt d join mat_xchumt m "
                            "on m.lsh = d.lsh where m.flag = '1' and d.Matno = k.matno) from mat_kc k where k.storeno = '01'";
    for (const QSqlRecord& r : w.backOffice ? QList<QSqlRecord>() : db::records(byBills)) {
        const Fixed out = w.stock - fx(r.value(1)), lines = fx(r.value(2));
        moved += out;
        if (out != lines) {
            if (++goodsWrong <= 5)
                c.failures << QStringLiteral("stock of %1: %2 left, the audited lines took %3")
                                  .arg(db::text(r.value(0)), out.toString(4), lines.toString(4));
        }
    }
    if (goodsWrong) c.failures << QStringLiteral("goods whose stock movement is not their lines': %1").arg(goodsWrong);

    // Cards: balance and points moved by exactly the audited bills on them.
    int cardsWrong = 0;
    Fixed paid;
    for (const QSqlRecord& r : db::records(
             "select v.card_id, v.Cardvalue, v.SJjf, v.TotalJF, v.ReturnJF, s.cm, s.xf, s.fh from Vip_Cardinfo v "
             "left join (select Card_id, sum(cardM) cm, sum(xfjf) xf, sum(fhjf) fh from mat_xchumt "
             "where flag = '1' and mark = '3' group by Card_id) s on s.Card_id = v.card_id")) {
        const Fixed spent = w.balance - fx(r.value(1)), cm = fx(r.value(5)), xf = fx(r.value(6)), fh = fx(r.value(7));
        paid += spent;
        const bool ok = spent == cm && fx(r.value(2)) == w.points + xf - fh && fx(r.value(3)) == xf
                        && fx(r.value(4)) == fh && !fx(r.value(1)).isNegative();
        if (!ok && ++cardsWrong <= 5)
            c.failures << QStringLiteral("card %1: balance down %2, stored-value payments %3; points %4")
                              .arg(db::text(r.value(0)), spent.toString(2), cm.toString(2), fx(r.value(2)).toString(0));
    }
    if (cardsWrong) c.failures << QStringLiteral("cards whose balance or points do not add up: %1").arg(cardsWrong);

    c.report << QStringLiteral("bills %1, audited %2, distinct numbers %3, ledger rows %4")
                    .arg(c.bills)
                    .arg(c.audited)
                    .arg(distinct)
                    .arg(count("select count(*) from cust_imoney where mark = '1'"));
    if (!w.backOffice) c.report << QStringLiteral("stock moved %1 base units over %2 goods").arg(moved.toString(0)).arg(w.goods);
    c.report << QStringLiteral("stored value paid %1 over %2 cards").arg(paid.toString(2)).arg(w.cards);
    return c;
}

QStringList connectionArgs(const db::ConnSettings& s)
{
    return {"--driver=" + s.driver, "--host=" + s.host, "--port=" + QString::number(s.port), "--user=" + s.user,
            "--database=" + s.database, "--block=" + QString::number(s.numberBlock)};
}

db::ConnSettings connectionFromArgs(const QStringList& args)
{
    db::ConnSettings s;
    s.driver = argValue(args, "driver", "QPSQL");
    s.host = argValue(args, "host", "127.0.0.1");
    s.port = argValue(args, "port", "0").toInt();
    s.user = argValue(args, "user", "postgres");
    s.database = argValue(args, "database");
    // As a desk started from data.dat takes its numbers, unless told otherwise.
    s.numberBlock = argValue(args, "block", "20").toInt();
    // Never on the command line, where every user of the machine could read it.
    s.password = qEnvironmentVariable("QR_DB_PASSWORD");
    return s;
}

QString argValue(const QStringList& args, const QString& name, const QString& def)
{
    const QString flag = "--" + name;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i].startsWith(flag + '=')) return args[i].mid(flag.size() + 1);
        if (args[i] == flag && i + 1 < args.size()) return args[i + 1];
    }
    return def;
}

double percentile(QList<double> v, double p)
{
    if (v.isEmpty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min<qsizetype>(v.size() - 1, qsizetype(p * double(v.size() - 1) + 0.5))];
}

} // namespace saleload
