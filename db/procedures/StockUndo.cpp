#include "db/procedures/StockPosting.h"
#include <QJsonArray>
#include <QJsonDocument>

// A posting kept so that its opposite right after it puts back exactly what was there.
namespace proc::posting {

QString rowText(const Row& r)
{
    return r.exists ? r.num.toString() + "|" + r.price.toString() + "|" + r.alMoney.toString() : QStringLiteral("-");
}

QString movesText(const Move& m, int sign) { return (m.qty * Fixed(sign)).toString() + "|" + (m.value * Fixed(sign)).toString(); }

// What a step-by-step posting did, kept for its opposite posting when it is an un-audit or did
// more than move amounts (an adjustment made or taken back, a row emptied or filled from empty):
// then the opposite posting right after it, the rows and adjustments as it left them, puts back
// exactly what was there. Anything else drops what an earlier posting of the document kept.
// Drops what was kept of the document.
void forgetKept(const Runner& run, const LineTable& t, const QString& lsh)
{
    run.execute("delete from Mat_KCundo where lsh = :l and srctable = :t",
                {{"l", lsh.trimmed()}, {"t", QString::fromLatin1(t.name)}});
}

// What was kept of a posting holds only while nothing else moves its rows: another document's
// posting of a row drops what was kept of every document that moved it (rows: a select of
// storeno and matno pairs, x.storeno and x.matno).
void forgetOthersKept(const Runner& run, const LineTable& t, const QString& lsh, const QString& rowsCondition,
                      const db::Params& params)
{
    db::Params p = params;
    p.insert("kept_l", lsh.trimmed());
    p.insert("kept_t", QString::fromLatin1(t.name));
    run.execute("delete from Mat_KCundo where not (lsh = :kept_l and srctable = :kept_t) and exists (select 1 from "
                "Mat_KCundo x where x.lsh = Mat_KCundo.lsh and x.srctable = Mat_KCundo.srctable and " + rowsCondition + ")",
                p);
}

void forgetOthersKept(const Runner& run, const LineTable& t, const QString& lsh, const QList<Key>& keys)
{
    QStringList rows;
    db::Params p;
    for (int i = 0; i < keys.size(); ++i) {
        const QString n = QString::number(i);
        rows << "(:ks" + n + ", :km" + n + ")";
        p.insert("ks" + n, keys[i].store);
        p.insert("km" + n, keys[i].matno);
    }
    // One list, not a chain of "or": a document of many goods would pass SQLite's expression depth.
    if (!rows.isEmpty()) forgetOthersKept(run, t, lsh, "(x.storeno, x.matno) in (values " + rows.join(", ") + ")", p);
}

// Whether the documents the adjustments are filed under are still as they were then: counted
// under an audited document, held under an un-audited one; and the un-audited documents whose
// remainders they are still there, un-audited (one deleted since leaves nothing to put back).
bool filedAsThen(const Runner& run, const QStringList& adjustments)
{
    // The document's flag, null when there is none.
    const auto flagOf = [&](const QString& lsh, const QString& table) -> std::optional<QString> {
        for (const LineTable& each : kLineTables)
            if (table.compare(QLatin1String(each.name), Qt::CaseInsensitive) == 0) {
                db::Rows q = run.exec(QStringLiteral("select flag from %1 where lsh = :l").arg(each.head), {{"l", lsh}});
                std::optional<QString> out;
                if (q.next()) out = q.value(0).toString().trimmed();
                q.finish();
                return out;
            }
        return std::nullopt;
    };
    for (const QString& r : adjustments) {
        const QStringList f = r.split(QChar(0x1f));
        if (const QString src = f.value(4); !src.isEmpty()) {
            const std::optional<QString> flag = flagOf(src, f.value(5));
            if (!flag || (f.value(3) == QLatin1String("1")) != (*flag == QLatin1String("1"))) return false;
        }
        if (const QString un = f.value(7); !un.isEmpty()) {
            const std::optional<QString> flag = flagOf(un, f.value(8));
            if (!flag || *flag == QLatin1String("1")) return false;
        }
    }
    return true;
}

void writeKept(const Runner& run, const LineTable& t, const QString& lsh, int sign, const QList<Key>& keys,
               const QJsonObject& body)
{
    const QString text = QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
    for (const Key& k : keys)
        run.execute("insert into Mat_KCundo(lsh, srctable, sllx, storeno, matno, body) values(:l, :t, :d, :s, :m, :b)",
                    {{"l", lsh.trimmed()}, {"t", QString::fromLatin1(t.name)}, {"d", sign}, {"s", k.store},
                     {"m", k.matno}, {"b", text}});
}

// The document's lines as a posting left them, with what its audit recorded on them: a posting is
// kept only for the document as it was, not once a save has changed or cleared its lines.
QString linesText(const Runner& run, const LineTable& t, const QString& lsh)
{
    db::Rows q = run.exec(QStringLiteral("select ord, Matno, hsnum, almoney%1 from %2 where lsh = :l order by ord")
                               .arg(t.keepsMoved ? QStringLiteral(", cbmoney") : QString(), QLatin1String(t.name)),
                           {{"l", lsh.trimmed()}});
    QStringList out;
    while (q.next()) {
        QStringList f{q.value(0).toString(), q.value(1).toString().trimmed(), Fixed::fromVariant(q.value(2)).toString(),
                      Fixed::fromVariant(q.value(3)).toString()};
        if (t.keepsMoved) f << (q.value(4).isNull() ? QStringLiteral("-") : Fixed::fromVariant(q.value(4)).toString());
        out << f.join('|');
    }
    q.finish();
    return out.join(';');
}

void keepPosting(const Runner& run, const LineTable& t, const QString& lsh, int sign, const QMap<Key, Move>& moves,
                 const QMap<Key, Row>& before, const QStringList& adjBefore)
{
    const QList<Key> keys = moves.keys();
    forgetKept(run, t, lsh);
    const QStringList adjAfter = adjustmentsOf(run, keys);
    QJsonArray keyList, was, now;
    QJsonObject moved;
    bool emptyInvolved = false;
    for (const Key& k : keys) {
        db::Rows q = run.exec("select num, price, alMoney from mat_kc where storeno = :s and matno = :m",
                               {{"s", k.store}, {"m", k.matno}});
        const Row after = q.next() ? rowOf(q, 0) : Row{};
        q.finish();
        const Row b = before.value(k);
        // A row an older version left unsettled is never put back.
        if (unsettled(b)) return;
        emptyInvolved = emptyInvolved || !b.exists || b.num.isZero() || after.num.isZero();
        keyList << QJsonArray{k.store, k.matno};
        was << rowText(b);
        now << rowText(after);
        moved.insert(k.folded, movesText(moves.value(k), 1));
    }
    // An un-audit is always kept: the audit right after it takes the document's cost again as it was.
    if (!emptyInvolved && adjAfter == adjBefore && sign == t.audit) return;
    const QJsonObject body{{"keys", keyList},
                           {"moves", moved},
                           {"before", was},
                           {"after", now},
                           {"adjBefore", QJsonArray::fromStringList(adjBefore)},
                           {"adjAfter", QJsonArray::fromStringList(adjAfter)},
                           {"lines", linesText(run, t, lsh)}};
    writeKept(run, t, lsh, sign, keys, body);
}

// The opposite posting kept by keepPosting() undone, when this posting moves back exactly what it
// moved and finds the rows and their adjustments as it left them; false: post as usual.
bool undoKept(const Runner& run, const LineTable& t, const QString& lsh, int sign, const QMap<Key, Move>& moves,
              const QMap<Key, Row>& rows)
{
    db::Rows q = run.exec("select body from Mat_KCundo where lsh = :l and srctable = :t and sllx = :d limit 1",
                           {{"l", lsh.trimmed()}, {"t", QString::fromLatin1(t.name)}, {"d", -sign}});
    const QString text = q.next() ? q.value(0).toString() : QString();
    q.finish();
    if (text.isEmpty()) return false;
    const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
    // Saved since (kept by an earlier version: no lines, taken as they are).
    if (o.contains("lines") && o.value("lines").toString() != linesText(run, t, lsh)) return false;
    const QJsonObject moved = o.value("moves").toObject();
    if (moved.size() != moves.size()) return false;
    for (auto it = moves.begin(); it != moves.end(); ++it)
        if (moved.value(it.key().folded).toString() != movesText(*it, -1)) return false;
    const QJsonArray keyList = o.value("keys").toArray(), was = o.value("before").toArray(),
                     now = o.value("after").toArray();
    QList<Key> keys;
    for (int i = 0; i < keyList.size(); ++i) {
        const QJsonArray k = keyList[i].toArray();
        keys << keyOf(k[0].toString(), k[1].toString());
        if (!moves.contains(keys.last()) || rowText(rows.value(keys.last())) != now[i].toString()) return false;
    }
    QStringList adjAfter, adjBefore;
    for (const QJsonValue& v : o.value("adjAfter").toArray()) adjAfter << v.toString();
    for (const QJsonValue& v : o.value("adjBefore").toArray()) adjBefore << v.toString();
    if (adjustmentsOf(run, keys) != adjAfter || !filedAsThen(run, adjBefore)) return false;

    for (int i = 0; i < keys.size(); ++i) {
        const Key& k = keys[i];
        // A row the posting made stays, empty, at the price the posting gave it.
        QStringList f = was[i].toString().split('|');
        if (f.size() != 3) f = QStringList{"0", now[i].toString().section('|', 1, 1), "0"};
        db::Params p{{"s", k.store}, {"m", k.matno}};
        p.insert("n", Fixed::fromString(f[0]).toVariant());
        p.insert("p", Fixed::fromString(f[1]).toVariant());
        p.insert("a", Fixed::fromString(f[2]).toVariant());
        run.execute("update mat_kc set num = :n, price = :p, alMoney = :a where storeno = :s and matno = :m", p);
    }
    // The adjustments of these rows as they were: the lines now taken out (a header left without
    // lines with them), those before put back.
    QSet<QString> heads;
    for (const QString& r : adjAfter) heads << r.section(QChar(0x1f), 0, 0);
    for (const Key& k : keys)
        run.execute("delete from Mat_KCTZdt where Matno = :m and lsh in (select lsh from Mat_KCTZmt where storeno = :s)",
                    {{"s", k.store}, {"m", k.matno}});
    for (const QString& h : heads)
        run.execute("delete from Mat_KCTZmt where lsh = :h and not exists (select 1 from Mat_KCTZdt d where d.lsh = :h2)",
                    {{"h", h}, {"h2", h}});
    for (const QString& r : adjBefore) {
        const QStringList f = r.split(QChar(0x1f));
        if (run.scalar("select count(*) from Mat_KCTZmt where lsh = :h", {{"h", f[0]}}).toInt() == 0)
            run.execute("insert into Mat_KCTZmt(lsh, orderdate, storeno, flag, srclsh, srctable, sllx, unlsh, untable) "
                        "values(:h, :day, :s, :f, :l, :t, :d, :u, :ut)",
                        {{"h", f[0]}, {"day", f[1].isEmpty() ? QVariant() : QVariant(f[1])}, {"s", f[2]}, {"f", f[3]},
                         {"l", f[4]}, {"t", f[5]}, {"d", f[6].toInt()}, {"u", f[7]}, {"ut", f[8]}});
        run.execute("insert into Mat_KCTZdt(lsh, Matno, hsnum, num, price, almoney, zkMoney, flag) "
                    "values(:h, :m, :hs, :n, :p, :a, :k, :f)",
                    {{"h", f[0]}, {"m", f[9]}, {"hs", Fixed::fromString(f[10]).toVariant()},
                     {"n", Fixed::fromString(f[11]).toVariant()}, {"p", Fixed::fromString(f[12]).toVariant()},
                     {"a", Fixed::fromString(f[13]).toVariant()}, {"k", Fixed::fromString(f[14]).toVariant()},
                     {"f", f[15]}});
    }
    // Kept the other way round, for the posting right after this one.
    QJsonObject back = o;
    back.insert("before", now);
    back.insert("after", was);
    back.insert("adjBefore", o.value("adjAfter"));
    back.insert("adjAfter", o.value("adjBefore"));
    QJsonObject movedBack;
    for (auto it = moves.begin(); it != moves.end(); ++it) movedBack.insert(it.key().folded, movesText(*it, 1));
    back.insert("moves", movedBack);
    forgetKept(run, t, lsh);
    writeKept(run, t, lsh, sign, keys, back);
    return true;
}

} // namespace proc::posting
