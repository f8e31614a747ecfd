/*
 * Looks up one cell's mark, where any position outside the lists reads as unmarked.
 */
#include "families/import/SheetImport.h"

namespace sheetimport {

Mark Marks::at(int row, int column) const { return cells.value(row).value(column, Mark::Normal); }

}
