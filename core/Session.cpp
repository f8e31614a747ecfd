#include "core/Session.h"
#include "core/WindowHost.h"

namespace core {
namespace {

QString defaultSwitchStr()
{
    // "1" except at positions 8, 12 to 15 and 17
    QString s(17, '1');
    for (int pos : {8, 12, 13, 14, 15, 17}) s[pos - 1] = '0';
    return s;
}

Session makeStart()
{
    Session s;
    s.SwitchStr = defaultSwitchStr();
    s.ServerTime = QDateTime(QDate(2011, 11, 11), QTime(0, 0));
    return s;
}

}

Session& session()
{
    static Session s = makeStart();
    return s;
}

void resetSession()
{
    WindowHost* host = session().host;
    session() = makeStart();
    session().host = host;
}

WindowHost* host() { return session().host; }

void setOperator(const TCurrUser& user)
{
    session().CurrUser = user;
    session().LoginUser = user;
}

}
