// Save and audit of a 20-line cash bill of a member card (pos::saveAndAuditBill, the settlement
// road; then saveBill and auditBill apart) against the same bill sent bare (the class Bare below
// lists its statements), the bills of both sides in random turns. On the engine the tests use
// (SQLite; PostgreSQL when QR_TEST_PG names a server), over a database of --goods items and
// 2 000 past bills. Each repetition times one bill; the report gives the median and the 95th
// percentile of the repetitions, and the ratio of the two medians.
//
//   bench_retail_audit [--goods=N] [--bills=N] [google benchmark options]
#include "bench/BareSql.h"
#include "bench/GoodsData.h"
#include "bench/Timing.h"
#include "core/Session.h"
#include "pos/RetailBill.h"
#include "tests/common/Shop.h"
#include "tests/common/TestHarness.h"
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstring>
#include <map>

namespace {

int g_goods = 20000;
int g_bills = 300;
constexpr int kLines = 20;

// Goods 2, 4 .. 40 are stocked in warehouse "01" (GoodsData stocks the even items).
int item(int line) { return 2 * (line + 1); }

// Site S01, warehouse 01, card V1 and stock enough for every bill of the run.
void seed()
{
    qrtest::Shop()
        .site({.code = "S01", .name = "一店", .storeNo = "01"})
        .store("01", "总仓")
        .card({.cardId = "V1", .cdNo = "101", .cdName = "张三", .balance = Fixed(200), .points = Fixed(50), .site = "S01"});
    db::execute("insert into Sys_CodeNo(instr, curday, curno) values('BENCH', '', 0)");
    for (int i = 0; i < kLines; ++i)
        db::execute("update mat_kc set num = 100000000, alMoney = 150000000 where storeno = '01' and matno = :m",
                    {{"m", bench::goodsCode(item(i))}});
}

pos::Bill cashBill()
{
    pos::Bill b{.orderdate = QDate::currentDate(), .storeNo = "01", .storeName = "总仓", .custNo = "S01",
                .custName = "一店", .man = "Admin", .manName = "系统管理员"};
    for (int i = 0; i < kLines; ++i)
        b.lines << pos::BillLine{.matno = bench::goodsCode(item(i)), .matname = "商品" + QString::number(item(i)) + "号",
                                 .zunit = "个", .unit = "个", .price = Fixed(3), .num = Fixed(2),
                                 .cbprice = Fixed::fromString("1.5")};
    const Fixed due = pos::totals(b.lines).amount;
    b.cardId = "V1";
    b.cdNo = "101";
    b.cdName = "张三";
    b.kyje = Fixed(200);
    b.kyjf = Fixed(50);
    b.xfjf = Fixed(12);
    b.tenders.cash = Fixed(200);
    b.settlement = {.change = Fixed(200) - due, .paid = due};
    b.fkMoney = due;
    return b;
}

void BM_SaveAudit(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        pos::Bill b = cashBill();
        state.ResumeTiming();
        const pos::SavedAndAudited r = pos::saveAndAuditBill(b, QStringLiteral("Pos零售"));
        const pos::Result& failed = r.saved.ok() ? r.audited : r.saved;
        if (!failed.ok()) state.SkipWithError(qPrintable("refused: " + failed.message));
    }
}

// The two halves apart, to show where the time goes.
void BM_SaveOnly(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        pos::Bill b = cashBill();
        state.ResumeTiming();
        if (!pos::saveBill(b, QStringLiteral("Pos零售")).ok()) state.SkipWithError("save refused");
    }
}
void BM_AuditOnly(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        pos::Bill b = cashBill();
        if (!pos::saveBill(b, QStringLiteral("Pos零售")).ok()) state.SkipWithError("save refused");
        state.ResumeTiming();
        if (!pos::auditBill(b.lsh).ok()) state.SkipWithError("audit refused");
    }
}

