// A goods document of 200 lines (or --lines=N): a transfer between two warehouses (the default), a
// goods receipt (--doc=receipt) or a stocktake (--doc=stocktake). Its save, audit and un-audit
// through the document engine against the same work sent bare (the class Bare below lists its
// statements), and what the engine adds beside it. Then the time the window takes to show such a
// document. On the engine the tests use (SQLite; PostgreSQL when QR_TEST_PG names a server).
// Each repetition times one call, the repetitions of all steps in random turns; the report gives
// medians, the 95th percentile and the ratios of the medians.
//
//   bench_transfer [--doc=transfer|receipt|stocktake] [--lines=N] [--goods=N] [--reps=N]
//                  [--history=N [--taken-back]] [--later=N] [google benchmark options]
// --history=N: N documents of the run's kind saved and audited first on the same rows, as a
// shop's past, so that a step whose cost grows with the documents ever audited (or with the
// versions of the rows they left behind) shows it; --taken-back un-audits each of them again.
// --later=N (receipts): the un-audit of a receipt after N later audited moves on its rows
// (transfers of its goods from 01 to 02), which the un-audit posts again, against a careful
// hand's replay of the same moves.
#include "bench/BareSql.h"
#include "bench/GoodsData.h"
#include "bench/Timing.h"
#include "core/Session.h"
#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "purchasing/PurchaseDoc.h"
#include "warehouse/StoreDoc.h"
#include "warehouse/StocktakeCheck.h"
#include "warehouse/Transfer.h"
#include "warehouse/UfrmMat_YK.h"
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

namespace {

int g_goods = 20000;
int g_reps = 30;
int g_history = 0;
bool g_takenBack = false;
int g_later = 0;
int kLines = 200;
enum class DocKind { Transfer, Receipt, Stocktake } g_kind = DocKind::Transfer;

int item(int line) { return 2 * (line + 1); }     // stocked in "01"

QList<goodsdoc::GoodsLine> g_lines;

// Warehouse 02 beside 01, stock for every run in 01 and a row in 02 for each goods item moved.
void seed()
{
    db::execute("insert into basestore(storeno, storename) values('01', '总仓'), ('02', '分仓')");
    db::execute("insert into Sys_CodeNo(instr, curday, curno) values('BENCH', '', 0)");
    for (int i = 0; i < kLines; ++i) {
        const QString m = bench::goodsCode(item(i));
        db::execute("update mat_kc set num = 100000000, alMoney = 300000000, price = 3 where storeno = '01' and matno = :m",
                    {{"m", m}});
        db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) values('02', :m, 0, 0, 0)", {{"m", m}});
    }
    // The planner's figures with the rows of "02" in them, as a shop in use has them: without, it
    // takes the warehouse for empty and joins its rows to the lines one by one on PostgreSQL.
    db::execute("ANALYZE mat_kc");
    for (int i = 0; i < kLines; ++i) {
        std::optional<goodsdoc::GoodsLine> l = warehouse::transferLine(bench::goodsCode(item(i)), "01");
        if (!l) qFatal("goods %d not found", item(i));
        l->setNum(Fixed::fromString(i % 2 ? "1.5" : "2"));
        g_lines << *l;
    }
}

// A transfer of the run's lines from 01 to 02, saved through its engine: its number.
QString savedTransfer()
{
    warehouse::Transfer t{.orderdate = QDate::currentDate(), .storeRno = "02", .storeRname = "分仓", .storeno = "01",
                          .storename = "总仓", .man = "Admin", .manName = "系统管理员", .remarks = "补货"};
    t.lines = g_lines;
    const goodsdoc::Result r = warehouse::saveTransfer(t);
    if (!r.ok()) qFatal("save refused: %s", qPrintable(r.message));
    return t.lsh;
}

// The document of the run, saved through its engine: its number.
QString savedDoc()
{
    switch (g_kind) {
    case DocKind::Transfer: return savedTransfer();
    case DocKind::Receipt: {
        purchasing::PurchaseDoc d{.orderdate = QDate::currentDate(), .supNo = "S1", .supName = "供应商", .storeno = "01",
                                  .storename = "总仓", .man = "Admin", .manName = "系统管理员", .remarks = "进货"};
        d.lines = g_lines;
        const goodsdoc::Result r = purchasing::saveDoc(purchasing::Kind::Receipt, d);
        if (!r.ok()) qFatal("save refused: %s", qPrintable(r.message));
        return d.lsh;
    }
    case DocKind::Stocktake: {
        warehouse::StoreDoc d{.orderdate = QDate::currentDate(), .storeno = "01", .storename = "总仓", .man = "Admin",
                              .manName = "系统管理员", .remarks = "盘点"};
        d.lines = g_lines;
        const goodsdoc::Result r = warehouse::saveStoreDoc(warehouse::StoreDocKind::Stocktake, d);
        if (!r.ok()) qFatal("save refused: %s", qPrintable(r.message));
        return d.lsh;
    }
    }
    return {};
}

