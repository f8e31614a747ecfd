// Writes the print templates of the employee query into the folder given on the command line:
//
// 员工证件.xlsx, sheet "证件": 1 title, 2 the certificate criterion (A2), 3 column titles,
//   4 the prototype line (copied for every further line), the footer line last.
// 员工花名册.xlsx, sheet "人事资料库": 1-2 titles, 3 the 19 column titles, 4 the prototype line.
// 员工简历.xlsx, sheet "员工简历": the first page (rows 1-28: personal data B3..O8, education 10-11,
//   work 13-17, family 21-23, certificates A24, photo from Q3, company part 27-28) and the second
//   page from row 31 (salary adjustments 32-36, rewards 38-41, violations 42-45, transfers 47-50;
//   a block with more records gets rows inserted below its first row).
#include "TemplateBook.h"
#include <xlsxwriter.h>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct F {
    lxw_format *title, *sub, *head, *cell, *label, *value;
};

using tpl::font;

F formats(lxw_workbook* wb)
{
    F f{};
    f.title = font(wb, 16, true);
    format_set_align(f.title, LXW_ALIGN_CENTER);
    f.sub = font(wb, 11);
    f.head = font(wb, 10, true);
    format_set_border(f.head, LXW_BORDER_THIN);
    format_set_align(f.head, LXW_ALIGN_CENTER);
    format_set_text_wrap(f.head);
    f.cell = font(wb, 10);
    format_set_border(f.cell, LXW_BORDER_THIN);
    format_set_num_format(f.cell, "@");
    f.label = font(wb, 10, true);
    format_set_border(f.label, LXW_BORDER_THIN);
    format_set_align(f.label, LXW_ALIGN_CENTER);
    f.value = font(wb, 10);
    format_set_border(f.value, LXW_BORDER_THIN);
    format_set_num_format(f.value, "@");
    return f;
}

using tpl::book;

// A header row and a bordered prototype line below it.
void table(lxw_worksheet* ws, const F& f, const std::vector<const char*>& heads)
{
    for (size_t c = 0; c < heads.size(); ++c) {
        worksheet_write_string(ws, 2, lxw_col_t(c), heads[c], f.head);
        worksheet_write_blank(ws, 3, lxw_col_t(c), f.cell);
    }
}

bool certificates(const std::string& dir)
{
    lxw_workbook* wb = book(dir + "/员工证件.xlsx", "员工证件");
    if (!wb) return false;
    const F f = formats(wb);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "证件");
    worksheet_merge_range(ws, 0, 0, 0, 6, "启睿超市", f.title);
    worksheet_merge_range(ws, 1, 0, 1, 6, "", f.sub);
    table(ws, f, {"序号", "工号", "名称", "部门", "职务", "入职时间", "到期日期"});
    worksheet_set_column(ws, 0, 0, 6, nullptr);
    worksheet_set_column(ws, 1, 6, 13, nullptr);
    return workbook_close(wb) == LXW_NO_ERROR;
}

bool roster(const std::string& dir)
{
    lxw_workbook* wb = book(dir + "/员工花名册.xlsx", "员工花名册");
    if (!wb) return false;
    const F f = formats(wb);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "人事资料库");
    worksheet_merge_range(ws, 0, 0, 0, 18, "启睿物料管理系统", f.title);
    lxw_format* sub = workbook_add_format(wb);
    format_set_align(sub, LXW_ALIGN_CENTER);
    format_set_font_size(sub, 12);
    worksheet_merge_range(ws, 1, 0, 1, 18, "人事资料库", sub);
    table(ws, f, {"序号", "工号", "名称", "性别", "身份证号", "出生日期", "籍贯", "家庭住址", "电话号码", "现住址",
                  "联系电话", "制服型号", "报道日期", "上岗资格证", "健康证", "暂住证", "担保保证书", "合同签定日期",
                  "合同到期日期"});
    worksheet_set_row(ws, 2, 30, nullptr);
    worksheet_set_column(ws, 0, 0, 5, nullptr);
    worksheet_set_column(ws, 1, 18, 11, nullptr);
    worksheet_set_column(ws, 4, 4, 19, nullptr);
    worksheet_set_landscape(ws);
    return workbook_close(wb) == LXW_NO_ERROR;
}

