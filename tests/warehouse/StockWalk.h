#pragma once
#include "StockFixture.h"
#include <QMap>
#include <QSet>
#include <QSqlRecord>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <optional>

// The stock walk's own record of what it did to G1 in two warehouses (which documents, which
// lines, which audited, every posting in its order) and what follows from it alone, never from
// the program's functions: the rows as the documents' moves (at cost, the moving average worked
// out here by posting the audited documents again in the order of their audits) and the counted
// adjustments add up to them, each adjustment record as the documents it names stand, a row no
// audited document moves as it started, a document that alone moves its rows as its lines give.
namespace stockwalk {

using stockfx::Doc;

struct Fig {
    Fixed num, price, money;
    QString text() const { return num.toString() + "|" + price.toString() + "|" + money.toString(); }
};

struct Typed {
    Doc kind;
    QString lsh, store, to;   // to: a transfer's in warehouse
    QList<std::pair<Fixed, Fixed>> lines;   // base quantity and amount, as typed
    bool audited = false;
};

// Into the warehouse on the audit (+1) or out of it (-1), the lines as typed; the same is the
// direction the audit hands the stock procedure (its sllx).
inline int inward(Doc k)
{
    switch (k) {
    case Doc::Receipt:
    case Doc::ProfitLoss:
    case Doc::MaterialReturn:
    case Doc::MemberReturn:
    case Doc::Stocktake: return 1;
    default: return -1;
    }
}
// Valued at the giving row's cost, the amount the audit moved recorded on the lines (cbmoney).
inline bool atCost(Doc k) { return k == Doc::SalesNote || k == Doc::MemberReturn || k == Doc::Transfer || k == Doc::RetailBill; }

// The base quantity an audit moves into a warehouse's row (negative: out of it).
inline Fixed netInto(const Typed& d, const QString& store)
{
    Fixed q;
    for (const auto& l : d.lines) q += l.first;
    if (d.kind == Doc::Transfer) return store == d.store ? -q : store == d.to ? q : Fixed();
    return store == d.store ? q * Fixed(inward(d.kind)) : Fixed();
}

inline Fixed amountOf(const Typed& d)
{
    Fixed a;
    for (const auto& l : d.lines) a += l.second;
    return a;
}

// A document audited alone on the rows as they start: line amounts as they stand, sales and
// transfers at the giving row's price, an emptied row or one below nothing worth nothing (the
// rest a counted adjustment under the document, "lsh|amount").
struct Alone {
    bool refused = false;
    QMap<QString, Fig> rows;
    QStringList adjusted;
};
inline Alone alone(const Typed& d, const QMap<QString, Fig>& start)
{
    Alone out{.rows = start};
    Fixed given;
    const auto move = [&](const QString& store, Fixed q, Fixed value, bool cost) {
        Fig& r = out.rows[store];
        if ((r.num + q).isNegative()) {
            out.refused = true;
            return;
        }
        if (cost && !q.isNegative()) value = (q * r.price).rounded(2);
        if (cost && q.isNegative()) value = (r.num + q).isZero() ? -r.money : -((-q) * r.price).rounded(2);
        given = value;
        r.num += q;
        r.money += value;
        if ((r.num.isZero() && !r.money.isZero()) || r.money.isNegative()) {
            out.adjusted << d.lsh + "|" + (-r.money).toString(2);
            r.money = Fixed();
        }
        if (r.num > Fixed()) r.price = r.money / r.num;
    };
    if (d.kind == Doc::Transfer) {
        move(d.store, netInto(d, d.store), Fixed(), true);
        if (!out.refused) move(d.to, netInto(d, d.to), -given, false);
    } else {
        move(d.store, netInto(d, d.store), amountOf(d) * Fixed(inward(d.kind)), atCost(d.kind));
    }
    return out;
}

struct Walk {
    QStringList stores{QStringLiteral("01"), QStringLiteral("02")};
    QMap<QString, Fig> start;
    QMap<QString, Typed> docs;
    // Audited while no other audited document moved any of its rows.
    QSet<QString> clean;
    // What each audit of a document valued at cost moved into each row (negative: out of it),
    // worked out here from the walk's own account of the row as the audit found it; and each
    // row's price as the walk last knew it (an emptied row keeps it; an un-audit that empties a
    // row puts back its start when nothing audited moves it any more, and else leaves it to the
    // program's rule for such a row, which the walk does not follow).
    QMap<QString, QMap<QString, Fixed>> moved;
    QMap<QString, std::optional<Fixed>> lastPrice;
    // Audits valued at a price the walk did not know: their amounts are the program's.
    QSet<QString> valuedUnknown;

