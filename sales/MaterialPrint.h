#pragma once
#include "families/goodsdoc/DocPrint.h"

// The delivery note's print by material, the sheet "销售出库2": one row per goods and price with
// its category in front, summed over the note's lines whatever their units or remarks, the
// member's telephone and address in the header, the totals and the amount in capital words.
namespace sales {

goodsdoc::PrintLayout materialLayout();
// The sheet of a stored note; title: the caption, "(草稿)" after it while the note is held.
goodsdoc::PrintSheet materialSheet(const QString& lsh, const QString& title);

}
