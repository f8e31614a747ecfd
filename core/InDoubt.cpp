#include "core/InDoubt.h"
#include "core/Session.h"
#include "platform/db/DataDat.h"
#include "platform/db/Fixed.h"
#include "platform/db/NoLink.h"
#include "platform/db/PlainIni.h"
#include "platform/ui/Msg.h"
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUuid>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core::doubt {

namespace {
const QString kBox = QStringLiteral("提示框");

// When a bill found saved was settled at the desk, as the desk's own note of it says (empty: an
// entry of an earlier version). The server may have stored it much later: its COMMIT can wait in
// the line for as long as the server keeps the session, and no column holds that moment.
QString settledAt(const QString& time)
{
    return time.isEmpty() ? QString() : QStringLiteral("（它在 %1 结算。）").arg(time);
}

// The earlier attempt was saved; the document on screen (the same sale or not) was not written.
// settled: when the earlier one was settled (empty: not said).
void saySavedBefore(const QString& number, bool sameSale, const QString& settled = QString())
{
    ui::message(number + QStringLiteral(" 已经按上一次的内容保存。") +
                    (sameSale ? QStringLiteral("它与当前单据的内容相同，当前单据没有保存：确实是又一笔同样的销售，请再保存一次。")
                              : QStringLiteral("当前单据与它不同，没有保存：它是新的一笔，请核对后再保存。")) +
                    settledAt(settled),
                kBox, ui::Icon::Warning);
}

// The earlier bill, found saved, was another sale than the one on screen: the one on screen
// goes ahead. settled: when the earlier one was settled.
void sayEarlierSaved(const QString& number, const QString& settled)
{
    ui::message(QStringLiteral("上一张单据 ") + number + QStringLiteral(" 已经保存。") + settledAt(settled), kBox,
                ui::Icon::Info);
}

// The amount of a bill's content ("code×quantity … = amount").
QString amountOf(const QString& content)
{
    const qsizetype at = content.lastIndexOf(QStringLiteral(" = "));
    return at < 0 ? QString() : content.mid(at + 3).trimmed();
}

// A bill kept in doubt, in the cashier's words: its number (a new bill has none until it is
// stored), amount and the time it was settled, after head (which bill it is to the cashier).
QString described(const DoubtedBill& b, const QString& head = QStringLiteral("上一张单据"))
{
    QStringList facts;
    if (b.number.trimmed().isEmpty()) facts << QStringLiteral("还没有单号");
    if (!amountOf(b.content).isEmpty()) facts << QStringLiteral("金额 ") + amountOf(b.content);
    if (!b.time.isEmpty()) facts << b.time + QStringLiteral(" 结算");
    return head + (b.number.trimmed().isEmpty() ? QString() : ' ' + b.number.trimmed()) +
           (facts.isEmpty() ? QString() : "（" + facts.join("，") + "）");
}

// The money taken for a bill the server never stored, kept for the day's takings of its site
// (once per attempt, whoever learns it first).
void keepUnbilled(const QString& desk, const DoubtedBill& b)
{
    bool ok = false;
    const Fixed amount = Fixed::fromString(amountOf(b.content), &ok);
    const QDateTime settled = QDateTime::fromString(b.time, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const TCurrUser& who = session().CurrUser;
    db::execute("INSERT INTO pos_nobill(AttemptKey, lsh, desk, counterno, orderdate, amount, content, settled, man, man_na) "
                "SELECT :k, :n, :d, :c, :o, :a, :t, :s, :m, :mn "
                "WHERE NOT EXISTS (SELECT 1 FROM pos_nobill WHERE AttemptKey = :k2)",
                {{"k", b.key}, {"n", b.number}, {"d", desk}, {"c", b.site}, {"o", db::dateText(settled.isValid() ? settled.date() : session().ServerTime.date())},
                 {"a", db::bindFixed(ok ? amount : Fixed())}, {"t", b.content.section(QStringLiteral(" = "), 0, 0)},
                 {"s", b.time}, {"m", who.Emp_Code}, {"mn", who.Emp_Name}, {"k2", b.key}});
}

// The earlier bill's transaction may still be open on a connection the server has not ended
// (a desk killed with its COMMIT on the way): the true cause, and when to try again.
db::DbError stillWriting()
{
    return db::DbError(db::DbError::OutcomeUnknown,
                       QStringLiteral("上一张单据还在由本收银机的一个旧连接写入，数据库服务器还没有结束这个连接"
                                      "（最多%1秒）。当前单据没有保存：请%1秒后再保存，会先查明上一张，"
                                      "已经保存的不会再保存第二次。")
                               .arg(db::settings().idleTimeout) +
                           db::notElsewhere());
}

// One bill written down in the file: by its attempt's key, with its desk, the program folder
// that tried it and the database it was tried on (its own name for itself, and the address it
// was reached by).
struct Entry {
    QString desk, till, identity, address;
    DoubtedBill bill;
};

// Written by this program folder (till: its id, tillId()): an entry a copied folder brought
// along is another till's. An entry of an earlier version carries no folder.
bool mine(const Entry& e, const QString& till) { return e.till.isEmpty() || e.till == till; }
bool mine(const Entry& e) { return mine(e, tillId()); }

// Tried from this folder on the database the program is connected to now. An entry of an
// earlier version carries only the address.
// The database named as the connection names it (identity) and by its address: given, where the
// entries are looked at by the worker that writes the file.
bool ours(const Entry& e, const QString& till, const QString& identity, const QString& address)
{
    if (!mine(e, till)) return false;
    return e.identity.isEmpty() ? e.address == address : e.identity == identity;
}
bool ours(const Entry& e, const QString& till) { return ours(e, till, db::identity(), db::address()); }
bool ours(const Entry& e) { return ours(e, tillId()); }

// A file that holds neither of its slots whole reads as no entries here; the writer refuses it,
// so that whatever it held is never written over (journalRefusal says so at the start).
QList<Entry> entriesOf(const ini::PlainIni& file)
{
    QList<Entry> out;
    for (const QString& name : file.read("Desks", "List").split(',', Qt::SkipEmptyParts)) {
        Entry e{.desk = file.read(name, "Desk"), .till = file.read(name, "Till"), .identity = file.read(name, "Identity"),
                .address = file.read(name, "Database"),
                .bill = {.key = file.read(name, "Key"), .number = file.read(name, "Number"),
                         .content = file.read(name, "Content"), .time = file.read(name, "Time"),
                         .site = file.read(name, "Site"), .paid = file.read(name, "Paid") != QLatin1String("0")}};
        // An earlier version named the section after the desk.
        if (e.desk.isEmpty()) e.desk = name;
        if (!e.bill.key.isEmpty()) out << e;
    }
    return out;
}
QList<Entry> readFile() { return entriesOf(ini::PlainIni(journalFile())); }

// The file of bills in doubt is written in place, in two slots, one flush a write: a kill or
// power cut leaves the note before it or the new one whole, never a torn or empty one. A file an
// earlier version wrote (or a test planted) as plain text is read as it is and made anew in
// slots at its first write. Behind: the note ahead of a bill, written and flushed while its
// statements go out (noteOnDisk()); Later: the crossing-out of a bill known saved, written while
// the desk goes on and not flushed (only where losing it is harmless: the next start finds the
// bill saved).
enum class Flush { Now, Behind, Later };
QByteArray textOf(const QList<Entry>& all)
{
    const auto line = [](const QString& key, QString value) { return key + '=' + value.replace('\n', ' ') + '\n'; };
    QStringList names;
    for (const Entry& e : all) names << e.bill.key;
    QString text = "[Desks]\n" + line("List", names.join(','));
    for (const Entry& e : all) {
        text += '[' + e.bill.key + "]\n" + line("Desk", e.desk) + line("Till", e.till) + line("Identity", e.identity) +
                line("Database", e.address) + line("Key", e.bill.key) + line("Number", e.bill.number) +
                line("Content", e.bill.content) + line("Time", e.bill.time) + line("Site", e.bill.site) +
                line("Paid", e.bill.paid ? "1" : "0");
    }
    return text.toUtf8();
}

// The note made from what the file holds when it is written (nothing made: left as it is).
bool put(const nolink::Rewrite& made, Flush flush)
{
    if (flush == Flush::Behind || flush == Flush::Later)
        return nolink::writeSlotBehind(journalFile(), made, 0600, flush == Flush::Behind);
    QString why;
    const bool written = nolink::writeSlot(journalFile(), made, &why, 0600);
    if (written) return true;
    qWarning("%s", qPrintable(why));
    return false;
}

bool writeFile(const QList<Entry>& all, Flush flush = Flush::Now)
{
    const QByteArray text = textOf(all);
    return put([text](const nolink::SlotRead&) { return text; }, flush);
}

// The entries as the file holds them when it is written, changed by edit: the file is read once
// for both. edit false: nothing changed, the file is left as it is. Edit keeps what it needs: it
// may run on the worker that writes the file.
bool rewriteFile(std::function<bool(QList<Entry>&)> edit, Flush flush)
{
    const QString file = journalFile();
    return put([file, edit = std::move(edit)](const nolink::SlotRead& now) -> std::optional<QByteArray> {
        QList<Entry> all = entriesOf(ini::PlainIni(file, now.data));
        if (!edit(all)) return std::nullopt;
        return textOf(all);
    }, flush);
}

// The note written Behind reached the disk; false as for a note that could not be written.
bool noteOnDisk()
{
    QString why;
    if (nolink::flushBehind(&why)) return true;
    qWarning("%s", qPrintable(why));
    return false;
}

// The desk's bill kept in the session and written down (keepDoubted), its flush as given.
bool keep(const QString& desk, const DoubtedBill& given, Flush flush);

// The running program's bills in doubt on the database it is connected to, by desk; the keys of
// other databases' entries asked for in this run and not found here; the file and database
// they were read for (empty: not read yet).
struct Held {
    QMap<QString, DoubtedBill> bills;
    QSet<QString> notHere;
    QString of;
};
Held& held()
{
    static Held h;
    return h;
}

QMap<QString, DoubtedBill>& kept()
{
    Held& h = held();
    // Read again when the program folder or the database changed under the program.
    const QString of = journalFile() + '|' + db::identity() + '|' + db::address();
    if (h.of != of) {
        h = Held{.of = of};
        for (const Entry& e : readFile())
            if (ours(e)) h.bills.insert(e.desk, e.bill);
    }
    return h.bills;
}
}

QString journalFile() { return QFileInfo(datadat::filePath()).absolutePath() + QStringLiteral("/indoubt.ini"); }

QString tillFile() { return QFileInfo(datadat::filePath()).absolutePath() + QStringLiteral("/till.id"); }

QString tillId()
{
    static QString id, madeFor;
    const QString dir = QFileInfo(datadat::filePath()).absolutePath();
    struct stat st {};
    const QString inode = ::stat(QFile::encodeName(dir).constData(), &st) == 0
                              ? QString::number(qulonglong(st.st_dev)) + ':' + QString::number(qulonglong(st.st_ino))
                              : QString();
    // A folder already met in this run is known by its inode: its path (a few system calls, at
    // every note of a bill) is looked at only for a folder new to the run.
    if (!inode.isEmpty() && madeFor.startsWith(dir + '|' + inode + '|')) return id;
    const QString path = QFileInfo(dir).canonicalFilePath();
    if (madeFor == dir + '|' + inode + '|' + path) return id;
    madeFor = dir + '|' + inode + '|' + path;
    const ini::PlainIni file(tillFile());
    id = file.read("Till", "Id").trimmed();
    // Made for this folder: where it stands, or moved whole (the same folder by its inode). A
    // copy stands elsewhere in a folder of its own.
    const bool here = !id.isEmpty() && (file.read("Till", "Folder") == path || (!inode.isEmpty() && file.read("Till", "Inode") == inode));
    if (here) return id;
    id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString text = "[Till]\nId=" + id + "\nFolder=" + path + "\nInode=" + inode + '\n';
    QString why;
    if (!nolink::replace(tillFile(), text.toUtf8(), &why, true, 0600)) qWarning("%s", qPrintable(why));
    return id;
}

bool journalWritable()
{
    tillId();
    return writeFile(readFile());
}

QString journalRefusal()
{
    if (nolink::readSlots(journalFile()).state == nolink::SlotRead::Torn) return nolink::tornRefused(journalFile());
    return nolink::refusal(journalFile());
}

db::AttemptLog deskLog(const QString& desk, std::function<QString()> number, std::function<QString()> content,
                       std::function<QString()> site, std::function<bool()> paid)
{
    return {.ahead = [=](const QString& key) {
                return keep(desk,
                            DoubtedBill{.key = key, .number = number(), .content = content(), .site = site(), .paid = !paid || paid()},
                            Flush::Behind);
            },
            .durable = noteOnDisk,
            .known = [=](bool saved) { forgetDoubted(desk, saved); },
            .where = journalFile()};
}

Asked ask(const db::Attempt& a, const NumberOf& numberOf)
{
    Asked out;
    out.learned = db::learn(a.key(), [&] {
        out.number = numberOf(a.key()).trimmed();
        return !out.number.isEmpty();
    });
    return out;
}

Leaving beforeDropping(db::Attempt& a, const NumberOf& numberOf, const std::function<bool()>& notSaved)
{
    Leaving l;
    l.asked = ask(a, numberOf);
    switch (l.asked.learned) {
    case db::Learned::Done:
        a.renew();
        ui::message(l.asked.number + QStringLiteral(" 已经保存"), kBox, ui::Icon::Info);
        l.go = true;
        break;
    case db::Learned::NotDone:
        a.renew();
        l.go = notSaved ? notSaved()
                        : ui::message(QStringLiteral("当前单据没有保存（连接断开时没有完成）,确定放弃吗？"), QStringLiteral("询问框"),
                                      ui::Icon::Question, ui::Buttons::YesNo) == ui::Answer::Yes;
        break;
    case db::Learned::Unknown:
        if (!a.written()) {
            // Held by this program alone: dropped, it could never be asked for again.
            ui::message(QStringLiteral("与数据库的连接还没有恢复，无法确认当前单据是否已经保存。文件 %1 无法写入，"
                                       "放弃后就无法查明：请等连接恢复后按F2再试一次，或按F5、Esc先查明。")
                                .arg(a.log().where) +
                            db::notElsewhere(),
                        kBox, ui::Icon::Warning);
            break;
        }
        l.go = ui::message(QStringLiteral("与数据库的连接还没有恢复，无法确认当前单据是否已经保存。确定放弃吗？\n"
                                          "放弃后，下一次保存会先查明它是否已经保存，已经保存的不会再保存第二次。") +
                               db::notElsewhere(),
                           QStringLiteral("询问框"), ui::Icon::Question, ui::Buttons::YesNo) == ui::Answer::Yes;
        break;
    }
    return l;
}

bool beforeWritingAnother(db::Attempt& a, const NumberOf& numberOf)
{
    const Asked asked = ask(a, numberOf);
    switch (asked.learned) {
    case db::Learned::Done:
        a.renew();
        saySavedBefore(asked.number, false);
        return false;
    case db::Learned::NotDone: a.renew(); return true;
    case db::Learned::Unknown: break;
    }
    throw db::outcomeUnknown(a);
}

std::optional<DoubtedBill> doubted(const QString& desk)
{
    const QMap<QString, DoubtedBill>& all = kept();
    const auto it = all.constFind(desk);
    if (it == all.cend()) return std::nullopt;
    return *it;
}

namespace {
bool keep(const QString& desk, const DoubtedBill& given, Flush flush)
{
    DoubtedBill bill = given;
    QMap<QString, DoubtedBill>& held = kept();
    // The time it was settled: kept from its first writing.
    if (bill.time.isEmpty()) {
        const auto was = held.constFind(desk);
        bill.time = was != held.cend() && was->key == bill.key && !was->time.isEmpty()
                        ? was->time
                        : QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    held.insert(desk, bill);
    // Only this desk's entry on this database changes: another database's stays as it was.
    const Entry entry{.desk = desk, .till = tillId(), .identity = db::identity(), .address = db::address(), .bill = bill};
    return rewriteFile([entry](QList<Entry>& all) {
        all.removeIf([&](const Entry& e) { return e.desk == entry.desk && ours(e, entry.till, entry.identity, entry.address); });
        all << entry;
        return true;
    }, flush);
}
}

bool keepDoubted(const QString& desk, const DoubtedBill& bill) { return keep(desk, bill, Flush::Now); }

void forgetDoubted(const QString& desk, bool saved)
{
    kept().remove(desk);
    rewriteFile([desk, till = tillId(), identity = db::identity(), address = db::address()](QList<Entry>& all) {
        return all.removeIf([&](const Entry& e) { return e.desk == desk && ours(e, till, identity, address); }) > 0;
    }, saved ? Flush::Later : Flush::Now);
}

void resetHeld() { held() = Held{}; }

void askOtherTills()
{
    QList<Entry> all = readFile();
    const auto here = [](const Entry& e) {
        return e.identity.isEmpty() ? e.address == db::address() : e.identity == db::identity();
    };
    QSet<QString> ownDesks;
    for (const Entry& e : all)
        if (ours(e)) ownDesks.insert(e.desk);
    QStringList named;
    for (const Entry& e : all)
        if (!mine(e) && here(e)) named << described(e.bill);
    if (named.isEmpty()) return;
    const bool taken =
        ui::message(QStringLiteral("文件 %1 中有另一台收银机（或从别处恢复之前的本收银机）记下的、还不清楚是否已经保存的单据：\n")
                            .arg(journalFile()) +
                        named.join('\n') +
                        QStringLiteral("\n本程序文件夹是从那台收银机恢复或搬来的吗？是：它们是本收银机的单据，下一张单据保存前会先查明；"
                                       "否（本收银机是从另一台复制来的）：这里不再记它们，原来那台收银机仍然记着。"),
                    QStringLiteral("询问框"), ui::Icon::Question, ui::Buttons::YesNo) == ui::Answer::Yes;
    QList<Entry> kept;
    for (Entry e : all) {
        if (!mine(e) && here(e)) {
            if (!taken) continue;
            // A desk of this till already in doubt keeps its own (one bill in doubt per desk);
            // the other is asked about again at the next start.
            if (!ownDesks.contains(e.desk)) {
                e.till = tillId();
                ownDesks.insert(e.desk);
            }
        }
        kept << e;
    }
    writeFile(kept);
    resetHeld();
}

namespace {
// A bill of the desk written down before its outcome was known, found saved under number, from
// whichever database's entry: its note crossed out (this database's entry with the desk's kept
// bill, another's by its key alone), and said. Another sale on screen goes ahead (true); the same
// sale again is saved only once the cashier says it is a second one.
bool foundSaved(const QString& desk, const DoubtedBill& bill, const QString& number, const QString& content)
{
    if (const std::optional<DoubtedBill> here = doubted(desk); here && here->key == bill.key) {
        forgetDoubted(desk);
    } else {
        rewriteFile([key = bill.key](QList<Entry>& all) {
            return all.removeIf([&](const Entry& x) { return x.bill.key == key; }) > 0;
        }, Flush::Now);
    }
    if (bill.content != content) {
        sayEarlierSaved(number, bill.time);
        return true;
    }
    saySavedBefore(number, true, bill.time);
    return false;
}
}

bool beforeNextBill(const QString& desk, const QString& content)
{
    if (const std::optional<DoubtedBill> bill = doubted(desk)) {
        QString number;
        bool busy = false;
        const db::Learned learned = db::learn(
            bill->key,
            [&] {
                number = numberIn(desk, bill->key).trimmed();
                return !number.isEmpty();
            },
            &busy);
        switch (learned) {
        case db::Learned::NotDone:
            foundUnsaved(desk, *bill, bill->content == content ? OnScreen::SameGoods : OnScreen::Another);
            break;
        case db::Learned::Done: return foundSaved(desk, *bill, number, content);
        case db::Learned::Unknown:
            if (busy) throw stillWriting();
            throw db::DbError(db::DbError::OutcomeUnknown,
                              QStringLiteral("与数据库的连接已断开，无法确认上一张单据是否已经保存，当前单据没有保存。"
                                             "请等连接恢复后再保存：会先查明上一张，已经保存的不会再保存第二次。") +
                                  db::notElsewhere());
        }
    }
    // Written down on another database, or on this one under another name: asked once a run,
    // and never dropped unless found here.
    for (const Entry& e : readFile()) {
        if (e.desk != desk || !mine(e) || ours(e) || held().notHere.contains(e.bill.key)) continue;
        try {
            db::waitForAttempt(e.bill.key);
        } catch (const db::DbError& err) {
            // Still held open here: asked again at the next bill.
            if (err.kind() == db::DbError::Busy) continue;
            throw;
        }
        const QString number = numberIn(desk, e.bill.key).trimmed();
        if (number.isEmpty()) {
            held().notHere.insert(e.bill.key);
            continue;
        }
        return foundSaved(desk, e.bill, number, content);
    }
    return true;
}

bool foundUnsaved(const QString& desk, const DoubtedBill& b, OnScreen screen)
{
    const QString what = QStringLiteral("内容：") + b.content.section(QStringLiteral(" = "), 0, 0) + QStringLiteral("。");
    const QString money = b.paid ? QStringLiteral("收到的钱没有单据。") : QString();
    const QString keptWords = b.paid ? QStringLiteral("这笔钱记入日结账的“未开单收款”，交班时请核对。") : QString();
    const auto asked = [](const QString& question) {
        return ui::message(question, QStringLiteral("询问框"), ui::Icon::Question, ui::Buttons::YesNo) == ui::Answer::Yes;
    };
    bool asThatSale = false;
    switch (screen) {
    case OnScreen::AsTried:
        asThatSale = asked(described(b, QStringLiteral("当前单据")) + QStringLiteral("没有保存（连接断开时没有完成），") + money +
                           QStringLiteral("现在按原来的内容重新保存吗？\n是：重新保存；否：放弃它") +
                           (b.paid ? QStringLiteral("，") + keptWords : QStringLiteral("。")));
        break;
    case OnScreen::SameGoods:
        // Two customers may buy the same: only the cashier knows whether this is that sale.
        if (!b.paid) {
            ui::message(described(b) + QStringLiteral("没有保存。") + what + QStringLiteral("当前单据与它的内容相同，现在保存。"),
                        kBox, ui::Icon::Warning);
            asThatSale = true;
            break;
        }
        asThatSale = asked(described(b) + QStringLiteral("没有保存，") + money + what +
                           QStringLiteral("当前单据与它的内容相同：是同一位顾客的这笔销售重新录入吗？\n"
                                          "是：当前单据就是它，保存后这笔钱有了单据；否：当前单据是另一位顾客的，"
                                          "上一笔收到的钱记入日结账的“未开单收款”，交班时请核对。"));
        break;
    case OnScreen::Another:
        ui::message(described(b) + QStringLiteral("没有保存，") + money + what + keptWords + QStringLiteral("当前单据照常保存。"), kBox,
                    ui::Icon::Warning);
        break;
    }
    // Kept where the day's takings show it before the desk's own note of it goes.
    if (!asThatSale && b.paid) keepUnbilled(desk, b);
    forgetDoubted(desk);
    return asThatSale;
}

namespace {
// The till's move of card money in doubt: its note, and the move found saved before the write
// that asked for it, said after that write unless it is the same move typed again.
struct FoundMove {
    QString number, content, time;
};
std::optional<FoundMove>& foundMove()
{
    static std::optional<FoundMove> f;
    return f;
}

// The document of the ledger rows an attempt wrote (its kind where it names none); empty: none.
QString movedUnder(const QString& key)
{
    return db::text(db::scalar("SELECT coalesce(nullif(lsh, ''), kind) FROM Vip_CardLedger WHERE AttemptKey = :k "
                               "ORDER BY ord LIMIT 1",
                               {{"k", key}}))
        .trimmed();
}

const QString kMoveHead = QStringLiteral("上一次的会员卡收付");

void askEarlierMove(const QString& own)
{
    foundMove().reset();
    const std::optional<DoubtedBill> move = doubted(kMoneyNote);
    if (!move || move->key == own) return;
    QString number;
    bool busy = false;
    switch (db::learn(
        move->key,
        [&] {
            number = movedUnder(move->key);
            return !number.isEmpty();
        },
        &busy)) {
    case db::Learned::Done:
        forgetDoubted(kMoneyNote, true);
        foundMove() = FoundMove{.number = number, .content = move->content, .time = move->time};
        return;
    case db::Learned::NotDone:
        forgetDoubted(kMoneyNote);
        ui::message(described(*move, kMoveHead) + QStringLiteral("没有完成（连接断开时没有完成），卡上的储值和积分没有变。内容：") +
                        move->content.section(QStringLiteral(" = "), 0, 0) + QStringLiteral("。"),
                    kBox, ui::Icon::Warning);
        return;
    case db::Learned::Unknown: break;
    }
    if (busy) throw stillWriting();
    throw db::DbError(db::DbError::OutcomeUnknown,
                      QStringLiteral("与数据库的连接已断开，无法确认上一次的会员卡收付是否已经完成，本次操作没有做。"
                                     "请等连接恢复后再做：会先查明上一次，已经完成的不会再做第二次。") +
                          db::notElsewhere());
}

// The same move as the one just found saved: refused once, so that it is stored again only
// when the clerk does it again.
void beforeMoving(const QString& what)
{
    if (!foundMove() || foundMove()->content != what) return;
    const FoundMove f = *std::exchange(foundMove(), std::nullopt);
    throw db::DbError(db::DbError::Other,
                      f.number + QStringLiteral(" 已经按上一次的内容保存。它与这一次的会员卡收付相同，这一次没有保存："
                                                "确实是又一笔同样的收付，请再做一次。") +
                          settledAt(f.time));
}

void sayFoundMove()
{
    if (!foundMove()) return;
    const FoundMove f = *std::exchange(foundMove(), std::nullopt);
    ui::message(kMoveHead + ' ' + f.number + QStringLiteral(" 已经保存。") + settledAt(f.time), kBox, ui::Icon::Info);
}

// Every write of the program that moves card money is noted so, whatever window makes it.
const bool g_moneyNoted = [] {
    db::setMoneyNotes({.log =
                           [](const QString& number, const QString& what) {
                               return deskLog(
                                   kMoneyNote, [number] { return number; }, [what] { return what; },
                                   [] { return QString(); }, [] { return false; });
                           },
                       .before = askEarlierMove,
                       .moving = beforeMoving,
                       .after = sayFoundMove});
    return true;
}();
}

QString lockedWords(const QString& how) { return QStringLiteral("当前单据是否已经保存还不清楚：") + how; }

void sayLocked(const QString& how) { ui::message(lockedWords(how), kBox, ui::Icon::Warning); }

QString numberIn(const QString& table, const QString& key)
{
    return db::text(db::scalar("SELECT lsh FROM " + table + " WHERE AttemptKey = :k", {{"k", key}}));
}

}