    // What the lines of an audited document valued at cost record it moved into a row (negative:
    // out of it); nothing when a line records nothing.
    std::optional<Fixed> recorded(const Typed& d, const QString& store) const
    {
        const QList<QSqlRecord> cb = db::records("select count(*), count(cbmoney), coalesce(sum(cbmoney), 0) from "
                                                     + stockfx::lineTable(d.kind) + " where lsh = :l",
                                                 {{"l", d.lsh}});
        if (cb.value(0).value(0).toInt() != cb.value(0).value(1).toInt()) return std::nullopt;
        const Fixed r = stockfx::number(cb.value(0).value(2));
        return d.kind == Doc::Transfer ? (store == d.store ? -r : r) : r * Fixed(inward(d.kind));
    }
    Fixed recordedInto(const Typed& d, const QString& store) const { return recorded(d, store).value_or(Fixed()); }

    // The walk's account of a row: how it started, what the audited documents moved (their line
    // amounts, or at cost what the walk worked out) and the counted adjustments.
    Fig account(const QString& store) const
    {
        Fig f = start.value(store);
        for (const Typed& d : docs) {
            if (!d.audited || netInto(d, store).isZero()) continue;
            f.num += netInto(d, store);
            f.money += !atCost(d.kind)                ? amountOf(d) * Fixed(inward(d.kind))
                       : valuedUnknown.contains(d.lsh) ? recordedInto(d, store)
                                                       : moved.value(d.lsh).value(store);
        }
        for (const QSqlRecord& r : db::records("select coalesce(sum(d.almoney), 0) from Mat_KCTZmt m join Mat_KCTZdt d on "
                                               "d.lsh = m.lsh where m.flag = '1' and m.storeno = :s and d.Matno = 'G1'",
                                               {{"s", store}}))
            f.money += stockfx::number(r.value(0));
        f.price = f.num > Fixed() ? f.money / f.num : lastPrice.value(store, start.value(store).price).value_or(Fixed());
        return f;
    }

    // What an audit of d takes out of a row's amount before it moves: the adjustments of its own
    // un-audit go, and so do its un-audit's remainders filed under others.
    Fixed takenBack(const Typed& d, const QString& store) const
    {
        Fixed out;
        const QString table = stockfx::lineTable(d.kind);
        for (const QSqlRecord& r : db::records(
                 "select m.srclsh, m.srctable, m.sllx, coalesce(m.unlsh, ''), coalesce(m.untable, ''), m.flag, d.almoney "
                 "from Mat_KCTZmt m join Mat_KCTZdt d on d.lsh = m.lsh where m.storeno = :s and d.Matno = 'G1'",
                 {{"s", store}})) {
            const bool under = r.value(0).toString().trimmed() == d.lsh
                && r.value(1).toString().trimmed().compare(table, Qt::CaseInsensitive) == 0 && r.value(2).toInt() == -inward(d.kind);
            const bool itsRemainder = r.value(3).toString().trimmed() == d.lsh
                && r.value(4).toString().trimmed().compare(table, Qt::CaseInsensitive) == 0;
            const bool counted = r.value(5).toString().trimmed() == "1";
            const Fixed amount = stockfx::number(r.value(6));
            if ((under || itsRemainder) && counted) out += amount;
        }
        return out;
    }

    // qty × price to the cent from the exact product, half away from zero.
    static Fixed costOf(Fixed qty, Fixed price)
    {
        const __int128 exact = __int128(qty.raw()) * price.raw(), unit = __int128(Fixed::Scale) * Fixed::Scale / 100;
        const __int128 c = ((exact < 0 ? -exact : exact) + unit / 2) / unit;
        return Fixed::fromRaw(int64_t(exact < 0 ? -c : c) * (Fixed::Scale / 100));
    }

