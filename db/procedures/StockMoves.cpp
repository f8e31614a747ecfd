#include "db/procedures/StockPosting.h"
#include "platform/db/RowList.h"
#include <QHash>
#include <algorithm>
#include <mutex>

// The moves of a posting: the lines read, the rows locked, every move applied and the rows written.
namespace proc::posting {

const LineTable& lineTable(const char* procedure, const QString& table)
{
    for (const LineTable& t : kLineTables)
        if (QLatin1String(t.procedure) == QLatin1String(procedure)
            && table.trimmed().compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0)
            return t;
    throw db::DbError(db::DbError::Other, QStringLiteral("%1 不能处理单据明细表 %2").arg(procedure, table));
}

int direction(const QVariant& sllx)
{
    bool ok = false;
    const int d = sllx.toString().trimmed().toInt(&ok);
    if (!ok || (d != 1 && d != -1))
        throw db::DbError(db::DbError::Other, QStringLiteral("库存方向无效: ") + sllx.toString());
    return d;
}

QString madeOnce(const QString& key, const std::function<QString()>& make)
{
    static std::mutex lock;
    static QHash<QString, QString> made;
    const QString k = key + u'\x1f' + QString::number(int(db::engine()));
    {
        const std::lock_guard held(lock);
        if (const auto it = made.constFind(k); it != made.cend()) return *it;
    }
    const QString text = make();
    const std::lock_guard held(lock);
    return *made.insert(k, text);
}

Key keyOf(const QString& store, const QString& matno)
{
    // Codes are mostly ASCII: folded as they are copied, into one text made at its size; anything
    // else takes the full folding.
    QString folded(store.size() + 1 + matno.size(), Qt::Uninitialized);
    QChar* to = folded.data();
    bool ascii = true;
    const auto fold = [&](const QString& text) {
        for (const QChar c : text) {
            char16_t u = c.unicode();
            ascii = ascii && u < 0x80;
            if (u >= u'A' && u <= u'Z') u = char16_t(u + (u'a' - u'A'));
            *to++ = QChar(u);
        }
    };
    fold(store);
    *to++ = QChar(0x1f);
    fold(matno);
    if (!ascii) folded = (store + QChar(0x1f) + matno).toCaseFolded();
    return Key{.store = store, .matno = matno, .folded = std::move(folded)};
}

// Adds one line to the document's moves of its goods item, in base units.
void addLine(QMap<Key, Move>& out, const LineTable& table, const Key& key, Fixed hsnum, Fixed amount, qint64 ord,
             const std::optional<Fixed>& taken)
{
    Move& m = entryOf(out, key);
    m.qty += hsnum;
    m.value += amount;
    m.atCost = !table.lineAmounts;
    if (table.keepsMoved) m.lines << Move::Line{.ord = ord, .hsnum = hsnum, .taken = taken};
}

Row rowOf(const db::Stepped& q, int first)
{
    return Row{.num = q.figure(first), .price = q.figure(first + 1), .alMoney = q.figure(first + 2), .exists = true,
               .id = q.integer(first + 3)};
}

Row rowOf(const db::Rows& q, int first)
{
    return Row{.num = Fixed::fromVariant(q.value(first)),
               .price = Fixed::fromVariant(q.value(first + 1)),
               .alMoney = Fixed::fromVariant(q.value(first + 2)),
               .exists = true,
               .id = q.value(first + 3).toLongLong()};
}

QVariant keyList(const QList<Key>& keys)
{
    QList<QStringList> list;
    for (const Key& k : keys) list << QStringList{k.store, k.matno};
    return db::rowList(list);
}

KeysMatch keysMatch(const QList<Key>& keys, const QString& storeColumn, const QString& matnoColumn, const QString& name,
                    db::Params& params)
{
    if (db::engine() == db::Engine::SQLite) {
        // A posting asks by one set of keys several times: its lists are made once.
        struct Lists {
            QList<Key> keys;
            bool product = false;
            QVariant stores, goods;
        };
        static thread_local Lists last;
        const auto same = [&] {
            if (last.keys.size() != keys.size()) return false;
            if (last.keys.constData() == keys.constData()) return true;
            for (qsizetype i = 0; i < keys.size(); ++i)
                if (keys[i].store != last.keys[i].store || keys[i].matno != last.keys[i].matno) return false;
            return true;
        };
        if (keys.isEmpty() || !same()) {
            QSet<QString> storeSeen, goodsSeen, keySeen;
            QStringList stores, goods;
            for (const Key& k : keys) {
                keySeen << k.folded;
                const QString s = k.store.toCaseFolded(), m = k.matno.toCaseFolded();
                if (!storeSeen.contains(s)) storeSeen << s, stores << k.store;
                if (!goodsSeen.contains(m)) goodsSeen << m, goods << k.matno;
            }
            // As many keys as the product only when they are all of it.
            const bool product = qsizetype(stores.size()) * goods.size() == keySeen.size();
            last = Lists{.keys = keys, .product = product, .stores = product ? db::valueList(stores) : QVariant(),
                         .goods = product ? db::valueList(goods) : QVariant()};
        }
        if (last.product) {
            params.insert(name + "_s", last.stores);
            params.insert(name + "_m", last.goods);
            return {.where = QStringLiteral("%1 in (select value from json_each(:%3_s)) and %2 in (select value from "
                                            "json_each(:%3_m))")
                                 .arg(storeColumn, matnoColumn, name)};
        }
    }
    params.insert(name, keyList(keys));
    return {.join = QStringLiteral(" join (select distinct %1 s, %2 m from %3 v) %4_k on %5 = %4_k.s and %6 = %4_k.m")
                        .arg(db::listCode("v.c0"), db::listCode("v.c1"), db::rowListTable(":" + name, 2), name, storeColumn,
                             matnoColumn)};
}

// A condition that holds when there is none.
QString orTrue(const QString& where) { return where.isEmpty() ? QStringLiteral("1 = 1") : where; }

QMap<Key, Row> rowsOf(const Runner& run, const QList<Key>& keys)
{
    QMap<Key, Row> out;
    if (keys.isEmpty()) return out;
    db::Params p;
    const KeysMatch k = keysMatch(keys, "k.storeno", "k.matno", "rows", p);
    db::Rows q = run.exec("select k.storeno, k.matno, k.num, k.price, k.alMoney, k.ord from mat_kc k" + k.join + " where " + orTrue(k.where), p);
    while (q.next()) out.insert(keyOf(q.value(0).toString().trimmed(), q.value(1).toString().trimmed()), rowOf(q, 2));
    q.finish();
    return out;
}

// The stock rows of the document's goods in one warehouse (:s), or two (:s, :s2, their codes
// first), locked in goods order.
QString lockedRowsSql(const LineTable& table, bool twoStores)
{
    // PostgreSQL knows nothing yet of the lines just saved and would match every row against
    // every line: their codes are taken once, as a list the key's index looks up.
    const QString goods = db::engine() == db::Engine::PostgreSQL ? QStringLiteral("matno = any(array(select Matno from %1 where lsh = :lsh))")
                                                                 : QStringLiteral("matno in (select Matno from %1 where lsh = :lsh)");
    if (twoStores)
        return "select storeno, matno, num, price, alMoney, ord from mat_kc where storeno in (:s, :s2) and " + goods.arg(table.name)
            + " order by storeno, matno" + db::dialect::forUpdate();
    return "select matno, num, price, alMoney, ord from mat_kc where storeno = :s and " + goods.arg(table.name)
        + " order by matno" + db::dialect::forUpdate();
}

// The stock rows of the document's goods in the warehouses (two at most), locked by one statement
// in the order of the warehouses' codes, then the goods'; goods without a row are absent. Each
// row is keyed by the warehouse code as the caller gave it.
void lockRows(const Runner& run, const LineTable& table, const QString& lsh, const QStringList& stores,
              QMap<Key, Row>& rows)
{
    const QString a = stores.value(0).trimmed(), b = stores.value(stores.size() - 1).trimmed();
    db::lockingRows();
    db::Rows q = run.exec(lockedRowsSql(table, true), {{"s", a}, {"s2", b}, {"lsh", lsh.trimmed()}});
    // In the rows' order: each is taken behind the last.
    while (q.next()) {
        const QString s = q.value(0).toString().trimmed();
        rows.insert(rows.cend(), keyOf(s.compare(a, Qt::CaseInsensitive) == 0 ? a : b, q.value(1).toString().trimmed()),
                    rowOf(q, 2));
    }
    q.finish();
}

// The document's moves in one warehouse and their stock rows, locked as lockRows locks them, and
// the records its opposite posting filed (loadTakenBack, taken into adj), by one statement: the
// lines (first column 0), the rows (1) and the records (2), matched here. SQLite's writer holds
// the whole database from its BEGIN IMMEDIATE and locks no row: there each line comes with its
// row.
QMap<Key, Move> readLinesLocked(const Runner& run, const LineTable& table, const QString& lsh, const QString& store,
                                QMap<Key, Row>& rows, int sign, Adjustments& adj, LockedAlong* along)
{
    if (db::engine() == db::Engine::SQLite) {
        // The writer holds the whole database: the row along is read as the lines are.
        db::lockingRows();
        if (along && along->wanted()) judgeAlong(run, *along);
        QMap<Key, Move> out = readLinesJoined(run, table, lsh, store, rows);
        loadTakenBack(run, table, lsh, sign, adj);
        return out;
    }
    adj.reverse = sign != table.audit;
    const bool withAlong = along && along->wanted();
    // A line: its goods, hsnum, almoney, ord and cbmoney; a row: its goods, num, price, alMoney,
    // ord; a record: its goods, amount and price, then its warehouse, flag and unlsh; the row
    // along (3, locked before the stock rows, as every action that takes it locks it): its text,
    // then its figures.
    const QString sql = madeOnce("linesLocked " + QLatin1String(table.name) + db::dialect::forUpdate()
                                     + (withAlong ? along->select : QString()),
                                 [&] {
        // Typed: the arms' columns are matched in their order.
        const QString taken = table.keepsMoved ? "cbmoney" : "cast(NULL as numeric)";
        const QString alongCte = withAlong ? ", a as (" + along->select + db::dialect::forUpdate() + ")" : QString();
        const QString alongArm = withAlong ? " union all select 3, cast(a.t as text), a.f1, a.f2, NULL, NULL, NULL, NULL, NULL from a"
                                           : QString();
        // The arms run in their order: the lines and the records before any lock, the row along
        // before the stock rows.
        return "with k as (" + lockedRowsSql(table) + ")" + alongCte + " select 0, Matno, hsnum, almoney, ord, " + taken
               + ", NULL, NULL, NULL from " + QLatin1String(table.name)
               + " where lsh = :lines union all select 2, d.Matno, d.almoney, d.price, NULL, NULL, m.storeno, m.flag, "
                 "coalesce(m.unlsh, '') "
               + takenBackFrom(":tb", ":tt", ":td") + alongArm
               + " union all select 1, matno, num, price, alMoney, ord, NULL, NULL, NULL from k"
               // A line's share of what moved depends on its place among its goods item's lines.
               + (table.keepsMoved ? " order by 1, 5" : "");
    });
    QMap<Key, Move> out;
    const QString s = store.trimmed();
    db::Params p{{"s", s}, {"lines", lsh.trimmed()}, {"lsh", lsh.trimmed()}, {"tb", lsh.trimmed()},
                 {"tt", QString::fromLatin1(table.name)}, {"td", -sign}};
    if (withAlong) p.insert("along", along->key);
    std::optional<AlongRow> alongRow;
    db::lockingRows();
    db::Rows q = run.exec(sql, p);
    while (q.next()) {
        const int kind = q.value(0).toInt();
        if (kind == 3) {
            alongRow = AlongRow{.t = q.value(1).toString(), .f1 = Fixed::fromVariant(q.value(2)),
                                .f2 = Fixed::fromVariant(q.value(3))};
            continue;
        }
        if (kind == 2) {
            takeBackRecord(adj, q.value(6).toString(), q.value(1).toString(), Fixed::fromVariant(q.value(2)),
                           Fixed::fromVariant(q.value(3)), q.value(7).toString(), q.value(8).toString());
            continue;
        }
        const Key key = keyOf(s, q.value(1).toString().trimmed());
        if (kind == 1) {
            rows.insert(rows.cend(), key, rowOf(q, 2));
            continue;
        }
        std::optional<Fixed> taken;
        if (table.keepsMoved)
            if (const QVariant v = q.value(5); !v.isNull()) taken = Fixed::fromVariant(v);
        addLine(out, table, key, Fixed::fromVariant(q.value(2)), Fixed::fromVariant(q.value(3)), q.value(4).toLongLong(),
                taken);
    }
    q.finish();
    if (withAlong) {
        along->judged = true;
        along->refusal = along->judge(alongRow);
    }
    return out;
}


// SQLite's writer holds the whole database from its BEGIN IMMEDIATE and locks no row: each line
// comes with its row, and with nothing the posting does not use (every value read costs a
// conversion): a line's ord and recorded amount only where the lines keep what moved.
QMap<Key, Move> readLinesJoined(const Runner& run, const LineTable& table, const QString& lsh, const QString& store,
                                QMap<Key, Row>& rows)
{
    const QString sql = madeOnce("linesJoined " + QLatin1String(table.name), [&] {
        return QStringLiteral("select d.Matno, d.hsnum, d.almoney, k.num, k.price, k.alMoney, k.ord")
            + (table.keepsMoved ? ", d.ord, d.cbmoney" : "") + " from " + QLatin1String(table.name)
            + " d left join mat_kc k on k.storeno = :s and k.matno = d.Matno where d.lsh = :lines order by d.ord";
    });
    QMap<Key, Move> out;
    const QString s = store.trimmed();
    db::Stepped q(run, sql);
    q.bind(":s", s).bind(":lines", lsh.trimmed());
    while (q.next()) {
        const Key key = keyOf(s, q.text(0).trimmed());
        // Lines mostly come in their goods' order: each row is then taken behind the last.
        if (!q.isNull(6)) entryOf(rows, key) = rowOf(q, 3);
        qint64 ord = 0;
        std::optional<Fixed> taken;
        if (table.keepsMoved) {
            ord = q.integer(7);
            if (!q.isNull(8)) taken = q.figure(8);
        }
        addLine(out, table, key, q.figure(1), q.figure(2), ord, taken);
    }
    return out;
}

// One move applied to one row: the whole posting rule, for the audit, the un-audit's posting
// again and the upgrade alike. False when the quantity would fall below zero (the row is left as
// it was). The amount moved is whole cents, rounded once: a move at cost is worth its pieces at
// the row's price (the moving average), and one that empties the row takes all the row holds; a
// move of line amounts moves those amounts; a transfer's in-move (fromKey) is worth `given`, what
// its out-move took. What that leaves in an emptied row, or below nothing, is taken out into
// `adjusted`, and the price is the average of what is left (an emptied row keeps its last).
bool moveRow(Row& r, const Move& m, Fixed given, Fixed& adjusted, bool mayOwe)
{
    Fixed value = m.value;
    if (m.qty.isNegative() && (r.num + m.qty).isNegative() && !mayOwe) return false;
    // A row that starts worth less than nothing, or something at no pieces (a month's closing,
    // or an older version's row), is set right first: what comes in costs its own price.
    const Fixed before = unsettled(r) ? settle(r, true) : Fixed();
    if (m.qty.isNegative()) {
        if (m.atCost) value = (r.num + m.qty).isZero() ? -r.alMoney : -costOf(-m.qty, r.price);
        value = cents(value);
        r.moved = -value;
    } else {
        if (m.fromKey) value = given;
        else if (m.atCost) value = costOf(m.qty, r.price);
        value = cents(value);
        r.moved = value;
    }
    r.num = checkedSum(r.num, m.qty, "库存数量");
    r.alMoney = checkedSum(r.alMoney, value, "库存金额");
    adjusted = before + settle(r);
    return true;
}

namespace {
// moveRow(), a figure beyond what a column holds refused with the row it arose in.
bool moveAt(const QMap<Key, Row>& rows, Row& r, const Key& k, const Move& m, Fixed& adjusted)
{
    try {
        return moveRow(r, m, m.fromKey ? rows.value(*m.fromKey).moved : Fixed(), adjusted);
    } catch (const FigureBeyond& f) {
        refuseFigure(k, f);
    }
}
}

// A statement that writes the bound row list :rows, its rows put into the list by fill: the
// embedded database takes them as values, with no text written and read again between.
template <class Fill>
void writeList(db::Writes& w, const QString& sql, qsizetype rows, int columns, Fill fill)
{
    if (db::Stepped::on(w.runner())) {
        db::RowListValues list(rows, columns);
        fill(list);
        db::Stepped(w.runner(), sql).bind(":rows", list).run();
        return;
    }
    db::RowListText list(rows, columns);
    fill(list);
    w.add(sql, {{"rows", list.value()}});
}

// The existing rows of a posting as one statement: a row is written once everything of the
// document has been decided, and held from then on only for the commit. The rows go as one list,
// matched by their ord as read (they are locked since), so the statement costs what its rows cost.
void writeRows(db::Writes& w, const QList<std::pair<Key, Row>>& rows)
{
    if (rows.isEmpty()) return;
    for (const auto& [k, r] : rows)
        if (r.id <= 0) throw db::DbError(db::DbError::Other, QStringLiteral("库存行丢失: ") + k.matno);
    const QString sql = madeOnce("writeRows", [] {
        return "update mat_kc set num = cast(v.c1 as numeric), price = cast(v.c2 as numeric), "
               "alMoney = cast(v.c3 as numeric) from " + db::rowListByKey(":rows", 4, "mat_kc.ord");
    });
    writeList(w, sql, rows.size(), 4, [&](auto& list) {
        for (const auto& [k, r] : rows) list.row().integer(r.id).figure(r.num).figure(r.price).figure(r.alMoney);
    });
}

// Locks the rows of the warehouses in their order, checks every move, and writes only when all
// pass: a refusal has written nothing. An in-move creates its missing row; when another desk
// created it meanwhile, that row is locked and the move applied to it (an in-move never fails).
// Rows that exist are locked before any missing one is made, so two desks wait for each other in
// one order; only a row made by a third desk at that very moment can cross them, and then the
// server ends one transaction with an error instead of moving stock twice.
// rows: the existing rows of the moves, locked. beforeWrite is handed the rows as they will be
// once every move has passed, before any is written (the lines' record of what moved).
int post(db::Writes& w, const QMap<Key, Move>& moves, QMap<Key, Row> rows, Adjustments& adj,
         const std::function<void(const QMap<Key, Row>&)>& beforeWrite)
{
    const Runner& run = w.runner();
    {
        // Both maps are in the keys' order: the moves without a row are found by walking them.
        QList<const Key*> missing;
        auto r = rows.cbegin();
        for (auto m = moves.cbegin(); m != moves.cend(); ++m) {
            r = seekRow(r, rows.cend(), m.key());
            if (r == rows.cend() || r.key().folded != m.key().folded) missing << &m.key();
        }
        for (const Key* k : missing) rows.insert(*k, Row{});
    }
    // The moves' keys and their rows before, side by side: a posting of many lines looks each
    // row up once, not at every step.
    const qsizetype n = moves.size();
    QList<const Key*> keys;
    QList<const Move*> move;
    QList<Row> was;
    keys.reserve(n);
    move.reserve(n);
    was.reserve(n);
    {
        // Every move has its row (made above).
        auto r = rows.cbegin();
        for (auto m = moves.cbegin(); m != moves.cend(); ++m) {
            r = seekRow(r, rows.cend(), m.key());
            keys << &m.key();
            move << &*m;
            was << *r;
        }
    }
    // rows is this function's alone from here (no copy shares it): its nodes stay where they are.
    QList<Row*> at;
    at.reserve(n);
    {
        auto r = rows.begin();
        for (qsizetype i = 0; i < n; ++i) {
            r = seekRow(r, rows.end(), *keys[i]);
            at << &*r;
        }
    }
    // A row an older version left unsettled is settled before the move, so that what comes in
    // costs its own price.
    QList<Fixed> adjusted(n);
    for (qsizetype i = 0; i < n; ++i) adjusted[i] += settle(*keys[i], *at[i], true);
    takeBack(rows, adj);
    // Out-moves first: a transfer's in-move is worth what its out-move took.
    for (const bool out : {true, false})
        for (qsizetype i = 0; i < n; ++i)
            if (move[i]->qty.isNegative() == out) {
                Fixed left;
                if (!moveAt(rows, *at[i], *keys[i], *move[i], left)) return -1;
                adjusted[i] += left;
            }
    // The record of what a move left holds the row's price before it.
    for (qsizetype i = 0; i < n; ++i)
        if (!adjusted[i].isZero()) adj.prior[*keys[i]] = was[i].exists ? was[i].price : at[i]->price;
    // Nothing is written that its column does not hold.
    for (qsizetype i = 0; i < n; ++i) {
        checkRow(*keys[i], *at[i]);
        if (!adjusted[i].isZero()) checkFigure(*keys[i], "库存调整金额", adjusted[i], 2);
    }
    // Read by value(): a row without an adjustment needs no entry.
    for (qsizetype i = 0; i < n; ++i)
        if (!adjusted[i].isZero()) adj.made.insert(adj.made.cend(), *keys[i], adjusted[i]);
    if (beforeWrite) beforeWrite(rows);

    // Both warehouses of a transfer in the one statement: their rows are locked already.
    QList<std::pair<Key, Row>> existing;
    QList<QStringList> missing;
    for (qsizetype i = 0; i < n; ++i) {
        const Row& r = *at[i];
        if (r.exists) existing << std::pair(*keys[i], r);
        else missing << QStringList{keys[i]->store, keys[i]->matno, r.num.toString(4), r.price.toString(4), r.alMoney.toString(4)};
    }
    writeRows(w, existing);
    // The missing rows made by one statement; those another desk made meanwhile come back
    // unmade and are taken one by one. What is held goes first, in its order.
    QSet<QString> made;
    if (!missing.isEmpty()) {
        w.send();
        const QString sql = "insert into mat_kc(storeno, matno, num, price, alMoney) select v.c0, v.c1, "
                            "cast(v.c2 as numeric), cast(v.c3 as numeric), cast(v.c4 as numeric) from "
            + db::rowListTable(":rows", 5) + " v where true on conflict (storeno, matno) do nothing returning storeno, matno";
        db::Rows ins = run.exec(sql, {{"rows", db::rowList(missing)}});
        while (ins.next()) made << keyOf(ins.value(0).toString().trimmed(), ins.value(1).toString().trimmed()).folded;
        ins.finish();
    }
    for (qsizetype i = 0; i < n; ++i) {
        const Key& k = *keys[i];
        if (at[i]->exists || made.contains(k.folded)) continue;
        db::Rows q = run.exec("select num, price, alMoney, ord from mat_kc where storeno = :s and matno = :m" + db::dialect::forUpdate(),
                          {{"s", k.store}, {"m", k.matno}});
        if (!q.next()) throw db::DbError(db::DbError::Other, QStringLiteral("库存行丢失: ") + k.matno);
        Row fresh = rowOf(q, 0);
        q.finish();
        const Row was = fresh;
        // Made by another desk meanwhile: this move alone decides what it is worth now.
        adj.made[k] = settle(k, fresh, true);
        Fixed left;
        if (!moveAt(rows, fresh, k, *move[i], left)) return -1;
        adj.made[k] += left;
        adj.prior.remove(k);
        if (!adj.made[k].isZero()) adj.prior[k] = was.price;
        checkRow(k, fresh);
        checkFigure(k, "库存调整金额", adj.made.value(k), 2);
        writeRows(w, {std::pair(k, fresh)});
    }
    return 1;
}

// Writes the amounts of lines (by ord) into cbmoney. One statement for the document: this runs
// on every sale.
void writeLineAmounts(db::Writes& w, const LineTable& table, const QList<QPair<qint64, Fixed>>& amounts)
{
    if (amounts.isEmpty()) return;
    checkLineAmounts(amounts);
    const QString sql = madeOnce("lineAmounts " + QLatin1String(table.name), [&] {
        return QStringLiteral("update %1 set cbmoney = cast(v.c1 as numeric) from ").arg(QLatin1String(table.name))
            + db::rowListByKey(":rows", 2, QLatin1String(table.name) + ".ord");
    });
    writeList(w, sql, amounts.size(), 2, [&](auto& list) {
        for (const auto& [ord, v] : amounts) list.row().integer(ord).figure(v);
    });
}

void checkLineAmounts(const QList<QPair<qint64, Fixed>>& amounts)
{
    for (const auto& [ord, v] : amounts)
        if (!v.fitsColumn() || !v.storable())
            throw db::DbError(db::DbError::Other, QStringLiteral("单据明细的成本金额 %1 超出范围,操作没有完成！")
                                                      .arg(exactText(v.raw(), 2)));
}

// An amount shared over lines by their base quantity, in cents, the last line taking the
// remainder, so that the lines add up to the amount exactly.
void shareOver(const QList<Move::Line>& lines, Fixed amount, Fixed total, QList<QPair<qint64, Fixed>>& out)
{
    Fixed left = amount;
    for (int i = 0; i < lines.size(); ++i) {
        const Move::Line& l = lines[i];
        const Fixed share = i + 1 == lines.size() || total.isZero() ? left : shareOf(amount, l.hsnum, total);
        left -= share;
        out << qMakePair(l.ord, share);
    }
}

// Records on the lines what the audit moved for their goods item, signed as the lines' sum.
void recordMoved(db::Writes& w, const LineTable& table, const QMap<Key, Move>& moves, const QMap<Key, Row>& rows)
{
    QList<QPair<qint64, Fixed>> amounts;
    for (auto it = moves.begin(); it != moves.end(); ++it) {
        Fixed total;
        for (const Move::Line& l : it->lines) total += l.hsnum;
        const Fixed moved = rows.value(it.key()).moved;
        shareOver(it->lines, total.isNegative() ? -moved : moved, total, amounts);
    }
    writeLineAmounts(w, table, amounts);
}

QMap<Key, Move> signedMoves(QMap<Key, Move> moves, int sign)
{
    for (auto it = moves.begin(); it != moves.end();) {
        if (it->qty.isZero() && it->value.isZero()) {
            it = moves.erase(it);
            continue;
        }
        if (sign < 0) {
            it->qty = -it->qty;
            it->value = -it->value;
        }
        ++it;
    }
    return moves;
}

} // namespace proc::posting

namespace proc {

QString judgeAlong(const db::On& run, LockedAlong& along)
{
    if (!along.wanted()) return along.refusal;
    db::lockingRows();
    db::Rows q = run.exec(along.select + db::dialect::forUpdate(), {{"along", along.key}});
    std::optional<AlongRow> row;
    if (q.next())
        row = AlongRow{.t = q.value(0).toString(), .f1 = Fixed::fromVariant(q.value(1)), .f2 = Fixed::fromVariant(q.value(2))};
    q.finish();
    along.judged = true;
    along.refusal = along.judge(row);
    return along.refusal;
}

} // namespace proc
