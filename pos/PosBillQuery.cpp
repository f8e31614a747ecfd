#include "pos/PosBillQuery.h"
#include "core/Pickers.h"
#include "core/Session.h"
#include "core/powerCK.h"
#include "platform/db/Like.h"

namespace pos::billquery {

namespace {

struct Tables {
    QString head, lines, site, goods, goodsCode, category;
};

Tables tablesOf(Desk d)
{
    if (d == Desk::Retail) return {"mat_xchumt", "mat_xchudt", "b.custno", "basemats", "matno", "xiaolb"};
    return {"vip_jzmt", "vip_jzdt", "b.counterno", "xm_info", "xm_no", "lb"};
}

QString name(const QString& stem) { return SqlFragment::unique(stem); }

SqlFragment op(const QString& column, const QString& o, const QVariant& v)
{
    const QString n = name("bq");
    return SqlFragment(column + " " + o + " :" + n, {{n, v}});
}

SqlFragment anywhere(const QString& column, const QString& t)
{
    const QString n = name("bq_like");
    return SqlFragment(column + " LIKE :" + n + db::likeEscape(), {{n, "%" + db::likeLiteral(t) + "%"}});
}

QString minute(const QDateTime& t) { return db::dateTimeText(QDateTime(t.date(), QTime(t.time().hour(), t.time().minute()))); }

// The lines hold the goods (items) asked for.
SqlFragment goodsCondition(Desk d, const Criteria& c)
{
    const Tables t = tablesOf(d);
    SqlFragment f;
    if (!c.goods.trimmed().isEmpty() && !goodsName(d, c.goods).isEmpty()) {
        f = op("e." + t.goodsCode, "=", c.goods.trimmed());
    } else {
        if (!c.categories.isEmpty()) f &= SqlFragment::inList("e." + t.category, c.categories);
        if (!c.gg.trimmed().isEmpty()) f &= anywhere("e.gg", c.gg.trimmed());
        if (!c.unit.trimmed().isEmpty()) f &= anywhere("e.unit", c.unit.trimmed());
    }
    if (f.isEmpty()) return f;
    return SqlFragment("EXISTS (SELECT 1 FROM " + t.lines + " a JOIN " + t.goods + " e ON e." + t.goodsCode + " = a." +
                           t.goodsCode + " WHERE a.lsh = b.lsh AND " + f.sql + ")",
                       f.params);
}

}

db::Stmt heads(Desk d, const Criteria& c)
{
    const Tables t = tablesOf(d);
    SqlFragment w(d == Desk::Retail ? "b.mark = '3'" : "1 = 1");
    if (c.audited != c.unaudited) w &= SqlFragment(c.audited ? "b.flag = '1'" : "b.flag = '0'");
    if (!c.lsh.trimmed().isEmpty()) w &= op("b.lsh", "=", c.lsh.trimmed());
    // The audit time to the minute: an upper bound takes every second of its minute.
    if (c.from.isValid()) w &= op("b.checkdate", ">=", minute(c.from));
    if (c.to.isValid()) w &= op("b.checkdate", "<", minute(c.to.addSecs(60)));
    if (!c.man.trimmed().isEmpty()) w &= op("b.man", "=", c.man.trimmed());
    if (!c.checkMan.trimmed().isEmpty()) w &= op("b.checkman", "=", c.checkMan.trimmed());
    if (c.madeFrom.isValid()) w &= op("date(b.mandate)", ">=", db::dateText(c.madeFrom));
    if (c.madeTo.isValid()) w &= op("date(b.mandate)", "<=", db::dateText(c.madeTo));
    if (c.checkedFrom.isValid()) w &= op("date(b.checkdate)", ">=", db::dateText(c.checkedFrom));
    if (c.checkedTo.isValid()) w &= op("date(b.checkdate)", "<=", db::dateText(c.checkedTo));
    if (d == Desk::Retail && !c.store.trimmed().isEmpty()) w &= op("b.storeno", "=", c.store.trimmed());
    // A site named replaces the operator's scope and the areas.
    if (!c.site.trimmed().isEmpty()) {
        w &= op("c.counterno", "=", c.site.trimmed());
    } else {
        w &= GetDataPower("BaseZG", "c.counterno");
        if (!c.areas.isEmpty()) w &= SqlFragment::inList("c.Quyu", c.areas);
    }
    if (!c.card.trimmed().isEmpty()) w &= anywhere("d.card_id", c.card.trimmed());
    if (!c.holder.trimmed().isEmpty()) w &= anywhere("d.cd_name", c.holder.trimmed());
    if (!c.tel.trimmed().isEmpty()) w &= anywhere("d.tel", c.tel.trimmed());
    w &= goodsCondition(d, c);

    const QString retail = d == Desk::Retail ? QStringLiteral("b.storeno, b.storename, ") : QString();
    const QString totals = d == Desk::Retail ? QStringLiteral(", b.hjsl, b.hjje") : QString();
    return {.sql = "SELECT b.ord, b.lsh, b.checkdate AS orderdate, " + retail +
                   "c.counterno, c.countername, d.card_id, d.cd_name, d.tel, b.TotalM, b.PaidM, b.hyCardM, b.wyCardM, "
                   "b.CardM, b.jffhje, b.diyongM, b.molingM, b.GzM, b.gzname, b.Renci, b.ZhuoHao, b.remarks, b.man_na, "
                   "b.mandate, b.checkman_na, b.checkdate, b.flag, CASE b.flag WHEN '1' THEN '√' ELSE '' END AS flag_na" +
                   totals + " FROM " + t.head + " b JOIN Basecounter c ON c.counterno = " + t.site +
                   " LEFT JOIN Vip_Cardinfo d ON d.card_id = b.Card_id WHERE " + w.sql + " ORDER BY b.ord DESC",
            .params = w.params};
}

db::Stmt lines(Desk d, const QString& lsh)
{
    return {.sql = "SELECT * FROM " + tablesOf(d).lines + " WHERE lsh = :lsh ORDER BY ord", .params = {{"lsh", lsh.trimmed()}}};
}

QString goodsName(Desk d, const QString& code)
{
    const QString sql = d == Desk::Retail ? "SELECT matname FROM basemats WHERE matno = :c"
                                          : "SELECT xm_name FROM xm_info WHERE xm_no = :c";
    return db::text(db::scalar(sql, {{"c", code.trimmed()}}));
}

QString siteName(const QString& code)
{
    const SqlFragment scope = GetDataPower("baseZG", "a.counterno");
    db::Params p = scope.params;
    p.insert("c", code.trimmed());
    return db::text(db::scalar("SELECT countername FROM basecounter a WHERE counterno = :c AND stype IN ('1','2','3')" +
                                   scope.andClause(),
                               p));
}

QueryDesc descriptor(Desk d)
{
    using C = GridColumn;
    using query::Kind;
    const bool retail = d == Desk::Retail;
    const auto& sw = core::session().Switches;
    auto money = [](const QString& f, const QString& title, bool visible = true) {
        return C{.field = f, .title = title, .kind = C::Number, .format = "#.##", .width = 66, .visible = visible,
                 .footer = C::Sum};
    };
    QList<C> columns{{.field = "Flag_na", .title = QStringLiteral("审核"), .width = 38},
                     {.field = "Lsh", .title = QStringLiteral("流水号"), .width = 110, .footer = C::FixedText,
                      .footerText = QStringLiteral("记录数:")},
                     {.field = "OrderDate", .title = QStringLiteral("日期"), .kind = C::DateTime, .width = 150,
                      .footer = C::Count}};
    if (retail) columns << C{.field = "storename", .title = QStringLiteral("仓库"), .width = 70};
    columns << C{.field = "countername",
                 .title = retail ? (sw.CashDeskName.isEmpty() ? QStringLiteral("收银台") : sw.CashDeskName)
                                 : QStringLiteral("场地"),
                 .width = 80}
            << C{.field = "card_id", .title = QStringLiteral("会员卡号"), .width = 80}
            << C{.field = "cd_name", .title = QStringLiteral("会员姓名"), .width = 70}
            << C{.field = "tel", .title = QStringLiteral("会员电话"), .width = 90}
            << C{.field = "Gzname", .title = QStringLiteral("挂单客户"), .width = 80};
    if (retail)
        columns << C{.field = "hjsl", .title = QStringLiteral("总数量"), .kind = C::Number, .format = "0.####", .width = 60,
                     .footer = C::Sum};
    columns << money("totalM", QStringLiteral("销售额")) << money("paidM", QStringLiteral("现金"))
            << money("hyCardM", QStringLiteral("银行卡")) << money("wyCardM", QStringLiteral("网上支付"))
            << money("CardM", QStringLiteral("会员卡扣")) << money("jffhje", QStringLiteral("积分返现"))
            << money("DiYongM", QStringLiteral("抵用卷"), false) << money("MolingM", QStringLiteral("优惠"))
            << money("GzM", QStringLiteral("挂单"))
            << C{.field = "Remarks", .title = QStringLiteral("摘要"), .width = 100}
            << C{.field = "Renci", .title = QStringLiteral("人次"), .kind = C::Integer, .width = 40}
            << C{.field = "ZhuoHao", .title = QStringLiteral("桌号"), .width = 50}
            << C{.field = "Man_Na", .title = QStringLiteral("制单人"), .width = 60}
            << C{.field = "ManDate", .title = QStringLiteral("录入时间"), .kind = C::DateTime, .width = 130}
            << C{.field = "CheckMan_Na", .title = QStringLiteral("审核人"), .width = 60}
            << C{.field = "CheckDate", .title = QStringLiteral("审核时间"), .kind = C::DateTime, .width = 130};

    const QList<C> itemLines{{.field = "xm_No", .title = QStringLiteral("项目编码"), .width = 80, .footer = C::FixedText,
                              .footerText = QStringLiteral("记录数:")},
                             {.field = "xm_Name", .title = QStringLiteral("项目名称"), .width = 120, .footer = C::Count},
                             {.field = "gg", .title = QStringLiteral("规格"), .visible = false},
                             {.field = "unit", .title = QStringLiteral("单位"), .visible = false},
                             {.field = "dj", .title = QStringLiteral("单价"), .kind = C::Number, .format = "0.####", .width = 60},
                             {.field = "num", .title = QStringLiteral("数量"), .kind = C::Number, .format = "0.####",
                              .width = 60, .footer = C::Sum},
                             {.field = "alMoney", .title = QStringLiteral("金额"), .kind = C::Number, .format = "0.00",
                              .width = 70, .footer = C::Sum},
                             {.field = "remark", .title = QStringLiteral("备注"), .width = 100}};
    QList<C> goodsLines = goodsLineColumns(core::session().UserMode.UseCgUnit, core::session().UserMode.CgDiscount, true);
    goodsLines[0].title = QStringLiteral("物料编号");

    QList<query::Criterion> criteria{
        {.kind = Kind::States, .label = QStringLiteral("状态"), .box = "ckb1", .box2 = "ckb2"},
        {.kind = Kind::Text, .label = QStringLiteral("流 水 号： "), .box = "Edt_lsh"},
        {.kind = Kind::Operator, .label = QStringLiteral("录 入 人："), .box = "Edt_man", .box2 = "Edt_manName", .page = 1},
        {.kind = Kind::Dates, .label = QStringLiteral("制单日期："), .box = "DTPmandate", .box2 = "DTPmandate2", .page = 1},
        {.kind = Kind::Operator, .label = QStringLiteral("审 核 人："), .box = "Edt_checkMan", .box2 = "Edt_checkmanName",
         .page = 1},
        {.kind = Kind::Dates, .label = QStringLiteral("审核日期："), .box = "DTPcheckdate", .box2 = "DTPcheckdate2", .page = 1},
    };
    if (retail)
        criteria << query::Criterion{.kind = Kind::Store, .label = QStringLiteral("仓    库："), .box = "Edt_storeno",
                                     .box2 = "Edt_storename"};
    criteria << query::Criterion{.kind = Kind::Code,
                                 .label = retail ? (sw.CashDeskLabel.isEmpty() ? QStringLiteral("收银台：") : sw.CashDeskLabel)
                                                 : QStringLiteral("场    地："),
                                 .box = "Edt_custno", .box2 = "Edt_Custname", .name = siteName,
                                 .pick = [](QWidget* p) { return core::pick(core::SitePick{.kinds = "123"}, p); }}
             << query::Criterion{.kind = Kind::Text, .label = QStringLiteral("会员卡号："), .box = "Edt_cardid"}
             << query::Criterion{.kind = Kind::Text, .label = QStringLiteral("会员名称："), .box = "Edt_cdname"}
             << query::Criterion{.kind = Kind::Text, .label = QStringLiteral("会员手机："), .box = "Edt_tel"}
             << query::Criterion{.kind = Kind::Code, .label = retail ? QStringLiteral("物料名称：") : QStringLiteral("项    目："),
                                 .box = "Edt_MatNo", .box2 = "Edt_MatName",
                                 .name = [d](const QString& code) { return goodsName(d, code); }};
    return {.caption = retail ? QStringLiteral("Pos零售查询") : QStringLiteral("Pos收银查询"),
            .objectName = retail ? "frmMat_xchuPosQry" : "frmVip_JzQry",
            .columns = columns,
            .exportTextColumns = 3,
            .criteriaWidth = 300,
            .gridName = "DBGridEh1",
            .criteria = criteria,
            .rightsId = retail ? "frmMat_XchuPos" : "frmVip_jzPos",
            .headTable = retail ? "mat_xchumt" : "vip_jzmt",
            .lineTable = retail ? "mat_xchudt" : "vip_jzdt",
            .lineColumns = retail ? goodsLines : itemLines};
}

}
