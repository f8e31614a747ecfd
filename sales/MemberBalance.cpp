/*
 * Describes two balance queries over the receivables ledger, one per member and one per settlement
 * customer. For each, the form's boxes are read into a criteria struct, a condition function turns
 * that into SQL, and a ledger function supplies the sources and the extra attributes of a party.
 * Attributes reach the grid by position, so each attribute list and its list of field names must
 * keep the same order. The member query also computes the deliveries that the closing balance
 * still pays for.
 */
#include "sales/MemberBalance.h"
#include "core/Pickers.h"
#include "families/query/CodesBox.h"
#include "families/query/CriteriaBoxes.h"
#include "platform/db/Db.h"
#include "platform/db/Like.h"
#include "sales/ReceivablesAnalysis.h"
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

namespace sales::balance {

namespace {

using receivables::Book;

// What one ledger row adds to a balance held in the party's favour.
const QString kBalance = "a.inmoney + a.yhmoney - a.salemoney - a.fymoney";

// The member's own values on a result row, in the ledger's attribute order.
const QStringList kMemberFields{"tel", "quyu", "quyu_na", "Lb_na", "EDate", "SetMealName", "psDate",
                                "address", "SetMealhjje", "SetMealhjsl", "Discount", "SetMealno"};

// Looks for a line edit first, then a combo box of that name. A box that does not exist gives an
// empty text, which the condition functions treat as no restriction.
QString text(const TQueryForm& f, const char* name)
{
    if (const auto* e = f.findChild<QLineEdit*>(name)) return e->text().trimmed();
    if (const auto* c = f.findChild<QComboBox*>(name)) return c->currentText().trimmed();
    return {};
}

QDate date(const TQueryForm& f, const char* name)
{
    // A missing box gives an invalid date, and the conditions skip a date that is not valid.
    const auto* d = f.findChild<QDateEdit*>(name);
    return d ? criteria::dateOf(d) : QDate();
}

// The typed text passes through likeLiteral() and is bound as a parameter, with only the trailing
// % acting as a pattern: "138" becomes "138%". The unique parameter name lets several such
// fragments stand in one statement.
SqlFragment startsWith(const QString& column, const QString& t)
{
    const QString n = SqlFragment::unique("bl_start");
    return SqlFragment(column + " LIKE :" + n + db::likeEscape(), {{n, db::likeLiteral(t) + "%"}});
}

// Has % on both sides, so it finds the text anywhere in the column, as is wanted for a part of an
// address.
SqlFragment containsText(const QString& column, const QString& t)
{
    const QString n = SqlFragment::unique("bl_any");
    return SqlFragment(column + " LIKE :" + n + db::likeEscape(), {{n, "%" + db::likeLiteral(t) + "%"}});
}

SqlFragment equals(const QString& column, const QVariant& v)
{
    const QString n = SqlFragment::unique("bl_eq");
    return SqlFragment(column + " = :" + n, {{n, v}});
}

// Whole numbers only: the day numbers of the weekday chooser.
QStringList dayNumbers(const QString& s)
{
    // "1, x,03" gives "1" and "3": blanks and leading zeros go, and parts that are not numbers are
    // dropped silently. If nothing remains, the list is empty and the weekday does not restrict
    // the search.
    QStringList out;
    for (const QString& p : s.split(',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int d = p.trimmed().toInt(&ok);
        if (ok) out << QString::number(d);
    }
    return out;
}

MemberCriteria memberCriteriaOf(const TQueryForm& f)
{
    // The set meal counts only while its code names a template.
    const QString meal = text(f, "Edt_SetMealName").isEmpty() ? QString() : text(f, "Edt_SetMealNo");
    return {.member = text(f, "EdtCust_no"),
            .historyDate = date(f, "DTPorderDate2"),
            .areas = query::pickedCodes(f, "Edt_quyu"),
            .types = query::pickedCodes(f, "Edtzg_lb"),
            .tel = text(f, "Edt_tel"),
            .address = text(f, "Edt_address"),
            .expiry = date(f, "DTPorderdate"),
            .status = text(f, "cbbStatic"),
            .setMeal = meal,
            .weekdays = dayNumbers(text(f, "Edt_psDay")),
            .goodsCategories = query::pickedCodes(f, "Edtmat_lb")};
}

CustomerCriteria customerCriteriaOf(const TQueryForm& f)
{
    // Takes no dates, unlike the member criteria, so customerCondition() leaves the ledger
    // unrestricted in time.
    return {.customer = text(f, "EdtCust_no"),
            .fkNo = text(f, "EdtCust_FkNo"),
            .areas = query::pickedCodes(f, "Edt_quyu"),
            .types = query::pickedCodes(f, "Edtzg_lb"),
            .tel = text(f, "Edt_tel"),
            .address = text(f, "Edt_address")};
}

// Both queries start with these columns. The record count needs two of them: the label stands
// under the code, the number under the name.
QList<GridColumn> headColumns()
{
    return {{.field = "cust_no", .title = QStringLiteral("编码 "), .width = 70, .footer = GridColumn::FixedText,
             .footerText = QStringLiteral("记录数:")},
            {.field = "cust_name", .title = QStringLiteral("会员"), .width = 110, .footer = GridColumn::Count},
            {.field = "tel", .title = QStringLiteral("联系方式"), .width = 100}};
}

QList<GridColumn> moneyColumns()
{
    return {ledger::moneyColumn("InM", QStringLiteral("到款额"), 80), ledger::moneyColumn("SaleM", QStringLiteral("消费额"), 80),
            ledger::moneyColumn("alM", QStringLiteral("余额"), 80),
            // Kept for the search, neither shown nor exported.
            ledger::moneyColumn("yhM", QStringLiteral("本期|优惠金额"), 70, "#.##", false),
            ledger::moneyColumn("fymoney", QStringLiteral("本期|费用金额"), 70, "#.##", false)};
}

const QString kStatus = QStringLiteral("结余金额(到截止日期的金额)=期末+销售+费用-到款-优惠");

}

ledger::Ledger memberLedger()
{
    // Starts from the shared receivables ledger and changes only its first source, the balance
    // expression and the attributes. The joins added below use the alias b for the party, which
    // that source must already provide.
    ledger::Ledger l = receivables::receivablesLedger(Book::Customers, false);
    ledger::Source& s = l.sources.first();
    // A member without an area or a member type row is not listed.
    s.from += " JOIN basequyu q ON q.CodeNo = b.Quyu JOIN basecounterlb t ON t.lb = b.Lb";
    s.balance = kBalance;
    // Replaces the inherited attributes with twelve of its own, in exactly the order of
    // kMemberFields; moving one without the other puts values under wrong headings. A missing
    // discount counts as 100, and a missing set meal amount as 0, for which deliveriesLeft()
    // returns 0.
    l.attributes = {"b.Tel", "b.Quyu", "q.CodeName", "t.lbname", "b.Edate", "b.setMealName", "b.psDate",
                    "b.Address", "COALESCE(b.setMealHjje, 0)", "COALESCE(b.setMealHjsl, 0)",
                    "COALESCE(b.discount, 100)", "b.setMealno"};
    return l;
}

// Joins one condition per filled criterion with AND; empty ones add nothing. Conditions on a
// concern ledger rows and so change the balance, while those on b choose which members are listed.
SqlFragment memberCondition(const MemberCriteria& c)
{
    SqlFragment f;
    if (!c.member.isEmpty()) f &= equals("a.cust_no", c.member);
    // There is no lower bound, so the balance takes in every ledger row up to and including this
    // day. date() drops the time of day, without which entries made during the last day would be
    // lost.
    if (c.historyDate.isValid()) {
        const QString n = SqlFragment::unique("bl_hist");
        f &= SqlFragment("date(a.orderdate) <= :" + n, {{n, db::dateText(c.historyDate)}});
    }
    if (!c.areas.isEmpty()) f &= SqlFragment::inList("b.Quyu", c.areas);
    if (!c.types.isEmpty()) f &= SqlFragment::inList("b.Lb", c.types);
    if (!c.tel.isEmpty()) f &= startsWith("b.Tel", c.tel);
    if (!c.address.isEmpty()) f &= containsText("b.Address", c.address);
    // Finds members whose end date is this day or earlier; a member without an end date does not
    // match, since a comparison with NULL is not true.
    if (c.expiry.isValid()) {
        const QString n = SqlFragment::unique("bl_exp");
        f &= SqlFragment("date(b.Edate) <= :" + n, {{n, db::dateText(c.expiry)}});
    }
    // Any other text in the box, including an empty one, leaves both states in the list.
    if (c.status == QStringLiteral("可用")) f &= SqlFragment("b.Static = '0'");
    else if (c.status == QStringLiteral("停用")) f &= SqlFragment("b.Static = '1'");
    if (!c.setMeal.isEmpty()) f &= equals("b.setMealno", c.setMeal);
    if (!c.weekdays.isEmpty()) {
        db::Params p;
        QStringList names;
        // Each day gets its own parameter: days 1 and 3 give two names in the IN list. A member
        // matches when any one of the days applies.
        for (const QString& d : c.weekdays) {
            const QString n = SqlFragment::unique("bl_day");
            names << ":" + n;
            p.insert(n, d.toInt());
        }
        // EXISTS instead of a join: a member delivered on two of the chosen days would otherwise
        // match each ledger row twice and double the balance.
        f &= SqlFragment("EXISTS (SELECT 1 FROM basecounter_psDate d WHERE d.counterno = b.counterno AND d.psIs = 1 "
                         "AND d.psDay IN (" + names.join(", ") + "))",
                         p);
    }
    if (!c.goodsCategories.isEmpty()) {
        const SqlFragment in = SqlFragment::inList("g.xiaolb", c.goodsCategories);
        // Only the text of the inner fragment is embedded, so its parameters have to be passed on
        // separately. EXISTS again keeps several matching goods from multiplying the ledger rows.
        f &= SqlFragment("EXISTS (SELECT 1 FROM basecounter_SetMeal m JOIN basemats g ON g.matno = m.matno "
                         "WHERE m.counterno = b.counterno AND " + in.sql + ")",
                         in.params);
    }
    return f;
}

ledger::Ledger customerLedger()
{
    ledger::Ledger l = receivables::receivablesLedger(Book::Customers, true);
    l.sources.first().balance = kBalance;
    const QString own = "COALESCE(b.Fkno, '') = ''";
    // Appended after the attributes the receivables ledger already has, so they come last, as tel
    // and address do in customerAnalysis(). A party with an Fkno shows the phone and address of c
    // in place of its own.
    l.attributes << "CASE WHEN " + own + " THEN b.Tel ELSE c.Tel END"
                 << "CASE WHEN " + own + " THEN b.Address ELSE c.Address END";
    return l;
}

SqlFragment customerCondition(const CustomerCriteria& c)
{
    // A customer named is the only criterion: every party settling through its settlement
    // customer, and that customer itself.
    if (!c.customer.isEmpty())
        return equals("COALESCE(NULLIF(b.Fkno, ''), b.counterno)", c.fkNo.isEmpty() ? c.customer : c.fkNo);
    SqlFragment f;
    // Reached only when no customer is named; these conditions then test the party of the ledger
    // row itself, not the one it settles through.
    if (!c.areas.isEmpty()) f &= SqlFragment::inList("b.Quyu", c.areas);
    if (!c.types.isEmpty()) f &= SqlFragment::inList("b.Lb", c.types);
    if (!c.tel.isEmpty()) f &= startsWith("b.Tel", c.tel);
    if (!c.address.isEmpty()) f &= containsText("b.Address", c.address);
    return f;
}

// Divides and rounds down, also below zero. A balance of 250 at 30 per delivery gives 8; a balance
// of -50 at 20 gives -3.
qint64 deliveriesLeft(const Fixed& balance, const Fixed& amount)
{
    // Without an amount there is nothing to divide by, so the answer is 0 whatever the balance.
    if (amount.isZero()) return 0;
    // Both carry the same scale, so their raw ratio is exact.
    const qint64 a = balance.raw(), b = amount.raw();
    qint64 q = a / b;
    // Integer division in C++ cuts towards zero: -50 / 20 is -2 with a remainder. One is taken off
    // when there is a remainder and the signs differ, which gives -3; an exact -40 / 20 stays at
    // -2.
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

QString setMealName(const QString& code)
{
    // Several rows may carry the same template code; the one with the lowest ord supplies the
    // name.
    return db::text(db::scalar("SELECT Mbname FROM BaseSetMealMb WHERE Mbno = :c ORDER BY ord LIMIT 1", {{"c", code.trimmed()}}));
}

QString memberName(const QString& code)
{
    return db::text(db::scalar("SELECT countername FROM BaseCounter WHERE stype = '4' AND counterno = :c",
                               {{"c", code.trimmed()}}));
}

// Puts the member query together from the pieces above. The two functions for ledger and condition
// are called with the form, so the criteria are read from the boxes at that time and not when the
// description is made.
LedgerAnalysisDesc memberAnalysis()
{
    using query::Kind;
    QList<GridColumn> columns = headColumns();
    columns << GridColumn{.field = "quyu", .title = QStringLiteral("区域编码"), .visible = false}
            << GridColumn{.field = "quyu_na", .title = QStringLiteral("区域"), .width = 70}
            << GridColumn{.field = "Lb_na", .title = QStringLiteral("类型"), .width = 70}
            << GridColumn{.field = "EDate", .title = QStringLiteral("到期日期"), .kind = GridColumn::Date, .width = 86};
    columns << moneyColumns();
    columns << GridColumn{.field = "num", .title = QStringLiteral("剩余次数"), .kind = GridColumn::Integer,
                          .format = "#", .width = 60}
            << GridColumn{.field = "SetMealName", .title = QStringLiteral("套餐"), .width = 100}
            << GridColumn{.field = "psDate", .title = QStringLiteral("配送日期"), .width = 100}
            << GridColumn{.field = "address", .title = QStringLiteral("配送地址"), .width = 160}
            << GridColumn{.field = "Discount", .title = QStringLiteral("折扣"), .kind = GridColumn::Number, .visible = false}
            << GridColumn{.field = "SetMealhjsl", .title = QStringLiteral("套餐数"), .kind = GridColumn::Number,
                          .visible = false}
            << GridColumn{.field = "SetMealhjje", .title = QStringLiteral("套餐额"), .kind = GridColumn::Number,
                          .visible = false};
    return {
        .query = {.caption = QStringLiteral("会员余额查询"),
                  .objectName = "frmMat_hyye",
                  .columns = columns,
                  .frozenColumns = 1,
                  .exportTextColumns = 1,
                  .criteria = {{.kind = Kind::Code, .label = QStringLiteral("会  员："), .box = "EdtCust_no",
                                .box2 = "Edtcust_name", .name = memberName,
                                .pick = [](QWidget* p) { return core::pick(core::MemberPick{}, p); }}}},
        .attributeFields = kMemberFields,
        .fromBox = {},
        .toBox = {},
        .ledger = [](const TQueryForm&) { return memberLedger(); },
        .condition = [](const TQueryForm& f) { return memberCondition(memberCriteriaOf(f)); },
        .value = [](const ledger::SummaryRow& r, const QString& field) -> QVariant {
            // Only num is computed here; other fields get an invalid value.
            if (field != "num") return {};
            // The position is looked up by field name, so reordering kMemberFields together with
            // the ledger's attributes does not break it. A closing balance of 235 with an amount
            // of 30 gives 7, which falls under the limit of 8 set below for red.
            const Fixed amount = Fixed::fromVariant(r.attributes.value(int(kMemberFields.indexOf("SetMealhjje"))));
            return deliveriesLeft(r.closing(), amount);
        },
        .status = kStatus,
        // Fewer than 8 deliveries left (none without a set meal).
        .red = ledger::redBelow("num", Fixed(8)),
    };
}

// The customer query has no computed column and no red limit. In its field list Discount stands
// first, for the attribute that comes with the receivables ledger, followed by the two that
// customerLedger() appends; another attribute added to that ledger would shift them.
LedgerAnalysisDesc customerAnalysis()
{
    QList<GridColumn> columns = headColumns();
    columns << moneyColumns();
    columns << GridColumn{.field = "Discount", .title = QStringLiteral("折扣"), .kind = GridColumn::Number, .visible = false}
            << GridColumn{.field = "address", .title = QStringLiteral("地址"), .visible = false};
    return {
        .query = {.caption = QStringLiteral("客户余额查询"),
                  .objectName = "frmMat_hyye_Fk",
                  .columns = columns,
                  .frozenColumns = 1,
                  .exportTextColumns = 1,
                  .criteria = {{.kind = query::Kind::Code, .label = QStringLiteral("客  户："), .box = "EdtCust_no",
                                .box2 = "Edtcust_name",
                                .name = [](const QString& code) { return receivables::partyOf(Book::Customers, code).first; },
                                .pick = [](QWidget* p) { return core::pick(core::ReceiptCustomerPick{}, p); }}}},
        .attributeFields = {"Discount", "tel", "address"},
        .fromBox = {},
        .toBox = {},
        .ledger = [](const TQueryForm&) { return customerLedger(); },
        .condition = [](const TQueryForm& f) { return customerCondition(customerCriteriaOf(f)); },
        .status = kStatus,
    };
}

}