// The engine's audit, or its un-audit, of the run's document.
goodsdoc::Result engineStep(const QString& lsh, bool audit)
{
    switch (g_kind) {
    case DocKind::Transfer: return audit ? warehouse::auditTransfer(lsh) : warehouse::unAuditTransfer(lsh);
    case DocKind::Receipt:
        return audit ? purchasing::auditDoc(purchasing::Kind::Receipt, lsh)
                     : purchasing::unAuditDoc(purchasing::Kind::Receipt, lsh);
    case DocKind::Stocktake: {
        const auto k = warehouse::StoreDocKind::Stocktake;
        return audit ? warehouse::auditStoreDoc(k, lsh) : warehouse::unAuditStoreDoc(k, lsh);
    }
    }
    return {};
}

void BM_Save(benchmark::State& state)
{
    for (auto _ : state) savedDoc();
}

void BM_Audit(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString lsh = savedDoc();
        state.ResumeTiming();
        const goodsdoc::Result r = engineStep(lsh, true);
        if (!r.ok()) state.SkipWithError(qPrintable("refused: " + r.message));
    }
}

void BM_UnAudit(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString lsh = savedDoc();
        if (!engineStep(lsh, true).ok()) state.SkipWithError("audit refused");
        state.ResumeTiming();
        const goodsdoc::Result r = engineStep(lsh, false);
        if (!r.ok()) state.SkipWithError(qPrintable("refused: " + r.message));
    }
}

