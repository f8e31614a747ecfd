#include "core/powerCK.h"
#include "db/schema/MenuTable.h"
#include "platform/db/Db.h"
#include "core/TreeRows.h"
#include "core/UMyUtils.h"
#include <QHash>
#include <algorithm>
#include <stdexcept>

const QStringList& PowerColumns()
{
    static const QStringList cols{"AddNo",     "UpdateNO", "DelNO",    "CheckNO",   "NoCheckNo",
                                  "PrintNo",   "GaiDanNo", "ReadNO",   "AQueryNo",  "ADeptNo",
                                  "TallyNo",   "APriceNo", "GaiDelNo", "GaicheckNo", "GaiUncheckNo"};
    return cols;
}

namespace {
const db::Params rightsKey(const QString& empCode, const QString& frmId)
{
    return {{"emp", empCode.trimmed()}, {"frm", frmId.trimmed()}};
}
const char* const rightsWhere = " from v_Operator where Emp_Code=:emp and Frm_ID=:frm and syscode='1'";
}

bool CheckPower(const QString& empCode, const QString& frmId, int position)
{
    if (position < 1 || position > PowerColumns().size())
        throw std::invalid_argument("CheckPower: no right at position " + std::to_string(position));
    if (IsAdmin(empCode)) return true;
    const QString col = PowerColumns().at(position - 1);
    const QVariant v = db::scalar("select coalesce(" + col + ",'0')" + rightsWhere, rightsKey(empCode, frmId));
    return v.isValid() && db::text(v) != "0";
}

bool CheckPower(const QString& empCode, const QString& frmId, const QString& right)
{
    const QStringList& cols = PowerColumns();
    const auto it = std::find_if(cols.cbegin(), cols.cend(), [&](const QString& c) {
        return c.compare(right.trimmed(), Qt::CaseInsensitive) == 0;
    });
    const int i = int(it - cols.cbegin());
    if (it == cols.cend()) throw std::invalid_argument("CheckPower: no right " + right.toStdString());
    return CheckPower(empCode, frmId, i + 1);
}

QString GetPowerStr(const QString& empCode, const QString& frmId)
{
    const int n = PowerColumns().size();
    if (IsAdmin(empCode)) return QString(n, '1');
    QStringList cols;
    for (const QString& c : PowerColumns()) cols << "coalesce(" + c + ",'0')";
    db::Rows q = db::exec("select " + cols.join(',') + rightsWhere, rightsKey(empCode, frmId));
    QString out(n, '0');
    if (q.next())
        for (int i = 0; i < n; ++i)
            if (db::text(q.value(i)) != "0") out[i] = '1';
    return out;
}

QString EntryPowerStr(const QString& empCode, const QString& sn)
{
    const int n = PowerColumns().size();
    if (IsAdmin(empCode)) return QString(n, '1');
    QStringList cols;
    for (const QString& c : PowerColumns()) cols << "min(coalesce(" + c + ",'0'))";
    // Two rows of one entry: a right holds only when both grant it.
    db::Rows q = db::exec("select " + cols.join(',') + " from Operator where Emp_Code=:emp and SN=:sn and syscode='1'",
                           {{"emp", empCode.trimmed()}, {"sn", sn.trimmed()}});
    QString out(n, '0');
    if (q.next())
        for (int i = 0; i < n; ++i)
            if (!q.value(i).isNull() && db::text(q.value(i)) != "0") out[i] = '1';
    return out;
}

QString MenuEntrySn(const QString& caption, const QString& group)
{
    const QList<menu::ModuleRow> rows = menu::moduleRows();
    QHash<QString, QString> names;
    for (const menu::ModuleRow& r : rows) names.insert(r.sn, r.name);
    for (const menu::ModuleRow& r : rows)
        if (r.sn.size() > 5 && r.name == caption.trimmed() && names.value(r.parentId) == group.trimmed()) return r.sn;
    return {};
}

QString WindowRightsId(const QString& className)
{
    const QString id = db::text(db::scalar("select min(Power_ID) from Modules where Frm_ID=:c and coalesce(Power_ID,'')<>''",
                                           {{"c", className.trimmed()}}));
    if (!id.isEmpty()) return id;
    const QString c = className.trimmed();
    return c.startsWith('T', Qt::CaseInsensitive) ? c.mid(1) : c;
}

bool WindowGranted(const QString& empCode, const QString& className)
{
    if (IsAdmin(empCode)) return true;
    const QString cls = className.trimmed();
    const auto& entries = menu::menuEntries();
    if (std::none_of(entries.cbegin(), entries.cend(),
                     [&](const menu::MenuEntry& e) { return cls == QString::fromUtf8(e.className); }))
        return true;
    const db::Params p{{"c", cls}, {"emp", empCode.trimmed()}};
    return db::exists("select 1 from Operator o join Modules m on m.SN = o.SN "
                      "where o.Emp_Code=:emp and o.syscode='1' and m.Frm_ID=:c",
                      p);
}

bool MinusForbidden()
{
    const core::Session& s = core::session();
    return s.Switches.FhlxLevel.trimmed() != QLatin1String("2") && !IsAdmin(s.CurrUser.Emp_Code);
}

SqlFragment GetDataPower(const QString& kind, const QString& column, const SqlFragment& current)
{
    const QString emp = core::session().CurrUser.Emp_Code.trimmed();
    if (IsAdmin(emp)) return {};
    const QString k = kind.trimmed().toLower();
    if (k == "lshdt_mt") return {};

    const QString p = SqlFragment::unique("emp");
    const db::Params params{{p, emp}};
    auto col = [&] { return sqlident::checked(column); };

    if (k == "lshdt_bb")
        return {"date(" + col() + ") >= (select min(" + db::dialect::daysBeforeToday("days")
                    + ") from Oper_lshDT where Emp_code=:" + p + ")",
                params};
    if (k == "brand")
        return {col() + " in (select Brand from Oper_Brand where Emp_code=:" + p + " and Syscode='1')", params};
    if (k == "counter")
        return {col() + " in (select counterno from Oper_Counter where Emp_Code=:" + p + " and Syscode='1')",
                params};
    if (k == "basezg")
        return {"exists (select 1 from Oper_Counter where Oper_Counter.Emp_Code=:" + p
                    + " and Oper_Counter.Syscode='1' and " + col() + "=Oper_Counter.counterno)",
                params};
    if (k == "basemats_lb")
        return {"exists (select 1 from Oper_matlb where Oper_matlb.Emp_Code=:" + p
                    + " and Oper_matlb.Syscode='1' and " + col() + "=Oper_matlb.lbno)",
                params};
    if (k == "matlb") {
        col();
        // The first level keeps only the top-level categories granted to the operator; what lies
        // below a granted one is in scope with it.
        const SqlFragment granted{"exists (select 1 from Oper_matlb where Oper_matlb.Emp_Code=:" + p
                                      + " and Oper_matlb.Syscode='1' and Oper_matlb.lbno=basemats_lb.codeno)",
                                  params};
        QStringList codes;
        GetLbCodes(codes, QString(), "codeno", "codename", "parentid", "basemats_lb", granted);
        return SqlFragment::inList(column, codes);
    }
    return current;
}

bool CheckMatJz(const QString& storeNo, const QDate& date)
{
    return db::exists("select ord from Mat_jzmt where date(EndDate) >= :d and StoreNo=:s",
                      {{"d", date}, {"s", storeNo.trimmed()}});
}
