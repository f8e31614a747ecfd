/*
 * Describes the Vip_Lb code table, checks the values typed for a category, and saves and looks up
 * categories. A value list starts from defaults(), goes through normalise, which rewrites it in
 * place and works out the money per point, and then goes with that result to save. The list is
 * indexed by the Field enum throughout, so its order ties these steps together. category and
 * validUntil serve the other side: reading a stored category and turning its months into a last
 * valid day.
 */
#include "vip/VipLb.h"
#include <QSqlRecord>

namespace vip::lb {

// The fields stand in the order of the Field enum, because normalise reads the values by those
// indexes; move one and the other must follow. The column avgje is not a field here, since it is
// derived and written by saveStatements.
codetable::CodeTableDesc desc()
{
    return {.caption = QStringLiteral("Vip类别"),
            .table = QStringLiteral("Vip_Lb"),
            .fields = {{.label = QStringLiteral("编    号："), .column = QStringLiteral("Lb")},
                       {.label = QStringLiteral("名    称："), .column = QStringLiteral("LbName")},
                       {.label = QStringLiteral("折   扣%："), .column = QStringLiteral("ZK")},
                       {.label = QStringLiteral("金额/积分："), .column = QStringLiteral("avgjf")},
                       {.label = QStringLiteral("积分/金额："), .column = QStringLiteral("avgje_jf")},
                       {.label = QStringLiteral("   = 金额："), .column = QStringLiteral("avgje_je")},
                       {.label = QStringLiteral("升级积分："), .column = QStringLiteral("BeginJf")},
                       {.label = QStringLiteral("有效日期(月)："), .column = QStringLiteral("DTnum")},
                       {.label = QStringLiteral("备    注："), .column = QStringLiteral("Remark")}},
            .orderBy = QStringLiteral("lb"),
            .parentColumn = QStringLiteral("ParentID"),
            .what = QStringLiteral("类别"),
            .codeTaken = QStringLiteral("类别编码已存在,请输入唯一编码"),
            .inUse = inuse::Kind::CardCategory,
            .inUseMessage = QStringLiteral("该编码已使用中不能为删除"),
            .ownErrorText = true};
}

// Entries not set here stay empty: normalise later fills the numeric ones and refuses an empty
// code or name.
QStringList defaults()
{
    QStringList v(Remark + 1);
    v[Avgjf] = QStringLiteral("1");
    v[AvgjeJf] = QStringLiteral("100");
    v[AvgjeJe] = QStringLiteral("1");
    return v;
}

namespace {
// A number of at least 0 (and at most max when given), written back in its plain form.
bool number(QString& text, std::optional<int> max = std::nullopt, bool whole = false)
{
    // The text is changed only on success, so a refused entry stays as typed apart from trimming.
    // With whole set, 1.5 truncates to 1, differs and is refused, while 12.0 passes and becomes
    // 12.
    bool ok = false;
    const Fixed f = Fixed::fromString(text.trimmed(), &ok);
    if (!ok || f.isNegative() || (max && f > Fixed(*max))) return false;
    if (whole && f.truncated(0) != f) return false;
    text = f.format(QStringLiteral("0.####"));
    return true;
}
}

std::optional<core::Refusal> normalise(QStringList& v, QString* avgje)
{
    // Trimming first makes a field of blanks count as empty below; padding makes every index up to
    // Remark valid.
    for (QString& s : v) s = s.trimmed();
    while (v.size() <= Remark) v << QString();
    if (v[Code].isEmpty()) return core::Refusal{.message = QStringLiteral("类别编码不能为空,请输入编码"), .field = Code};
    if (v[Name].isEmpty()) return core::Refusal{.message = QStringLiteral("类别名称不能为空,请输入名称"), .field = Name};
    // The points are the one rate without a default: empty is refused, but a typed 0 is accepted
    // and handled at the end.
    if (v[AvgjeJf].isEmpty())
        return core::Refusal{.message = QStringLiteral("每多少积分 多少金额 不能为空,请输入积分"), .field = AvgjeJf};
    if (v[AvgjeJe].isEmpty()) v[AvgjeJe] = QStringLiteral("0");
    if (v[Zk].isEmpty()) v[Zk] = QStringLiteral("100");
    if (v[Avgjf].isEmpty()) v[Avgjf] = QStringLiteral("0");
    if (v[BeginJf].isEmpty()) v[BeginJf] = QStringLiteral("0");
    if (v[DTnum].isEmpty()) v[DTnum] = QStringLiteral("0");
    if (!number(v[Zk], 100)) return core::Refusal{.message = QStringLiteral("折扣必须是0到100之间的数！"), .field = Zk};
    for (const int f : {Avgjf, AvgjeJf, AvgjeJe, BeginJf})
        if (!number(v[f])) return core::Refusal{.message = QStringLiteral("请输入不小于0的数！"), .field = f};
    if (!number(v[DTnum], std::nullopt, true))
        return core::Refusal{.message = QStringLiteral("有效月数必须是不小于0的整数！"), .field = DTnum};
    const Fixed points = Fixed::fromString(v[AvgjeJf]);
    // Tested before the division, which needs points other than 0. Points 0 with money 5 become
    // 100 and 0; points 100 with money 1 give 0.01.
    if (points.isZero()) {
        v[AvgjeJf] = QStringLiteral("100");
        v[AvgjeJe] = QStringLiteral("0");
        if (avgje) *avgje = QStringLiteral("0");
    } else if (avgje) {
        *avgje = (Fixed::fromString(v[AvgjeJe]) / points).format(QStringLiteral("0.####"));
    }
    return std::nullopt;
}

QList<db::Stmt> saveStatements(const codetable::CodeTable& table, core::EditState state, const QStringList& values,
                               const QString& avgje)
{
    QList<db::Stmt> out = table.saveStatements(state, values);
    // Comes after the table's own statements, so that the row of a new category exists when the
    // update looks for its code.
    out << db::Stmt{.sql = QStringLiteral("update Vip_Lb set avgje = :a where Lb = :c"),
                    .params = {{"a", avgje}, {"c", values.value(Code).trimmed()}}};
    return out;
}

void save(const codetable::CodeTable& table, core::EditState state, const QStringList& values, const QString& avgje)
{
    db::runInTransaction(saveStatements(table, state, values, avgje));
}

std::optional<Category> category(const QString& lb)
{
    if (lb.trimmed().isEmpty()) return std::nullopt;
    const QList<QSqlRecord> r =
        db::records("select LbName, ZK, DTnum from Vip_Lb where Lb = :lb", {{"lb", lb.trimmed()}});
    if (r.isEmpty()) return std::nullopt;
    // An empty month count reads as 0, which validUntil treats as no last day.
    return Category{.name = db::text(r[0].value(0)), .zk = Fixed::fromVariant(r[0].value(1)),
                    .months = r[0].value(2).toInt()};
}

QDate validUntil(const QDate& begin, int months) { return months > 0 ? begin.addMonths(months) : QDate(); }

}
