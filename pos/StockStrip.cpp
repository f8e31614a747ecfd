#include "pos/StockStrip.h"
#include "pos/RetailBill.h"
#include "pos/RetailEntry.h"
#include <QHeaderView>
#include <QTableView>

namespace pos::widgets {

namespace {
bool sameText(const QString& a, const QString& b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }
}

StockStrip::StockStrip(QWidget* parent) : QTableWidget(1, 13, parent)
{
    setObjectName("Sg2");
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFixedHeight(verticalHeader()->defaultSectionSize() + 4);
    setColumnWidth(0, 0);
    setColumnHidden(0, true);
    setItem(0, 1, new QTableWidgetItem(QStringLiteral("库存")));
}

void StockStrip::clearGoods()
{
    for (int c = 0; c < columnCount(); ++c)
        if (c != 1) setItem(0, c, new QTableWidgetItem);
}

QString StockStrip::cell(int c) const { return item(0, c) ? item(0, c)->text() : QString(); }

void StockStrip::put(int c, const QString& t)
{
    auto* i = new QTableWidgetItem(t);
    if (c == 11) {
        QFont f = i->font();
        f.setBold(true);
        i->setFont(f);
        i->setForeground(Qt::red);
    }
    setItem(0, c, i);
}

void StockStrip::showLine(const QTableView* grid, const pos::BillLine& l, const QString& storeNo)
{
    for (int c = 2; c < columnCount(); ++c)
        if (c - 1 < grid->model()->columnCount()) setColumnWidth(c, grid->columnWidth(c - 1));
    if (l.matname.trimmed().isEmpty()) return;
    const QString code = l.matno.trimmed();
    if (sameText(cell(0), code) && sameText(cell(7), l.unit)) return;
    if (!sameText(cell(0), code)) {
        for (int c = 0; c < columnCount(); ++c)
            if (c != 1) put(c, QString());
        put(0, code);
        put(2, code);
        put(3, l.matname);
        put(4, l.gg);
        put(5, l.colorid);
        put(6, l.zunit);
        put(7, l.zunit);
        put(8, "1");
        const auto st = pos::entry::stock(code, storeNo);
        m_onHand = st ? st->num : Fixed();
        const QString n = st ? st->num.format("0.####") : QString();
        put(12, n);
        put(11, n);
    }
    put(7, l.unit);
    put(8, l.hsl.format("0.####"));
    put(11, l.hsl.isZero() ? cell(12) : (m_onHand / l.hsl).format("0.####"));
}

}
