#include "hr/HrCodes.h"
#include "platform/db/Like.h"

namespace hr {

const CodeListDesc& codeList(CodeList list)
{
    static const QList<CodeListDesc> all{
        {.list = CodeList::Post, .flag = "0", .view = "v_zc", .caption = "职务维护", .nameTitle = "名  称",
         .nameLabel = "名    称：", .emptyName = "职称不能为空,请输入名称", .inUse = inuse::Kind::HrPost,
         .chooserCaption = "职称选择"},
        {.list = CodeList::WorkType, .flag = "1", .view = "v_zw", .caption = "工种维护", .nameTitle = "名称",
         .nameLabel = "名    称：", .emptyName = "名称不能为空,请输入名称", .inUse = inuse::Kind::HrWorkType,
         .chooserCaption = "工种选择"},
        {.list = CodeList::Education, .flag = "2", .view = "v_xueli", .caption = "学历维护", .nameTitle = "学   历",
         .nameLabel = "学    历：", .emptyName = "名称不能为空,请输入名称", .inUse = inuse::Kind::HrEducation,
         .chooserCaption = "学历选择"},
        {.list = CodeList::Uniform, .flag = "4", .view = "v_zf", .caption = "制服型号", .nameTitle = "制服型号",
         .nameLabel = "制服型号：", .emptyName = "名称不能为空,请输入名称", .inUse = inuse::Kind::HrUniform,
         .chooserCaption = "制服型号选择"},
        {.list = CodeList::State, .flag = "5", .view = "v_zt", .caption = "员工状态", .nameTitle = "员工状态",
         .nameLabel = "员工状态：", .emptyName = "名称不能为空,请输入名称", .inUse = inuse::Kind::HrState,
         .chooserCaption = "状态选择"},
        {.list = CodeList::Certificate, .flag = "6", .view = "v_zj", .caption = "证件维护", .nameTitle = "证件名称",
         .nameLabel = "证件名称：", .emptyName = "名称不能为空,请输入名称", .inUse = inuse::Kind::HrCertificate,
         .chooserCaption = "证件选择"},
    };
    return all[int(list)];
}

codetable::CodeTableDesc codeTableDesc(CodeList list)
{
    const CodeListDesc& l = codeList(list);
    QList<codetable::FieldDesc> fields{{.label = "编    号：", .column = "code"},
                                       {.label = l.nameLabel, .column = "codename"}};
    // Work types keep their headcount, cadre mark and wage type besides the remark.
    if (list == CodeList::WorkType) fields << codetable::FieldDesc{.label = "编制人数：", .column = "num"};
    fields << codetable::FieldDesc{.label = "备    注：", .column = "remark"};
    if (list == CodeList::WorkType)
        fields << codetable::FieldDesc{.label = "干    部：", .column = "state"}
               << codetable::FieldDesc{.label = "工资类型：", .column = "jj"};
    return {.caption = l.caption,
            .table = "basecode",
            .fields = fields,
            .scope = {{"mark", QStringLiteral("0")}, {"flag", l.flag}},
            .emptyCode = "编码不能为空,请输入编码",
            .emptyName = l.emptyName,
            .codeTaken = "编码不能为重复,请输入唯一编码",
            .inUse = l.inUse,
            .inUseMessage = "该编码正在使用中不能为删除"};
}

ListChooserDesc chooserDesc(CodeList list)
{
    return {.caption = codeList(list).chooserCaption,
            .filters = {{.label = "编 码：", .objectName = "Edtcode"}, {.label = "名  称：", .objectName = "Edtname"}},
            .columns = {{.field = "code", .title = "编码", .width = 100}, {.field = "codename", .title = "名称", .width = 190}},
            .resultField = "code",
            .size = {460, 400}};
}

db::Stmt chooserList(CodeList list, const QString& code, const QString& name)
{
    return {"select code, codename from " + codeList(list).view
                + " where code like :code" + db::likeEscape() + " and codename like :name" + db::likeEscape() + " order by code",
            {{"code", "%" + db::likeLiteral(code.trimmed()) + "%"}, {"name", "%" + db::likeLiteral(name.trimmed()) + "%"}}};
}

QString codeName(CodeList list, const QString& code)
{
    if (code.trimmed().isEmpty()) return {};
    return db::text(db::scalar("select codename from " + codeList(list).view + " where code = :c", {{"c", code.trimmed()}}));
}

QList<QPair<QString, QString>> sexes()
{
    QList<QPair<QString, QString>> out;
    db::Rows q = db::exec("select code, codename from v_sex order by code");
    while (q.next()) out << qMakePair(db::text(q.value(0)), db::text(q.value(1)));
    return out;
}

}