bool resume(const std::string& dir)
{
    lxw_workbook* wb = book(dir + "/员工简历.xlsx", "员工简历");
    if (!wb) return false;
    const F f = formats(wb);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "员工简历");
    worksheet_set_column(ws, 0, 17, 6.5, nullptr);
    // Rows and columns 1-based, as the résumé code fills them.
    auto label = [&](int r, int c1, int c2, const char* text) {
        if (c1 == c2) worksheet_write_string(ws, lxw_row_t(r - 1), lxw_col_t(c1 - 1), text, f.label);
        else worksheet_merge_range(ws, lxw_row_t(r - 1), lxw_col_t(c1 - 1), lxw_row_t(r - 1), lxw_col_t(c2 - 1), text, f.label);
    };
    auto value = [&](int r, int c1, int c2) {
        if (c1 == c2) worksheet_write_blank(ws, lxw_row_t(r - 1), lxw_col_t(c1 - 1), f.value);
        else worksheet_merge_range(ws, lxw_row_t(r - 1), lxw_col_t(c1 - 1), lxw_row_t(r - 1), lxw_col_t(c2 - 1), "", f.value);
    };
    worksheet_merge_range(ws, 0, 0, 0, 17, "员工个人简历", f.title);
    worksheet_set_row(ws, 0, 28, nullptr);
    label(3, 1, 1, "姓名"); value(3, 2, 5); label(3, 6, 6, "性别"); value(3, 7, 9); label(3, 10, 11, "出生日期"); value(3, 12, 15);
    label(4, 1, 1, "曾用名"); value(4, 2, 5); label(4, 6, 6, "婚否"); value(4, 7, 9); label(4, 10, 11, "身份证号"); value(4, 12, 15);
    label(5, 1, 2, "家庭地址"); value(5, 3, 12); label(5, 13, 13, "电话"); value(5, 14, 15);
    label(6, 1, 2, "联系地址"); value(6, 3, 12); label(6, 13, 13, "电话"); value(6, 14, 15);
    label(7, 1, 2, "身高"); value(7, 3, 5); label(7, 6, 6, "体重"); value(7, 7, 9); label(7, 10, 10, "血型"); value(7, 11, 13);
    label(7, 14, 14, "视力"); value(7, 15, 15);
    label(8, 1, 2, "特长"); value(8, 3, 5); label(8, 6, 6, "制服"); value(8, 7, 9); label(8, 10, 14, "其他"); value(8, 15, 15);
    worksheet_merge_range(ws, 2, 16, 7, 17, "照片", f.label);
    label(9, 1, 1, "教育"); label(9, 2, 6, "毕业院校"); label(9, 7, 9, "科系"); label(9, 10, 15, "毕业时间");
    for (int r = 10; r <= 11; ++r) { value(r, 1, 1); value(r, 2, 6); value(r, 7, 9); value(r, 10, 15); }
    label(12, 1, 1, "工作"); label(12, 2, 5, "服务单位"); label(12, 6, 8, "担任工作"); label(12, 9, 11, "职位");
    label(12, 12, 13, "任职年月"); label(12, 14, 14, "离职日期"); label(12, 15, 18, "离职原因");
    for (int r = 13; r <= 17; ++r) { value(r, 1, 1); value(r, 2, 5); value(r, 6, 8); value(r, 9, 11); value(r, 12, 13); value(r, 14, 14); value(r, 15, 18); }
    worksheet_merge_range(ws, 18, 0, 18, 17, "家庭成员", f.label);
    label(20, 1, 2, "姓名"); label(20, 3, 4, "称呼"); label(20, 5, 6, "出生年月"); label(20, 7, 14, "联系地址"); label(20, 15, 18, "联系电话");
    for (int r = 21; r <= 23; ++r) { value(r, 1, 2); value(r, 3, 4); value(r, 5, 6); value(r, 7, 14); value(r, 15, 18); }
    value(24, 1, 18);
    worksheet_merge_range(ws, 25, 0, 25, 17, "以下由公司填写", f.label);
    label(27, 1, 2, "部门"); value(27, 3, 6); label(27, 7, 7, "工种"); value(27, 8, 10); label(27, 11, 11, "职务"); value(27, 12, 14);
    label(27, 15, 15, "薪资"); value(27, 16, 18);
    label(28, 1, 2, "入职时间"); value(28, 3, 9); label(28, 10, 10, "试用期"); value(28, 11, 14); label(28, 15, 15, "填表人"); value(28, 16, 18);
    static lxw_row_t breaks[] = {29, 0};
    worksheet_set_h_pagebreaks(ws, breaks);

    // The second page: one header row per block, then its reserved rows.
    label(31, 1, 1, "薪资"); label(31, 2, 2, "序号.日期"); label(31, 3, 3, "职务"); label(31, 4, 4, "底薪");
    label(31, 5, 5, "固定加班费"); label(31, 6, 6, "职务补贴"); label(31, 7, 7, "主管加给"); label(31, 8, 8, "项目1");
    label(31, 9, 9, "项目2"); label(31, 10, 10, ""); label(31, 11, 11, "合计"); label(31, 12, 12, "备注");
    for (int r = 32; r <= 36; ++r)
        for (int c = 2; c <= 12; ++c) value(r, c, c);
    label(37, 1, 1, "奖惩"); label(37, 2, 2, "序号.日期"); label(37, 3, 9, "奖励、违规事项"); label(37, 10, 12, "金额");
    for (int r = 38; r <= 45; ++r) { value(r, 2, 2); value(r, 3, 9); value(r, 10, 12); }
    label(46, 1, 1, "调动"); label(46, 2, 2, "序号.日期"); label(46, 3, 9, "调动情况"); label(46, 10, 12, "备注");
    for (int r = 47; r <= 50; ++r) { value(r, 2, 2); value(r, 3, 9); value(r, 10, 12); }
    return workbook_close(wb) == LXW_NO_ERROR;
}

}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <program folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    if (!certificates(dir) || !roster(dir) || !resume(dir)) {
        std::fprintf(stderr, "cannot write the employee templates into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
