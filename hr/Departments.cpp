#include "hr/Departments.h"
#include "core/DeptPicker.h"
#include "core/OperLog.h"

namespace hr::dept {

cattree::TreeDesc treeDesc()
{
    return {.caption = "部门信息",
            .tree = {.table = "baseDept", .codeCol = "Dept_no", .nameCol = "Dept_Name", .parentCol = "Parentid"},
            .rootText = "【基础部门维护】",
            .maxLevel = 3,
            .autoCodeSetting = true,
            .codeExtraChars = "-",
            .parentPicker = core::pickDept,
            .codeLabel = "部门编号：",
            .nameLabel = "部门简称：",
            .noRowEdit = "没有选中相应的部门无法修改信息",
            .noRowDelete = "没有选中相应的部门无法删除信息",
            .emptyCode = "部门编号为空，不能存盘！",
            .emptyName = "部门简称为空，不能存盘！",
            .badParent = "输入部门非法，不能存盘！",
            .codeTaken = "部门编号重复，不能存盘！",
            .selfParent = "上级部门不能为本身",
            .hasChildren = "该部门有下级部门不能删除！",
            .inUse = inuse::Kind::Department,
            .inUseMessage = "该部门有员工不能删除！",
            .deleteQuestion = "确定删除“%1”部门吗？"};
}

TreeChooserDesc chooserDesc()
{
    return {.caption = QStringLiteral("部门选择"), .tree = treeDesc().tree, .rootText = QStringLiteral("【部门】")};
}

Extra readExtra(const QString& code)
{
    db::Rows q = db::exec("select Allname, Manager, TEL, ADDRESS from baseDept where Dept_no = :c", {{"c", code.trimmed()}});
    if (!q.next()) return {};
    return {.allName = db::text(q.value(0)), .manager = db::text(q.value(1)), .tel = db::text(q.value(2)),
            .address = db::text(q.value(3))};
}

void save(core::EditState state, const cattree::Row& row, const Extra& extra)
{
    const cattree::TreeDesc d = treeDesc();
    const int parentLevel = row.parent.isEmpty() ? 0 : cattree::levelOf(d, row.parent);
    const db::Params p{{"code", row.code},         {"name", row.name},
                       {"remark", row.remark},     {"parent", row.parent},
                       {"all", extra.allName.trimmed()}, {"manager", extra.manager.trimmed()},
                       {"tel", extra.tel.trimmed()},     {"address", extra.address.trimmed()},
                       {"level", QString::number(parentLevel)}};
    if (state == core::EditState::Insert) {
        db::runInTransaction({{"insert into baseDept(Dept_no,Dept_Name,Remark,Parentid,Allname,Manager,TEL,ADDRESS,Dept_Level) "
                               "values(:code,:name,:remark,:parent,:all,:manager,:tel,:address,:level)",
                               p}});
        return;
    }
    db::runInTransaction({operlog::record(QStringLiteral("修改"), d.caption, row.code),
                          db::affectingRow({"update baseDept set Dept_Name=:name, Remark=:remark, Parentid=:parent, "
                                            "Allname=:all, Manager=:manager, TEL=:tel, ADDRESS=:address, "
                                            "Dept_Level=:level where Dept_no=:code",
                                            p})});
}

}
