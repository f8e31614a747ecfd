#pragma once
#include "platform/db/Db.h"
#include <QDate>
#include <QString>

// The change-log query of the parties ("会员维护日志") without a screen.
namespace customerlog {

// The boxes of the window as they are; empty texts and invalid dates set no limit.
struct Criteria {
    QString operatorCode;       // applies only when operatorName (its looked-up name) is filled
    QString operatorName;
    QDate changedFrom, changedTo;   // 操作日期, whole days
    QDate expiresFrom;          // 到期日期: the end date on or after
    QString counterNo;
    QStringList areas;          // the codes picked
    QStringList types;
    QString tel;                // anywhere in the number
    QString setMealNo;          // applies only when setMealName is filled
    QString setMealName;
    QString psDays;             // day numbers "2, 4"; applies only when psDate is filled
    QString psDate;
    QString address;            // anywhere
    int stopped = 0;            // 是否停用: 0 any, 1 可用, 2 停用
};

// Every log row that matches, grouped by party code, the newest change of each party first;
// the names of area, type and level by left joins, so rows of deleted codes stay.
db::Stmt statement(const Criteria& c);

// The names shown beside the boxes; empty when the code names nothing.
QString partyName(const QString& code);
QString setMealName(const QString& code);

}