// The same work by hand, the statements any program must send for it and nothing of this
// program's own bookkeeping, each text written here and prepared once (bench::BareSql):
//   save:     the counter drawn; the header; the lines with their keys back (on PostgreSQL a
//             hundred to a round trip, as the program sends them)
//   audit:    the header claimed (flag '0' to '1') with the month-end lock's count; on PostgreSQL
//             the stock rows locked in code order; a transfer's cost at the out warehouse's price
//             written on its lines; each warehouse's rows moved by one grouped statement (moving
//             average); the shortage count; a receipt's payable row
//   un-audit: the header released with the lock's count; the rows locked and moved back by the
//             lines' amounts (a transfer: the cost its lines carry); the shortage count; the
//             payable row taken back
class Bare {
public:
    Bare()
    {
        const bool transfer = g_kind == DocKind::Transfer, receipt = g_kind == DocKind::Receipt;
        m_head = transfer ? "Mat_YKmt" : receipt ? "Mat_RKmt" : "Mat_PDmt";
        m_lines = transfer ? "Mat_YKdt" : receipt ? "Mat_RKdt" : "Mat_PDdt";
        const QString inStore = transfer ? "storeRno" : "storeno";
        m_s.prepare("number", "UPDATE Sys_CodeNo SET curno = curno + 1 WHERE instr = ? RETURNING curno");
        m_s.prepare("head", "INSERT INTO " + m_head + "(lsh, orderdate, " + (transfer ? "storeRno, storeRname, " : "")
                                + (receipt ? "sup_no, sup_name, " : "") + "storeno, storename, remarks, hjsl, hjje, "
                                "yslsh, zdiscount, hjlsje, man, man_na, mandate, isprint, flag, mark, state, tflag, tmark) "
                                "VALUES (?, ?, " + (transfer ? "?, ?, " : "") + (receipt ? "?, ?, " : "")
                                + "?, ?, ?, ?, ?, '', 0, ?, ?, ?, getdate(), 0, '0', '0', '0', '0', '0')");
        m_s.prepareKeyed("line", "INSERT INTO " + m_lines + "(lsh, Matno, Matname, GG, Colorid, zUnit, Unit, hsl, price, "
                                 "discount, num, hsnum, zkMoney, almoney, remark, flag) "
                                 "VALUES (?, ?, ?, '', '', ?, ?, ?, ?, ?, ?, ?, ?, ?, '', '0')", "ord");
        const QString lockCount = QStringLiteral("(SELECT COUNT(*) FROM Mat_jzmt j WHERE j.EndDate >= %1.orderdate "
                                                 "AND j.StoreNo IN (%1.storeno, %1.%2))").arg(m_head, inStore);
        m_s.prepare("claim", "UPDATE " + m_head + " SET flag = '1', checkman = ?, checkman_na = ?, checkdate = ? "
                             "WHERE lsh = ? AND flag = '0' RETURNING hjje, " + lockCount);
        m_s.prepare("release", "UPDATE " + m_head + " SET flag = '0', checkman = '', checkman_na = '', checkdate = NULL "
                               "WHERE lsh = ? AND flag = '1' RETURNING hjje, " + lockCount);
        if (m_s.onPostgres())
            m_s.prepare("lock", "SELECT k.matno FROM mat_kc k WHERE k.storeno IN (?, ?) AND k.matno IN (SELECT matno FROM "
                                + m_lines + " WHERE lsh = ?) ORDER BY k.storeno, k.matno FOR UPDATE");
        if (transfer)
            m_s.prepare("cost", "UPDATE Mat_YKdt SET cbmoney = ROUND(hsnum * (SELECT k.price FROM mat_kc k "
                                "WHERE k.storeno = ? AND k.matno = Mat_YKdt.matno), 2) WHERE lsh = ?");
        const QString value = transfer ? "cbmoney" : "almoney";
        for (const char* sign : {"+", "-"})
            m_s.prepare(std::string("move") + sign,
                        QStringLiteral("UPDATE mat_kc SET num = mat_kc.num %1 d.q, alMoney = mat_kc.alMoney %1 d.v, "
                                       "price = CASE WHEN mat_kc.num %1 d.q > 0 THEN (mat_kc.alMoney %1 d.v) / "
                                       "(mat_kc.num %1 d.q) ELSE mat_kc.price END FROM (SELECT matno, SUM(hsnum) AS q, "
                                       "SUM(%2) AS v FROM %3 WHERE lsh = ? GROUP BY matno) d "
                                       "WHERE mat_kc.storeno = ? AND mat_kc.matno = d.matno")
                                .arg(QLatin1String(sign), value, m_lines));
        m_s.prepare("short", "SELECT COUNT(*) FROM mat_kc WHERE storeno = ? AND num < 0 AND matno IN "
                             "(SELECT matno FROM " + m_lines + " WHERE lsh = ?)");
        m_s.prepare("payable", "INSERT INTO sup_imoney(lsh, Ys_lsh, sup_no, sup_name, inmoney, yhmoney, salemoney, fyMoney, "
                               "QK, pay_no, pay_name, orderdate, man, man_na, mandate, checkman, checkman_na, checkdate, "
                               "bank, bankcard, remarks, flag, mark, stype) VALUES (?, ?, 'S1', '供应商', 0, 0, ?, 0, 0, "
                               "'', '', ?, 'Admin', '系统管理员', ?, ?, ?, ?, '', '', '进货', '1', '1', '0')");
        m_s.prepare("unpayable", "DELETE FROM sup_imoney WHERE lsh = ? AND Ys_lsh = ? AND mark = '1'");
        if (g_later > 0) prepareReplay();
        m_s.prepare("adjusted", "SELECT COUNT(*) FROM Mat_SYmt WHERE storeno = ? AND orderdate = ? AND state = '1'");
        m_s.prepare("adjustment", "INSERT INTO Mat_SYmt(lsh, orderdate, storeno, storename, sup_no, sup_name, yslsh, remarks, "
                                  "hjsl, hjje, zdiscount, hjlsje, man, man_na, mandate, isprint, flag, mark, state, tflag, "
                                  "tmark) VALUES (?, ?, '01', '总仓', 'pdtz', '盘点调整', ?, '', ?, ?, 0, ?, 'Admin', "
                                  "'系统管理员', getdate(), 0, '0', '0', '1', '0', '0')");
        m_s.prepareKeyed("adjustmentLine", "INSERT INTO Mat_SYdt(lsh, Matno, Matname, GG, Colorid, zUnit, Unit, hsl, price, "
                                           "discount, num, hsnum, zkMoney, almoney, remark, flag) "
                                           "VALUES (?, ?, ?, '', '', ?, ?, ?, ?, ?, ?, ?, ?, ?, '', '0')", "ord");
    }

    // A stocktake's differences written as its profit-and-loss document: refused when the
    // warehouse and day have one; the counter, the header, the lines.
    void adjust(const QString& stocktake, const QList<goodsdoc::GoodsLine>& lines)
    {
        const goodsdoc::GoodsTotals sums = goodsdoc::totals(lines);
        const QString day = db::dateText(QDate::currentDate());
        bench::BareSql::Transaction t(m_s);
        if (m_s.value("adjusted", {"01", day}).toInt() > 0) throw std::runtime_error("adjusted already");
        const QString lsh = "BS" + QString::number(100000000 + m_s.value("number", {"BENCH"}).toLongLong());
        m_s.run("adjustment", {lsh, day, stocktake, sums.qty.toVariant(), sums.amount.toVariant(), sums.gross.toVariant()});
        QList<QVariantList> rows;
        for (const goodsdoc::GoodsLine& l : lines)
            rows << QVariantList{lsh, l.matno, l.matname, l.zunit, l.unit, l.hsl.toVariant(), l.price.toVariant(),
                                 l.discount.toVariant(), l.num.toVariant(), l.hsnum().toVariant(),
                                 l.zkMoney().toVariant(), l.almoney().toVariant()};
        m_s.insertAll("adjustmentLine", rows);
        t.commit();
    }

