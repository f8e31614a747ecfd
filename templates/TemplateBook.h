#pragma once
// What the template generators share: a workbook that every build writes alike, and the fonts.
#include <xlsxwriter.h>
#include <string>

namespace tpl {

inline lxw_workbook* book(const std::string& path, const char* title)
{
    lxw_workbook* wb = workbook_new(path.c_str());
    if (!wb) return nullptr;
    lxw_doc_properties props{};
    props.title = const_cast<char*>(title);
    props.created = 1767225600;   // 2026-01-01, so that every build writes the same file
    workbook_set_properties(wb, &props);
    return wb;
}

inline lxw_format* font(lxw_workbook* wb, double size, bool bold = false)
{
    lxw_format* f = workbook_add_format(wb);
    format_set_font_name(f, "宋体");
    format_set_font_size(f, size);
    if (bold) format_set_bold(f);
    format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    return f;
}

}
