/*
 * Keeps the documents in which a member swaps card points for gifts, and moves points and gift
 * stock when one is audited or un-audited. A single engine holds the table description and calls
 * back into the functions here: check for the rules, headParams and lineParams to write, headOf
 * and lineOf to read, post and unpost for the movements. The public life-cycle functions mostly
 * just hand over to it. post and unpost run on the Desk they are given and answer with an empty
 * text for success or the reason for refusal. Both count the points from the stored lines, so that
 * one reverses the other.
 */
#include "vip/PointsRedemption.h"
#include "families/goodsdoc/DocType.h"
#include "db/procedures/GiftStock.h"
#include "db/procedures/VipCards.h"
#include <QSet>
#include <QSqlRecord>

namespace vip::redemption {

using namespace goodsdoc;

Totals totals(const QList<GiftLine>& lines)
{
    Totals t;
    for (const GiftLine& l : lines) {
        // A grid row without both code and name is an unfinished entry and counts for nothing;
        // check skips it by the same test.
        if (!l.stored()) continue;
        t.num += l.num;
        // Amounts are rounded line by line before they are summed, while points are summed as they
        // are: 2 pieces at 150.5 points and 1 at 20 make 321.
        t.amount += l.amount();
        t.points += l.points();
    }
    return t;
}

std::optional<Card> card(const QString& cardId)
{
    // Only an issued VIP card qualifies, so a lost card or another kind looks the same to the
    // caller as an unknown number.
    const QList<QSqlRecord> r = db::records(
        "select card_id, cd_no, cd_name, SJjf, lb_na, counterno from v_Vip_Cardinfo "
        "where card_id = :c and stype = '1' and static = '2'",
        {{"c", cardId.trimmed()}});
    if (r.isEmpty()) return std::nullopt;
    const QSqlRecord& c = r.first();
    // The values are taken by position, so the select list and these indexes must change together.
    // SJjf is column 3 but is set last, because the initializers have to follow the order of the
    // struct.
    return Card{.cardId = db::text(c.value(0)), .cdNo = db::text(c.value(1)), .cdName = db::text(c.value(2)),
                .lbName = db::text(c.value(4)), .counterno = db::text(c.value(5)),
                .sjjf = Fixed::fromVariant(c.value(3))};
}

std::optional<GiftLine> gift(const QString& lpNo)
{
    // A fixed asset is never given for points; a disabled gift still is, as the chooser offers it.
    const QList<QSqlRecord> r = db::records(
        "select lp_no, lp_name, dj, JF from lp_info where lp_no = :c and flag <> '1'", {{"c", lpNo.trimmed()}});
    if (r.isEmpty()) return std::nullopt;
    // The line starts with one piece and ord 0, which marks it as not saved yet.
    return GiftLine{.lpNo = db::text(r[0].value(0)), .lpName = db::text(r[0].value(1)),
                    .dj = Fixed::fromVariant(r[0].value(2)), .jf = Fixed::fromVariant(r[0].value(3)), .num = Fixed(1)};
}

QString refusedGift(const QString& lpNo)
{
    // Ask this only after gift has found nothing: it tests for a fixed asset alone and would call
    // a valid gift unknown.
    const bool asset =
        db::scalar("select count(*) from lp_info where lp_no = :c and flag = '1'", {{"c", lpNo.trimmed()}}).toInt() > 0;
    return asset ? kFixedAsset : kUnknownGift;
}

namespace {

// A whole number is unchanged by rounding to no decimals: 2 stays 2, while 2.5 becomes another
// value and fails.
bool whole(Fixed f) { return f.rounded(0) == f; }

// headOf reads these columns by their position, for example KyJF at 11 and checkdate at 17. A
// column inserted in the middle shifts every later index there.
const QStringList kHeadRead{"lsh",     "Card_id", "cd_no",   "cd_name",  "lb_na",       "counterno",
                            "orderdate", "remarks", "man",     "man_na",   "mandate",     "KyJF",
                            "HGjf",    "isprint", "flag",    "checkman", "checkman_na", "checkdate"};

Redemption headOf(const db::Rows& q)
{
    auto t = [&](int i) { return db::text(q.value(i)); };
    return Redemption{.lsh = t(0), .cardId = t(1), .cdNo = t(2), .cdName = t(3), .lbName = t(4), .counterno = t(5),
                      .orderdate = db::toDate(q.value(6)), .remarks = t(7), .man = t(8), .manName = t(9),
                      .mandate = db::toDateTime(q.value(10)), .kyjf = Fixed::fromVariant(q.value(11)),
                      .hgjf = Fixed::fromVariant(q.value(12)), .isprint = q.value(13).toInt(), .flag = t(14),
                      .checkman = t(15), .checkmanName = t(16), .checkdate = db::toDateTime(q.value(17))};
}

db::Params headParams(const Redemption& r)
{
    // The keys are the second names in the engine's head columns. The points under "hg" are
    // counted afresh from the lines rather than taken from hgjf, so an outdated value in the
    // document is not written.
    return {{"lsh", r.lsh},
            {"card", r.cardId.trimmed()},
            {"cdno", r.cdNo.trimmed()},
            {"cdname", r.cdName.trimmed()},
            {"od", db::dateText(r.orderdate)},
            {"rem", r.remarks.trimmed()},
            {"lbna", r.lbName.trimmed()},
            {"ky", r.kyjf.toVariant()},
            {"hg", totals(r.lines).points.toVariant()},
            {"site", r.counterno.trimmed()},
            {"man", r.man.trimmed()},
            {"manna", r.manName.trimmed()}};
}

db::Params lineParams(const QString& lsh, const GiftLine& l)
{
    return {{"lsh", lsh},         {"lp", l.lpNo.trimmed()},   {"name", l.lpName.trimmed()}, {"dj", l.dj.toVariant()},
            {"jf", l.jf.toVariant()}, {"num", l.num.toVariant()}, {"remark", l.remark.trimmed()}};
}

GiftLine lineOf(const QSqlRecord& r)
{
    return GiftLine{.ord = r.value("ord").toLongLong(), .lpNo = db::text(r.value("lp_no")),
                    .lpName = db::text(r.value("lp_name")), .dj = Fixed::fromVariant(r.value("dj")),
                    .jf = Fixed::fromVariant(r.value("jf")), .num = Fixed::fromVariant(r.value("num")),
                    .remark = db::text(r.value("remark"))};
}

// The points of the stored lines: what the audit moves, whatever the header says.
Fixed storedPoints(const Desk& d, const QString& lsh)
{
    // Without coalesce the sum over a document with no lines would be null rather than 0.
    db::Rows q = d.exec("select coalesce(sum(num * jf), 0) from Vip_JFHGDT where lsh = :l", {{"l", lsh}});
    const Fixed p = q.next() ? Fixed::fromVariant(q.value(0)) : Fixed();
    // The query is closed before the next statement runs on the same desk.
    q.finish();
    return p;
}

QString giftStock(const Desk& d, const QString& lsh, const Redemption& h, int sllx)
{
    // The stock is kept by site, so a card without one is refused before the procedure is called.
    if (h.counterno.trimmed().isEmpty()) return QStringLiteral("该卡没有所属门店,没有礼品库存可换购！");
    // The direction is in sllx: post passes -1 to take the gifts out, unpost passes 1 to put them
    // back. Only the answer 1 counts as success.
    const int r = proc::giftStock(QStringLiteral("p_lphg_updatekc"),
                                  {.lsh = lsh, .dept_no = h.counterno, .orderdate = db::dateText(h.orderdate), .sllx = sllx},
                                  d.on());
    return r == 1 ? QString() : QStringLiteral("礼品库存不足,不能审核！");
}

QString post(const Desk& d, const QString& lsh, const Redemption& h, const Auditor&)
{
    // For a document of 300 points the card's points change by -300 and its returned points by
    // +300. The stock comes second, so its refusal arrives after the points were moved; both must
    // stay in the audit's transaction, so that giving it up undoes the points too.
    const Fixed points = storedPoints(d, lsh);
    // The card's points now, not those read when it was entered: two desks never spend one
    // point twice.
    if (!proc::moveCardMoney(d.on(), h.cardId,
                             proc::CardMoney{.points = -points, .returned = points, .spent = points},
                             proc::CardGuard::IssuedMember, {.kind = "redeem", .lsh = lsh}))
        return QStringLiteral("已超出可换积分不能审核!");
    return giftStock(d, lsh, h, -1);
}

QString unpost(const Desk& d, const QString& lsh, const Redemption& h)
{
    const Fixed points = storedPoints(d, lsh);
    // Spent points go back only as far as the card still shows them spent.
    db::Rows q = d.exec("select ReturnJF from Vip_Cardinfo where card_id = :c" + db::dialect::forUpdate(),
                         {{"c", h.cardId.trimmed()}});
    // The row is read with the dialect's update lock, so the figure compared below cannot be
    // changed by another desk before the points are moved.
    const bool found = q.next();
    const Fixed returned = found ? Fixed::fromVariant(q.value(0)) : Fixed();
    q.finish();
    // With 200 points shown as returned and 300 in the document, going on would leave the card at
    // -100, so the un-audit stops before anything has moved.
    if (!found || returned < points) return QStringLiteral("该卡积分已改变,不能反审核！");
    proc::moveCardMoney(d.on(), h.cardId, proc::CardMoney{.points = points, .returned = -points}, proc::CardGuard::None,
                        {.kind = "redeem", .lsh = lsh});
    return giftStock(d, lsh, h, 1);
}

const Engine<Redemption>& engine()
{
    // The engine is built once, on the first call, and shared from then on. Building it this late
    // also means that the caption and column constants it copies are already initialised.
    static const Engine<Redemption> e(DocType<Redemption>{
        .caption = kRedemptionCaption,
        .headTable = "vip_JFHGMT",
        .lineTable = "Vip_JFHGDT",
        .numberKey = "HGSTOR",
        .head = columns({{"Card_id", "card"}, {"cd_no", "cdno"}, {"cd_name", "cdname"}, {"orderdate", "od"},
                         {"remarks", "rem"}, {"lb_na", "lbna"}, {"KyJF", "ky"}, {"HGjf", "hg"}, {"counterno", "site"}})
            + madeColumns({"mark"}),
        .lines = columns({{"lp_no", "lp"}, {"lp_name", "name"}, {"dj", "dj"}, {"jf", "jf"}, {"num", "num"},
                          {"remark", "remark"}}),
        .headRead = kHeadRead,
        .auditRedates = false,
        .madeHeader = true,
        .check = check,
        .headParams = headParams,
        .lineParams = lineParams,
        .isLine = [](const GiftLine& l) { return l.stored(); },
        .readHead = headOf,
        .post = post,
        .unpost = unpost,
        .lineOf = lineOf,
    });
    return e;
}

} // namespace

std::optional<Problem> check(const Redemption& r)
{
    if (r.cdName.trimmed().isEmpty() || r.cardId.trimmed().isEmpty())
        return Problem{.message = QStringLiteral("卡号不能为空!"), .field = "Card_id"};
    if (!r.orderdate.isValid()) return Problem{.message = QStringLiteral("换购日期不能为空!"), .field = "orderdate"};
    // Codes are compared trimmed and without regard to case, so "a01" and "A01 " are the same
    // gift. A second line for it is refused; the quantity of the first has to be raised instead.
    QSet<QString> seen;
    for (int i = 0; i < r.lines.size(); ++i) {
        const GiftLine& l = r.lines[i];
        if (!l.stored()) continue;
        // The message counts rows from 1 for the operator, while Problem::row keeps the index from
        // 0. Skipped rows are counted too, so both point at the row as it stands in the grid.
        const QString at = QStringLiteral("第%1行").arg(i + 1);
        if (seen.contains(l.lpNo.trimmed().toCaseFolded()))
            return Problem{.message = at + QStringLiteral("该礼品已存在,请输入下一条数据"), .field = "lp_no", .row = i};
        seen.insert(l.lpNo.trimmed().toCaseFolded());
        // Every line is looked up again at the save, as a gift may have been removed or turned
        // into a fixed asset since it was entered.
        if (!gift(l.lpNo)) return Problem{.message = at + refusedGift(l.lpNo), .field = "lp_no", .row = i};
        // A count of 0 is left to the family's own rule, worded as every goods document words it.
        if (!whole(l.num) || l.num.isNegative())
            return Problem{.message = at + QStringLiteral("数量必须是大于0的整数!"), .field = "num", .row = i};
        // Points are kept to the hundredth like money: a gift of 150.5 points is redeemed exactly.
        if (l.jf.isNegative()) return Problem{.message = at + QStringLiteral("积分不能为负数!"), .field = "jf", .row = i};
    }
    // This compares with the points read when the card was entered: with 300 there, lines of 300
    // pass and 301 are refused. It is an early answer only, since post tests the card's points as
    // they are at the audit.
    if (r.kyjf < totals(r.lines).points)
        return Problem{.message = QStringLiteral("已超出可换积分不能保存!"), .field = "Card_id"};
    return std::nullopt;
}

Result save(Redemption& r)
{
    Result out = engine().save(r, kRedemptionCaption);
    // The document in memory takes over the new total only after a successful save, so after a
    // refusal it still shows the last saved one.
    if (out.ok()) r.hgjf = totals(r.lines).points;
    return out;
}
Result audit(const QString& lsh) { return engine().audit(lsh, sessionAuditor()); }
// Here the caller supplies both the connection and the auditor, where the shorter form takes the
// auditor from the session.
Result audit(QSqlDatabase connection, const QString& lsh, const Auditor& a) { return engine().audit(connection, lsh, a); }
Result unAudit(const QString& lsh) { return engine().unAudit(lsh, kRedemptionCaption); }
Result remove(const QString& lsh) { return engine().remove(lsh, kRedemptionCaption); }
std::optional<Redemption> load(const QString& lsh) { return engine().load(lsh); }

std::optional<Redemption> lastOf(const QString& cardId)
{
    // Several redemptions may fall on one day, and then the highest ord decides which is the
    // latest.
    const QString lsh = db::text(db::scalar(
        "select lsh from vip_JFHGMT where Card_id = :c order by orderdate desc, ord desc limit 1", {{"c", cardId.trimmed()}}));
    if (lsh.isEmpty()) return std::nullopt;
    return load(lsh);
}

}