    void save()
    {
        const goodsdoc::GoodsTotals sums = goodsdoc::totals(g_lines);
        bench::BareSql::Transaction t(m_s);
        const QString lsh = "BY" + QString::number(100000000 + m_s.value("number", {"BENCH"}).toLongLong());
        QVariantList head{lsh, db::dateText(QDate::currentDate())};
        if (g_kind == DocKind::Transfer) head << "02" << "分仓";
        if (g_kind == DocKind::Receipt) head << "S1" << "供应商";
        head << "01" << "总仓" << "补货" << sums.qty.toVariant() << sums.amount.toVariant() << sums.gross.toVariant()
             << "Admin" << "系统管理员";
        m_s.run("head", head);
        // Each line's key comes back, as the window needs it for the next edit.
        QList<QVariantList> rows;
        for (const goodsdoc::GoodsLine& l : g_lines)
            rows << QVariantList{lsh, l.matno, l.matname, l.zunit, l.unit, l.hsl.toVariant(), l.price.toVariant(),
                                 l.discount.toVariant(), l.num.toVariant(), l.hsnum().toVariant(),
                                 l.zkMoney().toVariant(), l.almoney().toVariant()};
        if (m_s.insertAll("line", rows).size() != kLines) throw std::runtime_error("lines missing");
        t.commit();
    }

    void audit(const QString& lsh)
    {
        const QString day = db::dateText(QDate::currentDate());
        bench::BareSql::Transaction t(m_s);
        QSqlQuery& c = m_s.exec("claim", {"Admin", "系统管理员", db::dateTimeText(QDateTime::currentDateTime()), lsh});
        if (!c.next() || c.value(1).toInt() > 0) throw std::runtime_error("not claimed");
        const QVariant hjje = c.value(0);
        c.finish();
        if (g_kind == DocKind::Receipt) m_s.run("payable", {lsh, lsh, hjje, day, day, "Admin", "系统管理员", day});
        if (g_kind != DocKind::Stocktake) move(lsh, true);
        t.commit();
    }

    void unAudit(const QString& lsh)
    {
        bench::BareSql::Transaction t(m_s);
        QSqlQuery& c = m_s.exec("release", {lsh});
        if (!c.next() || c.value(1).toInt() > 0) throw std::runtime_error("not released");
        c.finish();
        if (g_kind != DocKind::Stocktake) move(lsh, false);
        if (g_kind == DocKind::Receipt) m_s.run("unpayable", {lsh, lsh});
        t.commit();
    }

