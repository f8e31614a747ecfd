#pragma once
#include <QString>

class QTableView;

// Small layout values of the windows, kept between runs in bin/FormLayout.ini.
// mode 0 read (true when read into value), 1 write, 2 delete the key (true when it existed);
// a delete marks the whole section to be erased at its next read.
bool FormLayoutValue(const QString& section, const QString& key, QString& value, int mode);

// Column widths of a grid, kept in bin/Gridswidth.ini.
// 0/1/3 read the "default"/"public"/key setting (1 when it exists), 2/4 write "public"/key,
// 5 delete the key's setting (1 when it existed), 10/11 allow/forbid sizing the columns.
// A hidden column counts as width 0; a saved width 0 hides the column.
int GridColWidths(QTableView* grid, int mode, const QString& key);
