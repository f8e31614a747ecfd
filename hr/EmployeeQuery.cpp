#include "hr/EmployeeQuery.h"
#include "hr/Employee.h"
#include "hr/HrCodes.h"

namespace hr::query {

namespace {
QString dayText(const QString& column) { return "substr(" + db::dialect::castText(column) + ",1,10)"; }
}

db::Stmt emptyList()
{
    Search s = search({}, {});
    s.stmt.sql.replace("where a.static = '0'", "where a.static = '0' and 1 = 0");
    return s.stmt;
}

Search search(const SqlFragment& criteria, const Certificate& c)
{
    QString where = " where a.static = '0'" + criteria.andClause();
    db::Params p = criteria.params;

    Search s{.certMissing = c.missing ? "1" : "0"};
    const QString n = c.name.trimmed();
    if (!n.isEmpty()) {
        s.certName = n;
        QString inner = " and e.zjname = :certname";
        p.insert("certname", n);
        const QString d = c.date.isValid() ? QString("%1-%2-%3").arg(c.date.year()).arg(c.date.month()).arg(c.date.day())
                                           : QString();
        if (c.date.isValid()) {
            inner += " and date(e.Edate) > :certdate";
            p.insert("certdate", c.date.toString("yyyy-MM-dd"));
        }
        if (c.missing) {
            s.certTitle = "缺少" + n + (d.isEmpty() ? QString() : " 或 " + d + "之前到期");
            where += " and not exists(select 1 from baseEmployee_zj e where e.code = a.Emp_code" + inner + ")";
        } else {
            s.certTitle = "拥有" + n + (d.isEmpty() ? QString() : " 且 " + d + "之后到期");
            where += " and exists(select 1 from baseEmployee_zj e where a.Emp_code = e.code" + inner + ")";
        }
    }
    s.stmt = {"select a.ord, a.gh, a.Emp_code, a.Emp_name, a.Cardid, a.sex, a.Dept_no, a.zc, a.zw, a.rzDate, a.zf, "
              "a.htnum, a.ht, a.htbdate, a.htedate, a.zt, a.man_na, " + dayText("a.mandate") + " as mandate, a.remark, "
              "case a.static when '1' then '√' else '' end as static, b.Dept_Name, c.codename as zcna, "
              "d.codename as zwna, f.codename as zfna, g.codename as ztna "
              "from BaseEmployee a join baseDept b on a.Dept_no = b.Dept_no "
              "left join v_zc c on a.zc = c.code left join v_zw d on a.zw = d.code "
              "left join v_zf f on a.zf = f.code left join v_zt g on a.zt = g.code"
                  + where + " order by a.ord desc",
              p};
    return s;
}

QList<GridColumn> resultColumns()
{
    return {{.field = "ord", .title = "ord", .visible = false},
            {.field = "gh", .title = "工号", .width = 70, .footer = GridColumn::FixedText, .footerText = "记录数:"},
            {.field = "Emp_name", .title = "名称", .width = 80, .footer = GridColumn::Count},
            {.field = "Emp_code", .title = "编码", .visible = false},
            {.field = "Cardid", .title = "身份证号", .width = 140},
            {.field = "sex", .title = "性别", .width = 40},
            {.field = "rzDate", .title = "入职时间", .kind = GridColumn::Date, .width = 80},
            {.field = "Dept_Name", .title = "部门", .width = 90},
            {.field = "zwna", .title = "工种", .width = 70},
            {.field = "ztna", .title = "状态", .width = 60},
            {.field = "zcna", .title = "职务", .width = 70},
            {.field = "zfna", .title = "制服型号", .width = 70},
            {.field = "htnum", .title = "合同期限", .width = 60},
            {.field = "ht", .title = "合同号", .width = 80},
            {.field = "htbdate", .title = "合同起始日期", .kind = GridColumn::Date, .width = 90},
            {.field = "htedate", .title = "合同到期日期", .kind = GridColumn::Date, .width = 90},
            {.field = "remark", .title = "备注", .width = 100},
            {.field = "man_na", .title = "录入人", .width = 70},
            {.field = "mandate", .title = "登记时间", .width = 80},
            {.field = "static", .title = "离职", .visible = false}};
}

namespace {
GridColumn col(const char* field, const char* title, GridColumn::Kind kind = GridColumn::Text)
{
    return {.field = field, .title = title, .kind = kind, .width = kind == GridColumn::Number ? 70 : 90};
}
GridColumn sum(const char* field, const char* title)
{
    GridColumn c = col(field, title, GridColumn::Number);
    c.footer = GridColumn::Sum;
    return c;
}
GridColumn first(const char* field, const char* title, GridColumn::Kind kind = GridColumn::Date)
{
    GridColumn c = col(field, title, kind);
    c.footer = GridColumn::FixedText;
    c.footerText = "记录数:";
    return c;
}
GridColumn counted(const char* field, const char* title, GridColumn::Kind kind = GridColumn::Text)
{
    GridColumn c = col(field, title, kind);
    c.footer = GridColumn::Count;
    return c;
}
const GridColumn kMan = col("man_na", "录入人");
const GridColumn kManDate = col("mandate", "录入日期");
}

const QList<HistoryPage>& historyPages()
{
    static const QList<HistoryPage> pages{
        {"员工培训", {first("orderdate", "培训日期"), counted("btime", "培训时段"), col("trainman_na", "培训人"),
                      col("traindoc", "培训内容"), col("address", "培训地址"), col("remark", "摘要"), kMan, kManDate}},
        {"违规情况", {first("orderdate", "违规日期"), counted("violation", "违规事项"), sum("almoney", "金额"),
                      col("remark", "备注"), kMan, kManDate}},
        {"奖励情况", {first("orderdate", "奖励日期"), counted("violation", "奖励事项"), sum("almoney", "金额"),
                      col("remark", "备注"), kMan, kManDate}},
        {"离职情况", {first("rzdate", "入职日期"), counted("orderdate", "离职日期"), col("yj", "押金", GridColumn::Number),
                      col("ht", "合同号"), col("htbdate", "合同起始日期", GridColumn::Date),
                      col("htedate", "合同到期日期", GridColumn::Date), col("dept_name", "部门"), col("zw_na", "职位"),
                      col("zc_na", "职称"), kMan, kManDate}},
        {"商品领料", {first("orderdate", "领取时间"), counted("stypeno", "商品"), col("gg", "规格"), col("unit", "单位"),
                      col("price", "单价", GridColumn::Number), sum("num", "数量"), sum("almoney", "金额"),
                      col("remark", "备注"), kMan, kManDate}},
        {"薪资调整", {first("orderdate", "生效时间"), {.field = "wage", .title = "原薪资", .kind = GridColumn::Number, .width = 70, .footer = GridColumn::Count},
                      sum("adj_basewage", "调整后薪资|底薪"), sum("adj_jbf", "调整后薪资|固定加班费"),
                      sum("adj_zw", "调整后薪资|职务补贴"), sum("adj_gw", "调整后薪资|主管加给"),
                      sum("adj_item1", "调整后薪资|项目1"), sum("adj_item2", "调整后薪资|项目2"),
                      sum("almoney", "调整后薪资|合计"), col("adjustwage", "薪资调整原因"), col("remark", "备注"), kMan,
                      kManDate}},
        {"人员调动", {first("orderdate", "申请时间"), counted("dept_name", "旧部门"), col("zwna", "旧职务"),
                      col("address", "原地址"), col("newDeptname", "新部门"), col("Newzwna", "新职务"),
                      col("newaddress", "目的地址"), col("remove", "调动原因"), col("remark", "备注"), kMan, kManDate}},
        {"试钟记录", {first("orderdate", "试钟日期"), counted("address", "试钟地点"), col("item", "项目编号"),
                      col("item_name", "项目名称"), col("clock_gh", "试钟工号"), col("clock_name", "试钟名称"),
                      col("clock_zwna", "试钟职务"), col("tryClock", "试钟结果描述"), col("remark", "备注"), kMan, kManDate}},
        {"合同奖金", {first("orderdate", "申请日期"), counted("ht", "合同号"), col("htnum", "合同期限"),
                      col("htbdate", "合同起始", GridColumn::Date), col("htedate", "合同到期", GridColumn::Date),
                      sum("almoney", "奖金"), col("remark", "备注"), kMan, kManDate}},
        {"退还押金", {counted("orderdate", "退还日期", GridColumn::Date), sum("ys", "钥匙"), sum("mjk", "门禁卡"),
                      sum("mj", "毛衣"), sum("hs", "伙食"), sum("almoney", "奖金"), col("remark", "备注"), kMan, kManDate}},
    };
    return pages;
}

int historyPageOf(const QString& caption)
{
    for (int i = 0; i < historyPages().size(); ++i)
        if (historyPages()[i].caption.compare(caption.trimmed(), Qt::CaseInsensitive) == 0) return i;
    return -1;
}

db::Stmt historyStatement(int page, const QString& code)
{
    const QString md = dayText("a.mandate") + " as mandate";
    const db::Params p{{"c", code.trimmed()}};
    auto doc = [&](const QString& select, const QString& head, const QString& lines, const QString& extra,
                   const QString& order) {
        return db::Stmt{"select b.emp_code, " + select + ", a.man_na, " + md + " from " + head + " a join " + lines
                            + " b on a.lsh = b.lsh where a.flag = '1'" + extra + " and b.emp_code = :c" + order,
                        p};
    };
    switch (page) {
    case 0: return doc("a.orderdate, a.btime, a.trainman_na, a.traindoc, a.address, b.remark", "EmpTrainMt", "EmpTraindt", "", " order by a.orderdate desc");
    case 1: return doc("b.orderdate, b.violation, b.almoney, b.remark", "ViolateMt", "Violatedt", " and a.mark = '0'", " order by b.orderdate desc");
    case 2: return doc("b.orderdate, b.violation, b.almoney, b.remark", "ViolateMt", "Violatedt", " and a.mark = '1' and a.tflag = '1'", " order by b.orderdate desc");
    case 3:
        // The recorded departures and, while in service, the present employment.
        return {"select emp_code, rzdate, " + db::dialect::castText("orderdate") + " as orderdate, ht, htbdate, htedate, "
                "dept_name, zw_na, zc_na, a.man_na, " + md + ", coalesce(yj, 0) as yj from baseEmployee_lz a where emp_code = :c "
                "union all select a.Emp_code, a.rzDate, '' as orderdate, a.ht, a.htbdate, a.htedate, b.Dept_Name, "
                "c.codename, d.codename, a.man_na, " + md + ", 0 from BaseEmployee a join baseDept b on a.Dept_no = b.Dept_no "
                "join v_zw c on a.zw = c.code join v_zc d on a.zc = d.code where a.Emp_code = :c and a.static = '0'",
                p};
    case 4: return doc("a.orderdate, b.stypeno, b.gg, b.unit, b.price, b.num, b.almoney, b.remark", "goods_lqmt", "goods_lqdt", "", " order by a.orderdate desc");
    case 5: return doc("b.orderdate, b.zwna, b.wage, b.adj_basewage, b.adj_jbf, b.adj_zw, b.adj_gw, b.adj_item1, b.adj_item2, "
                       "b.almoney, b.adjustwage, b.remark", "AdjustWageMt", "AdjustWagedt", "", " order by b.orderdate desc");
    case 6: return doc("a.orderdate, b.dept_name, b.zwna, b.address, b.newDeptname, b.Newzwna, b.newaddress, b.remove, b.remark",
                       "RemoveMt", "Removedt", "", " order by b.ord");
    case 7: return doc("b.orderdate, b.address, b.item, b.item_name, b.clock_gh, b.clock_code, b.clock_name, b.clock_deptname, "
                       "b.clock_zwna, b.tryClock, b.remark", "tryClockmt", "tryClockdt", "", " order by b.ord");
    case 8: return doc("a.orderdate, b.ht, b.htnum, b.htbdate, b.htedate, b.alMOney, b.remark", "LzHtMt", "LzHtdt", "", " order by b.ord");
    case 9: return doc("b.orderdate, b.ys, b.mjk, b.mj, b.hs, b.alMOney, b.remark", "ReturnYjMt", "ReturnYjdt", "", " order by b.ord");
    default: return {};
    }
}

CardNames cardNames(const QString& dept, const QString& zc, const QString& zw, const QString& zf, const QString& zt,
                    const QString& xueli)
{
    return {.dept = emp::departmentName(dept),
            .zc = codeName(CodeList::Post, zc),
            .zw = codeName(CodeList::WorkType, zw),
            .zf = codeName(CodeList::Uniform, zf),
            .zt = codeName(CodeList::State, zt),
            .xueli = codeName(CodeList::Education, xueli)};
}

QString operatorName(const QString& code)
{
    if (code.trimmed().isEmpty()) return {};
    return db::text(db::scalar("select Emp_name from dict_employee where Emp_code = :c", {{"c", code.trimmed()}}));
}

}
