#pragma once
#include "families/goodsdoc/Document.h"
#include "core/OperLog.h"
#include "db/procedures/Numbering.h"
#include "db/procedures/Stock.h"
#include "platform/db/LockWait.h"
#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>
#include <optional>
#include <stdexcept>
#include <type_traits>

// A document type as data, and the life cycle over it: save, audit, un-audit, delete,
// save-and-audit and load. A member declares its tables, its columns and its postings once;
// the engine writes every statement of the cycle from them.
//
// Doc is the member's document value (lsh, lines, removedOrds); Head is what its audit and
// un-audit read of the stored header (Doc itself where the member reads the whole).
namespace goodsdoc {

// One column of a document table as a save writes it.
struct Column {
    QString name;                   // as the table names it
    QString param;                  // bound as :param
    QString sql;                    // or a fixed SQL value in place of a parameter
    bool insertOnly = false;        // written by the first save only (maker, flags, mark)
};

// Columns bound as parameters, from (column, parameter) pairs.
QList<Column> columns(std::initializer_list<std::pair<const char*, const char*>> pairs);
// A column only the first save writes, with a fixed SQL value.
Column once(const QString& column, const QString& sql);
// What the first save stamps on a header and no later save changes: its maker (:man, :manna),
// when it was made (the server's clock), not printed, held, and each further state named at '0'.
QList<Column> madeColumns(const QStringList& states = {QStringLiteral("mark"), QStringLiteral("state"),
                                                       QStringLiteral("tflag"), QStringLiteral("tmark")});

// What keeps an audited period or day from changing.
enum class LockKind {
    None,
    MonthLock,                      // the warehouse's month-end carry-over (Mat_jzmt)
    SiteDayFreeze                   // the site's day carry-over (basecounter_jzday)
};
struct Lock {
    LockKind kind = LockKind::None;
    QString column;                 // the header column naming the warehouse or the site
    QStringList also;               // further header columns of warehouses the document moves
    QString refusedAudit, refusedUnAudit;   // the member's own words for a locked day; empty: the family's
};

// The stock the audit moves through a stock procedure, and the un-audit moves back.
struct StockPosting {
    QString procedure;              // empty: the document moves no stock; a gift stock procedure too
    QString storeColumn;            // the header column naming the warehouse (a gift document: its site)
    QString inStoreColumn;          // a transfer: the warehouse the goods enter on the audit
    int auditSign = -1;             // -1 out of the warehouse on the audit, 1 in
    QString shortOnAudit;
    QString shortOnUnAudit;
};

template <class Doc, class Head = Doc>
struct DocType {
    using Line = std::decay_t<decltype(std::declval<Doc>().lines.front())>;

    QString caption;                // the log rows' form name
    QString headTable, lineTable;
    QString mark;                   // the header's mark; empty where the table holds one kind
    QString numberKey;              // Get_Code key of a new number
    QList<Column> head;             // the header as a save writes it
    QList<Column> lines;            // a line as a save writes it
    QStringList headRead;           // what readHead reads, in its order
    QStringList flagColumns = {QStringLiteral("flag")};    // '1' audited, '0' held
    Lock lock;
    StockPosting stock;
    bool auditorRequired = false;   // an audit without an auditor's code and name is refused
    // The desks' bills stand on the day of their audit; back-office documents keep the date
    // they were saved with, and their lock is read for that stored date.
    bool auditRedates = true;
    QString notAudited = QStringLiteral("该单据未审核,不能反审核");
    bool unAuditLogged = true;      // the un-audit writes its "反审核" log row
    // The header keeps its maker and day (man, man_na, mandate, flag, orderdate): the engine writes
    // the log rows under the caption with the maker, his day of making and the document's day (a
    // saved edit: the day as saved), and keeps the time and flag the first save's insert filled
    // in. A logRow, editLog or afterInsert the member gives stays its own.
    bool madeHeader = false;
    // A line of count 0 moves nothing and is refused at the save, unless 0 is what was counted:
    // then a line whose count was never given is refused in the same words.
    bool zeroIsACount = false;

