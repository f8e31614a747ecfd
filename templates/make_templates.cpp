// Writes the print templates that ship beside the program into the folder given on the command
// line. The workbooks are made here rather than kept as binary files so that every change to
// them can be read and reviewed; a fixed creation time keeps the output the same on every build.
//
// 销售单.xlsx, sheets "Pos零售" and "小票打印" (the two cash desks' receipts), both laid out alike:
//   1 title            2 site                 3 bill number (B3)    4 audit time (B4)
//   5 column titles    6-7 the block of one line: name (A6), quantity, price, amount (B7:D7)
//   8 total (C8)       9-14 tenders (C9:C14)  15 card or customer   16 balance or debt
//   17 thanks          18 print date (A18), cashier (D18)           19 signature
#include "TemplateBook.h"
#include <xlsxwriter.h>
#include <cstdio>
#include <string>

namespace {

struct Formats {
    lxw_format *title, *site, *label, *value, *head, *name, *number, *money, *total, *totalMoney, *thanks, *sign;
};

using tpl::font;

Formats formats(lxw_workbook* wb)
{
    Formats f{};
    f.title = font(wb, 14, true);
    format_set_align(f.title, LXW_ALIGN_CENTER);
    f.site = font(wb, 12);
    format_set_align(f.site, LXW_ALIGN_CENTER);
    f.label = font(wb, 9);
    f.value = font(wb, 9);
    f.head = font(wb, 9, true);
    format_set_top(f.head, LXW_BORDER_THIN);
    format_set_bottom(f.head, LXW_BORDER_THIN);
    format_set_align(f.head, LXW_ALIGN_CENTER);
    f.name = font(wb, 9);
    f.number = font(wb, 9);
    format_set_align(f.number, LXW_ALIGN_RIGHT);
    f.money = font(wb, 9);
    format_set_num_format(f.money, "0.00");
    format_set_align(f.money, LXW_ALIGN_RIGHT);
    f.total = font(wb, 9, true);
    format_set_top(f.total, LXW_BORDER_THIN);
    f.totalMoney = font(wb, 9, true);
    format_set_top(f.totalMoney, LXW_BORDER_THIN);
    format_set_num_format(f.totalMoney, "0.00");
    format_set_align(f.totalMoney, LXW_ALIGN_RIGHT);
    f.thanks = font(wb, 9);
    format_set_align(f.thanks, LXW_ALIGN_CENTER);
    format_set_top(f.thanks, LXW_BORDER_THIN);
    f.sign = font(wb, 9);
    format_set_bottom(f.sign, LXW_BORDER_THIN);
    return f;
}

// Rows and columns below are 1-based, as the receipt code fills them.
void receiptSheet(lxw_workbook* wb, const Formats& f, const char* name, const char* title)
{
    lxw_worksheet* ws = workbook_add_worksheet(wb, name);
    worksheet_set_column(ws, 0, 0, 14, nullptr);
    worksheet_set_column(ws, 1, 2, 9, nullptr);
    worksheet_set_column(ws, 3, 3, 12, nullptr);
    worksheet_set_paper(ws, 9);   // A4; receipt printers take the fit-to-width page
    worksheet_set_margins(ws, 0.2, 0.2, 0.3, 0.3);
    worksheet_fit_to_pages(ws, 1, 0);

    const auto merge = [&](int row, int c1, int c2, const char* text, lxw_format* fmt) {
        worksheet_merge_range(ws, lxw_row_t(row - 1), lxw_col_t(c1 - 1), lxw_row_t(row - 1), lxw_col_t(c2 - 1), text, fmt);
    };
    const auto put = [&](int row, int col, const char* text, lxw_format* fmt) {
        if (*text)
            worksheet_write_string(ws, lxw_row_t(row - 1), lxw_col_t(col - 1), text, fmt);
        else
            worksheet_write_blank(ws, lxw_row_t(row - 1), lxw_col_t(col - 1), fmt);
    };

    worksheet_set_row(ws, 0, 22, nullptr);
    merge(1, 1, 4, title, f.title);
    worksheet_set_row(ws, 1, 18, nullptr);
    merge(2, 1, 4, "", f.site);
    put(3, 1, "流 水 号:", f.label);
    merge(3, 2, 4, "", f.value);
    put(4, 1, "结账时间:", f.label);
    merge(4, 2, 4, "", f.value);
    const char* heads[] = {"名  称", "数 量", "单 价", "金 额"};
    for (int c = 1; c <= 4; ++c) put(5, c, heads[c - 1], f.head);

    merge(6, 1, 4, "", f.name);
    put(7, 1, "", f.name);
    put(7, 2, "", f.number);
    put(7, 3, "", f.number);
    put(7, 4, "", f.number);

    put(8, 1, "本单合计:", f.total);
    put(8, 2, "", f.total);
    put(8, 3, "", f.totalMoney);
    put(8, 4, "", f.total);
    const char* tenders[] = {"现    金:", "银 行 卡:", "网上支付:", "会 员 卡:", "积分返现:", "优    惠:"};
    for (int i = 0; i < 6; ++i) {
        put(9 + i, 1, tenders[i], f.label);
        put(9 + i, 3, "", f.money);
    }
    merge(15, 1, 4, "会员/客户: ", f.label);
    merge(16, 1, 4, "", f.label);
    merge(17, 1, 4, "---谢谢惠顾！欢迎下次光临！---", f.thanks);
    merge(18, 1, 3, "打印日期: ", f.label);
    put(18, 4, "收银人:", f.label);
    merge(19, 1, 4, "签名栏: ", f.sign);
}

bool writeSaleBook(const std::string& dir)
{
    const std::string path = dir + "/销售单.xlsx";
    lxw_workbook* wb = tpl::book(path, "销售单");
    if (!wb) return false;
    const Formats f = formats(wb);
    receiptSheet(wb, f, "Pos零售", "欢迎光临");
    receiptSheet(wb, f, "小票打印", "启睿超市");
    return workbook_close(wb) == LXW_NO_ERROR;
}

// A document sheet on A4, one page wide, the rows down to the column titles (headRow) repeated
// on every page, with the formats of its title, labels, column titles and line cells (text, so
// that codes keep their leading zeros).
struct DocSheet {
    lxw_worksheet* ws;
    lxw_format *title, *label, *head, *cell;
};

DocSheet docSheet(lxw_workbook* wb, const char* name, int headRow)
{
    DocSheet d{};
    d.ws = workbook_add_worksheet(wb, name);
    d.title = font(wb, 16, true);
    format_set_align(d.title, LXW_ALIGN_CENTER);
    d.label = font(wb, 10);
    d.head = font(wb, 10, true);
    format_set_align(d.head, LXW_ALIGN_CENTER);
    format_set_border(d.head, LXW_BORDER_THIN);
    format_set_num_format(d.head, "@");
    d.cell = font(wb, 10);
    format_set_border(d.cell, LXW_BORDER_THIN);
    format_set_num_format(d.cell, "@");
    worksheet_set_paper(d.ws, 9);
    worksheet_set_margins(d.ws, 0.3, 0.3, 0.5, 0.5);
    worksheet_fit_to_pages(d.ws, 1, 0);
    worksheet_repeat_rows(d.ws, 0, lxw_row_t(headRow - 1));
    return d;
}

// Quon_print.xlsx, the goods documents' sheets, all laid out alike (the print fills them):
//   1 the shop        2 title (A2, merged over the printed columns)
//   3-4 header labels and values (B..I)
//   5 column titles (A5 styles every title)    6 the first line (A6 styles every line cell)
void goodsDocSheet(lxw_workbook* wb, const char* name)
{
    const DocSheet d = docSheet(wb, name, 5);
    lxw_worksheet* ws = d.ws;
    lxw_format* shop = font(wb, 10);
    format_set_align(shop, LXW_ALIGN_CENTER);
    lxw_format *title = d.title, *label = d.label, *head = d.head, *cell = d.cell;

    worksheet_set_column(ws, 0, 0, 5, nullptr);
    worksheet_set_column(ws, 1, 1, 12, nullptr);
    worksheet_set_column(ws, 2, 2, 18, nullptr);
    worksheet_set_column(ws, 3, 14, 9, nullptr);

    worksheet_merge_range(ws, 0, 0, 0, 14, "", shop);
    worksheet_set_row(ws, 1, 24, nullptr);
    worksheet_write_blank(ws, 1, 0, title);
    for (int r = 2; r <= 3; ++r)
        for (int c = 1; c <= 8; ++c) worksheet_write_blank(ws, lxw_row_t(r), lxw_col_t(c), label);
    worksheet_write_blank(ws, 4, 0, head);
    worksheet_write_blank(ws, 5, 0, cell);
}

// "商品申请" and "商品订单": the goods sheet with a title of its own in A2 and the titles of its
// fixed line fields on row 5, which the print leaves as they are. `widths`, when given, are the
// sheet's own column widths from A on, one per line field.
void fixedLinesSheet(lxw_workbook* wb, const char* name, const char* title, const char* const* titles, int columns,
                     const double* widths = nullptr)
{
    goodsDocSheet(wb, name);
    lxw_worksheet* ws = workbook_get_worksheet_by_name(wb, name);
    if (widths)
        for (int c = 0; c < columns; ++c) worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr);
    lxw_format* big = font(wb, 16, true);
    format_set_align(big, LXW_ALIGN_CENTER);
    worksheet_merge_range(ws, 1, 0, 1, lxw_col_t(columns - 1), title, big);
    lxw_format* head = font(wb, 10, true);
    format_set_align(head, LXW_ALIGN_CENTER);
    format_set_border(head, LXW_BORDER_THIN);
    format_set_num_format(head, "@");
    for (int c = 0; c < columns; ++c) worksheet_write_string(ws, 4, lxw_col_t(c), titles[c], head);
}

