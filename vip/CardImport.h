#pragma once
#include "core/Record.h"
#include "families/import/SheetImport.h"
#include "vip/VipRecharge.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace office {
struct XlsxSheet;
}

// The two card sheets without a screen: the holder data of issued cards and the batch
// recharge. A sheet becomes grid rows of text, every row is checked and marked with its reason,
// and only the rows that pass are applied, all in one transaction or none.
namespace vip::cardimport {

using sheetimport::Column;
using sheetimport::Row;

enum class Mark { Importable, Red, Blue };
struct RowCheck {
    Mark mark = Mark::Importable;
    QString reason;             // why the row is not imported
};
struct Check {
    QList<RowCheck> rows;
    bool importable(int row) const { return row >= 0 && row < rows.size() && rows[row].mark == Mark::Importable; }
    int importableCount() const;
    // "没有可插入数据！" when no row passes, else empty.
    QString message() const;
};

// One sheet kind: its columns, the column of the card number, what an edit of the card
// number empties in its row, and its check (which may fill the cells it reads from the cards).
struct Sheet {
    QList<Column> columns;
    int keyColumn = 0;
    QList<int> clearedByKeyEdit;
    std::function<Check(QList<Row>&)> check;
};

// The check as the import dialog shows it: the mark on the card cell, the reason beside it.
sheetimport::Marks marksOf(const Check& check, int keyColumn);

// The sheet's rows from its second (the first holds titles) to the last before the first row
// whose card-number cell is empty; numbers come as their plain text.
QList<Row> rowsFromSheet(const office::XlsxSheet& sheet, const Sheet& kind);

// ---- holder data --------------------------------------------------------------------------
enum HolderColumn { HCard, HName, HSex, HTel, HAddress, HolderColumns };
const Sheet& holderSheet();
// Red: empty or no issued card; blue: the card stands in an earlier row.
Check checkHolders(const QList<Row>& rows);
// Name, sex, mobile and address of every importable row's card, in one transaction; a card no
// longer issued is left alone. Returns the number of cards changed. Throws db::DbError.
int importHolders(const QList<Row>& rows, const Check& check);

// ---- batch recharge -----------------------------------------------------------------------
enum RechargeColumn { RCard, RCdNo, RName, RBalance, RPoints, RSite, RSiteName, RAmount, RGift, RRemarks,
                      RechargeColumns };
const Sheet& rechargeSheet();
// Fills the card's member, name, balance, points and site into each row it finds. Red: empty,
// not an issued card of a site that exists, or an amount or gift that is no amount; blue: the
// card stands in an earlier row.
Check checkRecharges(QList<Row>& rows);
// What stops a batch before its dialog opens: a site's day carried over today, no pay method.
std::optional<core::Refusal> batchRefusal(recharge::PayMethod* pay);
// The recharges of the importable rows in one transaction. The refusal names the row (1 = the
// first data row) that could not be done; then nothing is written. Throws db::DbError.
struct BatchDone {
    int recharged = 0;
    std::optional<core::Refusal> refusal;
};
BatchDone rechargeRows(const QList<Row>& rows, const Check& check, const recharge::PayMethod& pay);

}
