#include "platform/db/Once.h"
#include <QThread>
#include <QUuid>

namespace db {

Attempt::Attempt(bool kept) : m_kept(kept) { renew(); }

void Attempt::doubt(std::any what)
{
    m_inDoubt = m_kept;
    m_what = std::move(what);
}

void Attempt::renew()
{
    m_key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_inDoubt = false;
    m_what.reset();
}

Learned learn(const std::function<bool()>& found)
{
    // A restarting server or a short break in the line is back within seconds.
    for (const int pause : {0, 500, 1500, 3000}) {
        if (pause > 0) QThread::msleep(pause);
        if (!reconnectAfterLoss()) continue;
        try {
            return found() ? Learned::Done : Learned::NotDone;
        } catch (const DbError&) {
        }
    }
    return Learned::Unknown;
}

DbError outcomeUnknown(const Attempt& a)
{
    if (a.kept())
        return DbError(DbError::OutcomeUnknown,
                       QStringLiteral("与数据库的连接已断开，无法确认本次操作是否已经完成。请不要改动，"
                                      "等连接恢复后再做一次：会先查明这一次是否已经完成，已经完成的不会再做第二次。"));
    return DbError(DbError::OutcomeUnknown,
                   QStringLiteral("与数据库的连接已断开，无法确认本次操作是否已经完成。请等连接恢复后先查看"
                                  "是否已经保存，再决定是否重做。"));
}

} // namespace db
