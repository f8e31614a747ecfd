/*
 * Holds the rules and the SQL behind the card windows: making, editing, deleting, placing,
 * issuing, status changes and replacement. Form text is trimmed and checked first, and a failed
 * check comes back as a Refusal for the window to show; the writing is then done by statements
 * here or by the routines in proc. The column static is the thread through it all: '0' made, '1'
 * placed at a shop, '2' active, '3' and '4' blocked. Writes here repeat the status they rely on in
 * their where clause, since the card may have changed after the check. Searches are built as
 * fragments with bound values that the list statements append.
 */
#include "vip/VipCards.h"
#include "platform/ui/TypedText.h"
#include "platform/db/Like.h"
#include "vip/VipLb.h"
#include "core/CardPassword.h"
#include "core/InUse.h"
#include "core/OperLog.h"
#include "core/Session.h"
#include "core/UMyUtils.h"
#include "core/powerCK.h"
#include "db/procedures/Numbering.h"
#include <QRegularExpression>
#include <limits>
#include <tuple>

namespace vip::cards {

using core::Refusal;

namespace {

// One bound condition more.
void addCondition(SqlFragment& out, const QString& sql, const QString& stem, const QVariant& v)
{
    // The key is made unique so that fragments joined later do not share a parameter. Every ":v"
    // in the text is replaced, so the condition must not contain those characters for anything
    // else, such as a parameter named ":value".
    const QString key = SqlFragment::unique(stem);
    out &= SqlFragment(QString(sql).replace(":v", ":" + key), {{key, v}});
}

// Ends without a where clause, which each list adds. Filters must use the alias a, and the column
// names are the field names of the card making grid.
const QString kMadeList = QStringLiteral(
    "select ord, card_id, Lb, Discount, stype, Crdate, initje, stype_na, static_na, lb_na from v_Vip_Cardinfo a ");

// A whole number typed into a batch field, or -1.
int whole(const QString& s)
{
    // Unreadable and negative input both become -1, so callers need only one test, below 0.
    const std::optional<int> n = ui::wholeNumber(s);
    return n && *n >= 0 ? *n : -1;
}

// The discount typed, or the category's when none is typed.
std::optional<Fixed> discountOf(const MakeForm& f)
{
    // An empty box means the category's discount, or 100 if the category is unknown. Typed text
    // must be a number from 0 to 100, both included: "85" gives 85, while "101", "-1" and "abc"
    // give nullopt.
    if (f.discount.trimmed().isEmpty()) {
        const auto c = lb::category(f.lb);
        return c ? c->zk : Fixed(100);
    }
    bool ok = false;
    const Fixed d = Fixed::fromString(f.discount.trimmed(), &ok);
    if (!ok || d.isNegative() || d > Fixed(100)) return std::nullopt;
    return d;
}

Fixed amountOf(const MakeForm& f)
{
    // Kind 1 carries no initial amount, so any text left in the field is ignored. For the other
    // kinds, text that is no number gives the default Fixed.
    if (f.kind == QLatin1String("1")) return Fixed();
    bool ok = false;
    const Fixed a = Fixed::fromString(f.amount.trimmed(), &ok);
    return ok ? a : Fixed();
}

// Goes to the column state, which depends on the kind alone; the card's progress is kept in
// static, a different column.
QString stateOf(const MakeForm& f) { return f.kind == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("1"); }

// Callers rely on a pass here to dereference discountOf without a test. A batch has no single card
// number, so that check is skipped for it.
std::optional<Refusal> checkCommon(const MakeForm& f)
{
    if (!f.batch && f.cardId.trimmed().isEmpty())
        return Refusal{.message = QStringLiteral("卡号为空，不能存盘！"), .field = FCardId};
    // Covers an empty code and an unknown one alike. It comes before the discount, which may be
    // taken from the category.
    if (!lb::category(f.lb)) return Refusal{.message = QStringLiteral("类别为空，不能存盘！"), .field = FCategory};
    if (!discountOf(f)) return Refusal{.message = QStringLiteral("折扣必须是0到100之间的数！"), .field = FDiscount};
    // A card made with a debt would be issued owing money nobody lent.
    if (amountOf(f).isNegative())
        return Refusal{.message = QStringLiteral("初始金额不能小于0，不能存盘！"), .field = FAmount};
    return std::nullopt;
}

// Ends in "and ", so a condition must follow. nowDt brings the server's time along with the card,
// for expired to compare with.
const QString kCardColumns = QStringLiteral(
    "select ord, card_id, cd_no, cd_name, counterno, stype, stype_na, lb, lb_na, discount, initje, BeginDt, EndDt, "
    "birthday, tel, tel2, sex, qq, email, address, postcode, zjhao, man, man_na, cardValue, sjjf, static, "
    "getdate() AS nowDt from v_Vip_Cardinfo where card_id = :c and ");

// Gives nullopt for a blank number, an unknown card and a card that fails the condition; callers
// cannot tell these apart. The condition is pasted in as SQL, so it must be fixed text and not
// input.
std::optional<QSqlRecord> card(const QString& cardId, const QString& condition)
{
    if (cardId.trimmed().isEmpty()) return std::nullopt;
    const QList<QSqlRecord> r = db::records(kCardColumns + condition, {{"c", cardId.trimmed()}});
    if (r.isEmpty()) return std::nullopt;
    return r.first();
}

// Also refuses days the calendar lacks, such as 2024-02-30.
bool isDate(const QString& s) { return QDate::fromString(s.trimmed(), QStringLiteral("yyyy-MM-dd")).isValid(); }

}

// Turns the batch fields into the first and last card number, the digits left for the serial, and
// the count. Prefix "V", length 6, serials 1 to 120: the width is 6 - 1 = 5 and the count 120 - 1
// + 1 = 120. Each refusal names the field to correct.
std::variant<Refusal, BatchRange> batchRange(const MakeForm& f)
{
    const QString prefix = f.prefix.trimmed();
    if (f.length.trimmed().isEmpty()) return Refusal{.message = QStringLiteral("卡位数为空，不能存盘！"), .field = FLength};
    if (f.first.trimmed().isEmpty()) return Refusal{.message = QStringLiteral("起始编号为空，不能存盘！"), .field = FFirst};
    if (f.last.trimmed().isEmpty()) return Refusal{.message = QStringLiteral("终止编号为空，不能存盘！"), .field = FLast};
    // Digits beyond what a serial holds are a number all the same: said so, not taken for empty.
    const auto beyond = [](const QString& text, const QString& name, MakeField field) -> std::optional<Refusal> {
        static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
        const QString t = text.trimmed();
        // Only all-digit text that whole could not take is refused here: "3000000000" gets the
        // message with the limit 2147483647. Something like "12a" passes on and is caught by the
        // tests below 0.
        if (!digits.match(t).hasMatch() || whole(t) >= 0) return std::nullopt;
        return Refusal{.message = name + QStringLiteral("不能大于%1，不能存盘！").arg(std::numeric_limits<int>::max()),
                       .field = field};
    };
    for (const auto& [text, name, field] : {std::tuple{f.length, QStringLiteral("卡位数"), FLength},
                                            std::tuple{f.first, QStringLiteral("起始编号"), FFirst},
                                            std::tuple{f.last, QStringLiteral("终止编号"), FLast}})
        if (auto r = beyond(text, name, field)) return *r;
    const int length = whole(f.length), first = whole(f.first), last = whole(f.last);
    if (length < 0) return Refusal{.message = QStringLiteral("卡位数为空，不能存盘！"), .field = FLength};
    // A number longer than this would not fit the card number's column.
    if (length > proc::kCardNumberWidth)
        return Refusal{.message = QStringLiteral("卡位数不能大于%1，不能存盘！").arg(proc::kCardNumberWidth), .field = FLength};
    if (first < 0) return Refusal{.message = QStringLiteral("起始编号为空，不能存盘！"), .field = FFirst};
    if (last < 0) return Refusal{.message = QStringLiteral("终止编号为空，不能存盘！"), .field = FLast};
    // Prefix and serial together must fit the length: "AB" with serial 100 needs 5 places, so
    // length 4 is refused. A serial has at least one digit, so once this and the next test pass,
    // the width is 1 or more.
    if (length < prefix.size() + QString::number(first).size())
        return Refusal{.message = QStringLiteral("起始编号数超出，不能存盘！"), .field = FFirst};
    if (length < prefix.size() + QString::number(last).size())
        return Refusal{.message = QStringLiteral("终止编号数超出，不能存盘！"), .field = FLast};
    // Equal serials are allowed and make a batch of one card.
    if (last < first) return Refusal{.message = QStringLiteral("终止编号不能小于起始编号！"), .field = FLast};
    const int width = length - int(prefix.size());
    // The count is worked out in qint64 because serials 0 to 2147483647 make 2147483648 cards, one
    // more than an int holds.
    return BatchRange{.first = proc::vipCardNumber(prefix, first, width),
                      .last = proc::vipCardNumber(prefix, last, width),
                      .width = width,
                      .cards = qint64(last) - first + 1};
}

// Returns a refusal, 0 when the clerk declines a large batch, or the ord of the card made, which
// for a batch is its first card. Database errors pass to the caller as exceptions.
std::variant<Refusal, int> make(const MakeForm& f, const BatchHooks& hooks)
{
    if (auto r = checkCommon(f)) return *r;
    const Fixed zk = *discountOf(f);
    if (!f.batch) {
        const QString id = f.cardId.trimmed();
        // Looked up first so that a duplicate is reported at the card number box instead of as a
        // database error.
        if (db::exists("select 1 from Vip_Cardinfo where card_id = :c", {{"c", id}}))
            return Refusal{.message = QStringLiteral("编码重复，不能存盘！"), .field = FCardId};
        // The status column static is not named, so its starting value comes from the table. The
        // new ord comes back from the insert itself, without a second query.
        const QVariant ord = db::insertReturning(
            "insert into Vip_Cardinfo(card_id, Lb, Discount, stype, Crdate, initje, state) "
            "values(:c, :lb, :zk, :kind, getdate(), :init, :state) returning ord",
            {{"c", id}, {"lb", f.lb.trimmed()}, {"zk", zk.toVariant()}, {"kind", f.kind},
             {"init", amountOf(f).toVariant()}, {"state", stateOf(f)}});
        return ord.toInt();
    }
    const auto range = batchRange(f);
    // Nothing has been written yet at this point, so a refused range or a declined question leaves
    // no cards behind.
    if (const auto* r = std::get_if<Refusal>(&range)) return *r;
    const BatchRange& b = std::get<BatchRange>(range);
    const int width = b.width;
    // Exactly kPlausibleBatch cards are made without a question, one more asks. A caller that sets
    // no hook is not asked at all.
    if (b.cards > kPlausibleBatch && hooks.confirmLarge && !hooks.confirmLarge(b.cards)) return 0;
    // batchRange has accepted the serials, so whole cannot give -1 here. lsws is the number of
    // digits after the prefix, not the length of the whole card number.
    const int made = proc::P_vip_zhika({.kaqz = f.prefix.trimmed(),
                                        .qsbh = whole(f.first),
                                        .zzbh = whole(f.last),
                                        .lsws = width,
                                        .lb = f.lb.trimmed(),
                                        .zk = zk,
                                        .lx = f.kind,
                                        .init = amountOf(f),
                                        .state = stateOf(f),
                                        .progress = hooks.progress});
    // A count of 0 is reported as a number already taken, and the prefix is the field named for
    // changing.
    if (made == 0) return Refusal{.message = QStringLiteral("批量制单中存在编码重复，不能存盘！"), .field = FPrefix};
    // b.first was built from the prefix, serial and width handed to the procedure, so it finds the
    // first card of the batch.
    return db::scalar("select ord from Vip_Cardinfo where card_id = :c", {{"c", b.first}}).toInt();
}

// Rewrites category, discount, kind and amount of the card with this ord, and state, which follows
// from the kind. The where clause accepts only '0' and '1', so a card issued in the meantime is
// not altered. The log record shares the transaction with the change.
std::optional<Refusal> update(int ord, const MakeForm& f, const QString& caption)
{
    // The copy is forced to single mode so that checkCommon also demands the card number, which
    // the log entry needs.
    MakeForm checked = f;
    checked.batch = false;
    if (auto r = checkCommon(checked)) return r;
    // The number is the card's key everywhere: it is never written here.
    db::runInTransaction(
        {operlog::record(QStringLiteral("修改"), caption, f.cardId.trimmed()),
         db::affectingRow({.sql = "update Vip_Cardinfo set state = :state, Lb = :lb, Discount = :zk, stype = :kind, "
                                  "initje = :init where ord = :ord and static in ('0','1')",
                           .params = {{"state", stateOf(f)}, {"lb", f.lb.trimmed()}, {"zk", discountOf(f)->toVariant()},
                                      {"kind", f.kind}, {"init", amountOf(f).toVariant()}, {"ord", ord}}})});
    return std::nullopt;
}

std::optional<Refusal> checkDelete(const QString& cardId)
{
    const QString id = cardId.trimmed();
    const QList<QSqlRecord> r = db::records(
        "select static, Cardvalue, InitJF, TotalJF, ReturnJF, SJjf from Vip_Cardinfo where card_id = :c", {{"c", id}});
    // An unknown card is not refused here; the delete statement in remove is left to deal with it.
    if (r.isEmpty()) return std::nullopt;
    const QString status = db::text(r[0].value(0));
    bool money = false;
    // Positions 1 to 5 are the five balance and point columns after static in the select, so the
    // two must be kept in step. One value other than zero is enough: a card with only SJjf at 3
    // cannot be deleted.
    for (int i = 1; i <= 5; ++i) money = money || !Fixed::fromVariant(r[0].value(i)).isZero();
    // The search for records that use the card comes last and is skipped when the status or a
    // balance already forbids the deletion.
    if ((status != QLatin1String("0") && status != QLatin1String("1")) || money
        || !inuse::usedIn(inuse::Kind::Card, id).isEmpty())
        return Refusal{.message = QStringLiteral("该卡已开卡或有余额、积分、记录，不能删除！")};
    return std::nullopt;
}

// The delete statement repeats the status and zero tests of checkDelete, so a card issued or
// credited between the check and the delete stays. The log record is written in the same
// transaction.
std::optional<Refusal> remove(const QString& cardId, const QString& caption)
{
    if (auto r = checkDelete(cardId)) return r;
    db::runInTransaction(
        {operlog::record(QStringLiteral("删除"), caption, cardId.trimmed()),
         db::affectingRow({.sql = "delete from Vip_Cardinfo where card_id = :c and static in ('0','1') "
                                  "and Cardvalue = 0 and SJjf = 0 and TotalJF = 0 and ReturnJF = 0 and InitJF = 0",
                           .params = {{"c", cardId.trimmed()}}})});
    return std::nullopt;
}

// Lists status '0' only: a card leaves this list once it is placed and returns when it is
// recovered.
db::Stmt madeOfCategory(const QString& lb)
{
    return {.sql = kMadeList + "where a.lb = :lb and a.static = '0' order by a.card_id", .params = {{"lb", lb}}};
}

db::Stmt madeOfKind(const QString& kind)
{
    return {.sql = kMadeList + "where a.stype = :k and a.static = '0' order by a.card_id", .params = {{"k", kind}}};
}

// The filter brings its conditions and their values together; passing one without the other would
// leave parameters unbound.
db::Stmt madeFound(const SqlFragment& filter)
{
    return {.sql = kMadeList + "where a.static = '0'" + filter.andClause() + " order by a.card_id", .params = filter.params};
}

// value(0) of an empty list is an empty record, so an unknown ord can be tested with isEmpty.
QSqlRecord byOrd(int ord)
{
    return db::records("select ord, card_id, lb, discount, initje, crdate, stype, static from Vip_Cardinfo "
                       "where ord = :o",
                       {{"o", ord}})
        .value(0);
}

// The card with the next higher ord, whatever gaps deletions left: from 12 with 15 and 18 present
// it gives 15. With none above, the null result turns into 0.
int nextOrd(int ord)
{
    return db::scalar("select ord from Vip_Cardinfo where ord > :o order by ord limit 1", {{"o", ord}}).toInt();
}

namespace {
// The criteria both card lists share: number, range, category, making days and kind.
SqlFragment cardCriteria(const QString& cardStart, const QString& first, const QString& last, const QString& lb,
                         const QDate& from, const QDate& to, int kind)
{
    // Each blank criterion is left out, so a form left wholly empty gives an empty fragment that
    // restricts nothing.
    SqlFragment out;
    // Matches the beginning of the number: "88" finds 88001 but not 10088. The typed text is
    // escaped, so a % or _ in it stands for itself.
    if (!cardStart.trimmed().isEmpty()) addCondition(out, "a.card_id like :v" + db::likeEscape(), "card", db::likeLiteral(cardStart.trimmed()) + "%");
    // Card numbers are compared as text, so a range works as expected among numbers of equal
    // length: "100" sorts before "20".
    if (!first.trimmed().isEmpty()) addCondition(out, "a.card_id >= :v", "first", first.trimmed());
    if (!last.trimmed().isEmpty()) addCondition(out, "a.card_id <= :v", "last", last.trimmed());
    if (!lb.trimmed().isEmpty()) addCondition(out, "a.lb = :v", "lb", lb.trimmed());
    // A day bound compares days, so "to" keeps the cards made later on that day.
    if (from.isValid()) addCondition(out, "date(a.Crdate) >= :v", "from", db::dateText(from));
    if (to.isValid()) addCondition(out, "date(a.Crdate) <= :v", "to", db::dateText(to));
    // Any kind other than 1 to 3 means all kinds.
    if (kind >= 1 && kind <= 3) addCondition(out, "a.stype = :v", "kind", QString::number(kind));
    return out;
}
}

// Adds the discount bounds to the shared criteria. Each bound stands alone, and one that is empty
// or no number is dropped: with only a low bound of 85, everything from 85 up is listed.
SqlFragment makeFindFilter(const MakeFind& f)
{
    SqlFragment out = cardCriteria(f.cardStart, f.first, f.last, f.lb, f.from, f.to, f.kind);
    bool ok = false;
    Fixed zk = Fixed::fromString(f.zkLow.trimmed(), &ok);
    if (ok) addCondition(out, "a.Discount >= :v", "zklo", zk.toVariant());
    zk = Fixed::fromString(f.zkHigh.trimmed(), &ok);
    if (ok) addCondition(out, "a.Discount <= :v", "zkhi", zk.toVariant());
    return out;
}

SqlFragment placeFindFilter(const PlaceFind& f)
{
    SqlFragment out = cardCriteria(f.cardStart, f.first, f.last, f.lb, f.from, f.to, f.kind);
    if (!f.site.trimmed().isEmpty()) addCondition(out, "a.counterno = :v", "site", f.site.trimmed());
    // Status 1 is made, 2 is placed, anything else both. Even the widest choice stops at '1', so
    // issued cards do not reach the placement list.
    out &= SqlFragment(f.status == 1 ? "a.static = '0'" : f.status == 2 ? "a.static = '1'" : "a.static in ('0','1')");
    return out;
}

db::Stmt placeList(const SqlFragment& filter)
{
    // The left join keeps cards that stand at no shop, with an empty shop name. "where 1=1" lets
    // the filter's conditions follow with "and", even when there are none.
    return {.sql = "select a.ord, a.card_id, a.counterno, b.CounterName AS countername, a.crdate, a.Lb, a.discount, "
                   "a.stype_na, a.static, a.static_na, a.lb_na, a.initje from v_Vip_Cardinfo a "
                   "left join BaseCounter b on b.CounterNo = a.counterno where 1=1"
                   + filter.andClause() + " order by a.card_id",
            .params = filter.params};
}

// Only counters of Stype '1' count as shops here. An unknown code gives an empty name, which
// checkPlacement then refuses when placing.
QString shopName(const QString& code)
{
    if (code.trimmed().isEmpty()) return {};
    return db::text(db::scalar("select CounterName from BaseCounter where CounterNo = :c and Stype = '1'",
                               {{"c", code.trimmed()}}));
}

std::optional<Refusal> checkPlacement(const Placement& p)
{
    // Recovery needs no shop, since it takes the card back from wherever it stands.
    if (p.place && p.siteName.trimmed().isEmpty()) return Refusal{.message = QStringLiteral("专柜为空，请先输入！")};
    return std::nullopt;
}

// Places or recovers the cards of the chosen scope in one statement and returns how many changed.
// Cards not in the expected status are passed over: placing a range of 100 cards of which 30 are
// already placed returns 70. A failed check returns 0.
int applyPlacement(const Placement& p, const SqlFragment& listWhere)
{
    if (checkPlacement(p)) return 0;
    SqlFragment which;
    switch (p.scope) {
    case Placement::Single: addCondition(which, "a.card_id = :v", "card", p.card.trimmed()); break;
    // Both ends are included and are compared as text, as in the search.
    case Placement::Range:
        addCondition(which, "a.card_id >= :v", "first", p.first.trimmed());
        addCondition(which, "a.card_id <= :v", "last", p.last.trimmed());
        break;
    // The list's own filter chooses the cards again, so cards that came to match since it was
    // shown are included. It must use the alias a, as the inner select does.
    case Placement::List: which &= listWhere; break;
    }
    // From the status each side expects only: an issued card is never placed or recovered.
    which &= SqlFragment(p.place ? "a.static = '0'" : "a.static = '1'");
    // A shop given on recovery narrows it to the cards standing there; without one, the cards are
    // recovered from every shop.
    if (!p.place && !p.site.trimmed().isEmpty()) addCondition(which, "a.counterno = :v", "site", p.site.trimmed());
    db::Params params = which.params;
    // newsite joins the parameters of the inner select, so no condition may use that name.
    // Recovery writes an empty shop code.
    params.insert("newsite", p.place ? p.site.trimmed() : QStringLiteral(""));
    db::Transaction t;
    const int n = db::execute("update Vip_Cardinfo set counterno = :newsite, static = "
                              + QString(p.place ? "'1'" : "'0'") + " where static = " + (p.place ? "'0'" : "'1'")
                              + " and card_id in (select a.card_id from Vip_Cardinfo a where " + which.condition() + ")",
                              params);
    t.commit();
    return n;
}

// Builds the list for picking a card; number, name and phone each match anywhere in the text, and
// blank ones are left out.
db::Stmt chooserList(const ChooserQuery& q)
{
    QString sql = QStringLiteral("select b.card_id, b.cd_no, b.cd_name, b.tel, b.CardValue, b.sjjf from Vip_Cardinfo b "
                                 "where 1=1");
    db::Params p;
    // Adds the condition and its value in one step. The keys are fixed, so each may be used only
    // once in this query.
    const auto like = [&](const QString& col, const QString& key, const QString& text) {
        if (text.trimmed().isEmpty()) return;
        sql += " and b." + col + " like :" + key + db::likeEscape();
        p.insert(key, "%" + db::likeLiteral(text.trimmed()) + "%");
    };
    like("card_id", "code", q.code);
    like("cd_name", "name", q.name);
    like("tel", "tel", q.tel);
    // Mode "1" also offers the blocked cards; any other value keeps to active ones.
    sql += q.statusMode.trimmed() == QLatin1String("1") ? " and b.static in ('2','3','4')" : " and b.static = '2'";
    if (!q.category.trimmed().isEmpty()) {
        sql += " and b.lb = :lb";
        p.insert("lb", q.category.trimmed());
    }
    return {.sql = sql + " order by b.card_id", .params = p};
}

// The three lookups differ only in the status they accept: not yet issued, active, blocked. A card
// in another status looks the same as one that does not exist.
std::optional<QSqlRecord> issuable(const QString& cardId) { return card(cardId, "static in ('0','1')"); }
std::optional<QSqlRecord> active(const QString& cardId) { return card(cardId, "static = '2'"); }
std::optional<QSqlRecord> blocked(const QString& cardId) { return card(cardId, "static in ('3','4')"); }

// Uses the server's date from the same record, so the PC's clock has no say; the record must
// therefore carry nowDt. The last day still counts: with EndDt 2025-06-30 the card is expired from
// 2025-07-01. A card without an end date does not expire.
bool expired(const QSqlRecord& card)
{
    const QDate end = db::toDate(card.value("EndDt"));
    return end.isValid() && end < db::toDateTime(card.value("nowDt")).date();
}

QStringList blockedCards()
{
    QStringList out;
    for (const QSqlRecord& r : db::records("select card_id from Vip_Cardinfo where static in ('3','4') order by card_id"))
        out << db::text(r.value(0));
    return out;
}

db::Stmt logOf(const QString& cardId)
{
    return {.sql = "select ord, Card_id, OperCounterno, OperCountername, OperTime, OperStypename, man_na, mandate "
                   "from Vip_cardinfoLog where Card_id = :c order by mandate, ord",
            .params = {{"c", cardId.trimmed()}}};
}

// The operator's data scope is part of the query, so a site outside it gives an empty name just
// like an unknown code. The alias a is needed because the scope condition is written for
// a.counterno.
QString siteName(const QString& code)
{
    if (code.trimmed().isEmpty()) return {};
    const SqlFragment scope = GetDataPower(QStringLiteral("baseZG"), QStringLiteral("a.counterno"));
    db::Params p = scope.params;
    p.insert("code", code.trimmed());
    return db::text(db::scalar("select CounterName from BaseCounter a where CounterNo = :code "
                               "and Stype in ('1','2','3')" + scope.andClause(),
                               p));
}

// Names any counter, with neither the type limit nor the operator's scope that siteName applies.
QString partyName(const QString& code)
{
    if (code.trimmed().isEmpty()) return {};
    return db::text(db::scalar("select CounterName from BaseCounter where CounterNo = :c", {{"c", code.trimmed()}}));
}

// A default site exists only when it is unambiguous: one assigned counter gives its code, none or
// two give an empty text. Administrators and a session without an operator get none either.
QString operatorSite()
{
    const QString op = core::session().CurrUser.Emp_Code;
    if (op.isEmpty() || IsAdmin(op)) return {};
    const QList<QSqlRecord> r =
        db::records("select counterno from Oper_Counter where Emp_code = :e and Syscode = '1'", {{"e", op}});
    return r.size() == 1 ? db::text(r[0].value(0)) : QString();
}

// Checks the form field by field and stops at the first failure, then leaves the change to
// proc::issueCard. Only kind 1 must have a name and a phone number, and only there is the phone
// checked for being used by another card.
std::optional<Refusal> issue(const IssueForm& f)
{
    if (f.cardId.trimmed().isEmpty()) return Refusal{.message = QStringLiteral("请输入卡号"), .field = ICard};
    if (f.siteName.trimmed().isEmpty()) return Refusal{.message = QStringLiteral("办卡地不为空！"), .field = ISite};
    if (f.kind == QLatin1String("1")) {
        if (f.cdName.trimmed().isEmpty()) return Refusal{.message = QStringLiteral("会员名称不为空！"), .field = IName};
        if (f.tel.trimmed().isEmpty()) return Refusal{.message = QStringLiteral("手机不为空！"), .field = ITel};
        if (db::exists("select 1 from Vip_Cardinfo where tel = :t", {{"t", f.tel.trimmed()}}))
            return Refusal{.message = QStringLiteral("手机号已重复！"), .field = ITel};
    }
    // A refusal names its field: the panel holds three dates.
    const auto bad = [](const QString& field) { return field + QStringLiteral("格式不正确！"); };
    if (f.birthday.trimmed().isEmpty()) return Refusal{.message = QStringLiteral("生日日期不为空！"), .field = IBirthday};
    if (!isDate(f.birthday)) return Refusal{.message = bad(QStringLiteral("出生日期")), .field = IBirthday};
    if (f.beginDt.trimmed().isEmpty()) return Refusal{.message = QStringLiteral("发卡日期不为空！"), .field = IBegin};
    if (!isDate(f.beginDt)) return Refusal{.message = bad(QStringLiteral("发卡日期")), .field = IBegin};
    // A category of 0 months gives cards that do not expire: their last day stays empty.
    if (f.endDt.trimmed().isEmpty() && f.months > 0)
        return Refusal{.message = QStringLiteral("有效日期不为空！"), .field = IEnd};
    // An end date that was typed must be a real date even when the category sets no term.
    if (!f.endDt.trimmed().isEmpty() && !isDate(f.endDt))
        return Refusal{.message = bad(QStringLiteral("有效日期")), .field = IEnd};
    // Stays empty when no password is asked for, and goes to the procedure like that.
    QString stored;
    if (f.withPassword) {
        if (f.pwd1.trimmed() != f.pwd2.trimmed()) return Refusal{.message = QStringLiteral("密码不一致！"), .field = IPwd2};
        if (f.pwd1.trimmed().isEmpty() || !core::cardpwd::acceptable(f.pwd1.trimmed()))
            return Refusal{.message = QStringLiteral("密码只能是数字！"), .field = IPwd2};
        stored = core::cardpwd::store(f.pwd1);
    }
    const TCurrUser& op = core::session().CurrUser;
    const proc::CardChange r = proc::issueCard({.cardId = f.cardId, .cdName = f.cdName, .tel = f.tel, .tel2 = f.tel2,
                                                .birthday = f.birthday, .qq = f.qq, .email = f.email,
                                                .zjhao = f.zjhao, .sex = f.sex, .address = f.address,
                                                .postcode = f.postcode, .beginDt = f.beginDt, .endDt = f.endDt,
                                                .storedPwd = stored, .site = f.site, .man = op.Emp_Code,
                                                .manName = op.Emp_Name});
    // The procedure has the last word on whether the card can be issued; every outcome but Done
    // gets this one message at the card number.
    if (r != proc::CardChange::Done) return Refusal{.message = QStringLiteral("卡不存在 或者 已开卡！"), .field = ICard};
    return std::nullopt;
}

// Carries out one status action as the logged-in operator and turns the outcome into a message for
// the window. The site code is passed on only together with a name, so a code that could not be
// resolved is not sent.
ActionResult act(proc::CardAction a, const QString& cardId, const QString& cdNo, const QString& site,
                 const QString& siteName, const QString& operTime)
{
    const TCurrUser& op = core::session().CurrUser;
    const proc::CardChange r = proc::changeCardStatus(a, {.cardId = cardId, .cdNo = cdNo,
                                                          .siteCode = siteName.isEmpty() ? QString() : site,
                                                          .siteName = siteName, .operTime = operTime,
                                                          .man = op.Emp_Code, .manName = op.Emp_Name});
    switch (r) {
    case proc::CardChange::Done:
        return {.done = true, .message = proc::cardActionRule(a).name + QStringLiteral(" 成功！")};
    case proc::CardChange::NumberTaken:
        return {.message = proc::numberHeld(), .caption = QStringLiteral("提示")};
    // Leaves the switch for the last return, which tells the clerk to read the card again.
    case proc::CardChange::CardChanged: break;
    }
    return {.message = QStringLiteral("该卡状态已被改变，未做任何操作，请重新读卡！")};
}

// The new card must not be issued yet and must be of the kind asked for. nullopt covers a blank
// number, an unknown card and an unfit one.
std::optional<NewCard> replacementCandidate(const QString& cardId, const QString& kind)
{
    if (cardId.trimmed().isEmpty()) return std::nullopt;
    const QList<QSqlRecord> r = db::records("select lb_na, beginjf from v_Vip_Cardinfo where card_id = :c "
                                            "and static in ('0','1') and stype = :k",
                                            {{"c", cardId.trimmed()}, {"k", kind.trimmed()}});
    if (r.isEmpty()) return std::nullopt;
    return NewCard{.lbName = db::text(r[0].value(0)), .beginJf = Fixed::fromVariant(r[0].value(1)).format("0.####")};
}

// Only a blank new card is caught here; the other conditions are decided by proc::replaceCard, and
// each outcome gets its own message. nullopt means the replacement was made.
std::optional<Refusal> replace(const QString& oldCard, const QString& newCard)
{
    if (newCard.trimmed().isEmpty()) return Refusal{.message = QStringLiteral("新卡为空，请先输入！")};
    switch (proc::replaceCard(oldCard, newCard)) {
    case proc::Replacement::Done: return std::nullopt;
    case proc::Replacement::NewCardUnusable: return Refusal{.message = QStringLiteral("卡号不存在或者已失效，请先输入！")};
    case proc::Replacement::NotSameGrade: return Refusal{.message = QStringLiteral("非同等级卡无法补卡，请先输入！")};
    case proc::Replacement::OldCardNotLost: break;
    }
    return Refusal{.message = QStringLiteral("原卡已不是挂失卡，不能补卡！")};
}

}
