#pragma once
#include "core/Record.h"
#include "core/SqlFragment.h"
#include "db/procedures/VipCards.h"
#include "platform/db/Db.h"
#include <QDate>
#include <QSqlRecord>
#include <functional>
#include <optional>
#include <variant>

// What the card windows do, without widgets: making, finding, issuing, blocking and replacing
// cards. Every value is bound; operator and day come from the session and the server.
namespace vip::cards {

// ---- making -------------------------------------------------------------------------------
// The fields of the making panel as typed.
struct MakeForm {
    bool batch = false;
    QString cardId;
    QString lb;
    QString discount;
    QString kind = QStringLiteral("1");     // 1 VIP card, 2 voucher card, 3 cash card
    QString amount;                         // ignored for a VIP card
    QString prefix, length, first, last;    // batch
};
// The field a refusal of the making names.
enum MakeField { FCardId, FCategory, FPrefix, FLength, FFirst, FLast, FDiscount, FAmount };

// More cards than a shop orders at once (a large chain issues fewer in years): a batch beyond
// it is asked about first. 30 s a million on a desk computer, so about 3 s at this size.
constexpr qint64 kPlausibleBatch = 100000;
// What a batch asks of the window: whether to go on with that many cards (none: go on), and
// how far the making is.
struct BatchHooks {
    std::function<bool(qint64 cards)> confirmLarge;
    std::function<void(qint64 made, qint64 total)> progress;
};
// Adds one card or a batch in one transaction. The key (ord) of the card to show afterwards:
// the single card, or the batch's first card; a refusal writes nothing; 0 when a large batch
// was not confirmed.
std::variant<core::Refusal, int> make(const MakeForm& f, const BatchHooks& hooks = {});
// The batch range and serial width a batch form asks for, or the refusal of its numbers.
struct BatchRange {
    QString first, last;
    int width = 0;
    qint64 cards = 0;
};
std::variant<core::Refusal, BatchRange> batchRange(const MakeForm& f);
// Changes category, discount, kind and amount of a card not yet issued; never its number.
std::optional<core::Refusal> update(int ord, const MakeForm& f, const QString& caption);
// An issued card, or one with a balance, points or any history, stays.
std::optional<core::Refusal> checkDelete(const QString& cardId);
std::optional<core::Refusal> remove(const QString& cardId, const QString& caption);

// The made cards of a category or a kind (status "0").
db::Stmt madeOfCategory(const QString& lb);
db::Stmt madeOfKind(const QString& kind);
db::Stmt madeFound(const SqlFragment& filter);
// The card of that key; an empty record when there is none.
QSqlRecord byOrd(int ord);
// The next card after that key, 0 when none.
int nextOrd(int ord);

// The criteria of the making window's find dialog. An empty date is no bound; "to" includes
// its own day; the kind 0 is every kind.
struct MakeFind {
    QString cardStart, first, last, lb;
    QDate from, to;
    QString zkLow, zkHigh;
    int kind = 0;
};
SqlFragment makeFindFilter(const MakeFind& f);

// ---- placement and recovery ---------------------------------------------------------------
// The criteria of the placement window; an empty date is no bound, "to" includes its day.
struct PlaceFind {
    QString site;
    QDate from, to;
    QString cardStart, first, last, lb;
    int kind = 0;       // 0 every kind, else 1 to 3
    int status = 0;     // 0 made and placed, 1 made, 2 placed
};
SqlFragment placeFindFilter(const PlaceFind& f);
db::Stmt placeList(const SqlFragment& filter);
// The name of a shop (stype "1"), empty when there is none.
QString shopName(const QString& code);

// What the placement dialog asks for: place (status 0 to 1 at the site) or recover (1 to 0,
// only at the site when one is given), of one card, a range or the cards of the list.
struct Placement {
    bool place = true;
    enum Scope { Single, Range, List } scope = Single;
    QString site, siteName;
    QString card, first, last;
};
// Placing needs a site.
std::optional<core::Refusal> checkPlacement(const Placement& p);
// The cards changed; listWhere narrows a List placement to the window's search.
int applyPlacement(const Placement& p, const SqlFragment& listWhere);

// ---- the chooser ---------------------------------------------------------------------------
struct ChooserQuery {
    QString code, name, tel;        // parts of the number, name and mobile number
    QString statusMode;             // "" or "0": issued cards; "1": issued, lost and stopped
    QString category;               // empty: every category
};
db::Stmt chooserList(const ChooserQuery& q);

// ---- issue, loss and stop, unblock, enable, replacement ------------------------------------
// The card as a window shows it, with the server's time as nowDt; nullopt when none matches.
std::optional<QSqlRecord> issuable(const QString& cardId);      // made or placed
std::optional<QSqlRecord> active(const QString& cardId);        // issued
std::optional<QSqlRecord> blocked(const QString& cardId);       // lost or stopped
// True when the card's last valid day lies before the server's day of the look-up; a card
// without a last day never expires.
bool expired(const QSqlRecord& card);
// The numbers of every lost and stopped card.
QStringList blockedCards();
// The card's status log, in order of time.
db::Stmt logOf(const QString& cardId);
// The name of a site (stype 1 to 3) the operator may see; empty when none.
QString siteName(const QString& code);
// Any party's name.
QString partyName(const QString& code);
// The operator's one site, or empty when there are none or several (or the operator is Admin).
QString operatorSite();

struct IssueForm {
    QString cardId, kind;           // kind of the looked-up card
    QString siteName;               // of the issuing site; empty: none chosen
    QString site;
    QString cdName, tel, tel2, qq, email, zjhao, sex, address, postcode;
    QString birthday, beginDt, endDt;
    int months = 0;                 // of the category; 0: the end day may stay empty
    bool withPassword = false;
    QString pwd1, pwd2;
};
// The field a refusal of the issue names.
enum IssueField { ICard, ISite, IName, ITel, IBirthday, IBegin, IEnd, IPwd2 };
// Checks and issues in one transaction; a refusal when the card was changed meanwhile too.
std::optional<core::Refusal> issue(const IssueForm& f);

// Loss, stop, unblock and enable of a card looked up at operTime; the success message or the
// refusal. Nothing is written when the card is no longer in the status the action expects.
struct ActionResult {
    bool done = false;
    QString message;
    QString caption = QStringLiteral("提示框");
};
ActionResult act(proc::CardAction a, const QString& cardId, const QString& cdNo, const QString& site,
                 const QString& siteName, const QString& operTime);

// The dialog's new card: its category name and upgrade points, when it is a made or placed card
// of the lost card's kind (stype "1" VIP, "2" voucher, "3" cash card).
struct NewCard {
    QString lbName;
    QString beginJf;
};
std::optional<NewCard> replacementCandidate(const QString& cardId, const QString& kind = QStringLiteral("1"));
// The replacement in one transaction; the refusal or nothing.
std::optional<core::Refusal> replace(const QString& oldCard, const QString& newCard);

}