    // The member's part.
    std::function<std::optional<Problem>(const Doc&)> check;
    std::function<db::Params(const Doc&)> headParams;
    std::function<db::Params(const QString& lsh, const Line&)> lineParams;
    std::function<bool(const Line&)> isLine;                  // a line that is stored
    std::function<Head(const db::Rows&)> readHead;           // the columns of headRead, first in the row
    std::function<db::Stmt(const QString& oper, const QString& form, const QString& lsh, const Head&)> logRow;
    // The "修改" log row of a saved edit; stored() reads the header as stored.
    std::function<db::Stmt(const Doc& saved, const QString& form, const std::function<Head()>& stored)> editLog;
    // After the first save's header insert: what the server filled in.
    std::function<void(Doc& saved, const std::function<Head()>& stored)> afterInsert;
    // The member's postings inside the audit transaction (card, ledgers) and their reversal:
    // empty when done, else why the audit or un-audit is refused.
    std::function<QString(const Desk&, const QString& lsh, const Head&, const Auditor&)> post;
    std::function<QString(const Desk&, const QString& lsh, const Head&)> unpost;
    std::function<Line(const QSqlRecord&)> lineOf;         // a stored line, for load
};

// The statements of a type, built once per type.
struct Statements {
    QString headInsert, headUpdate, lineInsert, lineUpdate;
    QString headInsertRead;         // the insert handing back what readHead reads
    QString claim, release, state, readHead;
    QString byAttempt;              // whether a header holds an attempt's key
    QString deleteLines, deleteHead, deleteLine, loadLines;
    // Whether the claim and the release hand back the header (first, readHead's columns).
    bool claimReadsHead = true, releaseReadsHead = true;
};
struct StatementsOf {
    QString headTable, lineTable, mark;
    QList<Column> head, lines;
    QStringList headRead, flagColumns;
    Lock lock;
    QString storeColumn, inStoreColumn;
    bool auditRedates = true;
    bool postsStock = false;
    // A header is read back by the claim or the release only for what needs it: a hook that
    // posts or takes back, the un-audit's log row.
    bool claimReadsHead = true, releaseReadsHead = true;
};
Statements statementsOf(const StatementsOf& t);

QString lockRefusal(LockKind kind, bool unAudit);

template <class Doc, class Head = Doc>
class Engine {
public:
    using Type = DocType<Doc, Head>;
    using Line = typename Type::Line;

    explicit Engine(const Type& type)
        : t(withMade(type)), s(statementsOf(StatementsOf{.headTable = type.headTable,
                                               .lineTable = type.lineTable,
                                               .mark = type.mark,
                                               .head = type.head,
                                               .lines = type.lines,
                                               .headRead = type.headRead,
                                               .flagColumns = type.flagColumns,
                                               .lock = type.lock,
                                               .storeColumn = type.stock.storeColumn,
                                               .inStoreColumn = type.stock.inStoreColumn,
                                               .auditRedates = type.auditRedates,
                                               .postsStock = !type.stock.procedure.isEmpty(),
                                               .claimReadsHead = bool(type.post),
                                               .releaseReadsHead = bool(type.unpost) || type.unAuditLogged}))
    {}

    const Type& type() const { return t; }

    // Writes the document: without a number it draws one under the type's key in the
    // document's transaction and inserts; with a number it updates the held document with its
    // "修改" log row. On success doc.lsh holds the number, new lines their ord and removedOrds
    // is empty, so saving again updates the same document. A deadlock or serialization failure
    // runs the whole again. The header stores the attempt's key: an answer lost at the commit
    // is settled by asking for it (db::once); a desk keeps its attempt for the next try.
    Result save(Doc& doc, const QString& form) const
    {
        db::Attempt passing(false);
        return save(doc, form, passing);
    }
    Result save(Doc& doc, const QString& form, db::Attempt& attempt) const
    {
        using Done = std::pair<Doc, Result>;
        const auto write = [&](Done& r) {
            r.second = db::retryConflicts([&] {
                r.first = doc;
                return saveOnce(r.first, form, attempt.key());
            });
        };
        // Inside a caller's transaction its owner answers for the commit.
        if (db::inTransaction()) {
            Done r;
            write(r);
            doc = r.first;
            return r.second;
        }
        if (doc.lsh.trimmed().isEmpty()) proc::reserveDocCodes(t.numberKey, t.headTable);
        const Done r = db::once<Done>(attempt, write, [&] { return keyStored(attempt.key()); });
        doc = r.first;
        return r.second;
    }

