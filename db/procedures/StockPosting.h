#pragma once
#include "platform/db/Db.h"
#include "platform/db/Fixed.h"
#include "platform/db/Stepped.h"
#include "platform/db/Writes.h"
#include "db/procedures/Stock.h"
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

// The parts of the stock procedures of Stock.h, shared by their files: moves (StockMoves.cpp),
// costs (StockCosts.cpp) and adjustments (StockAdjustments.cpp).
namespace proc::posting {

// Statements run on the shared connection or on the caller's own, bound alike.
using Runner = db::On;

// The only table names the procedures put into SQL. lineAmounts: the lines carry cost amounts
// (purchases, stock adjustments, requisitions), moved as they stand; the others are valued at
// the warehouse's cost price.
struct LineTable {
    const char* procedure;
    const char* name;
    const char* head;   // the header table: the document's date
    bool lineAmounts;
    int audit;          // the direction of the audit
    // The direction of the audit whose amount the lines keep in cbmoney (0: none), so that the
    // un-audit moves back exactly that amount, whatever the cost price has become meanwhile.
    int keepsMoved = 0;
};
inline constexpr LineTable kLineTables[] = {
    {.procedure = "p_matKC_update", .name = "Mat_RKdt", .head = "Mat_RKmt", .lineAmounts = true, .audit = 1},   // goods receipts
    {.procedure = "p_matKC_update", .name = "Mat_THdt", .head = "Mat_THmt", .lineAmounts = true, .audit = -1},  // purchase returns
    {.procedure = "p_matKC_update", .name = "Mat_SYdt", .head = "Mat_SYmt", .lineAmounts = true, .audit = 1},   // profit and loss
    {.procedure = "p_matKC_update", .name = "Mat_LLdt", .head = "Mat_LLmt", .lineAmounts = true, .audit = -1},  // requisitions
    {.procedure = "p_matKC_update", .name = "Mat_TLdt", .head = "Mat_TLmt", .lineAmounts = true, .audit = 1},   // material returns
    {.procedure = "p_matXS_update", .name = "Mat_Xchudt", .head = "mat_xchumt", .lineAmounts = false, .audit = -1,
     .keepsMoved = -1},   // sales notes, retail bills
    {.procedure = "p_matXS_update", .name = "Mat_Xthdt", .head = "Mat_Xthmt", .lineAmounts = false, .audit = 1,
     .keepsMoved = 1},    // member returns
    {.procedure = "p_matYK_updatekc", .name = "Mat_YKdt", .head = "Mat_YKmt", .lineAmounts = false, .audit = -1,
     .keepsMoved = -1},   // transfers
};

// One warehouse and goods item; compared as the database compares codes, without letter case.
// The folded form is made once: a document's map is searched many times per line.
struct Key {
    QString store;
    QString matno;
    QString folded;
    bool operator<(const Key& o) const { return folded < o.folded; }
};

// What one call does to one row: qty in base units (negative leaves), value the amount moved
// when the lines carry it; atCost: valued at the row's cost price; fromKey: an in-move of a
// transfer, worth what its out-move took.
struct Move {
    Fixed qty;
    Fixed value;
    bool atCost = false;
    std::optional<Key> fromKey;
    // keepsMoved tables: the lines of the move with what their last audit moved (null when
    // none was recorded since the line was saved).
    struct Line {
        qint64 ord = 0;
        Fixed hsnum;
        std::optional<Fixed> taken;
    };
    QList<Line> lines;
    Fixed linesTotal() const
    {
        Fixed sum;
        for (const Line& l : lines) sum += l.hsnum;
        return sum;
    }
    // The recorded amounts when every line has one. They carry the sign of the lines'
    // quantities: taken off, what remains is what the audit moved, which is negative where the
    // row was worth less than nothing.
    std::optional<Fixed> recorded() const
    {
        Fixed sum;
        for (const Line& l : lines) {
            if (!l.taken) return std::nullopt;
            sum += *l.taken;
        }
        return lines.isEmpty() ? std::nullopt : std::optional<Fixed>(sum);
    }
};

struct Row {
    Fixed num, price, alMoney;
    Fixed moved;   // the amount the last move of this row posted, without its sign
    bool exists = false;
    qint64 id = 0; // its ord, by which it is written back
};

// The stock value adjustments of one posting, per row: those the opposite posting of the same
// document made in an older version (an audit takes back its un-audit's), and those the moves
// make now (made) with the price each row had before (prior).
struct Adjustments {
    bool reverse = false;   // the un-audit direction
    bool takenBack = false; // the opposite posting left records to delete
    QMap<Key, Fixed> undone;
    QMap<Key, Fixed> made, prior;
};

// Moves: the document's lines read, its rows locked, each move applied and the rows written.
const LineTable& lineTable(const char* procedure, const QString& table);
int direction(const QVariant& sllx);
Key keyOf(const QString& store, const QString& matno);
// A statement's text made once per key and engine and kept for every thread: the same text stays
// prepared on each connection.
QString madeOnce(const QString& key, const std::function<QString()>& make);
void addLine(QMap<Key, Move>& out, const LineTable& table, const Key& key, Fixed hsnum, Fixed amount, qint64 ord,
             const std::optional<Fixed>& taken);
// A stock row read as num, price, alMoney, ord from column first.
Row rowOf(const db::Rows& q, int first);
Row rowOf(const db::Stepped& q, int first);
// Rows (store, matno) as one bound list, for db::rowListTable(..., 2).
QVariant keyList(const QList<Key>& keys);
// Statement text that matches a store column and a goods column with the keys, its values bound
// under `name`: `join` follows the tables, `where` is a condition (either may be empty). A
// posting's keys are each of its warehouses with each of its goods: SQLite is handed the two
// lists and looks the rows up by both, rather than taking every pair's text apart.
struct KeysMatch {
    QString join, where;
};
KeysMatch keysMatch(const QList<Key>& keys, const QString& storeColumn, const QString& matnoColumn, const QString& name,
                    db::Params& params);
QString orTrue(const QString& where);
// The stock rows of these keys as they stand, read per warehouse (absent: no row).
QMap<Key, Row> rowsOf(const Runner& run, const QList<Key>& keys);
QString lockedRowsSql(const LineTable& table, bool twoStores = false);
void lockRows(const Runner& run, const LineTable& table, const QString& lsh, const QStringList& stores,
              QMap<Key, Row>& rows);
QMap<Key, Move> readLinesLocked(const Runner& run, const LineTable& table, const QString& lsh, const QString& store,
                                QMap<Key, Row>& rows, int sign, Adjustments& adj, LockedAlong* along = nullptr);
QMap<Key, Move> readLinesJoined(const Runner& run, const LineTable& table, const QString& lsh, const QString& store,
                                QMap<Key, Row>& rows);
// A map keyed like a posting's moves walked beside them: from r, the first entry not before k
// (k's own where the map holds it). Each row is found by a step or two, not a look-up.
template <class It>
It seekRow(It r, It end, const Key& k)
{
    while (r != end && r.key() < k) ++r;
    return r;
}
// The entry of k, made where missing: one after the last is taken behind it without a look-up,
// so entries that come in their order cost a step each.
template <class T>
T& entryOf(QMap<Key, T>& map, const Key& k)
{
    return map.isEmpty() || map.lastKey() < k ? *map.insert(map.cend(), k, T{}) : map[k];
}
// One move on one row: the posting rule (StockMoves.cpp). given: a transfer in-move's worth.
// False when an out-move finds too little, unless mayOwe: history posted again (from a month
// that closed owing pieces) takes what it took and leaves the row below nothing.
bool moveRow(Row& r, const Move& m, Fixed given, Fixed& adjusted, bool mayOwe = false);
// The un-audit: the document's moves out and every later audited move on its rows posted again.
// along: locked and judged just before the document's rows; refused, 0 and nothing written.
int unpost(const Runner& run, const LineTable& t, const QString& lsh, const QString& store, const QString& storeR,
           db::Writes* held, LockedAlong* along = nullptr);
// The writes go through w: on the server they are sent together once the caller sends w.
void writeRows(db::Writes& w, const QList<std::pair<Key, Row>>& rows);
int post(db::Writes& w, const QMap<Key, Move>& moves, QMap<Key, Row> rows, Adjustments& adj,
         const std::function<void(const QMap<Key, Row>&)>& beforeWrite = {});
void writeLineAmounts(db::Writes& w, const LineTable& table, const QList<QPair<qint64, Fixed>>& amounts);
// Refuses a line amount its column does not hold, naming it.
void checkLineAmounts(const QList<QPair<qint64, Fixed>>& amounts);
void shareOver(const QList<Move::Line>& lines, Fixed amount, Fixed total, QList<QPair<qint64, Fixed>>& out);
void recordMoved(db::Writes& w, const LineTable& table, const QMap<Key, Move>& moves, const QMap<Key, Row>& rows);
QMap<Key, Move> signedMoves(QMap<Key, Move> moves, int sign);

// Costs: what a move is worth, what a row is worth after it, the price an emptied row keeps.
// A figure no stock column holds (what it is, its exact text), thrown where it arises and named
// with its row by refuseFigure(): the posting is refused aloud, never wrapped.
struct FigureBeyond {
    QString what, figure;
};
// Ten-thousandths held in 128 bits as exact decimal text with `places` places (they divide it).
QString exactText(__int128 raw, int places);
// a + b exactly, or FigureBeyond naming the sum.
Fixed checkedSum(Fixed a, Fixed b, const char* what);
[[noreturn]] void refuseFigure(const Key& k, const FigureBeyond& f);
// Refuses a figure of the row that its column does not hold or the engine does not keep exactly.
void checkFigure(const Key& k, const char* what, Fixed f, int places);
void checkRow(const Key& k, const Row& r);
Fixed cents(Fixed f);
// amount × part / total in cents, each step to four places as Fixed rounds it, without the
// product passing what 64 bits hold.
Fixed shareOf(Fixed amount, Fixed part, Fixed total);
Fixed costOf(Fixed qty, Fixed price);
Fixed settle(Row& r, bool stored = false);
// settle(), a figure beyond its column refused with the row it arose in.
Fixed settle(const Key& k, Row& r, bool stored = false);
bool unsettled(const Row& r);

// Adjustments: the stock value adjustments a posting makes, takes back and files.
void takeBack(QMap<Key, Row>& rows, const Adjustments& adj);
void loadTakenBack(const Runner& run, const LineTable& t, const QString& lsh, int sign, Adjustments& adj);
// Where the records a posting takes back are: the FROM of Mat_KCTZdt d and Mat_KCTZmt m, the
// document, its line table and the opposite direction given as SQL (placeholders).
QString takenBackFrom(const QString& lsh, const QString& table, const QString& direction);
// One record read: taken into adj as loadTakenBack takes it.
void takeBackRecord(Adjustments& adj, const QString& store, const QString& matno, Fixed amount, Fixed price,
                    const QString& flag, const QString& unlsh);
// The order of audits: an audit takes the next number on its header (auditno) once all its rows
// are locked (made ones too), so that of two documents moving a row the later audit holds the
// larger number. An un-audit leaves it until the next audit takes a new one.
QString nextAuditNo();
void stampAudit(db::Writes& w, const LineTable& t, const QString& lsh);
QString freeNumber(const Runner& run, const QString& lsh, const LineTable& t, const QString& store, int sllx);
void recordAdjustments(const Runner& run, const LineTable& t, const QString& lsh, int sign, const Adjustments& adj);
// Headers of stock value adjustments left without lines go.
void dropEmptyHeads(const Runner& run, const QStringList& heads);

} // namespace proc::posting
