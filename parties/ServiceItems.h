#pragma once
#include "core/Record.h"
#include "core/SqlFragment.h"
#include "platform/db/Db.h"
#include <QString>
#include <QVariant>
#include <optional>

// Service items (xm_info) under their categories (XM_Lb), and the lists of the item choosers
// over the items and a site's items (basecounter_xm): the rules behind the windows, without
// widgets. Every typed text, code and key is a bound value.
namespace parties::serviceitems {

using core::EditState;
using core::Refusal;

// The item window's caption, also the form name of its log rows.
QString caption();

// An item as the card holds it; amounts as typed.
struct Item {
    QVariant ord;
    QString xm_no, xm_name, lb, dj, jf, tfnum, remark;
    bool stopped = false;       // Static "1"
    bool fixedAsset = false;    // flag "1"
};

std::optional<Item> loadByOrd(const QVariant& ord);
// The name of a category, empty when there is none.
QString categoryName(const QString& lb);
// The items of one category with their category's name and the stopped mark "√".
db::Stmt listStatement(const QString& lb);
// The next free code after the greatest of all items, "001" for the first.
QString proposeCode();

// What a refusal puts the focus on.
enum Field { Code = 0, Name = 1, Category = 2, Amounts = 3 };
// Checks before the save, in the window's order; trims the texts and turns empty amounts into "0".
std::optional<Refusal> checkSave(EditState state, Item& item);
// An insert, or an update by ord with its "修改" log row.
QList<db::Stmt> saveStatements(EditState state, const Item& item);
// The save in one transaction; after an insert item.ord is the new key. Throws db::DbError.
void save(EditState state, Item& item);

// An item a site offers (or a bill sells) stays: "该项目 在使用不能删除！" ("警告").
std::optional<Refusal> checkDelete(const QString& xmNo);
// The item and its "删除" log row; asks the in-use list again inside the transaction and throws
// db::DbError (ForeignKey) when the item has come into use.
void remove(const QString& xmNo);

// The one-item chooser: mode "all" only (any other lists nothing); stopped items never.
struct SingleQuery {
    QString mode;
    QString code, name;             // parts of xm_no and xm_name
    std::optional<QString> category;    // exactly this category
};
// Columns xm_no, xm_name, gg, unit, dj, jf, kynum; empty statement for an unknown mode.
db::Stmt singleList(const SingleQuery& q);

// The multi-item chooser: "all" the catalogue with its standard amount, "counter" a site's items
// at the site's price, "counter_day" what the site offers today at the price charged: every item
// of a site without the daily mark, only the day's list of a site with it. Modes case ignored.
struct MultiQuery {
    QString mode;
    QString site;
    QString code, name;
    std::optional<QString> category;
    SqlFragment extra;              // the caller's own condition on b (xm_info) and a
};
db::Stmt multiList(const MultiQuery& q);

}