    // The audit and the un-audit store their attempt's key with the header too: an answer lost
    // at the commit is settled by asking for it.
    Result audit(const QString& lsh, const Auditor& a) const
    {
        return onceOnShared([&](const QString& key) { return auditOn(Desk(), lsh.trimmed(), a, key); });
    }
    Result audit(QSqlDatabase connection, const QString& lsh, const Auditor& a) const
    {
        const QString key = db::Attempt(false).key();
        return db::retryConflicts([&] { return auditOn(Desk(connection), lsh.trimmed(), a, key); });
    }

    // The settlement road: save and audit in one transaction (see saveThenAudit).
    SavedAndAudited saveAndAudit(Doc& doc, const QString& form, const Auditor& a) const
    {
        db::Attempt passing(false);
        return saveAndAudit(doc, form, a, passing);
    }
    SavedAndAudited saveAndAudit(Doc& doc, const QString& form, const Auditor& a, db::Attempt& attempt) const
    {
        if (doc.lsh.trimmed().isEmpty()) proc::reserveDocCodes(t.numberKey, t.headTable);
        return saveThenAudit(
            doc, attempt, [&](Doc& d) { return saveOnce(d, form, attempt.key()); },
            [&](const QString& lsh) { return auditOn(Desk::joiningOwner(), lsh.trimmed(), a, attempt.key()); },
            [&] { return keyStored(attempt.key()); });
    }

    // Whether a header holds that attempt's key (asked after an answer was lost).
    bool keyStored(const QString& key) const { return db::exists(s.byAttempt, {{"once", key}}); }

    // The reverse of the audit, with its "反审核" log row.
    Result unAudit(const QString& lsh, const QString& form) const
    {
        return onceOnShared([&](const QString& key) { return unAuditOn(Desk(), lsh.trimmed(), form, key); });
    }
    Result unAudit(QSqlDatabase connection, const QString& lsh, const QString& form) const
    {
        const QString key = db::Attempt(false).key();
        return db::retryConflicts([&] { return unAuditOn(Desk(connection), lsh.trimmed(), form, key); });
    }

    // Deletes a held document and its lines with the "删除" log row.
    Result remove(const QString& lsh, const QString& form) const
    {
        return db::retryConflicts([&] { return removeOnce(lsh.trimmed(), form); });
    }

    // The stored document, read through the type's header columns, with its lines in entry
    // order; nullopt when there is none. For members whose audit reads the whole header.
    std::optional<Doc> load(const QString& lsh) const
        requires std::is_same_v<Doc, Head>
    {
        const Desk d;
        db::Rows q = d.exec(s.readHead, {{"lsh", lsh.trimmed()}});
        if (!q.next()) return std::nullopt;
        Doc doc = t.readHead(q);
        q.finish();
        if (!t.lineTable.isEmpty()) doc.lines = loadLines(lsh);
        return doc;
    }

    // The stored lines of a number, in entry order.
    QList<Line> loadLines(const QString& lsh) const
    {
        QList<Line> lines;
        for (const QSqlRecord& r : db::records(s.loadLines, {{"lsh", lsh.trimmed()}})) {
            if (lines.size() % 256 == 255) db::workTick();
            lines << t.lineOf(r);
        }
        return lines;
    }

    State state(const Desk& d, const QString& lsh) const
    {
        db::Rows q = d.exec(s.state, {{"lsh", lsh}});
        State st;
        st.found = q.next();
        if (st.found) st.flag = db::text(q.value(0));
        // A kept statement left stepped would hold SQLite's snapshot.
        q.finish();
        return st;
    }

