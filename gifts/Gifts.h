#pragma once
#include "core/Pickers.h"
#include "core/Record.h"
#include "platform/db/Db.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// Gift categories (LP_lb) and gift records (lp_info), the lists of the gift multi-chooser and of
// the gift stock list: the rules behind the windows, without widgets. Every typed text, code and
// key is a bound value.
namespace gifts {

using core::EditState;
using core::Refusal;

// The category's name, empty when there is none.
QString categoryName(const QString& lb);

namespace records {

// The record window's caption, also the form name of its log rows.
QString caption();

// A record as the card holds it; price and points as typed.
struct Gift {
    QVariant ord;
    QString lp_no, lp_name, lb, dj, jf, remark;
    QString tfnum;              // shown only: the stock procedures keep it
    bool stopped = false;       // Static "1"
    bool fixedAsset = false;    // flag "1"
};

std::optional<Gift> loadByOrd(const QVariant& ord);
// The records of one category with their category's name and the stopped mark "√".
db::Stmt listStatement(const QString& lb);
// The next code after the greatest of all records, "001" for the first.
QString proposeCode();

// What a refusal puts the focus on.
enum Field { Code = 0, Name = 1, Category = 2, Price = 3, Points = 4 };
// Checks before the save, in the window's order; trims the texts and turns empty amounts into "0".
std::optional<Refusal> checkSave(EditState state, Gift& gift);
// The save in one transaction, an edit with its "修改" log row; after an insert gift.ord is the
// new key. An edit leaves the stock figures alone. Throws db::DbError.
void save(EditState state, Gift& gift);

// A gift still held somewhere stays: "该礼品还有库存，不能删除！" ("警告").
std::optional<Refusal> checkDelete(const QString& lpNo);
// The record and its "删除" log row; asks the stock again under the record's lock and throws
// db::DbError (ForeignKey) when the gift has come into stock meanwhile.
void remove(const QString& lpNo);

// The records of these codes as a pick returns them, in the order given; codes without a
// record are left out.
QList<core::PickedGift> picked(const QStringList& codes);

}

namespace chooser {

// The multi-chooser's list: "all" every record with its available quantity TFnum - synum,
// "counter" the gifts the site holds, "lp" those without the fixed assets (every site's when no
// site is given), each with the site's quantity summed. Modes case ignored; an unknown mode
// lists nothing.
struct Query {
    QString mode;
    QString site;
    QString code, name;                 // parts of lp_no and lp_name
    std::optional<QString> category;    // exactly this category
};
// Columns lp_no, lp_name, jf, dj, kynum; an empty statement for an unknown mode.
db::Stmt list(const Query& q);

}

namespace stock {

// The rows of the gift stock: the warehouses' (flag '0'), the sites' with their names (flag
// '1'), or the sums per gift, price and points over both.
enum class Place { Warehouse, Counter };
enum class Kind { Gift = 0, FixedAsset = 1, All = 2 };     // the type list's entries
struct Criteria {
    Place place = Place::Warehouse;
    QString site;               // only with Counter
    QString lp;                 // exactly this gift
    QString lb;                 // gifts filed under this category
    Kind kind = Kind::All;
    bool summed = false;        // 礼品汇总
};
// Columns Counterno, Countername (sites only), lp_no, lp_name, dj, jf, num.
db::Stmt statement(const Criteria& c);

}

}
