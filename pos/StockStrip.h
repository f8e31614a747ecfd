#pragma once
#include "platform/db/Fixed.h"
#include <QTableWidget>

class QTableView;
namespace pos {
struct BillLine;
}

namespace pos::widgets {

// The retail desk's stock strip (Sg2) under the lines: the goods of the current line, its units
// and the stock of the bill's store, in the current line's unit (red) and in base units. Its
// columns follow the line grid's widths.
class StockStrip : public QTableWidget {
    Q_OBJECT
public:
    explicit StockStrip(QWidget* parent = nullptr);
    // Every cell but the title empty.
    void clearGoods();
    // The goods of line: stock is read again only when its code differs from the one shown.
    void showLine(const QTableView* grid, const pos::BillLine& line, const QString& storeNo);

private:
    QString cell(int c) const;
    void put(int c, const QString& text);
    Fixed m_onHand;                         // stock of the goods shown, base units
};

}
