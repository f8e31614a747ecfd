#include "core/InDoubt.h"
#include "platform/db/DataDat.h"
#include "platform/db/NoLink.h"
#include "platform/db/PlainIni.h"
#include "platform/ui/Msg.h"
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

// The earlier attempt was saved; the document on screen (the same sale or not) was not written.
void saySavedBefore(const QString& number, bool sameSale)
{
    ui::message(number + QStringLiteral(" 已经按上一次的内容保存。") +
                    (sameSale ? QStringLiteral("它与当前单据的内容相同，当前单据没有保存：确实是又一笔同样的销售，请再保存一次。")
                              : QStringLiteral("当前单据与它不同，没有保存：它是新的一笔，请核对后再保存。")),
                kBox, ui::Icon::Warning);
}

// The earlier bill, found saved, was another sale than the one on screen: the one on screen
// goes ahead.
void sayEarlierSaved(const QString& number)
{
    ui::message(QStringLiteral("上一张单据 ") + number + QStringLiteral(" 已经保存。"), kBox, ui::Icon::Info);
}

// One bill written down in the file: by its attempt's key, with its desk, the program folder
// that tried it and the database it was tried on (its own name for itself, and the address it
// was reached by).
struct Entry {
    QString desk, till, identity, address;
    DoubtedBill bill;
};

// Written by this program folder: an entry a copied folder brought along is another till's.
// An entry of an earlier version carries no folder.
bool mine(const Entry& e) { return e.till.isEmpty() || e.till == tillId(); }

// Tried from this folder on the database the program is connected to now. An entry of an
// earlier version carries only the address.
bool ours(const Entry& e)
{
    if (!mine(e)) return false;
    return e.identity.isEmpty() ? e.address == db::address() : e.identity == db::identity();
}

QList<Entry> readFile()
{
    const ini::PlainIni file(journalFile());
    QList<Entry> out;
    for (const QString& name : file.read("Desks", "List").split(',', Qt::SkipEmptyParts)) {
        Entry e{.desk = file.read(name, "Desk"), .till = file.read(name, "Till"), .identity = file.read(name, "Identity"),
                .address = file.read(name, "Database"),
                .bill = {.key = file.read(name, "Key"), .number = file.read(name, "Number"),
                         .content = file.read(name, "Content")}};
        // An earlier version named the section after the desk.
        if (e.desk.isEmpty()) e.desk = name;
        if (!e.bill.key.isEmpty()) out << e;
    }
    return out;
}

// Every file of bills in doubt is written here, whole: the new text goes to a file beside it,
// is flushed to the disk and only then takes the old one's name, so that a power cut leaves
// the old file or the new one, never an empty one. durable: the folder is flushed too, so that
// the replacement itself outlives a power cut (before a bill goes out); a crossing out that a
// power cut undoes is only asked for once more.
bool writeWhole(const QString& path, const QByteArray& bytes, bool durable)
{
    QString why;
    if (nolink::replace(path, bytes, &why, durable, 0600)) return true;
    qWarning("%s", qPrintable(why));
    return false;
}

// durable: before a bill goes out, flushed to the disk; else a crossing out.
bool writeFile(const QList<Entry>& all, bool durable = true)
{
    const auto line = [](const QString& key, QString value) { return key + '=' + value.replace('\n', ' ') + '\n'; };
    QStringList names;
    for (const Entry& e : all) names << e.bill.key;
    QString text = "[Desks]\n" + line("List", names.join(','));
    for (const Entry& e : all) {
        text += '[' + e.bill.key + "]\n" + line("Desk", e.desk) + line("Till", e.till) + line("Identity", e.identity) +
                line("Database", e.address) + line("Key", e.bill.key) + line("Number", e.bill.number) +
                line("Content", e.bill.content);
    }
    return writeWhole(journalFile(), text.toUtf8(), durable);
}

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
    if (!writeWhole(tillFile(), text.toUtf8(), true)) qWarning("cannot write %s", qPrintable(tillFile()));
    return id;
}

