/*
 * Describes the receivables analysis and its detail as data for the general ledger windows: SQL
 * expressions, a filter, columns and callbacks. The book chooses the tables and window names, and
 * the roll-up chooses whether a ledger row counts under its own party or under that party's
 * settlement customer. The ledger and the condition are built separately but belong together: the
 * condition names the alias b that the ledger's join defines, and both must be given the same
 * roll-up choice. The callbacks read that choice from the form whenever they are called.
 */
#include "sales/ReceivablesAnalysis.h"
#include "core/Pickers.h"
#include "families/query/CodesBox.h"
#include "platform/db/Db.h"
#include <QCheckBox>
#include <QLineEdit>

namespace sales::receivables {

namespace {

// The same column expressions run over either book, so the two ledger tables must offer the same
// column names, and so must the two party tables.
QString ledgerTable(Book b) { return b == Book::Customers ? "cust_imoney" : "cust_imoney_Gz"; }
QString partyTable(Book b) { return b == Book::Customers ? "BaseCounter" : "baseCounter_gz"; }

// The kinds of ledger rows, by mark; the detail lists one day's rows in this order.
const QString kKind = "CASE a.mark WHEN '0' THEN '到款单' WHEN '1' THEN '销售出库单' WHEN '2' THEN '客户退货单' "
                      "WHEN '3' THEN '销售单' ELSE '' END";
// Marks 1, 0 and 2 on one day are listed as 0, 2, 1: the receipt first, then the return, then the
// delivery note. An unknown mark gets 0 and comes before them.
const QString kKindOrder = "CASE a.mark WHEN '0' THEN 1 WHEN '2' THEN 2 WHEN '1' THEN 3 WHEN '3' THEN 4 ELSE 0 END";
// When the row's document was made: the tallies write their row with the day alone, the note
// or return behind it holds the time.
const QString kMade = "CASE a.mark WHEN '1' THEN (SELECT MIN(h.mandate) FROM mat_xchumt h WHERE h.lsh = a.Ys_lsh) "
                      "WHEN '2' THEN (SELECT MIN(h.mandate) FROM Mat_Xthmt h WHERE h.lsh = a.Ys_lsh) "
                      "ELSE a.mandate END";


// Finds the boxes by object name, hidden ones included, so a renamed box would silently stop
// filtering.
Criteria criteriaOf(const TQueryForm& f)
{
    // A box the form lacks reads as empty text, which the condition takes as no filter.
    auto text = [&](const char* name) {
        const auto* e = f.findChild<QLineEdit*>(name);
        return e ? e->text().trimmed() : QString();
    };
    // Without the check box the rows are not rolled up.
    const auto* fk = f.findChild<QCheckBox*>("ckb_Fk");
    return {.customer = text("EdtCust_no"),
            .fkNo = text("EdtCust_FkNo"),
            .areas = query::pickedCodes(f, "Edt_quyu"),
            .types = query::pickedCodes(f, "Edtzg_lb"),
            .rollUp = fk && fk->isChecked()};
}

}

// Every figure comes from one source, the ledger joined to its party as b. A row with sale 100,
// fees 5, allowance 3 and receipt 60 adds 100 + 5 - 3 - 60 = 42 to the balance. Rolled up, a
// member whose Fkno is S1 is keyed, named and discounted by S1's own party row, joined as c.
ledger::Ledger receivablesLedger(Book book, bool rollUp)
{
    const QString party = partyTable(book);
    // A null and an empty Fkno both mean that the party settles for itself, and it then keeps its
    // own key.
    const QString own = "COALESCE(b.Fkno, '') = ''";
    // The join to c has to be a LEFT JOIN: a party settling for itself has no match there, and an
    // inner join would drop its rows. The party and its name stay those of b even when rolled up,
    // so the detail can still tell which member a row came from. A missing discount counts as 100.
    ledger::Ledger l{
        .key = rollUp ? "CASE WHEN " + own + " THEN b.counterno ELSE c.counterno END" : QStringLiteral("b.counterno"),
        .keyName = rollUp ? "CASE WHEN " + own + " THEN b.countername ELSE c.countername END"
                          : QStringLiteral("b.countername"),
        .attributes = {rollUp ? "CASE WHEN " + own + " THEN COALESCE(b.discount, 100) ELSE COALESCE(c.discount, 100) END"
                              : QStringLiteral("COALESCE(b.discount, 100)")},
        .figures = {"SaleM", "fymoney", "yhM", "InM"},
        .sources = {{.kindExpr = kKind, .orderExpr = kKindOrder,
                     .from = ledgerTable(book) + " a JOIN " + party + " b ON b.counterno = a.cust_no" +
                             (rollUp ? " LEFT JOIN " + party + " c ON c.counterno = b.Fkno" : QString()),
                     .where = "a.flag = '1' AND COALESCE(a.stype, '') NOT IN ('1', '2')",
                     .date = "a.orderdate",
                     .made = kMade,
                     .figures = {{"SaleM", "a.salemoney"}, {"fymoney", "a.fymoney"}, {"yhM", "a.yhmoney"},
                                 {"InM", "a.inmoney"}},
                     .balance = "a.salemoney + a.fymoney - a.yhmoney - a.inmoney"}},
        .party = "b.counterno",
        .partyName = "b.countername",
        .oneOpeningRow = true,
    };
    return l;
}

// Rolled up, the typed customer stands for its whole settlement group: for member M1 with
// settlement customer S1 the filter is S1, which matches S1 and its members. A customer without a
// settlement customer is matched by its own code. Without the roll-up only the typed party's rows
// match.
SqlFragment condition(Book, const Criteria& c)
{
    SqlFragment f;
    if (!c.customer.isEmpty()) {
        const QString n = SqlFragment::unique("rc_cust");
        if (c.rollUp)
            f &= SqlFragment("COALESCE(NULLIF(b.Fkno, ''), b.counterno) = :" + n,
                             {{n, c.fkNo.isEmpty() ? c.customer : c.fkNo}});
        else
            f &= SqlFragment("b.counterno = :" + n, {{n, c.customer}});
    }
    // Area and type are tested on b, the party of the ledger row, also when rolled up; the
    // settlement customer's own area and type do not decide. An empty choice adds no condition.
    if (!c.areas.isEmpty()) f &= SqlFragment::inList("b.Quyu", c.areas);
    if (!c.types.isEmpty()) f &= SqlFragment::inList("b.lb", c.types);
    return f;
}

// Serves two callers: the customer criterion shows the name, and the analysis window keeps the
// settlement customer in its hidden box.
std::pair<QString, QString> partyOf(Book book, const QString& code)
{
    const QList<QSqlRecord> r = db::records("SELECT countername, Fkno FROM " + partyTable(book) +
                                                " WHERE counterno = :c AND stype IN ('4', '5')",
                                            {{"c", code.trimmed()}});
    // An unknown code gives two empty texts, so the name and settlement customer of an earlier
    // code do not linger.
    if (r.isEmpty()) return {};
    return {db::text(r.first().value(0)), db::text(r.first().value(1))};
}

// The callbacks outlive this call inside the returned description, so they capture the book by
// value. The box names have to match those that criteriaOf looks up.
LedgerAnalysisDesc analysis(Book book)
{
    using query::Kind;
    const bool plain = book == Book::Customers;
    const QString caption = plain ? QStringLiteral("客户应收款分析") : QStringLiteral("挂单客户应收款分析");
    // The name and the chooser follow the book as well: a code is looked up in that book's party
    // table, and each book has its own customer chooser.
    QList<query::Criterion> criteria{
        {.kind = Kind::Code, .label = QStringLiteral("客  户："), .box = "EdtCust_no", .box2 = "Edtcust_name",
         .name = [book](const QString& code) { return partyOf(book, code).first; },
         .pick = [plain](QWidget* p) {
             return plain ? core::pick(core::ReceiptCustomerPick{}, p) : core::pick(core::OnAccountCustomerPick{}, p);
         }},
        {.kind = Kind::Dates, .label = QStringLiteral("日  期："), .box = "DTPorderdate", .box2 = "DTPorderDate2"},
    };
    // The money columns SaleM, fymoney, yhM and InM carry the names of the ledger's figures, and
    // Discount names the ledger's only attribute; rename them on both sides together. The detail
    // shows the party only when rolled up, as one row may then cover several members.
    return {
        .query = {.caption = caption,
                  .objectName = plain ? "frmCust_SKtj" : "frmCust_SKtj_Gz",
                  .columns = {{.field = "cust_no", .title = QStringLiteral("编码"), .width = 56,
                               .footer = GridColumn::FixedText, .footerText = QStringLiteral("记录数:")},
                              {.field = "cust_name", .title = QStringLiteral("客户"), .width = 126,
                               .footer = GridColumn::Count},
                              {.field = "Discount", .title = QStringLiteral("折扣%"), .kind = GridColumn::Number,
                               .format = "0.##", .width = 51},
                              ledger::moneyColumn("qmM", QStringLiteral("期末金额"), 67),
                              ledger::moneyColumn("SaleM", QStringLiteral("本期|销售金额"), 70),
                              ledger::moneyColumn("fymoney", QStringLiteral("本期|费用金额"), 65, "0.##"),
                              ledger::moneyColumn("InM", QStringLiteral("本期|到款金额"), 69),
                              ledger::moneyColumn("yhM", QStringLiteral("本期|优惠金额"), 68),
                              ledger::moneyColumn("alM", QStringLiteral("结余金额"), 81)},
                  .frozenColumns = 1,
                  .exportTextColumns = 1,
                  .criteria = criteria},
        .attributeFields = {"Discount"},
        .ledger = [book](const TQueryForm& f) { return receivablesLedger(book, criteriaOf(f).rollUp); },
        .condition = [book](const TQueryForm& f) { return condition(book, criteriaOf(f)); },
        .detailClass = plain ? "TfrmCust_SKtjmx" : "TfrmCust_SKtjmx_Gz",
        .detailShowsParty = [](const TQueryForm& f) { return criteriaOf(f).rollUp; },
        .status = QStringLiteral("结余金额(到截止日期的金额)=期末+销售+费用-到款-优惠"),
        // A negative discount of the period marks the row; a negative balance alone does not.
        .red = ledger::redBelow("yhM", Fixed()),
    };
}

// The keys of the window map are the kind texts that kKind produces, so a changed text must be
// changed in both places. A kind without an entry, such as 销售单, has no window assigned; the
// on-account book assigns one to receipts alone.
LedgerDetailDesc detail(Book book)
{
    const bool plain = book == Book::Customers;
    return {
        .caption = plain ? QStringLiteral("客户应收款分析-单据明细") : QStringLiteral("挂单客户应收款分析-单据明细"),
        .objectName = plain ? "frmCust_SKtjmx" : "frmCust_SKtjmx_Gz",
        .columns = {{.field = "orderdate", .title = QStringLiteral("日期"), .kind = GridColumn::Date, .width = 96,
                     .footer = GridColumn::FixedText, .footerText = QStringLiteral("记录数:")},
                    {.field = "Lb", .title = QStringLiteral("类别"), .width = 82},
                    {.field = "Lsh", .title = QStringLiteral("流水号"), .width = 102},
                    ledger::moneyColumn("SaleM", QStringLiteral("销售金额"), 71),
                    ledger::moneyColumn("fymoney", QStringLiteral("费用金额"), 69, plain ? "0.##" : "#.##"),
                    ledger::moneyColumn("yhM", QStringLiteral("优惠金额"), 69),
                    ledger::moneyColumn("InM", QStringLiteral("到款金额"), 72),
                    {.field = "Alm", .title = QStringLiteral("结余金额"), .kind = GridColumn::Number, .format = "#.##",
                     .width = 75},
                    {.field = "countername", .title = QStringLiteral("客户"), .width = 109, .visible = false},
                    {.field = "Remarks", .title = QStringLiteral("摘要"), .width = 148},
                    {.field = "man_na", .title = QStringLiteral("录入人"), .width = 65}},
        .countField = "Lb",
        .windowOfKind = plain ? QMap<QString, QString>{{"到款单", "TfrmCust_inmoney"},
                                                       {"销售出库单", "TfrmMat_Xchu"},
                                                       {"客户退货单", "TfrmMat_Xth"}}
                              : QMap<QString, QString>{{"到款单", "TfrmCust_inmoney_Gz"}},
    };
}

}