    // A receipt's un-audit by hand where later audited moves follow it on its rows: the header
    // released; the rows locked; the receipt's lines, its place in the order of audits, the rows
    // and every later audited line on them read; the rows as they stood before the receipt worked
    // out and the later moves posted again (moving average, cents, an emptying move takes all);
    // the rows and the later lines' costs written by one statement each; the payable taken back.
    void replayUnAudit(const QString& lsh)
    {
        bench::BareSql::Transaction t(m_s);
        QSqlQuery& c = m_s.exec("release", {lsh});
        if (!c.next() || c.value(1).toInt() > 0) throw std::runtime_error("not released");
        c.finish();
        if (m_s.onPostgres()) m_s.run("lock", {"01", "02", lsh});
        struct R {
            Fixed num, money;
        };
        std::map<QString, R> rows;   // store + matno
        QSqlQuery& q = m_s.exec("rows", {lsh});
        while (q.next()) rows[q.value(0).toString() + q.value(1).toString()] = {Fixed::fromVariant(q.value(2)), Fixed::fromVariant(q.value(3))};
        q.finish();
        QSqlQuery& o = m_s.exec("own", {lsh});
        while (o.next()) {
            R& r = rows["01" + o.value(0).toString()];
            r.num -= Fixed::fromVariant(o.value(1));
            r.money -= Fixed::fromVariant(o.value(2));
        }
        o.finish();
        const QVariant no = m_s.value("no", {lsh});
        struct Later {
            qint64 ord;
            QString matno;
            Fixed qty, cost;
        };
        QList<Later> later;
        QVariantList args;
        for (int i = 0; i < m_laterArms; ++i) args << no << lsh;
        QSqlQuery& l = m_s.exec("later", args);
        while (l.next()) {
            if (l.value(1).toString() != "Mat_YKdt") throw std::runtime_error("a later move the hand does not post");
            later << Later{l.value(2).toLongLong(), l.value(3).toString(), Fixed::fromVariant(l.value(6)), Fixed::fromVariant(l.value(8))};
        }
        l.finish();
        // Back to the rows before the receipt: the later transfers taken out at what they moved.
        for (const Later& m : later) {
            rows["01" + m.matno].num += m.qty;
            rows["01" + m.matno].money += m.cost;
            rows["02" + m.matno].num -= m.qty;
            rows["02" + m.matno].money -= m.cost;
        }
        QJsonArray costs;
        for (const Later& m : later) {
            R& from = rows["01" + m.matno];
            R& to = rows["02" + m.matno];
            if ((from.num - m.qty).isNegative()) throw std::runtime_error("short");
            const Fixed cost = (from.num - m.qty).isZero() ? from.money : (m.qty * (from.money / from.num)).rounded(2);
            from.num -= m.qty;
            from.money -= cost;
            to.num += m.qty;
            to.money += cost;
            costs.append(QJsonObject{{"o", m.ord}, {"c", cost.toString(2)}});
        }
        QJsonArray written;
        for (const auto& [key, r] : rows)
            written.append(QJsonObject{{"s", key.left(2)}, {"m", key.mid(2)}, {"n", r.num.toString(4)}, {"a", r.money.toString(2)},
                                       {"p", r.num > Fixed() ? (r.money / r.num).toString(4) : QStringLiteral("0")}});
        m_s.run("setRows", {QString::fromUtf8(QJsonDocument(written).toJson(QJsonDocument::Compact))});
        m_s.run("setCosts", {QString::fromUtf8(QJsonDocument(costs).toJson(QJsonDocument::Compact))});
        m_s.run("unpayable", {lsh, lsh});
        t.commit();
    }

private:
    void prepareReplay()
    {
        m_s.prepare("own", "SELECT matno, SUM(hsnum), SUM(almoney) FROM Mat_RKdt WHERE lsh = ? GROUP BY matno");
        m_s.prepare("no", "SELECT auditno FROM Mat_RKmt WHERE lsh = ?");
        m_s.prepare("rows", "SELECT storeno, matno, num, alMoney FROM mat_kc WHERE storeno IN ('01', '02') AND matno IN "
                            "(SELECT matno FROM Mat_RKdt WHERE lsh = ?)");
        // Every kind of audited line on the rows after the receipt, in the order of the audits.
        const QList<std::tuple<QString, QString, bool, bool>> tables{
            {"Mat_RKdt", "Mat_RKmt", false, false}, {"Mat_THdt", "Mat_THmt", false, false}, {"Mat_YKdt", "Mat_YKmt", true, true},
            {"Mat_LLdt", "Mat_LLmt", false, false}, {"Mat_TLdt", "Mat_TLmt", false, false}, {"Mat_SYdt", "Mat_SYmt", false, false},
            {"mat_xchudt", "mat_xchumt", false, true}, {"Mat_Xthdt", "Mat_Xthmt", false, true}};
        QStringList arms;
        for (const auto& [lines, head, transfer, cost] : tables)
            arms << "SELECT h.auditno, '" + lines + "', d.ord, d.matno, h.storeno, " + (transfer ? "h.storeRno" : "''")
                        + ", d.hsnum, d.almoney, " + (cost ? "d.cbmoney" : "CAST(NULL AS numeric)") + " FROM " + lines + " d JOIN " + head
                        + " h ON h.lsh = d.lsh WHERE h.flag = '1' AND h.auditno > ? AND d.matno IN (SELECT matno FROM Mat_RKdt WHERE lsh = ?)";
        m_laterArms = int(arms.size());
        m_s.prepare("later", arms.join(" UNION ALL ") + " ORDER BY 1, 3");
        if (m_s.onPostgres()) {
            m_s.prepare("setRows", "UPDATE mat_kc k SET num = v.n, price = v.p, alMoney = v.a FROM json_to_recordset(?::json) "
                                   "AS v(s text, m text, n numeric, p numeric, a numeric) WHERE k.storeno = v.s AND k.matno = v.m");
            m_s.prepare("setCosts", "UPDATE Mat_YKdt d SET cbmoney = v.c FROM json_to_recordset(?::json) AS v(o bigint, c numeric) "
                                    "WHERE d.ord = v.o");
        } else {
            m_s.prepare("setRows", "UPDATE mat_kc SET num = v.n, price = v.p, alMoney = v.a FROM (SELECT json_extract(value, '$.s') s, "
                                   "json_extract(value, '$.m') m, json_extract(value, '$.n') n, json_extract(value, '$.p') p, "
                                   "json_extract(value, '$.a') a FROM json_each(?)) v WHERE mat_kc.storeno = v.s AND mat_kc.matno = v.m");
            m_s.prepare("setCosts", "UPDATE Mat_YKdt SET cbmoney = v.c FROM (SELECT json_extract(value, '$.o') o, "
                                    "json_extract(value, '$.c') c FROM json_each(?)) v WHERE Mat_YKdt.ord = v.o");
        }
    }