bool journalWritable()
{
    tillId();
    return writeFile(readFile());
}

db::AttemptLog deskLog(const QString& desk, std::function<QString()> number, std::function<QString()> content)
{
    return {.ahead = [=](const QString& key) {
                return keepDoubted(desk, DoubtedBill{.key = key, .number = number(), .content = content()});
            },
            .known = [=] { forgetDoubted(desk); },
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

Leaving beforeDropping(db::Attempt& a, const NumberOf& numberOf)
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
        l.go = ui::message(QStringLiteral("当前单据没有保存（连接断开时没有完成）,确定放弃吗？"), QStringLiteral("询问框"),
                           ui::Icon::Question, ui::Buttons::YesNo) == ui::Answer::Yes;
        break;
    case db::Learned::Unknown:
        if (!a.written()) {
            // Held by this program alone: dropped, it could never be asked for again.
            ui::message(QStringLiteral("与数据库的连接还没有恢复，无法确认当前单据是否已经保存。文件 %1 无法写入，"
                                       "放弃后就无法查明：请等连接恢复后按F2再试一次，或按F5、Esc先查明。")
                            .arg(a.log().where),
                        kBox, ui::Icon::Warning);
            break;
        }
        l.go = ui::message(QStringLiteral("与数据库的连接还没有恢复，无法确认当前单据是否已经保存。确定放弃吗？\n"
                                          "放弃后，下一次保存会先查明它是否已经保存，已经保存的不会再保存第二次。"),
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

bool keepDoubted(const QString& desk, const DoubtedBill& bill)
{
    kept().insert(desk, bill);
    // Only this desk's entry on this database changes: another database's stays as it was.
    QList<Entry> all = readFile();
    all.removeIf([&](const Entry& e) { return e.desk == desk && ours(e); });
    all << Entry{.desk = desk, .till = tillId(), .identity = db::identity(), .address = db::address(), .bill = bill};
    return writeFile(all);
}

void forgetDoubted(const QString& desk)
{
    kept().remove(desk);
    QList<Entry> all = readFile();
    if (all.removeIf([&](const Entry& e) { return e.desk == desk && ours(e); }) > 0) writeFile(all, false);
}

void resetHeld() { held() = Held{}; }

bool beforeNextBill(const QString& desk, const QString& content)
{
    if (const std::optional<DoubtedBill> bill = doubted(desk)) {
        QString number;
        const db::Learned learned = db::learn(bill->key, [&] {
            number = numberIn(desk, bill->key).trimmed();
            return !number.isEmpty();
        });
        switch (learned) {
        case db::Learned::NotDone: forgetDoubted(desk); break;
        case db::Learned::Done:
            forgetDoubted(desk);
            // Another sale: the earlier one stands and this one goes ahead. The same sale again
            // is saved only once the cashier says it is a second one.
            if (bill->content != content) {
                sayEarlierSaved(number);
                return true;
            }
            saySavedBefore(number, true);
            return false;
        case db::Learned::Unknown:
            throw db::DbError(db::DbError::OutcomeUnknown,
                              QStringLiteral("与数据库的连接已断开，无法确认上一张单据是否已经保存，当前单据没有保存。"
                                             "请等连接恢复后再保存：会先查明上一张，已经保存的不会再保存第二次。"));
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
        QList<Entry> all = readFile();
        all.removeIf([&](const Entry& x) { return x.bill.key == e.bill.key; });
        writeFile(all, false);
        if (e.bill.content != content) {
            sayEarlierSaved(number);
            return true;
        }
        saySavedBefore(number, true);
        return false;
    }
    return true;
}

void sayLocked(const QString& how)
{
    ui::message(QStringLiteral("当前单据是否已经保存还不清楚：") + how, kBox, ui::Icon::Warning);
}

QString numberIn(const QString& table, const QString& key)
{
    return db::text(db::scalar("SELECT lsh FROM " + table + " WHERE AttemptKey = :k", {{"k", key}}));
}

}
