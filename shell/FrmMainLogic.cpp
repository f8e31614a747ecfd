/*
 * Works out what the main window shows and allows, from database rows and plain values and without
 * touching a widget. The menu and rights functions all start from an operator code and let IsAdmin
 * bypass the lookups in Operator. Codes in Modules are hierarchical, so the start of a granted
 * code names the folder and group above it. statusText and borderState use only their arguments.
 */
#include "shell/FrmMainLogic.h"
#include "platform/db/Db.h"
#include "db/schema/Schema.h"
#include "core/UMyUtils.h"

namespace shell {
namespace {

// Columns are read by position, so a statement passed here must select SN first and Frm_Name
// second. The children stay empty for loadMenu to fill.
QList<MenuNode> rows(const QString& sql, const db::Params& params)
{
    QList<MenuNode> out;
    for (const QSqlRecord& r : db::records(sql, params)) out.append({db::text(r.value(0)), db::text(r.value(1)), {}});
    return out;
}

}

void loadMenu(const QString& empCode, QList<MenuNode>* menu)
{
    // Cleared before the first query, so a failure there leaves an empty menu and not the previous
    // operator's.
    menu->clear();
    const bool admin = IsAdmin(empCode);
    const db::Params emp{{"emp", empCode}};
    // A grant on 0020105 brings in folder 002 here, by its first three characters, and group 00201
    // below, by its first five.
    const QList<MenuNode> top = admin
        ? rows("select SN,Frm_Name from Modules where syscode='1' and ParentID='0' order by Sort", {})
        : rows("select SN,Frm_Name from Modules where ParentID='0' and syscode='1' and SN in "
               "(select distinct substr(SN,1,3) from Operator where Emp_Code=:emp) order by Sort",
               emp);
    for (const MenuNode& firstRow : top) {
        menu->append(firstRow);
        // The reference is taken after the append, which may move the list's storage. It stays
        // good for this pass because nothing else is added to *menu until the next one.
        MenuNode& first = menu->last();
        const db::Params p{{"emp", empCode}, {"parent", first.sn}};
        const QList<MenuNode> groups = admin
            ? rows("select SN,Frm_Name from Modules where syscode='1' and ParentID=:parent order by Sort", p)
            : rows("select SN,Frm_Name from Modules where ParentID=:parent and syscode='1' and SN in "
                   "(select distinct substr(SN,1,5) from Operator where Emp_Code=:emp) order by Sort",
                   p);
        for (const MenuNode& secondRow : groups) {
            first.children.append(secondRow);
            MenuNode& second = first.children.last();
            const db::Params q{{"emp", empCode}, {"parent", second.sn}};
            // A granted entry below the second level has a code longer than five characters.
            second.children = admin
                ? rows("select SN,Frm_Name from Modules where syscode='1' and ParentID=:parent order by Sort", q)
                : rows("select SN,Frm_Name from Modules where ParentID=:parent and syscode='1' and SN in "
                       "(select SN from Operator where Emp_Code=:emp and length(SN)>5) order by Sort",
                       q);
        }
    }
}

QList<MenuNode> loadMenu(const QString& empCode)
{
    QList<MenuNode> menu;
    loadMenu(empCode, &menu);
    return menu;
}

bool menuCaptionGranted(const QString& empCode, const QString& caption)
{
    const QString emp = empCode.trimmed();
    // A blank code holds nothing and is turned away before the administrator test and the query.
    if (emp.isEmpty()) return false;
    if (IsAdmin(emp)) return true;
    // Only a grant on the entry's own code counts here; there is no prefix match as in loadMenu.
    return db::exists("select 1 from Operator o join Modules m on m.SN = o.SN "
                      "where o.Emp_Code = :emp and o.syscode = '1' and m.Frm_Name = :caption",
                      {{"emp", emp}, {"caption", caption}});
}

QString storedPassword(const QString& empCode)
{
    try {
        return db::text(db::scalar("select Emp_pwd from dict_employee where Emp_code = :emp", {{"emp", empCode}}));
    } catch (const db::DbError&) {
        return {};   // a desk's database user may not read it
    }
}

bool serverPasswordSet() { return !db::settings().password.isEmpty(); }

void upgradeSchema()
{
    try {
        // SQLSTATE 42501 is PostgreSQL's "insufficient privilege". Only that error is replaced by
        // the explanation below; others travel on unchanged.
        schema::upgradeIfOlder();
    } catch (const db::DbError& e) {
        // A desk role may write rows but not change tables: the owner's desk upgrades.
        if (e.nativeCode() != QLatin1String("42501")) throw;
        throw std::runtime_error(QStringLiteral("数据库需要升级到这个版本的程序,但这台电脑的数据库用户 %1 没有改表的权限。"
                                                "请先在用建立数据库的用户连接的电脑(店主的电脑)上启动这个版本的程序,"
                                                "由它升级数据库,然后再启动这台电脑。")
                                     .arg(db::settings().user)
                                     .toStdString());
    }
}

QString loadFhlxLevel(const QString& empCode)
{
    const QVariant v = db::scalar("select Fhlx from Oper_Fhlx where Syscode='1' and Emp_Code=:emp", {{"emp", empCode}});
    // Every value other than "2" falls back to "1", the level without the minus sign.
    return db::text(v) == "2" ? QStringLiteral("2") : QStringLiteral("1");
}

QString statusText(const QString& empCode, const QString& empName, const QDateTime& serverTime)
{
    // Sunday comes first because dayOfWeek() runs from 1 for Monday to 7 for Sunday, and 7 % 7 is
    // 0. An invalid date gives 0 and so stays inside the array too.
    static const char* const days[] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
    const QDate d = serverTime.date();
    return QStringLiteral("操作员: ") + empCode + "(" + empName + ")  " + QString::number(d.year()) + "年" +
           QString::number(d.month()) + "月" + QString::number(d.day()) + "日 " +
           QString::fromUtf8(days[d.dayOfWeek() % 7]) + serverTime.toString(" hh:mm:ss");
}

BorderState borderState(const QList<ChildState>& children, const QString& activeCaption)
{
    BorderState s;
    // The front-most child must be maximised for the buttons to show at all, even when it is
    // closing. The first child that stays then decides: a fixed border hides them.
    if (!children.isEmpty() && children.first().maximized) {
        for (const ChildState& c : children) {
            if (c.closing) continue;
            s.buttonsVisible = !c.fixedBorder;
            break;
        }
    }
    s.location = QStringLiteral("[我的工作台]");
    // activeCaption is used only while the front child stays. If that one is closing and "商品维护" is
    // next, the bar reads "[商品维护]"; if all are closing, the default text remains.
    if (!children.isEmpty() && !children.first().closing) {
        s.location = "[" + activeCaption + "]";
        return s;
    }
    // Several may be closing at once (all closed, or closed by a restore).
    for (const ChildState& c : children)
        if (!c.closing) {
            s.location = "[" + c.caption + "]";
            break;
        }
    return s;
}

}