    Head readHead(const Desk& d, const QString& lsh) const
    {
        db::Rows q = d.exec(s.readHead, {{"lsh", lsh}});
        if (!q.next()) throw db::DbError(db::DbError::RowGone, "该单据不存在");
        const Head h = t.readHead(q);
        q.finish();
        return h;
    }

private:
    // An action on the shared connection that stores its key with the header, run once.
    template <class F>
    Result onceOnShared(F action) const
    {
        db::Attempt passing(false);
        const auto write = [&](Result& r) { r = db::retryConflicts([&] { return action(passing.key()); }); };
        if (db::inTransaction()) {
            Result r;
            write(r);
            return r;
        }
        return db::once<Result>(passing, write, [&] { return keyStored(passing.key()); });
    }

    // Fills doc before the commit: the caller hands a copy and keeps it once committed.
    Result saveOnce(Doc& doc, const QString& form, const QString& attemptKey) const
    {
        if (const auto p = t.check(doc)) return refused(p->message);
        if (const Result zero = zeroCountRefused(doc.lines); !zero.ok()) return zero;
        const bool fresh = doc.lsh.trimmed().isEmpty();
        QString lsh = doc.lsh;
        // The number is drawn in the document's transaction: a document not written gives it back.
        db::Transaction tx;
        const QString why = saveRefusal(lsh, t.numberKey, t.headTable, [&] { return state(Desk(), lsh); });
        if (!why.isEmpty()) return refused(why);

        Doc saved = doc;
        saved.lsh = lsh;
        db::Params head = t.headParams(saved);
        head.insert(QStringLiteral("once"), attemptKey);
        if (fresh) {
            // What the server filled in comes back with the insert, without reading the row again.
            std::optional<Head> inserted;
            const auto insert = [&] {
                if (!t.afterInsert) {
                    db::kept(s.headInsert).exec(head).finish();
                    return;
                }
                db::Rows q = db::kept(s.headInsertRead).exec(head);
                if (q.next()) inserted = t.readHead(q);
                q.finish();
            };
            if (const QString taken = insertNewHeader(insert); !taken.isEmpty()) {
                proc::dropDocCode(t.numberKey, lsh);
                return refused(taken);
            }
            if (t.afterInsert)
                t.afterInsert(saved, [&] { return inserted ? *inserted : readHead(Desk(), lsh); });
        } else {
            // The held header first: audited or deleted by another desk since the check, nothing of
            // this save stays; claimed, no audit can read the lines until this save is done.
            if (const QString gone = updateHeldHeader(s.headUpdate, head, [&] { return state(Desk(), lsh); });
                !gone.isEmpty())
                return refused(gone);
            for (qint64 ord : saved.removedOrds) db::execute(s.deleteLine, {{"ord", ord}, {"lsh", lsh}});
            Desk().run(t.editLog(saved, form, [&] { return readHead(Desk(), lsh); }));
        }
        QList<Line> kept;
        // The new lines go in together, after the changed ones: one round trip for many lines.
        QList<db::Params> newLines;
        QList<qsizetype> newAt;
        for (Line l : saved.lines) {
            if (t.isLine(l)) {
                db::Params p = t.lineParams(lsh, l);
                if (l.ord > 0) {
                    p.insert("ord", l.ord);
                    db::kept(s.lineUpdate).exec(p).finish();
                } else {
                    newAt << kept.size();
                    newLines << std::move(p);
                }
                kept << l;
            } else if (l.ord > 0) {
                db::execute(s.deleteLine, {{"ord", l.ord}, {"lsh", lsh}});
            } else {
                kept << l;
            }
        }
        const QList<qint64> ords = db::insertKeyedAll(s.lineInsert, QStringLiteral("ord"), newLines);
        for (qsizetype i = 0; i < newAt.size(); ++i) kept[newAt[i]].ord = ords[i];
        saved.lines = kept;
        saved.removedOrds.clear();
        doc = saved;
        tx.commit();
        return {};
    }

    // The first stored line whose count is 0, named by its line number as the window shows it.
    Result zeroCountRefused(const QList<Line>& lines) const
    {
        if constexpr (requires(const Line& l) { l.num.isZero(); }) {
            // Where 0 is a count, a line is refused only while its count was never given.
            const auto uncounted = [&](const Line& l) {
                if constexpr (requires { l.countAwaited; })
                    if (t.zeroIsACount) return l.countAwaited;
                return !t.zeroIsACount && l.num.isZero();
            };
            for (qsizetype i = 0; i < lines.size(); ++i)
                if (t.isLine(lines[i]) && uncounted(lines[i]))
                    return Result{.outcome = Outcome::Refused,
                                  .message = "第" + QString::number(i + 1) + "行数量为0,不能保存!",
                                  .row = int(i),
                                  .field = QStringLiteral("num")};
        }
        return {};
    }