    void unauditing(const QString&) {}

    // Before the program audits lsh: what the audit will move at cost, from the walk's account of
    // the row as it stands, whatever the document moved before.
    void auditing(const QString& lsh)
    {
        const Typed& d = docs[lsh];
        if (!atCost(d.kind)) return;
        QMap<QString, Fixed> out;
        bool known = true;
        Fixed given;
        const auto value = [&](const QString& store, Fixed q) {
            Fig r = account(store);
            if (r.num.isZero() && !lastPrice.value(store, start.value(store).price)) known = false;
            // The price the row holds; the amount as the audit's take-back leaves it.
            r.money -= takenBack(d, store);
            if (!q.isNegative()) return costOf(q, r.price);
            return (r.num + q).isZero() ? -r.money : -costOf(-q, r.price);
        };
        if (d.kind == Doc::Transfer) {
            given = value(d.store, netInto(d, d.store));
            out[d.store] = given;
            out[d.to] = -given;
        } else {
            out[d.store] = value(d.store, netInto(d, d.store));
        }
        moved[lsh] = out;
        if (known) valuedUnknown.remove(lsh);
        else valuedUnknown << lsh;
    }

    // The audited documents in the order of their audits.
    QStringList order;

    // After a posting: the stock is the audited documents posted in the order of their audits,
    // so what each at cost moved, and each row's price, are worked out again here from the start
    // in that order (the moving average, cents, an emptying move taking all, an emptied row
    // keeping its price, what is left beyond nothing taken out).
    void replayed()
    {
        QMap<QString, Fig> rows = start;
        moved.clear();
        valuedUnknown.clear();
        const auto move = [&](const QString& store, Fixed q, Fixed value, bool cost) {
            Fig& r = rows[store];
            if (cost && !q.isNegative()) value = costOf(q, r.price);
            if (cost && q.isNegative()) value = (r.num + q).isZero() ? -r.money : -costOf(-q, r.price);
            r.num += q;
            r.money += value;
            if ((r.num.isZero() && !r.money.isZero()) || r.money.isNegative()) r.money = Fixed();
            if (r.num > Fixed()) r.price = r.money / r.num;
            return value;
        };
        for (const QString& lsh : order) {
            const Typed& d = docs[lsh];
            if (d.kind == Doc::Transfer) {
                const bool outGives = netInto(d, d.store).isNegative();
                const QString give = outGives ? d.store : d.to, take = outGives ? d.to : d.store;
                if (netInto(d, give).isZero()) continue;
                const Fixed v = move(give, netInto(d, give), Fixed(), true);
                move(take, netInto(d, take), -v, false);
                moved[lsh][give] = v;
                moved[lsh][take] = -v;
            } else if (atCost(d.kind)) {
                moved[lsh][d.store] = move(d.store, netInto(d, d.store), Fixed(), true);
            } else {
                move(d.store, netInto(d, d.store), amountOf(d) * Fixed(inward(d.kind)), false);
            }
        }
        for (auto it = rows.cbegin(); it != rows.cend(); ++it) lastPrice[it.key()] = it->price;
    }

    QStringList rowsOf(const Typed& d) const
    {
        QStringList out;
        for (const QString& s : stores)
            if (!netInto(d, s).isZero()) out << s;
        return out;
    }
    QStringList moversOf(const QString& store, const QString& except = {}) const
    {
        QStringList out;
        for (const Typed& d : docs)
            if (d.audited && d.lsh != except && !netInto(d, store).isZero()) out << d.lsh;
        return out;
    }
    // A document audited while no other audited document moves its rows is alone on them.
    void posted(const QString& lsh, bool audit)
    {
        Typed& d = docs[lsh];
        d.audited = audit;
        const QStringList rows = rowsOf(d);
        order.removeAll(lsh);
        if (audit) order << lsh;
        replayed();
        if (audit && std::all_of(rows.begin(), rows.end(), [&](const QString& s) { return moversOf(s, lsh).isEmpty(); }))
            clean << lsh;
        else
            clean.remove(lsh);
    }
    // The lines saved again: the save forgets what the last audit moved.
    void edited(const QString& lsh) { moved.remove(lsh); }
    void removed(const QString& lsh)
    {
        order.removeAll(lsh);
        docs.remove(lsh);
        moved.remove(lsh);
        valuedUnknown.remove(lsh);
        clean.remove(lsh);
    }
    const Typed* named(const QString& lsh, const QString& table) const
    {
        const auto it = docs.constFind(lsh.trimmed());
        if (it == docs.cend() || stockfx::lineTable(it->kind).compare(table.trimmed(), Qt::CaseInsensitive) != 0)
            return nullptr;
        return &*it;
    }

