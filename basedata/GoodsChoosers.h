#pragma once
#include "core/SqlFragment.h"
#include "platform/db/Db.h"
#include <QStringList>
#include <optional>

// The lists of the goods choosers (TfrmBMatsQ, TfrmBMatDuoQ). Every typed text, code and
// warehouse is a bound value; stopped goods (Status "1") are never listed.
namespace basedata::goodschoosers {

// ChooseMode, case ignored: "matlb" keeps the goods of the operator's categories, "Kc" those
// with a stock row in KcStoreNo, "Kc_matlb" both; empty or anything else lists all goods.
enum class Mode { All, Matlb, Kc, KcMatlb };
Mode modeOf(const QString& chooseMode);

struct ListQuery {
    QString text;                               // part of the code or the name
    Mode mode = Mode::All;
    QString storeNo;                            // the warehouse of the Kc modes
    std::optional<QStringList> categories;      // a category clicked in the tree: these codes
    SqlFragment extra;                          // the caller's condition (ExtraWhere, CustWhere)
};

// One row per goods item with its base unit (rate 1), category name and prices, by code:
// ord, Matno, Matname, gg, codename, colorid, yy, season, unit, hsl, cgprice, xsprice,
// pfprice, pfprice2, pfprice3. Without a clicked category the "matlb" modes keep the goods
// of the operator's category scope.
db::Stmt goodsList(const ListQuery& q);
// The goods (alias a) a member bought on audited delivery notes.
SqlFragment boughtBy(const QString& custNo);

// The category tree of the choosers: only the top-level categories granted to the operator
// (Oper_matlb), and what lies below them; the super user sees all.
SqlFragment categoryScope();

}
