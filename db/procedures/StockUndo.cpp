#include "db/procedures/StockPosting.h"
#include "platform/db/Digest.h"
#include "platform/db/FixedText.h"
#include "platform/db/RowList.h"
#include <QJsonArray>
#include <QJsonDocument>

// A posting kept so that its opposite right after it puts back exactly what was there.
namespace proc::posting {

namespace {
// The record as stored: compressed, so that keeping it and forgetting it write few pages. Its
// parts are lists of texts joined by separators no code holds ('y'); a record an earlier version
// kept as JSON ('z', or uncompressed) is read as it is.
constexpr QChar kPart(0x1d), kItem(0x1e), kField(0x1f);

bool plain(const QString& text)
{
    for (const QChar c : text)
        if (c == kPart || c == kItem) return false;
    return true;
}

QStringList items(const QString& part) { return part.isEmpty() ? QStringList() : part.split(kItem); }

// The n-th field of a text cut at sep (empty past its last), with all the fields after it when
// rest: what QString::section() gives, without its cost in a loop over every row.
QString field(const QString& text, QChar sep, int n, bool rest = false)
{
    qsizetype from = 0;
    for (int i = 0; i < n; ++i) {
        from = text.indexOf(sep, from);
        if (from < 0) return {};
        ++from;
    }
    const qsizetype to = rest ? -1 : text.indexOf(sep, from);
    return text.mid(from, to < 0 ? -1 : to - from);
}

QString packed(const KeptPosting& k)
{
    QString keys;
    keys.reserve(k.keys.size() * 16);
    for (const Key& key : k.keys) {
        if (!keys.isEmpty()) keys += kItem;
        keys += key.store;
        keys += kField;
        keys += key.matno;
    }
    QStringList parts{keys, k.moves, k.before, k.after,
                      k.adjAfter.join(kItem), k.adjBefore ? QStringLiteral("1") + kItem + k.adjBefore->join(kItem) : QStringLiteral("0"),
                      k.lines, k.adjDigest, k.adjFiled.join(kItem)};
    const QString text = parts.join(kPart);
    bool ok = true;
    for (const Key& key : k.keys) ok = ok && plain(key.store) && plain(key.matno);
    if (ok) return u'y' + QString::fromLatin1(qCompress(text.toUtf8(), 1).toBase64());
    // A code holding a separator: kept as JSON.
    QJsonArray keyList;
    QJsonObject moved;
    const QStringList moves = items(k.moves);
    for (int i = 0; i < k.keys.size(); ++i) {
        keyList << QJsonArray{k.keys[i].store, k.keys[i].matno};
        moved.insert(k.keys[i].folded, moves.value(i));
    }
    QJsonObject body{{"keys", keyList},
                     {"moves", moved},
                     {"before", QJsonArray::fromStringList(items(k.before))},
                     {"after", QJsonArray::fromStringList(items(k.after))},
                     {"adjAfter", QJsonArray::fromStringList(k.adjAfter)},
                     {"lines", k.lines}};
    if (k.adjBefore) body.insert("adjBefore", QJsonArray::fromStringList(*k.adjBefore));
    if (!k.adjDigest.isEmpty()) {
        body.insert("adjDigest", k.adjDigest);
        body.insert("adjFiled", QJsonArray::fromStringList(k.adjFiled));
    }
    return u'z' + QString::fromLatin1(qCompress(QJsonDocument(body).toJson(QJsonDocument::Compact), 1).toBase64());
}

QStringList strings(const QJsonValue& v)
{
    QStringList out;
    for (const QJsonValue& e : v.toArray()) out << e.toString();
    return out;
}

std::optional<KeptPosting> unpacked(const QString& text)
{
    KeptPosting k;
    if (text.startsWith(u'y')) {
        const QStringList parts = QString::fromUtf8(qUncompress(QByteArray::fromBase64(text.mid(1).toLatin1()))).split(kPart);
        if (parts.size() != 7 && parts.size() != 9) return std::nullopt;
        for (const QString& key : items(parts[0])) k.keys << keyOf(field(key, kField, 0), field(key, kField, 1, true));
        k.moves = parts[1];
        k.before = parts[2];
        k.after = parts[3];
        k.adjAfter = items(parts[4]);
        if (parts[5].startsWith(u'1')) k.adjBefore = items(parts[5].mid(2));
        k.lines = parts[6];
        k.hasLines = true;
        if (parts.size() == 9) {
            k.adjDigest = parts[7];
            k.adjFiled = items(parts[8]);
        }
    } else {
        const QByteArray json = text.startsWith(u'z') ? qUncompress(QByteArray::fromBase64(text.mid(1).toLatin1())) : text.toUtf8();
        const QJsonObject o = QJsonDocument::fromJson(json).object();
        const QJsonObject moved = o.value("moves").toObject();
        QStringList moves;
        for (const QJsonValue& v : o.value("keys").toArray()) {
            const QJsonArray key = v.toArray();
            k.keys << keyOf(key[0].toString(), key[1].toString());
            moves << moved.value(k.keys.last().folded).toString();
        }
        // Moves of rows not among the keys: kept wrong, never put back.
        if (moved.size() != k.keys.size()) return std::nullopt;
        k.moves = moves.join(kItem);
        k.before = strings(o.value("before")).join(kItem);
        k.after = strings(o.value("after")).join(kItem);
        k.adjAfter = strings(o.value("adjAfter"));
        if (o.contains("adjBefore")) k.adjBefore = strings(o.value("adjBefore"));
        k.hasLines = o.contains("lines");
        k.adjDigest = o.value("adjDigest").toString();
        k.adjFiled = strings(o.value("adjFiled"));
        k.lines = o.value("lines").toString();
    }
    const auto count = [](const QString& joined) { return joined.isEmpty() ? 0 : joined.count(kItem) + 1; };
    if (count(k.moves) != k.keys.size() || count(k.before) != k.keys.size() || count(k.after) != k.keys.size())
        return std::nullopt;
    return k;
}
}

void appendRowText(QString& out, const Row& r)
{
    if (!r.exists) {
        out += u'-';
        return;
    }
    appendFixed(out, r.num);
    out += u'|';
    appendFixed(out, r.price);
    out += u'|';
    appendFixed(out, r.alMoney);
}

void appendMovesText(QString& out, const Move& m, int sign)
{
    appendFixed(out, m.qty * Fixed(sign));
    out += u'|';
    appendFixed(out, m.value * Fixed(sign));
}

QString rowText(const Row& r)
{
    QString out;
    appendRowText(out, r);
    return out;
}

QString movesText(const Move& m, int sign)
{
    QString out;
    appendMovesText(out, m, sign);
    return out;
}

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
// posting of a row drops what was kept of every document that moved it, found through the
// rows' index, not a look at every kept line.
void forgetOthersKept(const Runner& run, const LineTable& t, const QString& lsh, const QList<Key>& keys)
{
    if (keys.isEmpty()) return;
    db::Params p{{"kept_l", lsh.trimmed()}, {"kept_t", QString::fromLatin1(t.name)}};
    const KeysMatch k = keysMatch(keys, "x.storeno", "x.matno", "rows", p);
    run.execute("delete from Mat_KCundo where not (lsh = :kept_l and srctable = :kept_t) and ord in (select o.ord from "
                "Mat_KCundo o join (select distinct x.lsh, x.srctable from Mat_KCundo x" + k.join + " where "
                    + orTrue(k.where) + ") k on o.lsh = k.lsh and o.srctable = k.srctable)",
                p);
}

QStringList filedOf(const QStringList& adjustments)
{
    QSet<QString> seen;
    QStringList out;
    for (const QString& r : adjustments) {
        const QStringList f = r.split(kField);
        const QString filed = QStringList{f.value(3), f.value(4), f.value(5), f.value(7), f.value(8)}.join(kField);
        if (!seen.contains(filed)) seen << filed, out << filed;
    }
    std::sort(out.begin(), out.end());
    return out;
}

QString keptRecordsSql(const QList<Key>& keys, db::Params& p)
{
    const KeysMatch k = keysMatch(keys, "m.storeno", "d.Matno", "rows", p);
    return "select m.lsh, m.orderdate, m.storeno, m.flag, m.srclsh, m.srctable, m.sllx, m.unlsh, m.untable, d.Matno, "
           "d.hsnum, d.num, d.price, d.almoney, d.zkMoney, d.flag dflag, lower(m.srctable) st from Mat_KCTZdt d "
           "join Mat_KCTZmt m on m.lsh = d.lsh" + k.join + " where " + orTrue(k.where);
}

QString keptRecordsDigest()
{
    static const QStringList columns{"lsh", "orderdate", "storeno", "flag", "srclsh", "srctable", "sllx", "unlsh", "untable",
                                     "Matno", "hsnum", "num", "price", "almoney", "zkMoney", "dflag"};
    return madeOnce("keptRecordsDigest", [] { return db::dialect::rowsDigest(columns); });
}

QString keptRecordsArms()
{
    return madeOnce("keptRecordsArms", [] {
        return "select 0, (select " + keptRecordsDigest() + " from r), null, null, null, null, null "
               "union all select distinct 1, null, flag, srclsh, srctable, unlsh, untable from r";
    });
}

bool readKept(const db::Rows& q, AdjustmentsKept& out)
{
    const int kind = q.value(0).toInt();
    if (kind == 0) {
        out.digest = q.value(1).toString();
        return true;
    }
    if (kind != 1) return false;
    QString filed;
    for (int c = 2; c <= 6; ++c) {
        if (c > 2) filed += kField;
        filed += q.value(c).toString().trimmed();
    }
    out.filed << filed;
    return true;
}

// Each filer once (codes trimmed here may meet), in one order.
void keptRead(AdjustmentsKept& out)
{
    std::sort(out.filed.begin(), out.filed.end());
    out.filed.erase(std::unique(out.filed.begin(), out.filed.end()), out.filed.end());
}

AdjustmentsKept adjustmentsKept(const Runner& run, const QList<Key>& keys)
{
    AdjustmentsKept out;
    db::Params p;
    // The digest of every record and the documents they are filed under, in one statement: no
    // record is read out.
    db::Rows q = run.exec("with r as (" + keptRecordsSql(keys, p) + ") " + keptRecordsArms(), p);
    while (q.next()) readKept(q, out);
    q.finish();
    keptRead(out);
    return out;
}

// adjustmentsKept()'s digest alone.
QString adjustmentsDigest(const Runner& run, const QList<Key>& keys)
{
    db::Params p;
    db::Rows q = run.exec("select " + keptRecordsDigest() + " from (" + keptRecordsSql(keys, p) + ") r", p);
    const QString digest = q.next() ? q.value(0).toString() : QString();
    q.finish();
    return digest;
}

// Whether the documents the adjustments are filed under (filedOf()) are still as they were then:
// counted under an audited document, held under an un-audited one; and the un-audited documents
// whose remainders they are still there, un-audited (one deleted since leaves nothing to put back).
bool filedAsThen(const Runner& run, const QStringList& filed)
{
    // The flags of the documents named, read once per table (absent: no such document).
    QMap<QString, QSet<QString>> named;   // by line table, folded numbers
    const auto tableOf = [](const QString& table) -> const LineTable* {
        for (const LineTable& each : kLineTables)
            if (table.compare(QLatin1String(each.name), Qt::CaseInsensitive) == 0) return &each;
        return nullptr;
    };
    // Each: flag, document, its table, the un-audited document, its table.
    for (const QString& r : filed) {
        const QStringList f = r.split(kField);
        if (!f.value(1).isEmpty()) named[f.value(2).toLower()] << f.value(1);
        if (!f.value(3).isEmpty()) named[f.value(4).toLower()] << f.value(3);
    }
    QMap<QString, QString> flags;   // "table\x1flsh" folded -> flag
    for (auto it = named.cbegin(); it != named.cend(); ++it) {
        const LineTable* each = tableOf(it.key());
        if (!each) continue;
        QList<QStringList> list;
        for (const QString& l : *it) list << QStringList{l};
        db::Rows q = run.exec(QStringLiteral("select h.lsh, h.flag from %1 h join %2 v on h.lsh = %3")
                                  .arg(QLatin1String(each->head), db::rowListTable(":rows", 1), db::listCode("v.c0")),
                              {{"rows", db::rowList(list)}});
        while (q.next())
            flags.insert((it.key() + QChar(0x1f) + q.value(0).toString().trimmed()).toCaseFolded(),
                         q.value(1).toString().trimmed());
        q.finish();
    }
    const auto flagOf = [&](const QString& lsh, const QString& table) -> std::optional<QString> {
        if (!tableOf(table)) return std::nullopt;
        const auto it = flags.constFind((table.toLower() + QChar(0x1f) + lsh).toCaseFolded());
        if (it == flags.cend()) return std::nullopt;
        return *it;
    };
    for (const QString& r : filed) {
        const QStringList f = r.split(kField);
        if (const QString src = f.value(1); !src.isEmpty()) {
            const std::optional<QString> flag = flagOf(src, f.value(2));
            if (!flag || (f.value(0) == QLatin1String("1")) != (*flag == QLatin1String("1"))) return false;
        }
        if (const QString un = f.value(3); !un.isEmpty()) {
            const std::optional<QString> flag = flagOf(un, f.value(4));
            if (!flag || *flag == QLatin1String("1")) return false;
        }
    }
    return true;
}

void writeKept(const Runner& run, const LineTable& t, const QString& lsh, int sign, const KeptPosting& kept)
{
    if (kept.keys.isEmpty()) return;
    const QString text = packed(kept);
    // A line per row, for the postings of other documents that move it to find; what was done
    // once, on the first.
    run.execute("insert into Mat_KCundo(lsh, srctable, sllx, storeno, matno, body) select :l, :t, :d, v.c0, v.c1, "
                "case when v.n = 0 then :b else '' end from " + db::rowListTable(":rows", 2) + " v",
                {{"l", lsh.trimmed()}, {"t", QString::fromLatin1(t.name)}, {"d", sign}, {"rows", keyList(kept.keys)},
                 {"b", text}});
}

// The document's lines as a posting left them, with what its audit recorded on them: a posting is
// kept only for the document as it was, not once a save has changed or cleared its lines.
QString linesText(const Runner& run, const LineTable& t, const QString& lsh)
{
    db::Rows q = run.exec(QStringLiteral("select ord, Matno, hsnum, almoney%1 from %2 where lsh = :l")
                               .arg(t.keepsMoved ? QStringLiteral(", cbmoney") : QString(), QLatin1String(t.name)),
                           {{"l", lsh.trimmed()}});
    QList<DocLine> lines;
    while (q.next())
        lines << DocLine{.ord = q.value(0).toLongLong(), .matno = q.value(1).toString().trimmed(),
                         .hsnum = Fixed::fromVariant(q.value(2)), .almoney = Fixed::fromVariant(q.value(3)),
                         .cbmoney = t.keepsMoved && !q.value(4).isNull() ? std::optional(Fixed::fromVariant(q.value(4)))
                                                                         : std::nullopt};
    q.finish();
    return linesText(t, std::move(lines));
}

QString linesText(const LineTable& t, QList<DocLine> lines)
{
    std::sort(lines.begin(), lines.end(), [](const DocLine& a, const DocLine& b) { return a.ord < b.ord; });
    QString out;
    out.reserve(lines.size() * 40);
    for (const DocLine& l : lines) {
        if (!out.isEmpty()) out += u';';
        out += QString::number(l.ord);
        out += u'|';
        out += l.matno;
        out += u'|';
        appendFixed(out, l.hsnum);
        out += u'|';
        appendFixed(out, l.almoney);
        if (t.keepsMoved) {
            out += u'|';
            if (l.cbmoney) appendFixed(out, *l.cbmoney);
            else out += u'-';
        }
    }
    return out;
}

LinesText linesOnce(const LineTable& t, QList<DocLine> lines)
{
    auto made = std::make_shared<std::optional<QString>>();
    auto seen = std::make_shared<QList<DocLine>>(std::move(lines));
    return [&t, made, seen] {
        if (!*made) *made = linesText(t, std::move(*seen));
        return **made;
    };
}

void keepPosting(const Runner& run, const LineTable& t, const QString& lsh, int sign, const QMap<Key, Move>& moves,
                 const QMap<Key, Row>& before, const QMap<Key, Row>& after, const std::optional<QStringList>& adjBefore,
                 const LinesText& lines, const std::optional<AdjustmentsKept>& standing)
{
    const QList<Key> keys = moves.keys();
    forgetKept(run, t, lsh);
    // The maps are in the moves' order: walked side by side (a row not there is absent).
    const auto rowAt = [](const QMap<Key, Row>& rows, QMap<Key, Row>::const_iterator& r, const Key& k) {
        r = seekRow(r, rows.cend(), k);
        return r != rows.cend() && r.key().folded == k.folded ? *r : Row{};
    };
    bool emptyInvolved = false, allThere = true;
    {
        auto b = before.cbegin(), a = after.cbegin();
        for (const Key& k : keys) {
            const Row was = rowAt(before, b, k);
            // A row an older version left unsettled is never put back.
            if (unsettled(was)) return;
            allThere = allThere && was.exists;
            emptyInvolved = emptyInvolved || !was.exists || was.num.isZero() || rowAt(after, a, k).num.isZero();
        }
    }
    // An un-audit is always kept: the audit right after it takes the document's cost again as it was.
    if (!emptyInvolved && !adjBefore && sign == t.audit) return;
    // The records as they are now are read out only to be set beside those before; their digest
    // comes with them, for the opposite posting to tell them again without reading them out.
    QString afterDigest;
    const QStringList adjAfter = adjBefore ? adjustmentsOf(run, keys, &afterDigest) : QStringList();
    if (!emptyInvolved && adjBefore && adjAfter == *adjBefore && sign == t.audit) return;
    // Rows that were all there are as the posting wrote them; one made here is read back.
    const QMap<Key, Row> rowsNow = allThere ? after : rowsOf(run, keys);
    KeptPosting kept{.keys = keys, .lines = lines ? lines() : linesText(run, t, lsh)};
    // Each field of the rows written into one text: no text is made per row.
    kept.moves.reserve(keys.size() * 16);
    kept.before.reserve(keys.size() * 24);
    kept.after.reserve(keys.size() * 24);
    auto move = moves.cbegin();
    auto b = before.cbegin(), a = rowsNow.cbegin();
    for (const Key& k : keys) {
        if (move != moves.cbegin()) kept.before += kItem, kept.after += kItem, kept.moves += kItem;
        appendRowText(kept.before, rowAt(before, b, k));
        appendRowText(kept.after, rowAt(rowsNow, a, k));
        appendMovesText(kept.moves, *move++, 1);
    }
    // The adjustments as they were: only where the posting changed them; left as they were, only
    // what tells them again.
    // The digest tells the records as the posting left them; the documents named are those of the
    // records the opposite posting would put back.
    if (adjBefore && *adjBefore != adjAfter) {
        kept.adjBefore = *adjBefore;
        kept.adjAfter = adjAfter;
        kept.adjDigest = afterDigest;
        kept.adjFiled = filedOf(*adjBefore);
    } else if (adjBefore) {
        kept.adjDigest = afterDigest;
        kept.adjFiled = filedOf(adjAfter);
    } else {
        AdjustmentsKept now = standing ? *standing : adjustmentsKept(run, keys);
        kept.adjDigest = std::move(now.digest);
        kept.adjFiled = std::move(now.filed);
    }
    writeKept(run, t, lsh, sign, kept);
}

// The opposite posting kept by keepPosting() undone, when this posting moves back exactly what it
// moved and finds the rows and their adjustments as it left them; false: post as usual.
bool undoKept(const Runner& run, const LineTable& t, const QString& lsh, int sign, const QMap<Key, Move>& moves,
              const QMap<Key, Row>& rows, const LinesText& lines)
{
    db::Rows q = run.exec("select body from Mat_KCundo where lsh = :l and srctable = :t and sllx = :d and body <> '' limit 1",
                           {{"l", lsh.trimmed()}, {"t", QString::fromLatin1(t.name)}, {"d", -sign}});
    const QString text = q.next() ? q.value(0).toString() : QString();
    q.finish();
    if (text.isEmpty()) return false;
    const std::optional<KeptPosting> o = unpacked(text);
    if (!o) return false;
    // Saved since (kept by an earlier version: no lines, taken as they are).
    if (o->hasLines && o->lines != lines()) return false;
    if (o->keys.size() != moves.size()) return false;
    const QList<Key>& keys = o->keys;
    const QStringList moved = items(o->moves), before = items(o->before), after = items(o->after);
    for (int i = 0; i < keys.size(); ++i) {
        const auto m = moves.constFind(keys[i]);
        if (m == moves.cend() || moved[i] != movesText(*m, -1) || rowText(rows.value(keys[i])) != after[i])
            return false;
    }
    const QStringList& adjAfter = o->adjAfter;
    // Kept once where the posting left them as they were.
    const QStringList& adjBefore = o->adjBefore ? *o->adjBefore : o->adjAfter;
    if (o->adjDigest.isEmpty()) {
        if (adjustmentsOf(run, keys) != adjAfter || !filedAsThen(run, filedOf(adjBefore))) return false;
    } else if (adjustmentsDigest(run, keys) != o->adjDigest || !filedAsThen(run, o->adjFiled)) {
        return false;
    }

    QList<std::pair<Key, Row>> put;
    for (int i = 0; i < keys.size(); ++i) {
        // A row the posting made stays, empty, at the price the posting gave it.
        QStringList f = before[i].split('|');
        if (f.size() != 3) f = QStringList{"0", field(after[i], u'|', 1), "0"};
        put << std::pair(keys[i], Row{.num = Fixed::fromString(f[0]), .price = Fixed::fromString(f[1]),
                                      .alMoney = Fixed::fromString(f[2]), .exists = true});
    }
    for (const auto& [k, r] : put) checkRow(k, r);
    writeRows(run, put);
    // The adjustments of these rows as they were, under the headers the posting changed only: their
    // lines now taken out (a header left without lines with them), those before put back. Others
    // stay untouched, as the server's period lock wants of one filed in a carried-over month.
    QMap<QString, std::pair<QStringList, QStringList>> filed;   // by header: its records before, after
    for (const QString& r : adjBefore) filed[field(r, kField, 0)].first << r;
    for (const QString& r : adjAfter) filed[field(r, kField, 0)].second << r;
    // The lines to take out are those of adjAfter under a changed header (it was just found to be
    // every record of these rows): named by header and goods, so the statement looks up only them.
    QList<QStringList> taken;
    QStringList heads, putBack;
    for (auto it = filed.cbegin(); it != filed.cend(); ++it)
        if (it->first != it->second) {
            heads << it.key();
            putBack << it->first;
            for (const QString& r : it->second) taken << QStringList{it.key(), field(r, kField, 9)};
        }
    if (!taken.isEmpty())
        run.execute("delete from Mat_KCTZdt where ord in (select d.ord from " + db::rowListTable(":rows", 2)
                        + " v join Mat_KCTZdt d on d.lsh = " + db::listCode("v.c0") + " and d.Matno = " + db::listCode("v.c1")
                        + ")",
                    {{"rows", db::rowList(taken)}});
    dropEmptyHeads(run, heads);
    putAdjustments(run, putBack);
    // Kept the other way round, for the posting right after this one.
    KeptPosting back = *o;
    back.before = o->after;
    back.after = o->before;
    if (o->adjBefore) {
        back.adjBefore = o->adjAfter;
        back.adjAfter = *o->adjBefore;
        // Records put back are told by reading them again.
        back.adjDigest.clear();
        back.adjFiled.clear();
    }
    back.moves.clear();
    for (const Key& k : keys) {
        if (!back.moves.isEmpty()) back.moves += kItem;
        appendMovesText(back.moves, moves.value(k), 1);
    }
    // The same rows stay kept: their direction and the record change in place.
    run.execute("update Mat_KCundo set sllx = :d, body = case when body <> '' then :b else '' end "
                "where lsh = :l and srctable = :t",
                {{"l", lsh.trimmed()}, {"t", QString::fromLatin1(t.name)}, {"d", sign},
                 {"b", packed(back)}});
    return true;
}

} // namespace proc::posting
