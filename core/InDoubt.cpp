#include "core/InDoubt.h"
#include "platform/db/DataDat.h"
#include "platform/db/PlainIni.h"
#include "platform/ui/Msg.h"
#include <QFileInfo>

namespace core::doubt {

namespace {
const QString kBox = QStringLiteral("提示框");

// Beside data.dat: the bills in doubt belong to the connection it names.
QString doubtFile() { return QFileInfo(datadat::filePath()).absolutePath() + QStringLiteral("/indoubt.ini"); }

QString databaseNamed()
{
    const db::ConnSettings& s = db::settings();
    return s.driver + "://" + s.host + ":" + QString::number(s.port) + "/" + s.database;
}

// The earlier attempt was saved; the document on screen (the same sale or not) was not written.
void saySavedBefore(const QString& number, bool sameSale)
{
    ui::message(number + QStringLiteral(" 已经按上一次的内容保存。") +
                    (sameSale ? QStringLiteral("它与当前单据的内容相同，当前单据没有保存：确实是又一笔同样的销售，请再保存一次。")
                              : QStringLiteral("当前单据与它不同，没有保存：它是新的一笔，请核对后再保存。")),
                kBox, ui::Icon::Warning);
}

// The running program's bills in doubt by desk, and the file and database they were read for
// (empty: not read yet).
struct Held {
    QMap<QString, DoubtedBill> bills;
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
    const QString of = doubtFile() + '|' + databaseNamed();
    if (h.of != of) {
        h.of = of;
        h.bills.clear();
        const ini::PlainIni file(doubtFile());
        for (const QString& desk : file.read("Desks", "List").split(',', Qt::SkipEmptyParts)) {
            if (file.read(desk, "Database") != databaseNamed()) continue;
            const DoubtedBill b{.key = file.read(desk, "Key"), .number = file.read(desk, "Number"),
                                .content = file.read(desk, "Content")};
            if (!b.key.isEmpty()) h.bills.insert(desk, b);
        }
    }
    return h.bills;
}

void writeKept()
{
    ini::PlainIni file(doubtFile());
    for (const QString& desk : file.read("Desks", "List").split(',', Qt::SkipEmptyParts)) file.eraseSection(desk);
    const QMap<QString, DoubtedBill>& all = held().bills;
    file.write("Desks", "List", QStringList(all.keys()).join(','));
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        file.write(it.key(), "Database", databaseNamed());
        file.write(it.key(), "Key", it->key);
        file.write(it.key(), "Number", it->number);
        file.write(it.key(), "Content", it->content);
    }
    file.save();
}
}

Asked ask(const db::Attempt& a, const NumberOf& numberOf)
{
    Asked out;
    out.learned = db::learn([&] {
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

void keepDoubted(const QString& desk, const DoubtedBill& bill)
{
    kept().insert(desk, bill);
    writeKept();
}

void forgetDoubted(const QString& desk)
{
    if (kept().remove(desk) > 0) writeKept();
}

void resetHeld() { held() = Held{}; }

bool beforeNextBill(const QString& desk, const QString& content)
{
    const std::optional<DoubtedBill> bill = doubted(desk);
    if (!bill) return true;
    QString number;
    const db::Learned learned = db::learn([&] {
        number = numberIn(desk, bill->key).trimmed();
        return !number.isEmpty();
    });
    switch (learned) {
    case db::Learned::NotDone: forgetDoubted(desk); return true;
    case db::Learned::Done:
        forgetDoubted(desk);
        saySavedBefore(number, bill->content == content);
        return false;
    case db::Learned::Unknown: break;
    }
    throw db::DbError(db::DbError::OutcomeUnknown,
                      QStringLiteral("与数据库的连接已断开，无法确认上一张单据是否已经保存，当前单据没有保存。"
                                     "请等连接恢复后再保存：会先查明上一张，已经保存的不会再保存第二次。"));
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
