#pragma once
#include "platform/db/Db.h"
#include "platform/db/Fixed.h"
#include <QString>
#include <QStringList>
#include <functional>

// The procedures that make member cards and change their status, holder and money. Each runs
// in one transaction (the caller's when there is one), changes a card only from the status
// it expects, and writes nothing when the card is no longer there.
namespace proc {

// P_vip_zhika: a numbered batch of made cards.
struct ZhikaArgs {
    QString kaqz;       // prefix
    int qsbh = 0;       // first serial
    int zzbh = 0;       // last serial
    int lsws = 0;       // serial width
    QString lb;         // category
    Fixed zk;           // discount
    QString lx = QStringLiteral("1");   // kind
    Fixed init;         // initial amount
    QString state = QStringLiteral("0");
    // Told now and then how many of the batch are made, and at the end.
    std::function<void(qint64 made, qint64 total)> progress;
};
// The longest card number: what the card reports and the other card windows keep of it.
constexpr int kCardNumberWidth = 30;
// prefix + serial left-padded with "0" to width.
QString vipCardNumber(const QString& prefix, int serial, int width);
// Inserts one card (status "0", made now) per serial. All or nothing: when any number of the
// batch exists already nothing is written and the taken numbers come back in *taken.
// Returns the number of cards made. Throws db::DbError.
int P_vip_zhika(const ZhikaArgs& a, QStringList* taken = nullptr);

// Loss, stop, unblock and enable: one status to another, each with its log row.
enum class CardAction { Lose, Stop, Unblock, Enable };
struct CardActionRule {
    QString from, to;   // status before and after
    QString name;       // the log's OperStypename
};
CardActionRule cardActionRule(CardAction a);

struct CardStatusChange {
    QString cardId, cdNo;
    QString siteCode, siteName;     // where it was done; empty when none
    QString operTime;               // the business day, "yyyy-MM-dd"
    QString man, manName;
};
enum class CardChange {
    Done,
    CardChanged,        // the card was not in the status the action expects: nothing written
    NumberTaken         // the log number exists already: nothing written
};
CardChange changeCardStatus(CardAction a, const CardStatusChange& c);

// The issue of a made or placed card to its holder.
struct CardIssue {
    QString cardId;
    QString cdName, tel, tel2, birthday, qq, email, zjhao, sex, address, postcode;
    QString beginDt, endDt;         // "yyyy-MM-dd"
    QString storedPwd;              // a hash, empty without a password
    QString site;                   // the issuing site, for a card without a site of its own
    QString man, manName;
};
// Done, or CardChanged when the card is no longer made or placed. The member number comes
// from P_GetKeyId; the balance becomes the initial amount only for a card never issued.
CardChange issueCard(const CardIssue& c, QString* cdNo = nullptr);

// The replacement of a lost card by a made or placed VIP card of the same grade.
enum class Replacement {
    Done,
    NewCardUnusable,    // no made or placed VIP card of that number
    OldCardNotLost,     // the old card is no longer lost
    NotSameGrade        // another category name or other upgrade points
};
// The new card takes the old card's member, holder data, site, points, balance, validity,
// password and issue record, status "2" and lsCard_id; the documents of the old number move
// to the new one. The old card is left at status "5" with no balance and no points.
Replacement replaceCard(const QString& oldCard, const QString& newCard);

// ---- card money ----
// Every change of a card's stored value and points goes through moveCardMoney: one statement
// that checks and moves together on the card's row, so two desks on one card each move exactly
// their amounts and neither drives the card below zero.

// What one action adds to the card (a negative number takes away).
struct CardMoney {
    Fixed value;                    // Cardvalue, the stored value
    Fixed points;                   // SJjf, the points to spend
    Fixed earned;                   // TotalJF, the points earned
    Fixed returned;                 // ReturnJF, the points spent
    Fixed spent;                    // points spent by the action: no more than the card holds
};
enum class CardGuard {
    None,                           // taking back an audited bill: the card as it is
    Issued,                         // issued (static '2'), balance and points stay at zero or above
    IssuedMember                    // the same, of a member kind (stype 1 to 3)
};
// What a move is, for the card's ledger row: its kind ("sale" for a bill and its un-audit,
// "recharge", "redeem") and its document.
struct CardEntry {
    QString kind;
    QString lsh;
};
// True when the card moved; false when it is missing, fails the guard, or would fall short. The
// ledger row (Vip_CardLedger) is written with it. On PostgreSQL the server's function moves it
// (qr_card_move, which the desks' roles need: they cannot write a card's money), checking the
// right of the operator logged in at that role, and that a bill gives back no more than it took;
// embedded, the same statement and row here, in the caller's transaction.
bool moveCardMoney(const db::On& on, const QString& cardId, const CardMoney& m, CardGuard guard, const CardEntry& why);

// A card's PIN set anew: `stored` as storedForSet gives it (empty: no PIN). On PostgreSQL through
// qr_card_pwd_set, with its ledger row; false when the card is not there.
bool setCardPassword(const db::On& on, const QString& cardId, const QString& stored);
// Its statements, for a caller that has locked and judged the card already and holds them with its
// other writes: on PostgreSQL the server's function, else the change and its ledger row.
QList<db::Stmt> cardMoneyStatements(const QString& cardId, const CardMoney& m, CardGuard guard, const CardEntry& why);

// The tables whose rows name a card by its number, moved by a replacement.
QStringList cardDocumentTables();

}
