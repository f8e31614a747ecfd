#include "core/InDoubt.h"
#include "platform/ui/Msg.h"

namespace core::doubt {

namespace {
const QString kBox = QStringLiteral("提示框");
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
        ui::message(asked.number + QStringLiteral(" 已经按上一次的内容保存。当前单据与它不同，没有保存：它是新的一笔，"
                                                   "请核对后再保存。"),
                    kBox, ui::Icon::Warning);
        return false;
    case db::Learned::NotDone: a.renew(); return true;
    case db::Learned::Unknown: break;
    }
    throw db::outcomeUnknown(a);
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