    Result auditOn(const Desk& d, const QString& lsh, const Auditor& a, const QString& attemptKey) const
    {
        if (lsh.isEmpty()) return refused({});
        if (t.auditorRequired && (a.code.trimmed().isEmpty() || a.name.trimmed().isEmpty())) return refused({});
        return d.inTransaction([&]() -> Result {
            // Only from held: a desk that lost the race finds no held row and changes nothing.
            // The claimed row stays locked to the end of the transaction; it hands back the
            // header, the warehouse and whether the lock holds on the audit day, the day the
            // document now stands on.
            const bool timed = a.at.isValid();
            const QVariant day = timed ? QVariant(db::dateText(a.at.date())) : QVariant();
            db::Params p{{"cm", a.code.trimmed()},
                         {"cmna", a.name.trimmed()},
                         {"cd", timed ? QVariant(db::dateTimeText(a.at)) : QVariant()},
                         {"lsh", lsh},
                         {"once", attemptKey}};
            if (t.auditRedates) p.insert("od", day);
            if (t.auditRedates && t.lock.kind != LockKind::None) p.insert("day", day);
            db::Rows q = d.exec(s.claim, p);
            if (!q.next()) {
                q.finish();
                return refused(state(d, lsh).found ? "该单据已经审核,无需再次审核" : "该单据不存在,不能审核");
            }
            const Head h = s.claimReadsHead ? t.readHead(q) : Head{};
            const int n = s.claimReadsHead ? int(t.headRead.size()) : 0;
            const QString store = db::text(q.value(n)), inStore = db::text(q.value(n + 1));
            const bool closed = q.value(n + 2).toInt() > 0;
            Auditor stamped = a;
            if (!timed) stamped.at = db::toDateTime(q.value(n + 3));
            q.finish();
            if (closed) return refused(t.lock.refusedAudit.isEmpty() ? lockRefusal(t.lock.kind, false) : t.lock.refusedAudit);
            // The ledger rows the posting writes are held and go with the stock's writes and the
            // COMMIT: a refusal of either drops them with the rest.
            db::Writes held(d.on());
            proc::LockedAlong along;
            const Desk dh = d.holding(held).lockingAlong(along);
            if (t.post)
                if (const QString why = t.post(dh, lsh, h, stamped); !why.isEmpty()) {
                    held.discard();
                    return refused(why);
                }
            if (const Result r = posted(dh, lsh, store, inStore, t.stock.auditSign, t.stock.shortOnAudit); !r.ok()) {
                held.discard();
                return r;
            }
            held.withCommit();
            return {};
        });
    }

    Result unAuditOn(const Desk& d, const QString& lsh, const QString& form, const QString& attemptKey) const
    {
        if (lsh.isEmpty()) return refused({});
        return d.inTransaction([&]() -> Result {
            // Released only from audited, before anything moves: a desk that lost the race finds
            // no audited row. The lock is read from the stored header, on the day the document
            // stands on, over every warehouse it moves.
            db::Rows q = d.exec(s.release, {{"lsh", lsh}, {"once", attemptKey}});
            if (!q.next()) {
                q.finish();
                return refused(state(d, lsh).found ? t.notAudited : QStringLiteral("该单据不存在,不能反审核"));
            }
            const Head before = s.releaseReadsHead ? t.readHead(q) : Head{};
            const int n = s.releaseReadsHead ? int(t.headRead.size()) : 0;
            const QString store = db::text(q.value(n)), inStore = db::text(q.value(n + 1));
            const bool closed = q.value(n + 2).toInt() > 0;
            q.finish();
            if (closed)
                return refused(t.lock.refusedUnAudit.isEmpty() ? lockRefusal(t.lock.kind, true) : t.lock.refusedUnAudit);
            // As the audit: what the taking back writes goes with the stock's writes and the COMMIT.
            db::Writes held(d.on());
            proc::LockedAlong along;
            const Desk dh = d.holding(held).lockingAlong(along);
            if (t.unpost)
                if (const QString why = t.unpost(dh, lsh, before); !why.isEmpty()) {
                    held.discard();
                    return refused(why);
                }
            if (const Result r = posted(dh, lsh, store, inStore, -t.stock.auditSign, t.stock.shortOnUnAudit); !r.ok()) {
                held.discard();
                return r;
            }
            if (t.unAuditLogged) {
                const db::Stmt log = t.logRow("反审核", form, lsh, before);
                dh.later(log.sql, log.params);
            }
            held.withCommit();
            return {};
        });
    }