// The header columns the road writes on every save, in its order.
const QStringList& headColumns()
{
    static const QStringList c{"orderdate", "Dept_no", "Dept_name", "storeno", "storename", "LLno", "LLname",
                               "custno", "custname", "remarks", "hjsl", "hjje", "hjlsje", "zdiscount", "sgh", "hh",
                               "fkMoney", "yhMoney", "payment", "delivery", "flno", "flname", "Card_id", "cd_no",
                               "cd_name", "tel", "pwdFlag", "kyje", "kyjf", "totalM", "xfjf", "xjM", "zhM", "paidM",
                               "hyCardM", "wyCardM", "cardM", "diyongM", "molingM", "jffhje", "fhjf", "gzM", "gzNo",
                               "gzname", "gzQljqk", "gzLjqk", "RenCi", "DeskNum"};
    return c;
}

// The same bill by hand, the statements any program must send for it, each text written here and
// prepared once (bench::BareSql): the counter drawn; the header; the 20 lines with their keys
// back (on PostgreSQL in one round trip, as the program sends them); the header claimed
// (flag '0' to '1'); each line's cost at the stock's price written on it, the rows moved by one
// grouped statement and the shortage count (on PostgreSQL these three in one statement,
// bench::kBillStockOnServer, its rows locked in code order first); the card's points; the ledger
// row.
class Bare {
public:
    Bare()
    {
        QStringList cols{"lsh", "man", "man_na", "isprint", "flag", "mark", "state", "tflag", "tmark"};
        QStringList vals{"?", "?", "?", "0", "'0'", "'3'", "'0'", "'0'", "'0'"};
        for (const QString& c : headColumns()) {
            cols << c;
            vals << "?";
        }
        m_s.prepare("number", "UPDATE Sys_CodeNo SET curno = curno + 1 WHERE instr = ? RETURNING curno");
        m_s.prepare("head", "INSERT INTO mat_xchumt(" + cols.join(", ") + ") VALUES (" + vals.join(", ") + ")");
        m_s.prepareKeyed("line", "INSERT INTO mat_xchudt(lsh, Matno, Matname, GG, Colorid, zUnit, Unit, hsl, price, discount, "
                                 "num, hsnum, zkMoney, almoney, cbprice, remark, flag) "
                                 "VALUES (?, ?, ?, '', '', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', '0')", "ord");
        m_s.prepare("claim", "UPDATE mat_xchumt SET flag = '1', tflag = '1', checkman = ?, checkman_na = ?, checkdate = ? "
                             "WHERE lsh = ? AND mark = '3' AND flag = '0'");
        if (m_s.onPostgres()) m_s.prepare("post", bench::kBillStockOnServer);
        m_s.prepare("cost", "UPDATE mat_xchudt SET cbmoney = ROUND(hsnum * (SELECT k.price FROM mat_kc k "
                            "WHERE k.storeno = ? AND k.matno = mat_xchudt.matno), 2) WHERE lsh = ?");
        m_s.prepare("move", "UPDATE mat_kc SET num = mat_kc.num - d.q, alMoney = mat_kc.alMoney - d.v FROM "
                            "(SELECT matno, SUM(hsnum) AS q, SUM(cbmoney) AS v FROM mat_xchudt WHERE lsh = ? "
                            "GROUP BY matno) d WHERE mat_kc.storeno = ? AND mat_kc.matno = d.matno");
        m_s.prepare("short", "SELECT COUNT(*) FROM mat_kc WHERE storeno = ? AND num < 0 AND matno IN "
                             "(SELECT matno FROM mat_xchudt WHERE lsh = ?)");
        m_s.prepare("card", "UPDATE Vip_Cardinfo SET TotalJF = TotalJF + ?, SJjf = SJjf + ? WHERE card_id = ?");
        m_s.prepare("ledger", "INSERT INTO cust_imoney(lsh, Ys_lsh, cust_no, cust_name, inmoney, yhmoney, salemoney, QK, "
                              "fymoney, pay_no, pay_name, orderdate, man, man_na, mandate, checkman, checkman_na, "
                              "checkdate, bank, bankcard, remarks, flag, mark, stype, isprint) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0, '', '', ?, ?, ?, ?, ?, ?, ?, '', '', ?, '1', '1', '0', 0)");
    }

