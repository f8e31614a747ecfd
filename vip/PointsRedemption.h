#pragma once
#include "families/goodsdoc/Document.h"
#include <QDate>
#include <QDateTime>
#include <optional>

// The points redemption "积分换购": a member spends the current points of an issued VIP card on
// gifts. A member of the goods-document family over vip_JFHGMT / Vip_JFHGDT, numbered "HGSTOR".
// Saving records the document only; the audit takes the gifts out of the gift stock of the
// card's site through p_lphg_updatekc and moves the points on the card from SJjf to ReturnJF,
// both in the audit's transaction and never below zero; the un-audit moves both back.
namespace vip::redemption {

using goodsdoc::Result;

struct GiftLine {
    qint64 ord = 0;                 // 0: not saved yet
    QString lpNo, lpName;
    Fixed dj;                       // price of one
    Fixed jf;                       // points of one
    Fixed num;                      // a whole number
    QString remark;
    bool stored() const { return !lpNo.trimmed().isEmpty() && !lpName.trimmed().isEmpty(); }
    Fixed amount() const { return (num * dj).rounded(2); }
    Fixed points() const { return num * jf; }
};

struct Redemption {
    QString lsh;
    QString cardId, cdNo, cdName, lbName;
    QString counterno;              // the card's site: whose gift stock gives the gifts
    QDate orderdate;
    QString remarks;
    QString man, manName;
    QDateTime mandate;
    Fixed kyjf;                     // the card's points when it was entered
    Fixed hgjf;                     // the lines' points, as saved
    int isprint = 0;
    QString flag;
    QString checkman, checkmanName;
    QDateTime checkdate;
    QList<GiftLine> lines;
    QList<qint64> removedOrds;
};

inline const QString kRedemptionCaption = QStringLiteral("积分换购");

struct Totals {
    Fixed num, amount, points;
};
// Over the lines that are stored (code and name).
Totals totals(const QList<GiftLine>& lines);

// The card of a redemption: an issued VIP card; nullopt for any other number.
struct Card {
    QString cardId, cdNo, cdName, lbName, counterno;
    Fixed sjjf;
};
std::optional<Card> card(const QString& cardId);
// A gift by its code (not a fixed asset): name, price and points, one piece; nullopt when none.
std::optional<GiftLine> gift(const QString& lpNo);
// Why gift() found nothing for the code: a fixed asset, or no record at all.
inline const QString kFixedAsset = QStringLiteral("该编码是固定资产,不能用于积分换购");
inline const QString kUnknownGift = QStringLiteral("该编码不存在,请输入正确的数据");
QString refusedGift(const QString& lpNo);
// The card's latest redemption by date (saved or audited), with its lines.
std::optional<Redemption> lastOf(const QString& cardId);

// The first problem before a save, in the window's order: card, date, the lines (gift known,
// not repeated, whole quantities, points not negative), the points against the card's.
std::optional<goodsdoc::Problem> check(const Redemption& r);

// The life cycle; the save fills the header's points from the lines.
Result save(Redemption& r);
Result audit(const QString& lsh);
Result audit(QSqlDatabase connection, const QString& lsh, const goodsdoc::Auditor& a);
Result unAudit(const QString& lsh);
Result remove(const QString& lsh);
std::optional<Redemption> load(const QString& lsh);

}
