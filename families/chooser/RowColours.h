#pragma once

class QAbstractItemView;

namespace chooser {

// The choosers' list colours: light-green alternate rows and a blue current row.
void rowColours(QAbstractItemView* list);

}
