#include "basedata/UnitTemplates.h"
#include "platform/db/Like.h"
#include "core/Codes.h"
#include "core/OperLog.h"
#include "platform/db/Fixed.h"

using core::EditState;
using core::Refusal;

namespace basedata::unittemplates {

namespace {
const QString kCaption = QStringLiteral("单位组模板");

QString unitKey(const QString& unit) { return unit.trimmed().toUpper(); }

SaveRefusal onLine(const QString& message, int line, const QString& field)
{
    return {.refusal = {.message = message, .field = Grid}, .line = line, .lineField = field};
}
}

db::Stmt listStatement() { return {"select distinct mbno,mbname,remark,status from BaseUnitMb order by mbno", {}}; }

QList<QSqlRecord> lines(const QString& mbno)
{
    return db::records("select ord,unit,hsl,isBase from BaseUnitMb where Mbno = :c order by ord", {{"c", mbno.trimmed()}});
}

Line lineOf(const QSqlRecord& r)
{
    return {.ord = r.value("ord"),
            .unit = db::text(r.value("unit")),
            .hsl = Fixed::fromVariant(r.value("hsl")),
            .base = db::text(r.value("isBase")) == QLatin1String("1")};
}

QString proposeCode() { return ProposeNextCode("BaseUnitMb", "Mbno", {}, "001", {}, ProposeAfter::Greatest); }

int lineWithUnit(const QList<Line>& lines, const QString& unit, int except)
{
    const QString key = unitKey(unit);
    if (key.isEmpty()) return -1;
    for (int i = 0; i < lines.size(); ++i)
        if (i != except && unitKey(lines[i].unit) == key) return i;
    return -1;
}

std::optional<SaveRefusal> checkSave(EditState state, Header& header, const QList<Line>& lines)
{
    for (QString* s : {&header.Mbno, &header.Mbname, &header.remark}) *s = s->trimmed();
    if (header.Mbno.isEmpty()) return SaveRefusal{.refusal = {.message = "编码不能为空,请输入编码", .field = Code}};
    if (header.Mbname.isEmpty()) return SaveRefusal{.refusal = {.message = "名称不能为空,请输入名称", .field = Name}};
    int counted = 0, bases = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        if (l.unit.trimmed().isEmpty()) continue;
        for (int j = i + 1; j < lines.size(); ++j)
            if (unitKey(lines[j].unit) == unitKey(l.unit))
                return onLine("第" + QString::number(i + 1) + "行与" + QString::number(j + 1) + "行单位重复,请重新输入!", j,
                              "unit");
        if (l.hsl.isZero()) return onLine("换算率不能为0!", i, "hsl");
        ++counted;
        if (l.base) {
            if (l.hsl != Fixed(1)) return onLine("基本单位的换算率固定为1!请重新输入", i, "hsl");
            ++bases;
        }
    }
    if (counted == 0) return SaveRefusal{.refusal = {.message = "单位不能都为空! 最好是2个及2个以上!", .field = Grid}};
    if (bases == 0) return SaveRefusal{.refusal = {.message = "基本单位不能为空! 一定要确定一个!", .field = Grid}};
    if (state == EditState::Insert && db::exists("select ord from BaseUnitMb where Mbno = :c", {{"c", header.Mbno}}))
        return SaveRefusal{.refusal = {.message = "编码不能为重复,请输入唯一编码", .field = Code}};
    return std::nullopt;
}

QList<db::Stmt> saveStatements(EditState state, const Header& header, const QList<Line>& lines,
                               const QList<db::Stmt>& pendingDeletes)
{
    const db::Params head{{"no", header.Mbno.trimmed()},
                          {"name", header.Mbname.trimmed()},
                          {"remark", header.remark.trimmed()},
                          {"status", header.status == QLatin1String("1") ? "1" : "0"}};
    QList<db::Stmt> out;
    if (state == EditState::Edit)
        out << db::Stmt{"update BaseUnitMb set Mbname=:name, remark=:remark, status=:status where Mbno=:no", head};
    for (const Line& l : lines) {
        const bool saved = !l.ord.isNull() && !db::text(l.ord).isEmpty();
        if (l.unit.trimmed().isEmpty()) {
            if (saved) out << db::affectingRow({"delete from BaseUnitMb where ord=:ord", {{"ord", l.ord}}});
            continue;
        }
        db::Params p = head;
        p.insert("unit", l.unit.trimmed());
        p.insert("hsl", QVariant::fromValue(l.hsl));
        p.insert("base", l.base ? "1" : "0");
        if (saved) {
            p.insert("ord", l.ord);
            out << db::affectingRow({"update BaseUnitMb set Mbname=:name, remark=:remark, status=:status, unit=:unit, "
                                     "hsl=:hsl, isBase=:base where ord=:ord",
                                     p});
        } else {
            out << db::Stmt{"insert into BaseUnitMb(Mbno,Mbname,remark,status,unit,hsl,isBase) "
                            "values(:no,:name,:remark,:status,:unit,:hsl,:base)",
                            p};
        }
    }
    return out + pendingDeletes;
}

void save(EditState state, const Header& header, const QList<Line>& lines, const QList<db::Stmt>& pendingDeletes)
{
    db::runInTransaction(saveStatements(state, header, lines, pendingDeletes));
}

QList<db::Stmt> deleteStatements(const QString& mbno)
{
    return {db::affectingRow({"delete from BaseUnitMb where Mbno = :c", {{"c", mbno.trimmed()}}}),
            operlog::record(QStringLiteral("删除"), kCaption, mbno)};
}

void remove(const QString& mbno) { db::runInTransaction(deleteStatements(mbno)); }

db::Stmt chooserStatement() { return {"select distinct mbno,mbname from BaseUnitMb order by mbno", {}}; }

db::Stmt chooserStatement(const QString& code, const QString& name)
{
    return {"select distinct mbno,mbname from BaseUnitMb where status='0' and mbno like :code" + db::likeEscape() +
                " and mbname like :name" + db::likeEscape() + " order by mbno",
            {{"code", "%" + db::likeLiteral(code.trimmed()) + "%"}, {"name", "%" + db::likeLiteral(name.trimmed()) + "%"}}};
}

}
