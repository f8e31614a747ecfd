#pragma once
#include "core/SqlFragment.h"
#include "families/query/QueryCriteria.h"
#include "platform/db/PreGroup.h"
#include "platform/ui/GridColumn.h"
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// A statistics window as a configuration: the criteria of the query family, option boxes that
// add group columns and show columns, kinds that choose the documents, the columns and the
// statement. The frame (StatsForm) builds the window from it; everything here runs without one.
namespace stats {

// A switch a column needs; without it the column is not declared at all, so neither the grid,
// the export nor the column dialog can show it.
enum class Need { None, CgUnit, CgDiscount, GgVisible, XsDiscount, YkDiscount, CostRight };
// In which list a column stands.
enum class Show { Always, Detail, Summary, Never };

struct Column {
    GridColumn grid;
    Show show = Show::Always;
    QString option;             // summary: shown only while this option box is ticked
    Need need = Need::None;
};

struct Option {
    QString box;
    QString caption;
    bool initial = false;
    int cleared = -1;           // what 清空 leaves: -1 the mark as it is, 0 off, 1 on
    bool detail = false;        // the detail list; while ticked the others are disabled
    bool overDetail = false;    // stays enabled beside the detail box and, ticked, wins over it
    QStringList columns;        // selected and grouped with it ("a.orderdate")
    QString orderBy;            // its column in the order, empty: none
    int orderRank = 0;          // the order columns of the options sort by this, then their place
    QStringList hides;          // fields a summary does not show while it is ticked
};

// One document pair of a kind: header a, lines b, joined on lsh, audited only.
struct Source {
    QString head, lines;
    QString where;              // a fixed condition of the member's ("a.mark = '0'")
    bool negate = false;        // a return: quantities and amounts count negative
};

// A kind radio button.
struct Choice {
    QString box;
    QString caption;
    QList<Source> sources;
    QStringList hidden;         // fields this kind never shows
    QStringList detailHidden;   // fields its detail list does not show
    QString documentClass;      // a double-click on a detail row opens this document
};

struct Measure {
    QString expr;               // over one line ("b.num")
    QString as;
};

// The goods-line statistics most members are: a detail list of lines, or sums per key.
struct LinesShape {
    QList<Source> sources;      // without kinds
    QStringList detail;         // the detail list's columns, before the measures
    QStringList keys;           // the summary always groups by these
    QList<Measure> measures;
    QStringList order;          // the summary's order after the options' columns
    QString detailOrder = QStringLiteral("b.ord");
};

// What the window holds when 查询 is clicked.
struct State {
    int kind = 0;
    QSet<QString> on;           // option boxes ticked (the enabled ones only count)
    bool detail = false;
    SqlFragment criteria;       // the criteria's conditions
    QHash<QString, query::Value> values;   // every criterion's boxes, by box name
};

// One SELECT of a statement.
struct Part {
    QString select, from, where;
    SqlFragment criteria;
};

// A statement as data: the parts are joined by union all; outer, when set, selects over them as c.
struct Statement {
    QList<Part> parts;
    QString outer;
    QString groupBy, orderBy;
    // Group columns that follow from a unique code grouped beside them ("c.countername" from
    // "c.counterno"), and such codes' rows' primary keys ("c.counterno" -> "c.ord"): the groups
    // are formed on the primary keys alone, fewer and integer keys, the groups the same; the
    // columns are still selected and ordered by.
    QHash<QString, QString> follows;
    QHash<QString, QString> primaryKeys;
    db::Stmt sql() const;
};

struct Report;
using Builder = std::function<Statement(const Report&, const State&)>;

struct Report {
    QString className;          // the window class: its rights key
    QString caption;
    QString objectName;
    QList<query::Criterion> criteria;
    QList<Column> columns;
    QList<Option> options;
    bool exclusive = false;     // ticking one option unticks the others; none ticked is allowed
    QString optionsCaption = QStringLiteral("功能");
    QList<Choice> kinds;        // empty: one kind, the shape's sources
    QString kindsCaption = QStringLiteral("分类");
    LinesShape lines;
    Builder build;              // the member's own statement; empty: the lines statement
    QString siteColumn;         // the operator's site scope limits this column
    int exportTextColumns = 0;
    bool columnDialog = false;  // 保存 opens the column dialog
    QString documentClass;      // a double-click on a row with a number opens this document
    std::function<void(QList<Column>&)> adjust;   // captions that follow the start-up labels
    QString status;             // the status line under the grid; empty: none
    bool exportMenu = false;    // 导出 also drops down 主表导出
    bool auxiliaryPage = true;  // false: the page "辅助条件" is not shown
};

// While it lives, the statistics' statement runs with settings of its own. PostgreSQL: room to
// hash its groups in memory and more workers for a grouping over a million lines, set locally in
// a read-only transaction of its own (so no other statement gets them; not inside a transaction
// that is open already). SQLite: temporary files and helper threads for its sorter, which sorts
// every row of a GROUP BY; the connection's own settings come back at the end.
class Tuned {
public:
    Tuned();
    ~Tuned();
    Tuned(const Tuned&) = delete;
    Tuned& operator=(const Tuned&) = delete;
private:
    std::optional<db::Transaction> m_transaction;
    int m_threads = -1;         // SQLite: the values before; -1: nothing changed
    int m_tempStore = 0;
};

// The statement of the report for what the window holds; the site scope is always added, also
// where a site was typed: a site outside it gives no rows.
db::Stmt statement(const Report& r, const State& s);

// A grouping of one select in two steps, as each engine runs it fastest: its rows summed per
// exact keys first (SQLite: in memory while read, db::PreGrouped; PostgreSQL: a grouping on the
// keys' spelling, where caseless text costs a lower-casing in every hash and comparison), then
// the statement's own grouping, names and order over those few rows. Empty where the statement
// is not such a grouping (a union, HAVING, an aggregate other than a plain sum, an order by place).
struct PreGrouping {
    db::PreGrouped::Spec spec;
    struct Item {
        QString as;
        int key = -1, sum = -1;
        QString fetched;        // read through a row key: "f_c.countername"
    };
    QList<Item> items;
    QList<int> groupKeys;
    struct Order {
        QString alias;          // a result's name, or
        int key = -1;           // a key, or
        QString fetched;        // a column read through a row key
        QString dir;
    };
    QList<Order> order;
    struct Join {
        QString table, row, column;
        int key = -1;
    };
    QList<Join> joins;
    // Over the pre-grouped table (SQLite).
    QString overTable(const QString& table) const;
    // Both steps in one statement (PostgreSQL); caseless: the keys that are caseless text columns.
    db::Stmt inTwoSteps(const QSet<int>& caseless) const;
};
std::optional<PreGrouping> preGrouping(const Statement& st);

// The report's statement as the window runs it, with its settings (Tuned) and, on SQLite, its
// grouping pre-grouped where it can be; both last as long as the value is held.
db::HeldStmt search(const Report& r, const State& s);
// Whether the statement search() gives groups in two steps.
bool preGrouped(const db::HeldStmt& s);
// The lines statement (the default builder).
Statement linesStatement(const Report& r, const State& s);

// The columns the operator may have: those whose switch is off and, without the right APriceNo
// on the window, cost and profit, are left out.
QList<Column> columnsFor(const Report& r);
bool has(Need n, const QString& rightsId);
// Whether a column is shown for what the window holds.
bool shown(const Report& r, const Column& c, const State& s);

// The conditions again with placeholders of their own: a union repeats its criteria.
SqlFragment renamed(const SqlFragment& f, const QString& suffix);
// "b.MatNo" -> "MatNo".
QString bare(const QString& column);

// The criteria the statistics share: goods, warehouse, supplier, auditor and maker fields of
// the lines (b) and headers (a) of documents.
query::Criterion goods(const QString& box, const QString& nameBox, const QString& column, bool enter = false);
query::Criterion text(const QString& label, const QString& box, const QString& column, bool enter = false, int page = 0);
// A read-only box of several codes filled by its multi-chooser; column empty: the member reads
// the codes itself.
query::Criterion codes(const QString& label, const QString& box, const QString& column,
                       std::function<std::optional<core::Picked>(QWidget*)> pick);
query::Criterion dates(const QString& label, const QString& box, const QString& box2, const QString& column, int page = 0);
// 审 核 人, 审核时间, 录 入 人, 制单日期 on the second page.
QList<query::Criterion> auditCriteria(const QString& prefix = QStringLiteral("a."));

// The goods-line columns, titled as the purchasing statistics title them.
Column col(const QString& field, const QString& title, int width, Show show = Show::Always, const QString& option = {},
           Need need = Need::None);
Column num(const QString& field, const QString& title, int width, bool sum = true, Need need = Need::None,
           const QString& format = QStringLiteral("0.####"));
Column money(const QString& field, const QString& title, int width, Need need = Need::None);
Column dateColumn(const QString& field, const QString& title, const QString& option = {}, Show show = Show::Always);
Column priceColumn(Show show = Show::Always);
// "显示明细": 清空 unticks it.
Option detailOption(const QString& box = QStringLiteral("ckb3"));
// The usual measures of goods lines.
QList<Measure> lineMeasures();

}
