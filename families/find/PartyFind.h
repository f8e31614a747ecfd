#pragma once
#include "core/SqlFragment.h"
#include <QDate>
#include <QString>

// What the party find dialogs ask for, and the condition they hand back over the party view
// (alias a). Every value is bound; an empty criterion adds nothing.
namespace partyfind {

struct Criteria {
    QString tel;            // equal
    QString area;           // 面积(m2), equal
    QString manager;        // Buyer, equal
    QString code;           // 助记码, equal
    QString counterNo;      // anywhere in the code
    QString counterName;    // anywhere in the name
    QString lb;             // equal
    int stype = 0;          // 性质: 0 any, 1 自营店 … 4 代理商
    int supply = 0;         // 供货渠道: 0 any, 1 总公司 (flag '0'), 2 办事处 (flag '1')
    QString qdNo;           // 管理渠道, equal
    QString quyu;           // equal
    QString level;          // equal
    QDate clFrom, clTo;     // 成立日期; null: no limit
    QString address;        // from the start
    QString remark;         // anywhere
    int stopped = 0;        // 是否停用: 0 any, 1 可用, 2 停用
    int dayItem = 0;        // 每日项目: 0 any, 1 否, 2 是
    QString setMealNo;      // applies only when setMealName is filled
    QString setMealName;
    QString psDays;         // delivery day numbers "2, 4"; applies only when psDate is filled
    QString psDate;
};

// The clauses in the dialogs' order, joined with "and"; text values trimmed.
SqlFragment where(const Criteria& c);

// The day numbers of "2, 4" (1 星期日 … 7 星期六); anything else is left out.
QList<int> dayNumbers(const QString& text);

// The names shown beside the code boxes; empty when the code names nothing.
// Office: an office party (stype '3'); Store: a warehouse.
enum class Name { Area, PartyType, Level, SetMeal, Office, Store };
QString lookupName(Name kind, const QString& code);

// The levels of the level drop-down: lev, levname, by lev.
QList<QPair<QString, QString>> levels();

}
