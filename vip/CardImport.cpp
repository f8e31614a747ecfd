/*
 * Turns a spreadsheet of member cards into rows, marks which rows can be imported, and writes
 * those either as holder data or as a batch of recharges. A Sheet describes the columns, and
 * rowsFromSheet builds the rows from it. The sheet's check then yields a Check with one entry per
 * row, which marksOf converts for display. The import functions pair rows and Check by index, so
 * both must come from the same unchanged list. For recharges the check also fills in cells that
 * the save reads, so it has to run first.
 */
#include "vip/CardImport.h"
#include "platform/db/LockWait.h"
#include "core/Session.h"
#include "platform/db/Db.h"
#include "platform/db/Fixed.h"
#include "platform/office/XlsxReader.h"
#include <QHash>
#include <QSet>

namespace vip::cardimport {

// Adding the bool counts 1 for each importable row and 0 for the others.
int Check::importableCount() const
{
    int n = 0;
    for (const RowCheck& r : rows) n += r.mark == Mark::Importable;
    return n;
}

// An empty string means at least one row can go in; the text appears only when none can, which
// includes an empty list.
QString Check::message() const { return importableCount() == 0 ? QStringLiteral("没有可插入数据！") : QString(); }

sheetimport::Marks marksOf(const Check& check, int keyColumn)
{
    sheetimport::Marks out{.message = check.message(), .importable = check.importableCount()};
    for (const RowCheck& r : check.rows) {
        // The list ends at the key column, the only cell ever coloured. With keyColumn 2 it holds
        // Normal, Normal and then the card's mark.
        QList<sheetimport::Mark> cells(keyColumn + 1, sheetimport::Mark::Normal);
        cells[keyColumn] = r.mark == Mark::Red ? sheetimport::Mark::Red
                         : r.mark == Mark::Blue ? sheetimport::Mark::Blue
                                                : sheetimport::Mark::Normal;
        out.cells << cells;
        out.reasons << r.reason;
    }
    return out;
}

QList<Row> rowsFromSheet(const office::XlsxSheet& sheet, const Sheet& kind)
{
    const int keyAt = kind.columns[kind.keyColumn].sheetColumn;
    QList<Row> rows;
    // Row 0 is skipped, and reading stops at the first row whose key cell is blank, so anything
    // below a gap is not read.
    for (int r = 1; !sheet.text(r, keyAt).trimmed().isEmpty(); ++r) {
        Row row;
        // A column with no place in the sheet still gets an empty cell, which keeps row indexes in
        // step with kind.columns.
        for (const Column& c : kind.columns) row << (c.sheetColumn < 0 ? QString() : sheet.text(r, c.sheetColumn).trimmed());
        rows << row;
    }
    return rows;
}

namespace {

// QList::value gives an empty string for an index past the end, so a short row reads as blank
// cells.
QString cell(const Row& row, int c) { return row.value(c).trimmed(); }

// The marks every sheet shares: an empty card is red, a card of an earlier row blue, and a card
// the look-up does not know red.
template <class Known>
Check markCards(const QList<Row>& rows, int keyColumn, Known known)
{
    Check out;
    QSet<QString> seen;
    for (const Row& row : rows) {
        const QString card = cell(row, keyColumn);
        const QString folded = card.toCaseFolded();
        RowCheck rc;
        // The order decides the reason shown: a repeated card is blue even when it is also
        // unknown. With only A1 issued, the cards "A1", "a1", "B2", "b2" come out importable,
        // blue, red, blue. A row that meets no branch keeps RowCheck's default mark.
        if (card.isEmpty()) rc = {.mark = Mark::Red, .reason = QStringLiteral("卡号为空")};
        else if (seen.contains(folded)) rc = {.mark = Mark::Blue, .reason = QStringLiteral("卡号重复")};
        else if (!known(folded)) rc = {.mark = Mark::Red, .reason = QStringLiteral("卡号不存在")};
        if (!card.isEmpty()) seen.insert(folded);
        out.rows << rc;
    }
    return out;
}

// The issued cards by folded number: the rows of the query, keyed by its first column.
QHash<QString, QSqlRecord> issuedCards(const QString& sql)
{
    QHash<QString, QSqlRecord> out;
    // Folding the key must match the folding in markCards, or the look-up would miss cards that
    // differ only in case. If two records fold to the same key, the later one replaces the
    // earlier.
    for (const QSqlRecord& r : db::records(sql)) out.insert(db::text(r.value(0)).toCaseFolded(), r);
    return out;
}

// An amount cell: empty is 0; a number with at most two places, else nothing.
std::optional<Fixed> amountCell(const QString& text)
{
    if (text.trimmed().isEmpty()) return Fixed();
    bool ok = false;
    const Fixed f = Fixed::fromGroupedText(text.trimmed(), &ok);
    // Rounding changes a value with more than two places, so 12.345 is refused while 12.30 passes.
    // Callers test the optional rather than the amount, so a blank cell counts as a valid 0.
    if (!ok || f.rounded(2) != f) return std::nullopt;
    return f;
}

}

// ---- holder data --------------------------------------------------------------------------

const Sheet& holderSheet()
{
    // Built once, on the first call. The columns must stay in the order of the H indexes, because
    // rows are filled by position here and read by index later.
    static const Sheet kSheet{
        .columns = {{.field = "card_id", .title = QStringLiteral("会员卡号"), .width = 110, .sheetColumn = 2, .editable = true},
                    {.field = "cd_name", .title = QStringLiteral("名称"), .width = 90, .sheetColumn = 4, .editable = true},
                    {.field = "Sex", .title = QStringLiteral("性别"), .width = 50, .sheetColumn = 5},
                    {.field = "Tel", .title = QStringLiteral("联系方式"), .width = 110, .sheetColumn = 3},
                    {.field = "address", .title = QStringLiteral("联系地址"), .width = 200, .sheetColumn = 0}},
        .keyColumn = HCard,
        .clearedByKeyEdit = {HSex, HTel, HAddress},
        .check = [](QList<Row>& rows) { return checkHolders(rows); }};
    return kSheet;
}

Check checkHolders(const QList<Row>& rows)
{
    const QHash<QString, QSqlRecord> cards = issuedCards("select card_id from Vip_Cardinfo where static = '2'");
    return markCards(rows, HCard, [&](const QString& c) { return cards.contains(c); });
}

// Updates the holder fields of each importable row and returns the sum of what the executes
// report, which need not equal the number of statements. The condition on static is repeated in
// the update, so a card that has left that state since the check is not touched.
int importHolders(const QList<Row>& rows, const Check& check)
{
    QList<db::Stmt> all;
    for (int r = 0; r < rows.size(); ++r) {
        if (!check.importable(r)) continue;
        const Row& row = rows[r];
        all << db::Stmt{.sql = "update Vip_Cardinfo set cd_name = :name, sex = :sex, tel = :tel, Address = :addr "
                               "where card_id = :c and static = '2'",
                        .params = {{"name", cell(row, HName)}, {"sex", cell(row, HSex)}, {"tel", cell(row, HTel)},
                                   {"addr", cell(row, HAddress)}, {"c", cell(row, HCard)}}};
    }
    // With nothing to write, no transaction is opened.
    if (all.isEmpty()) return 0;
    int changed = 0;
    db::Transaction t;
    for (int i = 0; i < all.size(); ++i) {
        changed += db::execute(all[i].sql, all[i].params);
        db::workDone(i + 1, all.size());
    }
    t.commit();
    return changed;
}

// ---- batch recharge -----------------------------------------------------------------------

const Sheet& rechargeSheet()
{
    // The two columns of width 0 still matter: the check stores the card's cd_no and site code
    // there, and rechargeRows reads them back. The column order must match the R indexes.
    static const Sheet kSheet{
        .columns = {{.field = "card_id", .title = QStringLiteral("会员卡号"), .width = 110, .sheetColumn = 0, .editable = true},
                    {.field = "cd_no", .title = QStringLiteral("编号"), .width = 0},
                    {.field = "cd_name", .title = QStringLiteral("名称"), .width = 90},
                    {.field = "cardvalue", .title = QStringLiteral("卡余额"), .width = 80},
                    {.field = "sjjf", .title = QStringLiteral("卡积分"), .width = 70},
                    {.field = "counterno", .title = QStringLiteral("发卡地编码"), .width = 0},
                    {.field = "countername", .title = QStringLiteral("发卡地"), .width = 100},
                    {.field = "add_je", .title = QStringLiteral("充值金额"), .width = 80, .sheetColumn = 1, .editable = true},
                    {.field = "zsje", .title = QStringLiteral("赠送金额"), .width = 80, .sheetColumn = 2, .editable = true},
                    {.field = "remarks", .title = QStringLiteral("备注"), .width = 120, .sheetColumn = 3, .editable = true}},
        .keyColumn = RCard,
        .clearedByKeyEdit = {RCdNo, RName, RBalance, RPoints, RSite, RSiteName},
        .check = checkRecharges};
    return kSheet;
}

// Marks the rows and also rewrites their looked-up cells, which is why the list is passed by
// non-const reference. Each row must already have every column, since cells are assigned by index.
// Because of the inner join, a card whose site is absent from BaseCounter is reported as not
// existing.
Check checkRecharges(QList<Row>& rows)
{
    // Issued cards whose site exists.
    const QHash<QString, QSqlRecord> cards =
        issuedCards("select a.card_id, a.cd_no, a.cd_name, a.Cardvalue, a.SJjf, b.CounterNo, b.CounterName "
                    "from Vip_Cardinfo a inner join BaseCounter b on b.CounterNo = a.counterno where a.static = '2'");
    Check out = markCards(rows, RCard, [&](const QString& c) { return cards.contains(c); });
    for (int r = 0; r < rows.size(); ++r) {
        Row& row = rows[r];
        const auto found = cards.constFind(cell(row, RCard).toCaseFolded());
        const QSqlRecord card = found != cards.cend() ? *found : QSqlRecord();
        const auto money = [&](int i) {
            // The index is the position in the select list above, so reordering that list means
            // changing the numbers used here and below.
            return card.isEmpty() ? QString() : Fixed::fromVariant(card.value(i)).format(QStringLiteral("0.##"));
        };
        // These cells are set before the mark is looked at, so a duplicate row still shows its
        // card's data, and an unknown card has any earlier values blanked.
        row[RCdNo] = card.isEmpty() ? QString() : db::text(card.value(1));
        row[RName] = card.isEmpty() ? QString() : db::text(card.value(2));
        row[RBalance] = money(3);
        row[RPoints] = money(4);
        row[RSite] = card.isEmpty() ? QString() : db::text(card.value(5));
        row[RSiteName] = card.isEmpty() ? QString() : db::text(card.value(6));
        // A card problem found by markCards keeps its reason; amounts are judged only on rows
        // still importable, and the recharge amount is reported before the gift.
        if (out.rows[r].mark != Mark::Importable) continue;
        if (!amountCell(row[RAmount])) out.rows[r] = {.mark = Mark::Red, .reason = QStringLiteral("充值金额不对")};
        else if (!amountCell(row[RGift])) out.rows[r] = {.mark = Mark::Red, .reason = QStringLiteral("赠送金额不对")};
    }
    return out;
}

// Returns the reason a batch may not start, or nothing if it may. The day is taken from the
// server's clock, not the local one. The pay method is written only on success, and the caller may
// pass null to test without fetching it.
std::optional<core::Refusal> batchRefusal(recharge::PayMethod* pay)
{
    if (recharge::anyDayClosed(db::dateText(db::serverNow().date())))
        return core::Refusal{.message = QStringLiteral("当天日期 已经日结转,不能再 充值")};
    const auto method = recharge::batchPayMethod();
    if (!method) return core::Refusal{.message = QStringLiteral("没有结算方式 无法导入！")};
    if (pay) *pay = *method;
    return std::nullopt;
}

BatchDone rechargeRows(const QList<Row>& rows, const Check& check, const recharge::PayMethod& pay)
{
    const TCurrUser& op = core::session().CurrUser;
    QList<recharge::Recharge> all;
    // Maps a position in the batch back to its row, since skipped rows make the two differ.
    QList<int> rowOf;
    for (int r = 0; r < rows.size(); ++r) {
        if (!check.importable(r)) continue;
        const Row& row = rows[r];
        all << recharge::Recharge{.cardId = cell(row, RCard),
                                  .cdNo = cell(row, RCdNo),
                                  .site = cell(row, RSite),
                                  .siteName = cell(row, RSiteName),
                                  .payNo = pay.code,
                                  .payName = pay.name,
                                  .amount = amountCell(row[RAmount]).value_or(Fixed()),
                                  .gift = amountCell(row[RGift]).value_or(Fixed()),
                                  .man = op.Emp_Code,
                                  .manName = op.Emp_Name,
                                  .remarks = cell(row, RRemarks)};
        rowOf << r;
    }
    if (all.isEmpty()) return {};
    const recharge::BatchSaved saved = recharge::saveBatch(all);
    if (saved.outcome == recharge::Outcome::Done) return {.recharged = int(all.size())};
    core::Refusal why = recharge::refusal(saved.outcome);
    // The failed index counts within the batch. If row 0 was skipped and rows 1 and 2 were taken,
    // rowOf is {1, 2}; a failure at 1 gives row 2, shown as 3 because users count from one, with
    // the heading row left out.
    why.message = QStringLiteral("第%1行 %2：").arg(rowOf[saved.failed] + 1).arg(all[saved.failed].cardId) + why.message;
    return {.refusal = why};
}

}