// "销售出库2", the delivery note by material: NO: and the number (F1), the title (A2), the date
// (A3), the member (B4), his telephone (D4) and address (B5); column titles on row 6 (A6 styles
// them), the lines from row 7 (A7 styles every line cell), the amount in words under the total.
void materialSheet(lxw_workbook* wb, const char* name)
{
    const DocSheet d = docSheet(wb, name, 6);
    lxw_worksheet* ws = d.ws;
    lxw_format *title = d.title, *label = d.label, *head = d.head, *cell = d.cell;

    worksheet_set_column(ws, 0, 0, 12, nullptr);
    worksheet_set_column(ws, 1, 1, 20, nullptr);
    worksheet_set_column(ws, 2, 5, 12, nullptr);

    worksheet_write_blank(ws, 0, 5, label);
    worksheet_set_row(ws, 1, 24, nullptr);
    // Centred over the six columns: a title centred in A alone spills past the page's left edge.
    worksheet_merge_range(ws, 1, 0, 1, 5, "销售出库单", title);
    worksheet_write_blank(ws, 2, 0, label);
    worksheet_write_string(ws, 3, 0, "客户:", label);
    worksheet_write_string(ws, 3, 2, "电话:", label);
    worksheet_write_string(ws, 4, 0, "地址:", label);
    for (int c : {1, 3}) worksheet_write_blank(ws, 3, lxw_col_t(c), label);
    worksheet_write_blank(ws, 4, 1, label);
    worksheet_write_blank(ws, 5, 0, head);
    worksheet_write_blank(ws, 6, 0, cell);
}