    // The stock moved (sign: the direction) and the row along judged, on the locked rows: done, or
    // why not.
    Result posted(const Desk& d, const QString& lsh, const QString& store, const QString& inStore, int sign,
                  const QString& shortMessage) const
    {
        if (!t.stock.procedure.isEmpty()) {
            proc::takeUnAuditRefusal();
            const int moved = d.stock(t.stock.procedure, t.lineTable, lsh, store, sign, inStore);
            if (moved == 0) return refused(d.judgeAlong());
            if (moved != 1) {
                // An un-audit's goods, warehouse, later document and counts, where the posting told them.
                const QString why = proc::takeUnAuditRefusal();
                return Result{.outcome = Outcome::StockShort, .message = why.isEmpty() ? shortMessage : why};
            }
        }
        if (const QString why = d.judgeAlong(); !why.isEmpty()) return refused(why);
        return {};
    }

    Result removeOnce(const QString& lsh, const QString& form) const
    {
        if (lsh.isEmpty()) return refused({});
        const Desk d;
        const State st = state(d, lsh);
        if (!st.found) return refused("该单据不存在,不能删除");
        if (st.flag == QLatin1String("1")) return refused("该单据已经审核,不能删除");
        // Another desk may delete it between the look and the read.
        std::optional<Head> h;
        try {
            h = readHead(d, lsh);
        } catch (const db::DbError& e) {
            if (e.kind() != db::DbError::RowGone) throw;
            return refused("该单据不存在,不能删除");
        }
        QList<db::Stmt> statements{t.logRow("删除", form, lsh, *h)};
        if (!t.lineTable.isEmpty()) statements << db::Stmt{.sql = s.deleteLines, .params = {{"lsh", lsh}}};
        if (!t.stock.procedure.isEmpty()) statements << proc::adjustmentsOnDelete(t.lineTable, lsh);
        statements << db::Stmt{.sql = s.deleteHead, .params = {{"lsh", lsh}}};
        if (const QString gone = deleteHeld(statements, [&] { return state(d, lsh); });
            !gone.isEmpty())
            return refused(gone);
        return {};
    }

    static Type withMade(Type type)
    {
        if (!type.madeHeader) return type;
        if constexpr (std::is_same_v<Doc, Head>
                      && requires(Doc& d) { d.man; d.manName; d.mandate.date(); d.flag; d.orderdate; d.lsh; }) {
            const QString caption = type.caption;
            const auto row = [caption](const QString& oper, const QString& lsh, const Doc& stored, const QDate& shown) {
                return operlog::document(oper, caption, lsh, stored.man, db::dateText(stored.mandate.date()),
                                         db::dateText(shown), stored.manName);
            };
            if (!type.logRow)
                type.logRow = [row](const QString& oper, const QString&, const QString& lsh, const Doc& h) {
                    return row(oper, lsh, h, h.orderdate);
                };
            if (!type.editLog)
                type.editLog = [row](const Doc& d, const QString&, const std::function<Doc()>& stored) {
                    return row(QStringLiteral("修改"), d.lsh, stored(), d.orderdate);
                };
            if (!type.afterInsert)
                type.afterInsert = [](Doc& d, const std::function<Doc()>& stored) {
                    const Doc made = stored();
                    d.mandate = made.mandate;
                    d.flag = made.flag;
                };
            return type;
        } else {
            throw std::logic_error("a made header needs its maker, day and flag in the document");
        }
    }

    Type t;
    Statements s;
};

}
