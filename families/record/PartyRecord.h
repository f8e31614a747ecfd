#pragma once
#include "core/Record.h"
#include "platform/db/Db.h"
#include "platform/db/Fixed.h"
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QSqlRecord>
#include <QStringList>
#include <optional>

// What the party record windows (members, settlement customers, and the sites, on-account
// customers and daily items after them) share without widgets: the statements of a save and a
// delete, the lists, the look-ups and the arithmetic of the child tables.
namespace partyrecord {

// The child tables around a party, in the order a save writes them.
enum class Child { SetMeal, Days, Contacts, PauseRequests, Items };

// A member of the family, written with designated initialisers. What a member leaves out keeps
// the defaults below, which are those of the party table.
struct PartyDesc {
    QString caption;                        // also the window name of the log rows
    QString table = QStringLiteral("BaseCounter");
    QString logTable = QStringLiteral("baseCounterLog");
    QString view = QStringLiteral("v_baseCounter");
    QString stype;                          // the kind the window lists and writes
    QString codeStart;                      // the first code of the kind
    QString findDialog;                     // window class of "查找"
    QString logWindow;                      // window class of "日志"; empty: no button
    QList<Child> childPages;                // the child pages shown; the others are only carried
    bool datesRequired = false;             // 起始日期 and 截止日期 must be given; an add proposes them
    bool settlementField = false;           // the member's 结算客户 (Fkno, FkName): checked and written
    bool dayItemField = false;              // 每日项目 writes mark on every save
    bool supplyChannel = false;             // 供货渠道 (qd_no, a warehouse): required, written, listed
    bool soleTypeAndLevel = false;          // an add takes the type and the level when each has one row
    bool withChildren = true;               // the child tables are loaded, saved and deleted with the party
    QStringList keptOnEdit;                 // columns an edit leaves as stored (the window never shows them)
    QString listWhere;                      // more of the list's condition (alias a), fixed per member
    bool cardless = false;                  // no card: the list stays, the member shows its own page
    QStringList hiddenListFields;           // list columns that are there but not shown
    QString addressLabel = QStringLiteral("联系地址：");
    QStringList hiddenCard;                 // card fields (by column) that are there but not shown
    struct Entry {
        QString objectName, text, windowClass;
    };
    QList<Entry> maintenance;               // the entries of "维护"
    // The deletion check: bRet "1" when the party is in use.
    void (*inUse)(const QString& code, QString& bRet) = nullptr;
    // More statements of a save, run after the child rows (the site's item prices).
    QList<db::Stmt> (*afterSave)(const QString& code) = nullptr;
};

// The card's values by column name (CounterNo ... FkName), as typed.
using Card = QMap<QString, QString>;

// The columns of the party row that the card holds, in the order of the INSERT.
const QStringList& cardColumns();
// The columns the change log copies (every column but ord).
const QStringList& logColumns();

// One line of a child grid: its stored key (null for a new line), its cells by column and,
// behind numeric cells, the values they show (stored or computed), which count instead of the
// text; a cell typed by hand has only its text.
struct Line {
    QVariant ord;
    QMap<QString, QString> cells;
    QMap<QString, Fixed> values;
    QString cell(const QString& column) const { return cells.value(column).trimmed(); }
    Fixed number(const QString& column) const;  // empty or not a number is 0
};

// One weekday of the delivery grid, psDay 1 (星期日) to 7 (星期六).
struct Day {
    QVariant ord;
    int psDay = 1;
    bool ticked = false;
    QString remark;
};

// The columns of a child table after ord and counterno, and its key column: a line without it
// is not stored.
QStringList childColumns(Child c);
QString childTable(Child c);
QString childKey(Child c);

// The names of the days, 星期日 first.
const QStringList& dayNames();
// CollectDeliveryDays: the names of the ticked days joined by ",".
QString deliveryDaysText(const QList<Day>& days);
// The days a delivery text names (星期一 or 周一 ...), for a party stored without weekday rows.
QSet<int> daysOfText(const QString& text);
// Seven unticked days without keys; those of ticked checked.
QList<Day> emptyDays(const QSet<int>& ticked = {});

// Set-meal arithmetic. Amounts are kept to the cent; a price or a quantity is never divided
// by a zero discount or quantity.
Fixed cellNumber(const QString& text);      // empty or not a number is 0
Fixed convertedQuantity(Fixed num, Fixed hsl);
Fixed lineAmount(Fixed price, Fixed discount, Fixed num);
std::optional<Fixed> priceForAmount(Fixed amount, Fixed discount, Fixed num);
std::optional<Fixed> quantityForRate(Fixed hsnum, Fixed hsl);
// Whether a set-meal line, with a figure just typed into `typed`, can be worked out and stored:
// the figure a number, and the line's price (from a typed amount too), quantity and amounts
// within the columns that keep them.
bool setMealLineFits(const Line& line, const QString& typed);
struct SetMealTotals {
    Fixed num, hsnum, zkmoney, almoney;
};
// CalcSetMealTotals: over the lines with a goods code, the stored (cent) amounts added.
SetMealTotals setMealTotals(const QList<Line>& lines);
// Whether those totals fit the columns that store them.
bool setMealTotalsFit(const QList<Line>& lines);
// CalcPauseDayTotals: the days of the requests that have a number.
Fixed pauseDayTotal(const QList<Line>& requests);

// Look-ups of the card: the name, empty when the code names nothing.
QString areaName(const QString& code);
QString typeName(const QString& code);
QString levelName(const QString& code);
QString employeeName(const QString& code);      // employees in service only
QString settlementName(const QString& code);    // settlement customers only
QString storeName(const QString& code);         // warehouses
// The code of a table with exactly one row (party types or levels); empty otherwise.
QString soleType();
QString soleLevel();
QList<QPair<QString, QString>> levels();        // lev, levname
QStringList paymentNames();
QStringList deliveryNames();

// The list of one area (inner joins: a party whose area, type or level is gone is left out),
// and of a find's condition over the same view.
db::Stmt listStatement(const PartyDesc& d, const QString& area);
db::Stmt findStatement(const PartyDesc& d, const QString& whereSql, const db::Params& whereParams);

// The next code of the member's kind, free over the whole table.
QString proposeCode(const QString& table, const QString& stype, const QString& first);
inline QString proposeCode(const PartyDesc& d) { return proposeCode(d.table, d.stype, d.codeStart); }

// The row of a key; empty when gone.
QSqlRecord party(const PartyDesc& d, const QVariant& ord);
// The rows of a child table for the code; pause requests only audited, newest number first.
QList<Line> childLines(Child c, const QString& code);
QList<Day> days(const QString& code);
// The lines of a set-meal template, in their order, as set-meal lines.
QList<Line> templateLines(const QString& mbno);
// The key of the next party of the kind after ord; null when none.
QVariant nextOrd(const PartyDesc& d, const QVariant& ord);
// The key of a code.
QVariant ordOf(const PartyDesc& d, const QString& code);

// What a save writes besides the card.
struct Children {
    QList<Line> setMeal, contacts, items;
    QList<Day> days;
    QList<db::Stmt> pendingDeletes;
};

// Field numbers of the refusals.
enum Field { CodeField, NameField, AreaField, TypeField, LevelField, BeginField, EndField, FollowField,
             DeliveryManField, SettlementField, SupplyField, QuotaField, DiscountField, SizeField };

// The checks of a save in their order. The card's name fields (quyu_na ...) come from the
// look-ups the window made; a new code is also checked against the reserved one and every
// party of the table.
std::optional<core::Refusal> checkSave(const PartyDesc& d, core::EditState state, const Card& card,
                                       const QMap<QString, QString>& names);
// The statements of a save in their order: the row, the operation-log row of an edit, the
// pending deletes, the change-log copy, then the child rows.
QList<db::Stmt> saveStatements(const PartyDesc& d, core::EditState state, const Card& card, const QVariant& ord,
                               const Children& children);
// Runs them, and then the member's afterSave statements, in one transaction; the key of the
// saved row.
QVariant save(const PartyDesc& d, core::EditState state, const Card& card, const QVariant& ord,
              const Children& children);

// The delete: the in-use check inside the transaction, then the two log rows, the row and every
// child row. A refusal leaves everything as it was.
QList<db::Stmt> deleteStatements(const PartyDesc& d, const QString& code);
std::optional<core::Refusal> remove(const PartyDesc& d, const QString& code);

}