    int m_laterArms = 0;

    // A receipt's lines into (audit) or out of (un-audit) warehouse 01; a transfer's from 01 to
    // 02 at 01's cost, or that cost back.
    void move(const QString& lsh, bool audit)
    {
        const bool transfer = g_kind == DocKind::Transfer;
        if (m_s.onPostgres()) m_s.run("lock", {"01", transfer ? "02" : "01", lsh});
        if (transfer && audit) m_s.run("cost", {"01", lsh});
        if (transfer) {
            m_s.run(audit ? "move-" : "move+", {lsh, "01"});
            m_s.run(audit ? "move+" : "move-", {lsh, "02"});
        } else {
            m_s.run(audit ? "move+" : "move-", {lsh, "01"});
        }
        // The warehouse that gives may not go below zero.
        const QString gives = transfer ? (audit ? "01" : "02") : "01";
        if ((transfer || !audit) && m_s.value("short", {gives, lsh}).toInt() > 0) throw std::runtime_error("short");
    }

    bench::BareSql m_s;
    QString m_head, m_lines;
};

Bare* g_bare = nullptr;

void BM_BareSave(benchmark::State& state)
{
    for (auto _ : state) g_bare->save();
}

void BM_BareAudit(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString lsh = savedDoc();
        state.ResumeTiming();
        g_bare->audit(lsh);
    }
}

void BM_BareUnAudit(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString lsh = savedDoc();
        g_bare->audit(lsh);
        state.ResumeTiming();
        g_bare->unAudit(lsh);
    }
}

// An audited receipt with g_later audited moves after it on its rows: transfers of its goods.
QString receiptWithLaterMoves()
{
    const QString lsh = savedDoc();
    if (!engineStep(lsh, true).ok()) qFatal("audit refused");
    for (int moved = 0; moved < g_later; moved += kLines)
        if (!warehouse::auditTransfer(savedTransfer()).ok()) qFatal("later transfer refused");
    return lsh;
}

void BM_LaterUnAudit(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString lsh = receiptWithLaterMoves();
        state.ResumeTiming();
        const goodsdoc::Result r = engineStep(lsh, false);
        if (!r.ok()) state.SkipWithError(qPrintable("refused: " + r.message));
    }
}

void BM_BareLaterUnAudit(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString lsh = receiptWithLaterMoves();
        state.ResumeTiming();
        g_bare->replayUnAudit(lsh);
    }
}

// A stocktake's adjustment: an audited stocktake of the run's lines, its differences found
// (差错, timed on its own: the book stock's grouping has no bare twin here) and written as the
// adjustment's document (调整) by the engine and bare. The adjustment is taken away untimed, so
// that the next one is not refused.
warehouse::StocktakeAdjustment auditedStocktake(QList<goodsdoc::GoodsLine>* differences)
{
    const QString lsh = savedDoc();
    if (!engineStep(lsh, true).ok()) qFatal("stocktake audit refused");
    *differences = warehouse::stocktakeDifferences("01", QDate::currentDate(), true);
    return {.stocktakeLsh = lsh, .store = "01", .storeName = "总仓", .day = QDate::currentDate(), .man = "Admin",
            .manName = "系统管理员", .lines = *differences};
}

void dropAdjustment()
{
    const db::Params p{{"d", QDate::currentDate()}};
    db::execute("delete from Mat_SYdt where lsh in (select lsh from Mat_SYmt where state = '1' and orderdate = :d)", p);
    db::execute("delete from Mat_SYmt where state = '1' and orderdate = :d", p);
}

void BM_Differences(benchmark::State& state)
{
    QList<goodsdoc::GoodsLine> d;
    auditedStocktake(&d);
    for (auto _ : state)
        if (warehouse::stocktakeDifferences("01", QDate::currentDate(), true).size() != kLines)
            state.SkipWithError("differences missing");
}

// Each repetition adjusts a newly audited stocktake by write; the adjustment goes untimed after.
template <class Write>
void adjusting(benchmark::State& state, Write write)
{
    for (auto _ : state) {
        state.PauseTiming();
        QList<goodsdoc::GoodsLine> d;
        const warehouse::StocktakeAdjustment a = auditedStocktake(&d);
        state.ResumeTiming();
        write(a, d);
        state.PauseTiming();
        dropAdjustment();
        state.ResumeTiming();
    }
}

void BM_Adjust(benchmark::State& state)
{
    adjusting(state, [&](const warehouse::StocktakeAdjustment& a, const QList<goodsdoc::GoodsLine>&) {
        if (!warehouse::adjustStocktake(a).ok()) state.SkipWithError("adjustment refused");
    });
}

void BM_BareAdjust(benchmark::State& state)
{
    adjusting(state, [](const warehouse::StocktakeAdjustment& a, const QList<goodsdoc::GoodsLine>& d) {
        g_bare->adjust(a.stocktakeLsh, d);
    });
}

