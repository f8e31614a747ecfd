#include "parties/PauseRequest.h"

namespace parties {

using lightdoc::Field;
using lightdoc::Kind;
using lightdoc::LightDoc;

QString pauseMemberName(const QString& code)
{
    return db::text(db::scalar("SELECT CounterName FROM BaseCounter WHERE Stype = '4' AND CounterNo = :c",
                               {{"c", code.trimmed()}}));
}

QDate proposedPauseStart(const QString& member)
{
    const QDate last = db::toDate(db::scalar("SELECT MAX(EndDT) FROM basecounter_psDateSQ WHERE Flag = 1 "
                                             "AND counterno = :c AND EndDT > :today",
                                             {{"c", member.trimmed()}, {"today", db::dateText(db::serverNow().date())}}));
    return last.isValid() ? last.addDays(1) : QDate();
}

QList<QSqlRecord> auditedPauses(const QString& member)
{
    return db::records("SELECT ord, Lsh, orderDate, counterno, countername, BeginDT, EndDT, SqDay, Remarks, man_na, "
                       "manDate, checkman_na, checkDate FROM basecounter_psDateSQ WHERE Flag = 1 AND counterno = :c "
                       "ORDER BY Lsh",
                       {{"c", member.trimmed()}});
}

QString pauseQuerySelect()
{
    return "a.ord, a.lsh, a.orderdate, a.counterno, a.countername, a.begindt, a.enddt, a.sqDay, a.ZDiscount, "
           "a.man_na, a.checkman_na, a.mandate, a.checkdate, a.remarks, "
           "case a.flag when 1 then '√' else '' end as flag, "
           "case a.mark when 0 then '折扣' when 1 then '特价' when 2 then '折扣+特价' else '' end as mark";
}

namespace {

// The member's end date moved by days, from today when he has none. The touch first takes the
// member's row, so two requests of one member audited at once add both their days.
QString moveEndDate(const goodsdoc::Desk& d, const LightDoc& h, int sign)
{
    const QString member = h.text("counterno");
    d.execute("UPDATE BaseCounter SET Edate = Edate WHERE CounterNo = :c", {{"c", member}});
    db::Rows q = d.exec("SELECT Edate FROM BaseCounter WHERE CounterNo = :c", {{"c", member}});
    if (!q.next()) return QStringLiteral("会员输入错误，请重新选择!");
    QDate from = db::toDate(q.value(0));
    q.finish();
    if (!from.isValid()) from = db::serverNow().date();
    d.execute("UPDATE BaseCounter SET Edate = :e WHERE CounterNo = :c",
              {{"e", db::dateText(from.addDays(sign * h.values.value("SqDay").toInt()))}, {"c", member}});
    return {};
}

} // namespace

const lightdoc::Family& pauseRequest()
{
    static const lightdoc::Family f(lightdoc::Desc{
        .caption = "会员暂停申请",
        .className = "TfrmBaseCounter_psDateSq",
        .formName = "frmBaseCounter_psDateSq",
        .table = "basecounter_psDateSQ",
        .numberKey = "PDSTOR",
        .dateColumn = "orderDate",
        .fields = {Field{.column = "orderDate", .kind = Kind::Date, .label = "申请日期：", .objectName = "DTPOrderDate"},
                   Field{.column = "counterno", .label = " 会  员：", .objectName = "Edtcust_no",
                         .nameColumn = "countername", .nameObjectName = "Edtcust_name", .nameOf = pauseMemberName,
                         .pick = [](QWidget* p) { return core::pick(core::MemberPick{}, p); }},
                   Field{.column = "BeginDT", .kind = Kind::Date, .label = "起始日期：", .objectName = "DTPBeginDT"},
                   Field{.column = "EndDT", .kind = Kind::Date, .label = "终止日期：", .objectName = "DTPEndDT"},
                   Field{.column = "SqDay", .kind = Kind::Number, .typed = false},
                   Field{.column = "remarks", .label = " 摘 要 ：", .objectName = "Edtremark"}},
        .fixedOnInsert = {goodsdoc::Column{.name = "mark", .sql = "0", .insertOnly = true},
                          goodsdoc::Column{.name = "tflag", .sql = "0", .insertOnly = true},
                          goodsdoc::Column{.name = "tmark", .sql = "0", .insertOnly = true}},
        .required = {{.field = "counterno",
                      .message = "会员输入错误，请重新选择!",
                      .filled = [](const LightDoc& d) { return !d.text("countername").isEmpty(); }},
                     {.field = "orderDate",
                      .message = "申请日期不能为空!",
                      .filled = [](const LightDoc& d) { return d.date("orderDate").isValid(); }},
                     {.field = "BeginDT",
                      .message = "起始日期不能为空!",
                      .filled = [](const LightDoc& d) { return d.date("BeginDT").isValid(); }},
                     {.field = "EndDT",
                      .message = "终止日期不能为空!",
                      .filled = [](const LightDoc& d) { return d.date("EndDT").isValid(); }}},
        .check = [](const LightDoc& d) -> std::optional<goodsdoc::Problem> {
            if (d.date("BeginDT") > d.date("EndDT"))
                return goodsdoc::Problem{.message = "终止日期不能小于起始日期!", .field = "EndDT"};
            return std::nullopt;
        },
        .complete = [](LightDoc& d) {
            if (d.date("BeginDT").isValid() && d.date("EndDT").isValid())
                d.set("SqDay", int(d.date("BeginDT").daysTo(d.date("EndDT")) + 1));
        },
        // A member still paused starts the next pause the day after the last one ends.
        .partyEntered = [](LightDoc& d) {
            if (const QDate next = proposedPauseStart(d.text("counterno")); next.isValid()) d.set("BeginDT", next);
        },
        .post = [](const goodsdoc::Desk& d, const LightDoc& h) { return moveEndDate(d, h, 1); },
        .unpost = [](const goodsdoc::Desk& d, const LightDoc& h) { return moveEndDate(d, h, -1); },
        .logMakerName = false,
        .queryWindow = "TfrmBaseCounter_psDateSqQuery",
        .sideTitle = "历史申请",
        .sideColumns = {GridColumn{.field = "Lsh", .title = "流水号", .width = 92},
                        GridColumn{.field = "orderDate", .title = "申请日期", .kind = GridColumn::Date, .width = 86,
                                   .footer = GridColumn::FixedText, .footerText = "合计:"},
                        GridColumn{.field = "BeginDT", .title = "起始日期", .kind = GridColumn::Date, .width = 86},
                        GridColumn{.field = "EndDT", .title = "结束日期", .kind = GridColumn::Date, .width = 86},
                        GridColumn{.field = "SqDay", .title = "天数", .kind = GridColumn::Integer, .format = "0.##",
                                   .width = 54, .footer = GridColumn::Sum},
                        GridColumn{.field = "Remarks", .title = "备注", .width = 110},
                        GridColumn{.field = "man_na", .title = "制单人", .width = 72},
                        GridColumn{.field = "manDate", .title = "制单时间", .kind = GridColumn::Date, .width = 84},
                        GridColumn{.field = "checkman_na", .title = "审核人", .width = 72},
                        GridColumn{.field = "checkDate", .title = "审核时间", .kind = GridColumn::Date, .width = 84}},
        .sideRows = [](const LightDoc& d) { return auditedPauses(d.text("counterno")); },
        .addDates = {"BeginDT"},
        .status = "特价类型已起始日期生效",
    });
    return f;
}

}