// "客户到款", the receipts' and payment vouchers' sheet: the title (A2, merged over the eleven
// columns), three rows of label and value pairs (labels in A, E, I; values in C, G, K).
void moneySheet(lxw_workbook* wb, const char* name)
{
    lxw_worksheet* ws = workbook_add_worksheet(wb, name);
    lxw_format* title = font(wb, 16, true);
    format_set_align(title, LXW_ALIGN_CENTER);
    lxw_format* label = font(wb, 10);
    lxw_format* value = font(wb, 10);
    format_set_bottom(value, LXW_BORDER_THIN);
    format_set_num_format(value, "@");
    worksheet_set_column(ws, 0, 11, 10, nullptr);
    worksheet_set_paper(ws, 9);
    worksheet_set_landscape(ws);
    // The third pair's values reach column L: the page takes all twelve columns.
    worksheet_fit_to_pages(ws, 1, 0);
    worksheet_set_row(ws, 1, 26, nullptr);
    worksheet_merge_range(ws, 1, 0, 1, 11, "", title);
    for (int r = 2; r <= 4; ++r)
        for (int c = 0; c <= 11; ++c) worksheet_write_blank(ws, lxw_row_t(r), lxw_col_t(c), c % 4 == 2 ? value : label);
}

// A list print of the sales reports: title (A2, merged over the columns), column titles in the
// row above the line row, the line row (`lineRow`, every cell styled), the total row under it,
// and the print-time label in `timeCol` of row `timeRow` (the print appends the time).
void listSheet(lxw_workbook* wb, const char* name, const char* const* titles, int columns, int lineRow, int timeRow,
               int timeCol)
{
    lxw_worksheet* ws = workbook_add_worksheet(wb, name);
    lxw_format* title = font(wb, 16, true);
    format_set_align(title, LXW_ALIGN_CENTER);
    lxw_format* head = font(wb, 9, true);
    format_set_align(head, LXW_ALIGN_CENTER);
    format_set_border(head, LXW_BORDER_THIN);
    format_set_text_wrap(head);
    lxw_format* cell = font(wb, 9);
    format_set_border(cell, LXW_BORDER_THIN);
    format_set_num_format(cell, "@");
    lxw_format* total = font(wb, 9, true);
    format_set_border(total, LXW_BORDER_THIN);
    format_set_num_format(total, "@");
    lxw_format* label = font(wb, 9);
    worksheet_set_column(ws, 0, lxw_col_t(columns - 1), 9, nullptr);
    worksheet_set_paper(ws, 9);
    worksheet_set_landscape(ws);
    worksheet_fit_to_pages(ws, 1, 0);
    worksheet_set_row(ws, 1, 26, nullptr);
    worksheet_merge_range(ws, 1, 0, 1, lxw_col_t(columns - 1), "", title);
    worksheet_repeat_rows(ws, 0, lxw_row_t(lineRow - 2));
    for (int c = 0; c < columns; ++c) {
        worksheet_write_string(ws, lxw_row_t(lineRow - 2), lxw_col_t(c), titles[c], head);
        worksheet_write_blank(ws, lxw_row_t(lineRow - 1), lxw_col_t(c), cell);
        worksheet_write_blank(ws, lxw_row_t(lineRow), lxw_col_t(c), total);
    }
    worksheet_write_string(ws, lxw_row_t(timeRow - 1), lxw_col_t(timeCol - 1), "打印时间：", label);
}

