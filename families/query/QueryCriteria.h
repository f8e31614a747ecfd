#pragma once
#include "core/Pickers.h"
#include "core/SqlFragment.h"
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The criteria of a query as data. A criterion's kind says which boxes it has, the name it looks
// up beside a code, the chooser a double-click opens and the condition it adds; a member lists
// its criteria in the order their conditions are joined. Column expressions come from the
// member's code, never from a box, and every value a box holds is bound.
namespace query {

enum class Kind {
    Text,           // column = the trimmed text
    Contains,       // the text anywhere in the column; its %, _ and \ are only characters
    Dates,          // date(column) from .. to; either end may stay empty
    States,         // the pair "已审"/"未审" on the flag column: one alone filters, both or neither not
    Choice,         // an editable pick list: column = the text chosen or typed
    Operator,       // an operator code (dict_employee), its name beside it, the operator chooser
    Employee,       // an active employee's code (baseemployee), its name beside it, the employee chooser
    Store,          // a warehouse code, its name beside it, the warehouse chooser
    Dept,           // a department code, its name beside it, the department tree
    Supplier,       // a supplier code, its name beside it, the supplier chooser
    Code,           // a code whose name and chooser the member gives (name, pick)
    LineGoods,      // a goods code held by one of the document's lines, the goods chooser
    LineText,       // a line's text column (name, specification, colour) held by one of the lines
    Codes,          // several codes from a multi-chooser (pick gives Picked::codes) in a read-only
                    // box, their names in box2: column in (the codes); Backspace empties both
};

struct Criterion {
    Kind kind = Kind::Text;
    QString label;
    QString box;                // objectName of the box; Dates: the "from" box; States: "已审"
    QString box2;               // Dates: the "to" box (empty: a single "from" date); States: "未审";
                                // code kinds: the read-only name box (empty: none)
    QString column;             // the compared column; empty: the member reads the box itself
    int page = 0;               // 0 "普通条件", 1 "辅助条件"
    bool hidden = false;        // built but not shown: it stays empty and adds nothing
    bool enterSearches = false; // Enter in the box runs the search
    int daysBack = -1;          // Dates: the "from" box starts this many days before today
    bool keptByClear = false;   // 清空 leaves the box as it is
    bool minutes = false;       // Dates: shown and compared to the minute, each end taking its whole minute
    // Code kinds preset these from the kind; a member may give its own.
    std::function<QString(const QString& code)> name;
    std::function<std::optional<core::Picked>(QWidget* parent)> pick;
    std::function<QStringList()> items;     // Choice: the list, read when the window is shown
    // Text kinds with a pick: a double-click opens it, the trimmed code becomes the text and
    // the pick's name goes into this box of another criterion (empty: nowhere).
    QString pickNameBox;
    // Code kinds: the code also dropped down from these rows (code, name), read when shown.
    std::function<QList<QStringList>()> rows;
};

// What a criterion's boxes hold.
struct Value {
    QString text;               // text and code kinds; Choice: the current text
    QStringList codes;          // Codes: the picked codes, never read back from the text
    QDate from, to;             // Dates (invalid: no bound)
    QDateTime fromTime, toTime; // Dates to the minute (invalid: no bound)
    bool on = false, off = false;   // States: "已审", "未审"
};

// The criteria every goods-document query shares, in the order their conditions are joined:
// 流水号, 状态, 制单日期, 审核时间 (second page), then the document date (from daysBack days back; -1: empty),
// then 录入人 and 审核人 (second page); the member's own follow, and the goods on the lines last.
QList<Criterion> documentHeadCriteria(const QString& orderDateLabel, int daysBack = 7);
// 商品编号 (the goods chooser), 商品名称, 规格 and the hidden 颜色, each held by one of the lines;
// Enter in them runs the search.
QList<Criterion> documentGoodsCriteria();

// The condition of one criterion for what its boxes hold; empty when it sets no limit.
// lineTable: the document's line table (line kinds), one of core::documentTables().
SqlFragment fragment(const Criterion& c, const Value& v, const QString& lineTable = {});

// The name shown beside a code for its kind (the criterion's own look-up first); empty when the
// code names nothing.
QString nameOf(const Criterion& c, const QString& code);
// The chooser of its kind (the criterion's own first); nothing when cancelled or none exists.
std::optional<core::Picked> pickFor(const Criterion& c, QWidget* parent);

// The WHERE of a criteria query, built from the boxes a person filled in: every criterion adds
// one condition that carries its own bound value, and an empty box adds nothing.
class Where {
public:
    // column = the trimmed text.
    Where& equal(const QString& column, const QString& text);
    // column like '%text%' (the trimmed text; a quote, % or _ in it is only a character).
    Where& contains(const QString& column, const QString& text);
    // date(column) >= day, date(column) <= day: a one-day range takes every time of that day.
    Where& fromDay(const QString& column, const QDate& day);
    Where& toDay(const QString& column, const QDate& day);
    // column >= the minute, column < the minute after: each end takes every second of its minute.
    Where& fromMinute(const QString& column, const QDateTime& t);
    Where& toMinute(const QString& column, const QDateTime& t);
    // column in (values); with a box that is filled but names no value, no row matches.
    Where& in(const QString& column, const QStringList& values);
    // A condition of the member's own, with its bound values.
    Where& add(const SqlFragment& f);

    const SqlFragment& fragment() const { return m_where; }

private:
    Where& compare(const QString& column, const QString& op, const QVariant& value);
    SqlFragment m_where;
};

// The headers of a document table (alias a) that meet where, newest first; headTable one of
// core::documentTables(), select the member's column list.
db::Stmt headsStatement(const QString& headTable, const QString& select, const SqlFragment& where);
// The lines of one document; lineTable one of core::documentTables(). computed: columns worked
// out of each line ("num*dj zdj"), written by the member's code.
db::Stmt linesStatement(const QString& lineTable, const QString& lsh, const QString& computed = {});

// The operator's own documents only (man = his code), unless he is "Admin" in any letter case
// or holds the right AQueryNo on the document's rights key.
SqlFragment makerScope(const QString& rightsId, const QString& column = QStringLiteral("man"));

}