// A saved transfer shown in the window, as the browse buttons and an opener show it.
void BM_Open(benchmark::State& state)
{
    TfrmMat_YK w;
    w.resize(1300, 700);
    w.show();
    QCoreApplication::processEvents();
    const QString lsh = savedDoc();
    for (auto _ : state) {
        w.ShowDocument(lsh);
        QCoreApplication::processEvents();
    }
    if (w.document().lines.size() != kLines) state.SkipWithError("lines missing");
}

// 审核 and 反审 clicked in the window, as a clerk clicks them, the question answered yes: the
// repetition's time runs from the click until the window has read the document back; the time
// until the outcome is told is kept beside it.
QElapsedTimer g_clicked;
std::map<std::string, std::vector<double>> g_answered;   // ms from the click to the outcome told
std::string g_step;

class TimedAnswerer : public qrtest::ScriptedAnswerer {
public:
    ui::Answer message(const ui::Shown& s) override
    {
        if (s.text.endsWith(QStringLiteral("成功"))) g_answered[g_step].push_back(double(g_clicked.nsecsElapsed()) / 1e6);
        return ScriptedAnswerer::message(s);
    }
};

void clickedStep(benchmark::State& state, bool audit)
{
    TfrmMat_YK w;
    w.resize(1300, 700);
    w.show();
    QCoreApplication::processEvents();
    const char* button = audit ? "SpeedButtonCheck" : "SpeedButtonUnCheck";
    for (auto _ : state) {
        state.PauseTiming();
        const QString lsh = savedDoc();
        if (!audit && !engineStep(lsh, true).ok()) state.SkipWithError("audit refused");
        w.ShowDocument(lsh);
        QCoreApplication::processEvents();
        auto* b = w.findChild<QToolButton*>(button);
        if (!b || !b->isEnabled()) state.SkipWithError("button not there");
        g_step = audit ? "audit in the window" : "un-audit in the window";
        state.ResumeTiming();
        g_clicked.start();
        QTest::mouseClick(b, Qt::LeftButton);
        QCoreApplication::processEvents();
        state.PauseTiming();
        if (w.document().head.audited() != audit) state.SkipWithError("not done");
        state.ResumeTiming();
    }
}

void BM_WindowAudit(benchmark::State& state) { clickedStep(state, true); }
void BM_WindowUnAudit(benchmark::State& state) { clickedStep(state, false); }

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.aggregate_name == "median") {
                m_median[r.run_name.function_name] = r.GetAdjustedRealTime();
                m_cpu[r.run_name.function_name] = r.GetAdjustedCPUTime();
            }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const char* step : {"save", "audit", "un-audit", "adjustment", "un-audit after later moves"}) {
            const auto a = m_median.find(std::string(step) + " (engine)"), b = m_median.find(std::string(step) + " (bare SQL)");
            // The time of this process alone as well: on a busy machine it wavers less than the
            // clock (on PostgreSQL it leaves out the server's share).
            const double ca = m_cpu[std::string(step) + " (engine)"], cb = m_cpu[std::string(step) + " (bare SQL)"];
            if (a != m_median.end() && b != m_median.end() && b->second > 0)
                std::printf("%-9s engine %.2f ms, bare SQL %.2f ms, ratio %.2f, the engine adds %.2f ms "
                            "(client CPU %.2f / %.2f ms, %.2f)\n",
                            step, a->second, b->second, a->second / b->second, a->second - b->second, ca, cb,
                            cb > 0 ? ca / cb : 0.0);
        }
        for (const char* step : {"audit", "un-audit"}) {
            const std::string name = std::string(step) + " in the window";
            const auto w = m_median.find(name), b = m_median.find(std::string(step) + " (bare SQL)");
            if (w == m_median.end() || b == m_median.end() || b->second <= 0) continue;
            const double told = bench::percentile(g_answered[name], 0.5);
            std::printf("%-9s in the window: told %.2f ms, read back %.2f ms; bare SQL %.2f ms; told - bare %.2f ms, "
                        "told / bare %.2f\n",
                        step, told, w->second, b->second, told - b->second, told / b->second);
        }
        if (const auto d = m_median.find("differences (engine)"); d != m_median.end())
            std::printf("differences of the stocktake: %.2f ms (median)\n", d->second);
        if (const auto o = m_median.find("open in the window"); o != m_median.end())
            std::printf("open a %d-line transfer in the window: %.1f ms (median)\n", kLines, o->second);
    }

private:
    std::map<std::string, double> m_median, m_cpu;
};

}

