#include "db/procedures/VipCards.h"
#include "db/procedures/Numbering.h"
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
    const QString lsh = Get_Code(QStringLiteral("LGSTOR")).trimmed();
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
                       {"pwdflag", c.storedPwd.isEmpty() ? "0" : "1"}, {"pwd", c.storedPwd},
                       {"site", c.site.trimmed()}, {"c", c.cardId.trimmed()}};
    // A card issued before (its balance came from a replacement) keeps its balance.
    const int changed = db::execute(
        "update Vip_Cardinfo set cd_no = :cdno, cd_name = :name, tel = :tel, birthday = :birthday, qq = :qq, "
        "email = :email, ZJhao = :zj, sex = :sex, Address = :addr, tel2 = :tel2, postcode = :post, man = :man, "
        "Man_na = :manna, mandate = :now, BeginDt = :begin, EndDt = :end, Pwdflag = :pwdflag, Card_pwd = :pwd, "
        "Cardvalue = CASE WHEN mandate IS NULL THEN COALESCE(initje, 0) ELSE Cardvalue END, "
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

    const QSqlRecord& o = olds.first();
    static const char* const kMoved[] = {"cd_no", "cd_name", "counterno", "tel", "qq", "email", "Address", "tel2",
                                         "postcode", "ZJhao", "TotalJF", "ReturnJF", "SJjf", "Cardvalue", "BeginDt",
                                         "EndDt", "InitJF", "Pwdflag", "birthday", "sex", "man",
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
                                      ", static = '2', lsCard_id = :old where card_id = :new and static in ('0','1')",
                                  p);
    const int left = db::execute("update Vip_Cardinfo set static = '5', Cardvalue = 0, InitJF = 0, TotalJF = 0, "
                                 "ReturnJF = 0, SJjf = 0 where card_id = :old and static = '3'",
                                 {{"old", oldId}});
    if (moved != 1 || left != 1) throw db::DbError(db::DbError::RowGone, QStringLiteral("会员卡已被修改，请重新读卡！"));
    // The password goes with the card; on a server the owner's function moves the hash.
    if (db::engine() == db::Engine::PostgreSQL)
        db::scalar("select qr_card_pwd_move(:old, :new)", {{"old", oldId}, {"new", newId}});
    else
        for (const char* sql : {"update Vip_Cardinfo set Card_pwd = (select o.Card_pwd from Vip_Cardinfo o where o.card_id = :old) "
                                "where card_id = :new",
                                "update Vip_Cardinfo set Card_pwd = NULL where card_id = :old"})
            db::execute(QString::fromLatin1(sql), {{"old", oldId}, {"new", newId}});
    for (const QString& table : cardDocumentTables()) {
        // The tables of subsystems not built yet are left out until they exist.
        if (!isKnownTable(table) || db::connection().record(table.toLower()).indexOf("card_id") < 0) continue;
        db::execute("update " + table + " set card_id = :new where card_id = :old", {{"new", newId}, {"old", oldId}});
    }
    t.commit();
    return Replacement::Done;
}

bool moveCardMoney(const db::On& on, const QString& cardId, const CardMoney& m, CardGuard guard)
{
    const db::Stmt s = cardMoneyStatement(cardId, m, guard);
    return on.execute(s.sql, s.params) == 1;
}

db::Stmt cardMoneyStatement(const QString& cardId, const CardMoney& m, CardGuard guard)
{
    using db::dialect::figureSum;
    // The money columns are never NULL. The sums are exact to four places (SQLite would store
    // binary fractions, and past about a trillion a neighbouring figure), in the open engine's form.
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
    return db::Stmt{.sql = sql, .params = p};
}

}
