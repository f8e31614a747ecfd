/*
 * Converts a sales document to the goods-document window's value and back, and checks that value
 * before it is used. Fields the family's header lacks travel as text in its code map, the two
 * amounts included. Since saleOf does not report an amount it cannot read, formProblem has to pass
 * before its result is relied on. Pricing gets its context from the same value.
 */
#include "sales/SaleForm.h"
#include "core/Session.h"

namespace sales {

using goodsdoc::FormDoc;

namespace {
// Zero is shown as an empty field, and moneyOf turns an empty field back into zero, so the two
// must change together.
QString moneyText(Fixed f) { return f.isZero() ? QString() : f.format("0.##"); }
// Blank text counts as a valid zero. ok must not be null, since the blank case writes through it.
Fixed moneyOf(const QString& text, bool* ok)
{
    if (text.trimmed().isEmpty()) {
        *ok = true;
        return {};
    }
    return Fixed::fromString(text.trimmed(), ok);
}
}

FormDoc formOf(const SaleDoc& d)
{
    FormDoc f;
    goodsdoc::DocHead& h = f.head;
    h.lsh = d.lsh;
    h.orderdate = d.orderdate;
    h.man = d.man;
    h.manName = d.manName;
    h.mandate = d.mandate;
    h.checkman = d.checkman;
    h.checkmanName = d.checkmanName;
    h.checkdate = d.checkdate;
    h.remarks = d.remarks;
    h.zdiscount = d.zdiscount;
    h.isprint = d.isprint;
    h.flag = d.flag;
    // Every key written here is read back in saleOf; one added on a single side would be lost when
    // a document passes through the window.
    h.codes = {{key::store, d.storeNo},        {key::storeName, d.storeName},   {key::cust, d.custNo},
               {key::custName, d.custName},    {key::follower, d.flNo},         {key::followerName, d.flName},
               {key::deliverer, d.llNo},       {key::delivererName, d.llName},  {key::dept, d.deptNo},
               {key::deptName, d.deptName},    {key::payment, d.payment},       {key::delivery, d.delivery},
               {key::project, d.hh},           {key::sgh, d.sgh},               {key::received, moneyText(d.fkMoney)},
               {key::allowance, moneyText(d.yhMoney)}, {key::tflag, d.tflag}};
    f.lines = d.lines;
    f.removedOrds = d.removedOrds;
    return f;
}

SaleDoc saleOf(const FormDoc& f)
{
    const goodsdoc::DocHead& h = f.head;
    auto c = [&](const QString& k) { return h.codes.value(k).trimmed(); };
    // Required by moneyOf but not read here; formProblem parses the same texts and gives the
    // verdict.
    bool ok = false;
    // A blank flag or tflag becomes "0", so a new window value counts as neither audited nor
    // tallied. Missing keys come out as empty text.
    SaleDoc d{.lsh = h.lsh, .orderdate = h.orderdate, .deptNo = c(key::dept), .deptName = c(key::deptName),
              .storeNo = c(key::store), .storeName = c(key::storeName), .llNo = c(key::deliverer),
              .llName = c(key::delivererName), .custNo = c(key::cust), .custName = c(key::custName), .man = h.man,
              .manName = h.manName, .mandate = h.mandate, .remarks = h.remarks, .isprint = h.isprint,
              .flag = h.flag.isEmpty() ? QStringLiteral("0") : h.flag,
              .tflag = c(key::tflag).isEmpty() ? QStringLiteral("0") : c(key::tflag), .zdiscount = h.zdiscount,
              .sgh = c(key::sgh), .hh = c(key::project), .fkMoney = moneyOf(c(key::received), &ok),
              .yhMoney = moneyOf(c(key::allowance), &ok), .payment = c(key::payment), .delivery = c(key::delivery),
              .flNo = c(key::follower), .flName = c(key::followerName), .checkman = h.checkman,
              .checkmanName = h.checkmanName, .checkdate = h.checkdate};
    d.lines = f.lines;
    d.removedOrds = f.removedOrds;
    return d;
}

std::optional<Problem> formProblem(SaleKind kind, const FormDoc& f)
{
    // Turns the window label into a word for the message: "到款额：" loses its full-width colon and
    // becomes "到款额".
    const QString label = receivedLabel(kind).remove(QChar(0xff1a)).remove(' ');
    for (const auto& [k, name] : {std::pair(key::received, label), std::pair(key::allowance, QStringLiteral("优惠额"))}) {
        bool ok = false;
        // Both amounts are tested as typed, before saleOf converts them: "12a" is refused as no
        // number and "-5" as negative, while blank passes as zero.
        const Fixed v = moneyOf(f.head.codes.value(k), &ok);
        if (!ok) return Problem{.message = name + "不是有效的金额,请重新输入", .field = k};
        if (v.isNegative()) return Problem{.message = name + "不能为负数,请重新输入", .field = k};
    }
    return checkSale(kind, saleOf(f));
}

SaleContext contextOf(SaleKind kind, const FormDoc& f)
{
    const core::Session& s = core::session();
    const QString cust = f.head.code(key::cust);
    // The member is looked up on every call. An unknown one gives an empty level, not a failure.
    const auto m = memberInfo(cust);
    return SaleContext{.storeNo = f.head.code(key::store), .custNo = cust, .level = m ? m->level : QString(),
                       .xsDiscount = s.Switches.XsDiscount, .useCgUnit = s.UserMode.UseCgUnit,
                       .stockedOnly = kind == SaleKind::MemberReturn};
}

QString receivedLabel(SaleKind kind)
{
    return kind == SaleKind::DeliveryNote ? QStringLiteral("到款额：") : QStringLiteral("付款额：");
}

}