int main(int argc, char** argv)
{
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--goods=", 8) == 0) g_goods = std::atoi(argv[i] + 8);
        else if (std::strncmp(argv[i], "--lines=", 8) == 0) kLines = std::max(1, std::atoi(argv[i] + 8));
        else if (std::strcmp(argv[i], "--doc=receipt") == 0) g_kind = DocKind::Receipt;
        else if (std::strcmp(argv[i], "--doc=stocktake") == 0) g_kind = DocKind::Stocktake;
        else if (std::strcmp(argv[i], "--doc=transfer") == 0) g_kind = DocKind::Transfer;
        else if (std::strncmp(argv[i], "--reps=", 7) == 0) g_reps = std::max(1, std::atoi(argv[i] + 7));
        else if (std::strncmp(argv[i], "--history=", 10) == 0) g_history = std::max(0, std::atoi(argv[i] + 10));
        else if (std::strcmp(argv[i], "--taken-back") == 0) g_takenBack = true;
        else if (std::strncmp(argv[i], "--later=", 8) == 0) g_later = std::max(0, std::atoi(argv[i] + 8));
        else args.push_back(argv[i]);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The repetitions of the engine and of its anchor take turns, so that a change of the
    // machine's load over the run weighs on both sides alike.
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    g_goods = std::max(g_goods, 2 * kLines + 2);
    int n = int(args.size());
    QApplication app(n, args.data());
    benchmark::Initialize(&n, args.data());

    qrtest::freshDatabaseAsAdmin();
    TimedAnswerer answers;
    QElapsedTimer fill;
    fill.start();
    bench::generateGoods(g_goods);
    seed();
    for (int i = 0; i < g_history; ++i) {
        const QString lsh = savedDoc();
        if (!engineStep(lsh, true).ok() || (g_takenBack && !engineStep(lsh, false).ok())) qFatal("history refused");
    }
    // The planner's figures of the tables the past has grown, as a shop in use has them: here
    // they would be gathered by the server's own upkeep while the steps are timed.
    if (g_history > 0 && qrtest::onPostgres()) db::execute("ANALYZE");
    qInfo("%s: %d goods and %d earlier documents written in %.1f s; a %s of %d lines",
          qrtest::onPostgres() ? "PostgreSQL" : "SQLite", g_goods, g_history, double(fill.elapsed()) / 1000.0,
          g_kind == DocKind::Transfer ? "transfer" : g_kind == DocKind::Receipt ? "receipt" : "stocktake", kLines);
    auto bare = std::make_unique<Bare>();
    g_bare = bare.get();

    if (g_later > 0 && g_kind != DocKind::Receipt) qFatal("--later is for receipts");
    if (g_later > 0) {
        bench::timedCalls(benchmark::RegisterBenchmark("un-audit after later moves (engine)", BM_LaterUnAudit), g_reps);
        bench::timedCalls(benchmark::RegisterBenchmark("un-audit after later moves (bare SQL)", BM_BareLaterUnAudit), g_reps);
    }
    bench::timedCalls(benchmark::RegisterBenchmark("save (engine)", BM_Save), g_reps);
    bench::timedCalls(benchmark::RegisterBenchmark("save (bare SQL)", BM_BareSave), g_reps);
    bench::timedCalls(benchmark::RegisterBenchmark("audit (engine)", BM_Audit), g_reps);
    bench::timedCalls(benchmark::RegisterBenchmark("audit (bare SQL)", BM_BareAudit), g_reps);
    bench::timedCalls(benchmark::RegisterBenchmark("un-audit (engine)", BM_UnAudit), g_reps);
    bench::timedCalls(benchmark::RegisterBenchmark("un-audit (bare SQL)", BM_BareUnAudit), g_reps);
    if (g_kind == DocKind::Stocktake) {
        bench::timedCalls(benchmark::RegisterBenchmark("differences (engine)", BM_Differences), g_reps);
        bench::timedCalls(benchmark::RegisterBenchmark("adjustment (engine)", BM_Adjust), g_reps);
        bench::timedCalls(benchmark::RegisterBenchmark("adjustment (bare SQL)", BM_BareAdjust), g_reps);
    }
    if (g_kind == DocKind::Transfer) {
        bench::timedCalls(benchmark::RegisterBenchmark("open in the window", BM_Open), g_reps);
        bench::timedCalls(benchmark::RegisterBenchmark("audit in the window", BM_WindowAudit), g_reps);
        bench::timedCalls(benchmark::RegisterBenchmark("un-audit in the window", BM_WindowUnAudit), g_reps);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The window's own question and outcome aside, nothing may have been said.
    for (const ui::Shown& m : answers.shown)
        if (!m.text.startsWith(QStringLiteral("是否确认")) && !m.text.endsWith(QStringLiteral("成功")))
            qWarning("message shown: %s", qPrintable(m.text));
    bare.reset();
    qrtest::dropFreshDatabase();
    return 0;
}
