// Save and audit of a 20-line cash bill of a member card (pos::saveAndAuditBill, the settlement
// road; then saveBill and auditBill apart) against the same writes by bare SQL in one
// transaction: the number counter, the header, the 20 lines, the audit of the header, the 20
// stock rows, the cost each line took, the card's points and the ledger row, with one prepared statement per kind and
// every value of the bill bound as the road binds it, each placeholder named once.
// On the engine the tests use (SQLite; PostgreSQL when QR_TEST_PG names a server), over a
// database of --goods items and 2 000 past bills. Each repetition times one bill; the report
// gives the median and the 95th percentile of the repetitions, and the ratio of the two medians.
//
//   bench_retail_audit [--goods=N] [--bills=N] [google benchmark options]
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

// The same rows by hand: one transaction, one statement text per kind, prepared once, every
// value of the bill bound as the road binds it.
class Bare {
public:
    Bare()
    {
        auto prepared = [this](const char* name, const QString& sql) {
            QSqlQuery q(db::connection());
            if (!q.prepare(sql)) throw db::DbError(db::DbError::Other, q.lastError().text());
            m_q.emplace(name, q);
        };
        // The header's columns as the road writes them, every value bound.
        QStringList cols{"lsh", "man", "man_na", "isprint", "flag", "mark", "state", "tflag", "tmark"};
        QStringList vals{":lsh", ":man", ":man_na", "0", "'0'", "'3'", "'0'", "'0'", "'0'"};
        for (const QString& c : headColumns()) {
            cols << c;
            vals << ':' + c.toLower();
        }
        prepared("head", "INSERT INTO mat_xchumt(" + cols.join(", ") + ") VALUES (" + vals.join(", ") + ")");
        prepared("number", "UPDATE Sys_CodeNo SET curday = :d, curno = :n WHERE instr = :k");
        prepared("line", "INSERT INTO mat_xchudt(lsh, Matno, Matname, GG, Colorid, zUnit, Unit, hsl, price, discount, "
                         "num, hsnum, zkMoney, almoney, cbprice, remark, flag) VALUES (:lsh, :m, :n, :gg, :color, "
                         ":zunit, :unit, :hsl, :price, :disc, :num, :hsnum, :amount, :almoney, :cb, :remark, '0')");
        prepared("audit", "UPDATE mat_xchumt SET flag = '1', tflag = '1', orderdate = :od, checkman = :cm, "
                          "checkman_na = :cmna, checkdate = :cd WHERE lsh = :lsh AND mark = '3' AND flag = '0'");
        prepared("stock", "UPDATE mat_kc SET num = num - :q, alMoney = alMoney - :qv * price "
                          "WHERE storeno = :s AND matno = :m");
        // What each line took from stock, recorded for the un-audit: one statement per bill.
        QString taken = "UPDATE mat_xchudt SET cbmoney = CASE Matno";
        for (int i = 0; i < kLines; ++i) taken += QStringLiteral(" WHEN :m%1 THEN CAST(:v%1 AS numeric)").arg(i);
        prepared("taken", taken + " END WHERE lsh = :lsh");
        prepared("card", "UPDATE Vip_Cardinfo SET TotalJF = TotalJF + :t, SJjf = SJjf + :j WHERE card_id = :c");
        prepared("ledger", "INSERT INTO cust_imoney(lsh, Ys_lsh, cust_no, cust_name, inmoney, yhmoney, salemoney, QK, "
                           "fymoney, pay_no, pay_name, orderdate, man, man_na, mandate, checkman, checkman_na, "
                           "checkdate, bank, bankcard, remarks, flag, mark, stype, isprint) VALUES (:lsh, :yslsh, "
                           ":cust, :custna, :inm, :yhm, :sale, 0, 0, '', '', :od, :man, :manna, :md, :cm, :cmna, :cd, "
                           "'', '', :rem, '1', '1', '0', 0)");
    }

    void bill(int n)
    {
        const QString lsh = "B" + QString::number(100000000 + n);
        const QString day = QDate::currentDate().toString(Qt::ISODate);
        const QString now = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss");
        db::Transaction t;
        run("number", {{"d", "BENCH"}, {"n", n}, {"k", "BENCH"}});
        db::Params head{{"lsh", lsh}, {"man", "Admin"}, {"man_na", "系统管理员"}};
        const QVariantList values{day, "", "", "01", "总仓", "", "", "S01", "一店", "", 40, 120, 120, 100, "", "", 120,
                                  0, "", "", "", "", "V1", "101", "张三", "", "0", 200, 50, 120, 12, 200, 80, 120,
                                  0, 0, 0, 0, 0, 0, 0, 0, "", "", 0, 0, 1, "0"};
        for (int i = 0; i < values.size(); ++i) head.insert(headColumns()[i].toLower(), values[i]);
        run("head", head);
        for (int i = 0; i < kLines; ++i)
            run("line", {{"lsh", lsh},
                         {"m", bench::goodsCode(item(i))},
                         {"n", "商品" + QString::number(item(i)) + "号"},
                         {"gg", QString()},
                         {"color", QString()},
                         {"zunit", "个"},
                         {"unit", "个"},
                         {"hsl", 1},
                         {"price", 3},
                         {"disc", 100},
                         {"num", 2},
                         {"hsnum", 2},
                         {"amount", 6},
                         {"almoney", 6},
                         {"cb", 1.5},
                         {"remark", QString()}});
        run("audit", {{"od", day}, {"cm", "Admin"}, {"cmna", "系统管理员"}, {"cd", now}, {"lsh", lsh}});
        for (int i = 0; i < kLines; ++i) run("stock", {{"q", 2}, {"qv", 2}, {"s", "01"}, {"m", bench::goodsCode(item(i))}});
        db::Params taken{{"lsh", lsh}};
        for (int i = 0; i < kLines; ++i) {
            taken.insert("m" + QString::number(i), bench::goodsCode(item(i)));
            taken.insert("v" + QString::number(i), 3);
        }
        run("taken", taken);
        run("card", {{"t", 12}, {"j", 12}, {"c", "V1"}});
        run("ledger", {{"lsh", lsh}, {"yslsh", lsh}, {"cust", "S01"}, {"custna", "一店"}, {"inm", 120}, {"yhm", 0},
                       {"sale", 120}, {"od", day}, {"man", "Admin"}, {"manna", "系统管理员"}, {"md", day}, {"cm", "Admin"},
                       {"cmna", "系统管理员"}, {"cd", day}, {"rem", ""}});
        t.commit();
    }

private:
    void run(const char* name, const db::Params& params)
    {
        QSqlQuery& q = m_q.at(name);
        for (auto it = params.begin(); it != params.end(); ++it) q.bindValue(':' + it.key(), it.value());
        if (!q.exec()) throw db::DbError(db::DbError::Other, q.lastError().text());
        q.finish();
    }
    std::map<std::string, QSqlQuery> m_q;
};

void BM_BareSql(benchmark::State& state)
{
    Bare bare;
    static int n = 0;
    for (auto _ : state) bare.bill(++n);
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
