#include "db/procedures/VipCards.h"
#include "db/procedures/Numbering.h"
#include "platform/db/Once.h"
#include <QMap>
#include <QSqlRecord>
#include <limits>

namespace proc {

namespace {
// Cards made between two reports of a batch's progress.
constexpr qint64 kProgressStep = 500;
}

QString vipCardNumber(const QString& prefix, int serial, int width)
{
    return prefix + QString::number(serial).rightJustified(width, QLatin1Char('0'));
}

int P_vip_zhika(const ZhikaArgs& a, QStringList* taken)
{
    if (taken) taken->clear();
    if (a.zzbh < a.qsbh) return 0;
    const QString prefix = a.kaqz.trimmed();

    db::Transaction t;
    // Any number of the range, also one typed by hand between two serials, refuses the batch.
    const QList<QSqlRecord> rows = db::records(
        "select card_id from Vip_Cardinfo where card_id >= :first and card_id <= :last order by card_id",
        {{"first", vipCardNumber(prefix, a.qsbh, a.lsws)}, {"last", vipCardNumber(prefix, a.zzbh, a.lsws)}});
    if (!rows.isEmpty()) {
        if (taken)
            for (const QSqlRecord& r : rows) *taken << db::text(r.value(0));
        return 0;
    }
    const QString made = db::dateTimeText(db::serverNow());
    // Serial by serial, counted wider than the serials: the last one may be the largest an int
    // holds, and the range is never held in memory as a whole.
    const qint64 total = qint64(a.zzbh) - a.qsbh + 1;
    // Prepared once for the batch: each prepare compiles the table's figure triggers again.
    db::PreparedStmt insert("insert into Vip_Cardinfo(card_id, Lb, Discount, stype, Crdate, initje, state, static) "
                            "values(:c, :lb, :zk, :lx, :dt, :init, :state, '0')");
    for (qint64 s = a.qsbh; s <= a.zzbh; ++s) {
        insert.exec({{"c", vipCardNumber(prefix, int(s), a.lsws)}, {"lb", a.lb.trimmed()}, {"zk", a.zk.toVariant()},
                     {"lx", a.lx}, {"dt", made}, {"init", a.init.toVariant()}, {"state", a.state}})
            .finish();
        if (a.progress && (s - a.qsbh + 1) % kProgressStep == 0) a.progress(s - a.qsbh + 1, total);
    }
    t.commit();
    if (a.progress) a.progress(total, total);
    return int(qMin<qint64>(qint64(a.zzbh) - a.qsbh + 1, std::numeric_limits<int>::max()));
}

namespace {
// An empty text that binds as '' rather than NULL.
QString orEmpty(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }
}

namespace {
int guardCode(CardGuard g)
{
    switch (g) {
    case CardGuard::None: return 0;
    case CardGuard::Issued: return 1;
    case CardGuard::IssuedMember: return 2;
    }
    return 0;
}

// The row carries the attempt whose transaction writes it (on the server the BEGIN set it), so
// that a lost answer is settled by finding it.
db::Stmt ledgerStatement(const QString& cardId, const QString& kind, const QString& lsh, const CardMoney& m = {})
{
    const QString attempt = db::transactionAttempt();
    return db::Stmt{.sql = "insert into Vip_CardLedger(card_id, kind, lsh, value, points, earned, returned, AttemptKey) "
                           "values(:c, :k, :l, :v, :p, :e, :r, :a)",
                    .params = {{"c", cardId.trimmed()}, {"k", kind}, {"l", orEmpty(lsh.trimmed())}, {"v", m.value.toVariant()},
                               {"p", m.points.toVariant()}, {"e", m.earned.toVariant()}, {"r", m.returned.toVariant()},
                               {"a", attempt.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(attempt)}}};
}

// A move in the clerk's terms, for the note of money in doubt: the card, what moved it, the
// stored value and points it adds, "= the stored value". Not its document: a recharge typed again
// draws a new number, and is the same move.
QString moveWords(const QString& cardId, const CardMoney& m, const CardEntry& why)
{
    static const QMap<QString, QString> kinds{{QStringLiteral("sale"), QStringLiteral("消费")},
                                              {QStringLiteral("recharge"), QStringLiteral("充值")},
                                              {QStringLiteral("redeem"), QStringLiteral("积分换购")}};
    return QStringLiteral("会员卡 %1 %2 储值 %3 积分 %4 = %3")
        .arg(cardId.trimmed().toUpper(), kinds.value(why.kind, why.kind), m.value.format("0.00"), m.points.format("0.##"));
}

void ledgerRow(const db::On& on, const QString& cardId, const QString& kind, const QString& lsh, const CardMoney& m = {})
{
    const db::Stmt s = ledgerStatement(cardId, kind, lsh, m);
    on.execute(s.sql, s.params);
}
}

CardActionRule cardActionRule(CardAction a)
{
    switch (a) {
    case CardAction::Lose: return {.from = "2", .to = "3", .name = QStringLiteral("挂失")};
    case CardAction::Stop: return {.from = "2", .to = "4", .name = QStringLiteral("停用")};
    case CardAction::Unblock: return {.from = "3", .to = "2", .name = QStringLiteral("解挂")};
    case CardAction::Enable: return {.from = "4", .to = "2", .name = QStringLiteral("启用")};
    }
    return {};
}

CardChange changeCardStatus(CardAction a, const CardStatusChange& c)
{
    const CardActionRule rule = cardActionRule(a);
    db::Transaction t;
    const QString lsh = Get_Code(QStringLiteral("LGSTOR"), QStringLiteral("Vip_cardinfoLog")).trimmed();
    if (db::exists("select 1 from Vip_cardinfoLog where lsh = :l", {{"l", lsh}})) return CardChange::NumberTaken;
    // From the expected status only: a card another desk changed meanwhile stays as it is.
    const int changed = db::execute("update Vip_Cardinfo set static = :to where static = :from and card_id = :c",
                                    {{"to", rule.to}, {"from", rule.from}, {"c", c.cardId.trimmed()}});
    if (changed != 1) return CardChange::CardChanged;
    db::execute("insert into Vip_cardinfoLog(lsh, Card_id, cd_no, OperCounterno, OperCountername, OperTime, "
                "OperStype, OperStypename, Remarks, man, man_na, mandate, flag) "
                "values(:lsh, :c, :cdno, :site, :sitena, :day, :stype, :stypena, '', :man, :manna, :now, '1')",
                {{"lsh", lsh}, {"c", c.cardId.trimmed()}, {"cdno", orEmpty(c.cdNo)}, {"site", orEmpty(c.siteCode)},
                 {"sitena", orEmpty(c.siteName)}, {"day", c.operTime.isEmpty() ? QVariant() : QVariant(c.operTime)},
                 {"stype", rule.to}, {"stypena", rule.name}, {"man", orEmpty(c.man)}, {"manna", orEmpty(c.manName)},
                 {"now", db::dateTimeText(db::serverNow())}});
    t.commit();
    return CardChange::Done;
}

namespace {
// Empty text as NULL: a date or number the operator left empty stays empty.
QVariant orNull(const QString& s) { return s.trimmed().isEmpty() ? QVariant() : QVariant(s.trimmed()); }
}

CardChange issueCard(const CardIssue& c, QString* cdNo)
{
    db::Transaction t;
    if (!db::exists("select 1 from Vip_Cardinfo where card_id = :c and static in ('0','1')" + db::dialect::forUpdate(),
                    {{"c", c.cardId.trimmed()}}))
        return CardChange::CardChanged;
    const int key = P_GetKeyId(QStringLiteral("Vip_Cardinfo"), QStringLiteral("cd_no"));
    if (key <= 0) throw db::DbError(db::DbError::Other, QStringLiteral("自动获取自增id失败"));
    const QString no = QString::number(key);
    const db::Params p{{"cdno", no}, {"name", c.cdName.trimmed()}, {"tel", c.tel.trimmed()},
                       {"birthday", orNull(c.birthday)}, {"qq", c.qq.trimmed()}, {"email", c.email.trimmed()},
                       {"zj", c.zjhao.trimmed()}, {"sex", c.sex}, {"addr", c.address.trimmed()},
                       {"tel2", c.tel2.trimmed()}, {"post", c.postcode.trimmed()}, {"man", c.man},
                       {"manna", c.manName}, {"now", db::dateTimeText(db::serverNow())},
                       {"begin", orNull(c.beginDt)}, {"end", orNull(c.endDt)},
                       {"pwdflag", c.storedPwd.isEmpty() ? "0" : "1"},
                       {"site", c.site.trimmed()}, {"c", c.cardId.trimmed()}};
    // The balance and the PIN first, with the ledger row: a card issued before (its balance came
    // from a replacement) keeps its balance, a new one gets its face value.
    const QVariant pwd = c.storedPwd.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(c.storedPwd);
    if (db::engine() == db::Engine::PostgreSQL) {
        if (!db::scalar("select qr_card_issue(:c, :pwd)", {{"c", c.cardId.trimmed()}, {"pwd", pwd}}).toBool())
            return CardChange::CardChanged;
    } else {
        if (db::execute("update Vip_Cardinfo set Card_pwd = :pwd, "
                        "Cardvalue = CASE WHEN mandate IS NULL THEN COALESCE(initje, 0) ELSE Cardvalue END "
                        "where card_id = :c and static in ('0','1')",
                        {{"c", c.cardId.trimmed()}, {"pwd", pwd}})
            != 1)
            return CardChange::CardChanged;
        const db::On here;
        ledgerRow(here, c.cardId, QStringLiteral("issue"), {},
                  {.value = Fixed::fromVariant(db::scalar("select Cardvalue from Vip_Cardinfo where card_id = :c",
                                                          {{"c", c.cardId.trimmed()}}))});
    }
    const int changed = db::execute(
        "update Vip_Cardinfo set cd_no = :cdno, cd_name = :name, tel = :tel, birthday = :birthday, qq = :qq, "
        "email = :email, ZJhao = :zj, sex = :sex, Address = :addr, tel2 = :tel2, postcode = :post, man = :man, "
        "Man_na = :manna, mandate = :now, BeginDt = :begin, EndDt = :end, Pwdflag = :pwdflag, "
        "counterno = CASE WHEN COALESCE(counterno, '') = '' THEN :site ELSE counterno END, static = '2' "
        "where card_id = :c and static in ('0','1')",
        p);
    if (changed != 1) return CardChange::CardChanged;
    t.commit();
    if (cdNo) *cdNo = no;
    return CardChange::Done;
}

QStringList cardDocumentTables()
{
    return {QStringLiteral("Vip_Cz"), QStringLiteral("vip_jzmt"), QStringLiteral("mat_xchumt"),
            QStringLiteral("vip_JFHGMT")};
}

namespace {
// A lost card's money, points and PIN to the card that replaces it, which names it; the lost
// card keeps nothing. Each with its ledger row. False when either card is no longer as expected.
bool moveReplacement(const QString& oldId, const QString& newId)
{
    if (db::engine() == db::Engine::PostgreSQL)
        return db::scalar("select qr_card_replace(:old, :new)", {{"old", oldId}, {"new", newId}}).toBool();
    const QSqlRecord o = db::records("select Cardvalue, SJjf, TotalJF, ReturnJF from Vip_Cardinfo "
                                     "where card_id = :c and static = '3'", {{"c", oldId}})
                             .value(0);
    if (o.isEmpty()) return false;
    if (db::execute("update Vip_Cardinfo set (Cardvalue, SJjf, TotalJF, ReturnJF, InitJF, Card_pwd) = "
                    "(select o.Cardvalue, o.SJjf, o.TotalJF, o.ReturnJF, o.InitJF, o.Card_pwd from Vip_Cardinfo o "
                    "where o.card_id = :old), lsCard_id = :old where card_id = :new and static in ('0','1')",
                    {{"old", oldId}, {"new", newId}})
        != 1)
        return false;
    db::execute("update Vip_Cardinfo set Cardvalue = 0, SJjf = 0, TotalJF = 0, ReturnJF = 0, InitJF = 0, Card_pwd = NULL "
                "where card_id = :old", {{"old", oldId}});
    const CardMoney m{.value = Fixed::fromVariant(o.value(0)), .points = Fixed::fromVariant(o.value(1)),
                      .earned = Fixed::fromVariant(o.value(2)), .returned = Fixed::fromVariant(o.value(3))};
    const db::On here;
    ledgerRow(here, oldId, QStringLiteral("replace"), newId,
              {.value = -m.value, .points = -m.points, .earned = -m.earned, .returned = -m.returned});
    ledgerRow(here, newId, QStringLiteral("replace"), oldId, m);
    return true;
}
}

Replacement replaceCard(const QString& oldCard, const QString& newCard)
{
    const QString oldId = oldCard.trimmed(), newId = newCard.trimmed();
    if (oldId.isEmpty() || newId.isEmpty() || oldId.compare(newId, Qt::CaseInsensitive) == 0)
        return Replacement::NewCardUnusable;
    db::Transaction t;
    const QString lock = db::dialect::forUpdate();
    // A lost VIP, voucher or cash card is replaced by a made or placed card of its own kind.
    // Every column but the password's hash, which a desk may not read (it moves below).
    const QList<QSqlRecord> olds = db::records(
        "select stype, cd_no, cd_name, counterno, tel, qq, email, Address, tel2, postcode, ZJhao, TotalJF, ReturnJF, "
        "SJjf, Cardvalue, BeginDt, EndDt, InitJF, Pwdflag, birthday, sex, man, Man_na, mandate from Vip_Cardinfo "
        "where card_id = :c and static = '3' and stype in ('1','2','3')" + lock, {{"c", oldId}});
    const QString kind = olds.isEmpty() ? QStringLiteral("1") : db::text(olds.first().value("stype"));
    const QList<QSqlRecord> news = db::records(
        "select Lb from Vip_Cardinfo where card_id = :c and static in ('0','1') and stype = :k" + lock,
        {{"c", newId}, {"k", kind}});
    if (news.isEmpty()) return Replacement::NewCardUnusable;
    if (olds.isEmpty()) return Replacement::OldCardNotLost;

    // Same grade: the same category name and the same upgrade points.
    const auto grade = [](const QString& card) {
        return db::records("select b.LbName, b.BeginJf from Vip_Cardinfo a left join Vip_Lb b on b.Lb = a.Lb "
                           "where a.card_id = :c",
                           {{"c", card}})
            .value(0);
    };
    const QSqlRecord go = grade(oldId), gn = grade(newId);
    if (db::text(go.value(0)) != db::text(gn.value(0))
        || Fixed::fromVariant(go.value(1)) != Fixed::fromVariant(gn.value(1)))
        return Replacement::NotSameGrade;

    // The money, the points and the PIN first, with the ledger rows; then the holder's data.
    if (!moveReplacement(oldId, newId)) throw db::DbError(db::DbError::RowGone, QStringLiteral("会员卡已被修改，请重新读卡！"));
    const QSqlRecord& o = olds.first();
    static const char* const kMoved[] = {"cd_no", "cd_name", "counterno", "tel", "qq", "email", "Address", "tel2",
                                         "postcode", "ZJhao", "BeginDt", "EndDt", "Pwdflag", "birthday", "sex", "man",
                                         "Man_na", "mandate"};
    QStringList sets;
    db::Params p{{"new", newId}, {"old", oldId}};
    for (const char* col : kMoved) {
        const QString c = QString::fromLatin1(col);
        sets << c + " = :m_" + c.toLower();
        // NULL stays NULL; the engine's own value otherwise.
        const QVariant v = o.value(c);
        p.insert("m_" + c.toLower(), v.isNull() ? QVariant() : v);
    }
    const int moved = db::execute("update Vip_Cardinfo set " + sets.join(", ") +
                                      ", static = '2' where card_id = :new and static in ('0','1')",
                                  p);
    const int left = db::execute("update Vip_Cardinfo set static = '5' where card_id = :old and static = '3'", {{"old", oldId}});
    if (moved != 1 || left != 1) throw db::DbError(db::DbError::RowGone, QStringLiteral("会员卡已被修改，请重新读卡！"));
    for (const QString& table : cardDocumentTables()) {
        // The tables of subsystems not built yet are left out until they exist.
        if (!isKnownTable(table) || db::connection().record(table.toLower()).indexOf("card_id") < 0) continue;
        db::execute("update " + table + " set card_id = :new where card_id = :old", {{"new", newId}, {"old", oldId}});
    }
    t.commit();
    return Replacement::Done;
}

bool moveCardMoney(const db::On& on, const QString& cardId, const CardMoney& m, CardGuard guard, const CardEntry& why)
{
    const QList<db::Stmt> s = cardMoneyStatements(cardId, m, guard, why);
    if (db::engine() == db::Engine::PostgreSQL) return on.scalar(s.first().sql, s.first().params).toBool();
    if (on.execute(s.first().sql, s.first().params) != 1) return false;
    on.execute(s.last().sql, s.last().params);
    return true;
}

QList<db::Stmt> cardMoneyStatements(const QString& cardId, const CardMoney& m, CardGuard guard, const CardEntry& why)
{
    // Every move of a card's money comes here: noted before its COMMIT, whoever makes it.
    db::moneyMoves(why.lsh.trimmed(), moveWords(cardId, m, why));
    if (db::engine() == db::Engine::PostgreSQL)
        return {db::Stmt{.sql = "select qr_card_move(:c, :v, :p, :e, :r, :s, :g, :k, :d)",
                         .params = {{"c", cardId.trimmed()}, {"v", m.value.toVariant()}, {"p", m.points.toVariant()},
                                    {"e", m.earned.toVariant()}, {"r", m.returned.toVariant()}, {"s", m.spent.toVariant()},
                                    {"g", guardCode(guard)}, {"k", why.kind}, {"d", orEmpty(why.lsh.trimmed())}}}};
    using db::dialect::figureSum;
    // The money columns are never NULL. The sums are exact to four places (SQLite would store
    // binary fractions, and past about a trillion a neighbouring figure).
    QString sql = "UPDATE Vip_Cardinfo SET Cardvalue = " + figureSum("Cardvalue", ":v") + ", SJjf = "
        + figureSum("SJjf", ":p") + ", TotalJF = " + figureSum("TotalJF", ":e") + ", ReturnJF = "
        + figureSum("ReturnJF", ":r") + " WHERE card_id = :c";
    if (guard != CardGuard::None)
        sql += " AND static = '2' AND Cardvalue + :vleft >= -0.00005 AND SJjf >= :spent - 0.00005 "
               "AND SJjf + :pleft >= -0.00005";
    if (guard == CardGuard::IssuedMember) sql += " AND stype IN ('1', '2', '3')";
    db::Params p{{"v", m.value.toVariant()},
                 {"p", m.points.toVariant()},
                 {"e", m.earned.toVariant()},
                 {"r", m.returned.toVariant()},
                 {"c", cardId.trimmed()}};
    if (guard != CardGuard::None) {
        p.insert("vleft", m.value.toVariant());
        p.insert("spent", m.spent.toVariant());
        p.insert("pleft", m.points.toVariant());
    }
    return {db::Stmt{.sql = sql, .params = p}, ledgerStatement(cardId, why.kind, why.lsh, m)};
}

bool setCardPassword(const db::On& on, const QString& cardId, const QString& stored)
{
    const QVariant pwd = stored.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(stored);
    if (db::engine() == db::Engine::PostgreSQL)
        return on.scalar("select qr_card_pwd_set(:c, :p)", {{"c", cardId.trimmed()}, {"p", pwd}}).toBool();
    if (on.execute("update Vip_Cardinfo set Card_pwd = :p where card_id = :c", {{"c", cardId.trimmed()}, {"p", pwd}}) != 1)
        return false;
    ledgerRow(on, cardId, QStringLiteral("pwd"), {});
    return true;
}

}