bool writeGoodsDocBook(const std::string& dir)
{
    const std::string path = dir + "/Quon_print.xlsx";
    lxw_workbook* wb = tpl::book(path, "单据打印");
    if (!wb) return false;
    goodsDocSheet(wb, "商品入库2");
    goodsDocSheet(wb, "商品出货2");
    static const char* const request[] = {"序号", "商品编号", "品名", "规格", "单位", "数量", "备注"};
    // The number (E3) and the dates (E4) stand between filled cells, "客    户:" and "交货日期:"
    // followed by their values in F: each column holds its whole text.
    static const double requestWidths[] = {5, 12, 18, 9, 18, 22, 16};
    fixedLinesSheet(wb, "商品申请", "采购申请单", request, 7, requestWidths);
    static const char* const order[] = {"序号", "商品编号", "品名", "规格", "单位", "单价", "数量", "金额", "备注"};
    fixedLinesSheet(wb, "商品订单", "采购订单", order, 9);
    goodsDocSheet(wb, "销售出库");
    materialSheet(wb, "销售出库2");
    moneySheet(wb, "客户到款");
    static const char* const delivery[] = {"序号", "名称", "规格(斤/份)", "份数(份)", "收总数(斤)", "配送日期",
                                           "客户", "配送地址", "联系方式", "备注", ""};
    listSheet(wb, "会员配送表", delivery, 11, 4, 6, 10);
    static const char* const sales[] = {"序号", "配送日期", "配送地址", "客户", "类型", "流水号", "规格(斤/份)",
                                        "总份数(份)", "合计(斤)", "销售数量", "销售单价", "销售金额", "收购单价",
                                        "收购金额", "销售数量", "销售成本", "赠送数量", "赠送金额", "毛利"};
    listSheet(wb, "出入库销售统计表", sales, 19, 5, 7, 15);
    return workbook_close(wb) == LXW_NO_ERROR;
}

// LP_print.xlsx, the gift documents' and the points redemption's sheet, laid out as the goods
// documents' are.
bool writeGiftDocBook(const std::string& dir)
{
    lxw_workbook* wb = tpl::book(dir + "/LP_print.xlsx", "礼品单据打印");
    if (!wb) return false;
    goodsDocSheet(wb, "礼品出库");
    return workbook_close(wb) == LXW_NO_ERROR;
}

}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <program folder>\n", argv[0]);
        return 2;
    }
    if (!writeSaleBook(argv[1]) || !writeGoodsDocBook(argv[1]) || !writeGiftDocBook(argv[1])) {
        std::fprintf(stderr, "cannot write the templates into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
