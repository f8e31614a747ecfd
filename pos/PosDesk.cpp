#include "pos/PosDesk.h"

#include "core/Codes.h"
#include "core/Session.h"

namespace pos {


Auditor sessionAuditor()
{
    const core::Session& s = core::session();
    return Auditor{.code = s.CurrUser.Emp_Code, .name = s.CurrUser.Emp_Name, .at = db::serverNow()};
}

Result Desk::underSavepoint(const std::function<Result()>& f)
{
    // A throw goes up to the owner of the outer transaction, which rolls the whole back.
    db::execute("SAVEPOINT pos_step");
    Result r = f();
    if (!r.ok()) db::execute("ROLLBACK TO SAVEPOINT pos_step");
    db::execute("RELEASE SAVEPOINT pos_step");
    return r;
}

QString saveRefusal(QString& lsh, const QString& numberKey, const std::function<BillState()>& stored)
{
    lsh = lsh.trimmed();
    if (lsh.isEmpty()) {
        // A number already taken shows at the header's insert (the lsh index is unique).
        lsh = GetDocCode(numberKey).trimmed();
        return {};
    }
    const BillState s = stored();
    if (!s.found) return QStringLiteral("该单据不存在,不能保存");
    if (s.flag == QLatin1String("1")) return QStringLiteral("该单据已经审核,不能保存");
    return {};
}

QString insertNewHeader(const std::function<void()>& insert)
{
    try {
        insert();
    } catch (const db::DbError& e) {
        // The counter hands out a number twice only when the server's clock was set back.
        if (e.kind() != db::DbError::Unique) throw;
        return QStringLiteral("流水号重复,请查看下数据库服务器时间是否被更改！");
    }
    return {};
}

std::optional<Card> lockCard(const Desk& d, const QString& cardId)
{
    QSqlQuery q = d.exec("SELECT static, Cardvalue, SJjf FROM Vip_Cardinfo WHERE card_id = :c" +
                             db::dialect::forUpdate(),
                         {{"c", cardId}});
    if (!q.next()) return std::nullopt;
    return Card{.status = db::text(q.value(0)), .balance = Fixed::fromVariant(q.value(1)),
                .points = Fixed::fromVariant(q.value(2))};
}

QString cardRefusal(const Desk& d, const QString& cardId, Fixed cardM, Fixed fhjf, Fixed xfjf)
{
    const std::optional<Card> card = lockCard(d, cardId);
    if (!card || card->status != QLatin1String("2")) return QStringLiteral("卡号 不存在！或已失效！");
    if (cardM > card->balance) return "会员卡扣额大于卡余额(" + card->balance.format("0.##") + "),无法结算！";
    if (fhjf > card->points) return "返还积分超出原有积分(" + card->points.format("0.##") + ")，请重输";
    if ((card->points + xfjf - fhjf).isNegative())
        return "退货要扣回的积分(" + (fhjf - xfjf).format("0.##") + ")大于卡上现有积分(" + card->points.format("0.##")
            + "),积分不能小于零,不能审核！";
    return {};
}

QString unAuditPointsRefusal(const Desk& d, const QString& cardId, Fixed netPoints)
{
    const std::optional<Card> card = lockCard(d, cardId);
    if (!card || card->points >= netPoints) return {};
    return "该单所得积分(" + netPoints.format("0.##") + ")已被使用,卡上现有积分(" + card->points.format("0.##")
        + ")不够扣回,不能反审核！";
}

namespace {
QString heldBillGone(const BillState& now, const QString& verb)
{
    if (now.found && now.flag == QLatin1String("1")) return "该单据已经审核,不能" + verb;
    return "该单据不存在,不能" + verb;
}
}

QString updateHeldHeader(const QString& sql, const db::Params& head, const std::function<BillState()>& stored)
{
    if (db::kept(sql).exec(head).numRowsAffected() == 1) return {};
    return heldBillGone(stored(), QStringLiteral("保存"));
}

QString deleteHeld(const QList<db::Stmt>& statements, const std::function<BillState()>& stored)
{
    QList<db::Stmt> all = statements;
    if (!all.isEmpty()) all.last() = db::affectingRow(all.last());
    try {
        db::runInTransaction(all);
    } catch (const db::DbError& e) {
        if (e.kind() != db::DbError::RowGone) throw;
        return heldBillGone(stored(), QStringLiteral("删除"));
    }
    return {};
}

QString postToCard(const Desk& d, const QString& cardId, Fixed cardM, Fixed fhjf, Fixed xfjf)
{
    // Checked and moved by one statement on the locked row; only a refusal reads the card again
    // to say why.
    static const QString post = QStringLiteral(
        "UPDATE Vip_Cardinfo SET Cardvalue = Cardvalue - :cm, ReturnJF = ReturnJF + :fh, TotalJF = TotalJF + :xf, "
        "SJjf = SJjf + :sj WHERE card_id = :c AND static = '2' "
        // Four places are kept; SQLite holds them as binary fractions.
        "AND Cardvalue >= :cmleft - 0.00005 AND SJjf >= :fhleft - 0.00005 AND SJjf + :sjleft >= -0.00005");
    const int moved = d.execute(post,
                                {{"cm", QVariant::fromValue(cardM)},
                                 {"cmleft", QVariant::fromValue(cardM)},
                                 {"fh", QVariant::fromValue(fhjf)},
                                 {"fhleft", QVariant::fromValue(fhjf)},
                                 {"xf", QVariant::fromValue(xfjf)},
                                 {"sj", QVariant::fromValue(xfjf - fhjf)},
                                 {"sjleft", QVariant::fromValue(xfjf - fhjf)},
                                 {"c", cardId}});
    if (moved == 1) return {};
    const QString why = cardRefusal(d, cardId, cardM, fhjf, xfjf);
    return why.isEmpty() ? QStringLiteral("卡号 不存在！或已失效！") : why;
}

void moveCardValues(const Desk& d, const QString& cardId, Fixed cardM, Fixed fhjf, Fixed xfjf, int sign)
{
    const Fixed s(sign);
    d.execute("UPDATE Vip_Cardinfo SET Cardvalue = Cardvalue + :cv, ReturnJF = ReturnJF + :rj, "
              "TotalJF = TotalJF + :tj, SJjf = SJjf + :sj WHERE card_id = :c",
              {{"cv", QVariant::fromValue(s * cardM)},
               {"rj", QVariant::fromValue(-s * fhjf)},
               {"tj", QVariant::fromValue(-s * xfjf)},
               {"sj", QVariant::fromValue(-s * (xfjf - fhjf))},
               {"c", cardId}});
}

void writeLedgerSale(const Desk& d, const QString& table, const LedgerSale& r, const Auditor& a)
{
    // The table name comes from the two ledgers only.
    auto insert = [](const char* t) {
        return "INSERT INTO " + QLatin1String(t)
            + "(lsh, Ys_lsh, cust_no, cust_name, inmoney, yhmoney, salemoney, QK, fymoney, pay_no, pay_name, "
              "orderdate, man, man_na, mandate, checkman, checkman_na, checkdate, bank, bankcard, remarks, "
              "flag, mark, stype, isprint) VALUES (:lsh, :yslsh, :cust, :custna, :inm, :yhm, :sale, 0, 0, '', '', "
              ":od, :man, :manna, :md, :cm, :cmna, :cd, '', '', :rem, '1', '1', '0', 0)";
    };
    static const QString intoSales = insert("cust_imoney"), intoOnAccount = insert("cust_imoney_Gz");
    d.execute(table.compare("cust_imoney_Gz", Qt::CaseInsensitive) == 0 ? intoOnAccount : intoSales,
              {{"lsh", r.lsh},
               {"yslsh", r.lsh},
               {"cust", r.custNo},
               {"custna", r.custName},
               {"inm", QVariant::fromValue(r.inmoney)},
               {"yhm", QVariant::fromValue(r.yhmoney)},
               {"sale", QVariant::fromValue(r.salemoney)},
               {"od", db::dateText(a.at.date())},
               {"man", r.man},
               {"manna", r.manName},
               {"md", r.mandate.isValid() ? QVariant(db::dateText(r.mandate)) : QVariant()},
               {"cm", a.code},
               {"cmna", a.name},
               {"cd", db::dateText(a.at.date())},
               {"rem", r.remarks}});
}

}
