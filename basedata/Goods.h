#pragma once
#include "core/Record.h"
#include "core/SqlFragment.h"
#include "platform/db/Db.h"
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

// Goods items (BaseMats) with their units and barcodes (BaseMats_Unit), party links
// (BaseMats_cust) and stock rows (mat_kc): the rules behind the goods window, without widgets.
namespace basedata::goods {

using core::EditState;
using core::Refusal;

// The window's caption, also the form name of its log rows.
QString caption();

// An additional unit (mark "1") as the unit grid holds it; texts as typed.
struct UnitLine {
    QVariant ord;       // key of a saved row; null for a new line
    QString unit, hsl, barcode, cgprice, xsprice, pfprice, pfprice2, pfprice3;
    bool iscg = false;  // default purchase unit
    bool isxs = false;  // default sales unit
};

// An item with its base unit (mark "0"), whose barcode and five prices the card shows.
struct Item {
    QVariant ord;
    QString Matno, Matname, xiaolb, gg, remark;
    bool stopped = false;
    QString unit, barcode, cgprice, xsprice, pfprice, pfprice2, pfprice3;
    QList<UnitLine> units;
    QVariantList removedUnits;  // keys of saved unit rows taken out of the grid
    bool withUnits = true;      // false: the additional units stay as stored
};

// What a refusal puts the focus on; Units: the unit grid at the refused line.
enum Field { Code = 0, Name = 1, Category = 2, BaseUnit = 3, Units = 4, Prices = 5 };

// The item by its code or by its key; none when there is no such item.
std::optional<Item> load(const QString& matno);
std::optional<Item> loadByOrd(const QVariant& ord);

// The name of a goods category, empty when there is none.
QString categoryName(const QString& code);

// The list of a category and everything below it (every item for an empty category),
// narrowed by a search.
db::Stmt listStatement(const QString& category);
db::Stmt listStatement(const QString& category, const SqlFragment& search);
// One page of that list: at most `rows` items from the offset on, in code order.
db::Stmt listPage(const QString& category, const SqlFragment& search, int offset, int rows);
// The search of the list: the code, or the name or remark, containing the text.
SqlFragment search(bool byName, const QString& text);

// The next free code after the greatest, "00001" for the first item.
QString proposeCode();

// Checks before the save, in the window's order; trims the texts and turns empty prices into
// "0". A refusal of a unit line gives its index in *line (else -1).
std::optional<Refusal> checkSave(EditState state, Item& item, int* line = nullptr);
// The save in one transaction; an edit writes its "修改" log row. Throws db::DbError.
QList<db::Stmt> saveStatements(EditState state, const Item& item);
void save(EditState state, const Item& item);

// The row an item's code selects, when the operator's goods categories let them see it: select
// names the item's table `a` and ends in a where clause on a.Matno = :matno; the scope goes on
// categoryColumn. None when there is no such row.
std::optional<QSqlRecord> scopedRow(const QString& select, const QString& categoryColumn, const QString& matno);

// p_delMats and p_delMats_unit as the window asks them.
bool inUse(const QString& matno);
bool unitInUse(const QString& matno, const QString& unit);

// An item in use is refused before the question.
std::optional<Refusal> checkDelete(const QString& matno);
// The item, its units, links and empty stock rows, and its "删除" log row; stock rows that hold
// a quantity or amount are never removed.
QList<db::Stmt> deleteStatements(const QString& matno);
// Runs them in one transaction after asking p_delMats again there; an item in use throws
// db::DbError (ForeignKey) and nothing changes.
void remove(const QString& matno);

}