    // What the tables the posting writes hold against what the walk did; empty when they agree.
    QStringList broken() const
    {
        QStringList out;
        QMap<QString, Fig> rows;
        for (const QSqlRecord& r : db::records("select storeno, matno, num, price, alMoney from mat_kc"))
            rows[r.value(0).toString().trimmed() + "|" + r.value(1).toString().trimmed()] =
                Fig{stockfx::number(r.value(2)), stockfx::number(r.value(3)), stockfx::number(r.value(4))};
        for (const Typed& d : docs)
            if ((db::text(db::scalar("select flag from " + stockfx::headTable(d.kind) + " where lsh = :l", {{"l", d.lsh}}))
                 == "1")
                != d.audited)
                out << d.lsh + " audited " + (d.audited ? "in the walk" : "in the table");

        struct Record {
            QString lsh, store, flag, srclsh, srctable, unlsh, untable, matno, lineFlag;
            int sllx;
            Fixed amount, hsnum, num;
            bool hasLine;
        };
        QList<Record> records;
        for (const QSqlRecord& r : db::records(
                 "select m.lsh, m.storeno, m.flag, m.srclsh, m.srctable, m.sllx, coalesce(m.unlsh, ''), "
                 "coalesce(m.untable, ''), d.Matno, d.flag, d.almoney, d.hsnum, d.num, d.lsh from Mat_KCTZmt m "
                 "left join Mat_KCTZdt d on d.lsh = m.lsh"))
            records << Record{.lsh = r.value(0).toString().trimmed(), .store = r.value(1).toString().trimmed(),
                              .flag = r.value(2).toString().trimmed(), .srclsh = r.value(3).toString().trimmed(),
                              .srctable = r.value(4).toString().trimmed(), .unlsh = r.value(6).toString().trimmed(),
                              .untable = r.value(7).toString().trimmed(), .matno = r.value(8).toString().trimmed(),
                              .lineFlag = r.value(9).toString().trimmed(), .sllx = r.value(5).toInt(),
                              .amount = stockfx::number(r.value(10)), .hsnum = stockfx::number(r.value(11)),
                              .num = stockfx::number(r.value(12)), .hasLine = !r.value(13).isNull()};
        for (const QString& r :
             qrtest::rowsText("select d.lsh from Mat_KCTZdt d where not exists (select 1 from Mat_KCTZmt m where m.lsh = d.lsh)"))
            out << "adjustment line " + r + " without its header";

        // (a) every row: what the audited documents moved and the counted adjustments add up to.
        for (const QString& s : stores) {
            Fig want = start.value(s);
            for (const Typed& d : docs) {
                if (!d.audited || netInto(d, s).isZero()) continue;
                want.num += netInto(d, s);
                if (!atCost(d.kind)) {
                    want.money += amountOf(d) * Fixed(inward(d.kind));
                    continue;
                }
                const std::optional<Fixed> onLines = recorded(d, s);
                if (!onLines) out << d.lsh + " audited without what it moved on every line";
                // What the lines record the audit moved, against what the walk worked out.
                const Fixed recordedHere = onLines.value_or(Fixed());
                const Fixed mine = moved.value(d.lsh).value(s);
                if (valuedUnknown.contains(d.lsh)) {
                    want.money += recordedHere;
                    continue;
                }
                if (recordedHere != mine)
                    out << d.lsh + " records " + recordedHere.toString(2) + " moved on " + s + ", the walk worked out " + mine.toString(2);
                want.money += mine;
            }
            for (const Record& r : records)
                if (r.flag == "1" && r.store == s && r.matno == "G1") want.money += r.amount;
            const Fig got = rows.value(s + "|G1");
            if (got.num != want.num || got.money != want.money)
                out << s + " holds " + got.text() + ", the documents and adjustments " + want.num.toString() + "|"
                        + want.money.toString();
            if (got.money.isNegative() || got.price.isNegative()) out << s + " below nothing " + got.text();
            if (got.num > Fixed() && got.price != got.money / got.num) out << s + " price not its money by its pieces " + got.text();
        }

        // (b) every adjustment record: no quantity, its line's flag its header's, named after the
        // document it is filed under; counted under an audited document that moves its row, none
        // held aside; the remainder of a document that still exists.
        for (const Record& r : records) {
            const QString at = "adjustment " + r.lsh + " (" + r.flag + ", " + r.amount.toString() + "): ";
            if (!r.hasLine) {
                out << at + "no line";
                continue;
            }
            if (r.lineFlag != r.flag || !r.hsnum.isZero() || !r.num.isZero()) out << at + "line flag or quantity";
            const Typed* src = named(r.srclsh, r.srctable);
            if (!src) {
                out << at + "names no document (" + r.srclsh + " " + r.srctable + ")";
                continue;
            }
            const bool auditSide = r.sllx == inward(src->kind);
            if (r.sllx != inward(src->kind) && r.sllx != -inward(src->kind)) out << at + "direction " + QString::number(r.sllx);
            const QString stem = r.srclsh + "-" + r.store + (auditSide ? "-A" : "-U");
            if (!r.lsh.startsWith(stem) || r.lsh.mid(stem.size()).toInt() <= 0) out << at + "not named as filed";
            if (r.flag == "1") {
                if (!src->audited || !auditSide) out << at + "counted under " + r.srclsh + ", not audited";
                if (netInto(*src, r.store).isZero()) out << at + "counted under " + r.srclsh + ", which does not move the row";
            } else {
                out << at + "flag";
            }
            if (!r.unlsh.isEmpty()) {
                const Typed* un = named(r.unlsh, r.untable);
                if (!un) out << at + "the remainder of no document (" + r.unlsh + " " + r.untable + ")";
            }
        }

        // (c) a row no audited document moves: as it started, nothing adjusting it.
        for (const QString& s : stores) {
            if (!moversOf(s).isEmpty()) continue;
            if (rows.value(s + "|G1").text() != start.value(s).text())
                out << s + " moved by nothing audited holds " + rows.value(s + "|G1").text() + ", not " + start.value(s).text();
            for (const Record& r : records)
                if (r.store == s) out << s + " moved by nothing audited, adjusted by " + r.lsh;
        }

        // (d) a document audited when nothing else audited moved its rows, and still alone on them.
        for (const QString& lsh : clean) {
            const Typed d = docs.value(lsh);
            const QStringList mine = rowsOf(d);
            if (!std::all_of(mine.begin(), mine.end(), [&](const QString& s) { return moversOf(s) == QStringList{lsh}; }))
                continue;
            const Alone a = alone(d, start);
            QStringList want = a.adjusted, got;
            for (const QString& s : mine) {
                want << s + " " + a.rows.value(s).text();
                got << s + " " + rows.value(s + "|G1").text();
                for (const Record& r : records)
                    if (r.store == s && r.flag == "1" && !r.amount.isZero()) got << r.srclsh + "|" + r.amount.toString(2);
            }
            std::sort(want.begin(), want.end());
            std::sort(got.begin(), got.end());
            if (a.refused || got != want) out << lsh + " alone on its rows: " + got.join("; ") + " against " + want.join("; ");
        }
        if (!out.isEmpty()) {
            QStringList audited;
            for (const Typed& d : docs)
                if (d.audited) audited << d.lsh;
            out << "audited: " + audited.join(",");
            out << "adjustments: "
                    + qrtest::rowsText("select m.lsh, m.flag, m.srclsh, m.sllx, m.unlsh, d.Matno, d.almoney, d.price "
                                       "from Mat_KCTZmt m left join Mat_KCTZdt d on d.lsh = m.lsh order by m.lsh")
                          .join(", ");
        }
        return out;
    }
};

} // namespace stockwalk