    void bill()
    {
        const QString day = QDate::currentDate().toString(Qt::ISODate);
        const QString now = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss");
        bench::BareSql::Transaction t(m_s);
        const QString lsh = "B" + QString::number(100000000 + m_s.value("number", {"BENCH"}).toLongLong());
        QVariantList head{lsh, "Admin", "系统管理员"};
        head << QVariantList{day, "", "", "01", "总仓", "", "", "S01", "一店", "", 40, 120, 120, 100, "", "", 120,
                             0, "", "", "", "", "V1", "101", "张三", "", "0", 200, 50, 120, 12, 200, 80, 120,
                             0, 0, 0, 0, 0, 0, 0, 0, "", "", 0, 0, 1, "0"};
        m_s.run("head", head);
        QList<QVariantList> lines;
        for (int i = 0; i < kLines; ++i)
            lines << QVariantList{lsh, bench::goodsCode(item(i)), "商品" + QString::number(item(i)) + "号", "个", "个",
                                  1, 3, 100, 2, 2, 6, 6, 1.5};
        m_s.insertAll("line", lines);
        m_s.run("claim", {"Admin", "系统管理员", now, lsh});
        if (m_s.onPostgres() ? m_s.value("post", {"01", lsh, lsh, "01", "01"}).toInt() > 0
                             : (m_s.run("cost", {"01", lsh}), m_s.run("move", {lsh, "01"}),
                                m_s.value("short", {"01", lsh}).toInt() > 0))
            throw std::runtime_error("short");
        m_s.run("card", {12, 12, "V1"});
        m_s.run("ledger", {lsh, lsh, "S01", "一店", 120, 0, 120, day, "Admin", "系统管理员", day, "Admin", "系统管理员",
                           day, ""});
        t.commit();
    }

private:
    bench::BareSql m_s;
};

Bare* g_bare = nullptr;

void BM_BareSql(benchmark::State& state)
{
    for (auto _ : state) g_bare->bill();
}

}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--goods=", 8) == 0) g_goods = std::max(200, std::atoi(argv[i] + 8));
        else if (std::strncmp(argv[i], "--bills=", 8) == 0) g_bills = std::max(1, std::atoi(argv[i] + 8));
        else args.push_back(argv[i]);
    }
    // The bills of the road and of its anchor take turns, so that a change of the machine's load
    // over the run weighs on both alike.
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int n = int(args.size());
    QApplication app(n, args.data());
    benchmark::Initialize(&n, args.data());

    qrtest::freshDatabase();
    core::resetSession();
    TCurrUser admin;
    admin.Emp_Code = QStringLiteral("Admin");
    admin.Emp_Name = QStringLiteral("系统管理员");
    core::setOperator(admin);
    qrtest::ScriptedAnswerer answers;
    QElapsedTimer fill;
    fill.start();
    bench::generateGoods(g_goods);
    seed();
    // The bills of a shop in use: the line tables are not empty, and the planner knows it.
    bench::generateSalesHistory(2000, 20);
    qInfo("%s: %d goods written in %.1f s", qrtest::onPostgres() ? "PostgreSQL" : "SQLite", g_goods,
          double(fill.elapsed()) / 1000.0);

    Bare bare;
    g_bare = &bare;
    bench::timedCalls(benchmark::RegisterBenchmark("saveAndAuditBill", BM_SaveAudit), g_bills);
    bench::timedCalls(benchmark::RegisterBenchmark("bare SQL", BM_BareSql), g_bills);
    bench::timedCalls(benchmark::RegisterBenchmark("saveBill alone", BM_SaveOnly), g_bills);
    bench::timedCalls(benchmark::RegisterBenchmark("auditBill alone", BM_AuditOnly), g_bills);
    bench::RatioReporter reporter(std::vector<std::pair<std::string, std::string>>{{"saveAndAuditBill", "bare SQL"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (!answers.shown.isEmpty()) qWarning("message shown: %s", qPrintable(answers.lastText()));
    return 0;
}
