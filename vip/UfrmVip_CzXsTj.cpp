#include "vip/UfrmVip_CzXsTj.h"
#include "core/WindowRegistry.h"
#include "platform/db/Fixed.h"
#include "platform/ui/ResultGrid.h"
#include "vip/CardStats.h"

QR_REGISTER_WINDOW(TfrmVip_CzXsTj, Mdi);

TfrmVip_CzXsTj::TfrmVip_CzXsTj(QWidget* parent) : TStatForm(vip::cardstats::movementReport(), parent) {}

void TfrmVip_CzXsTj::fill()
{
    TStatForm::fill();
    // Under the dates: what came onto the cards less what was paid with them.
    ResultGrid* g = grid();
    Fixed net;
    QList<QVariantList> rows;
    for (int r = 0; r < g->rowCount(); ++r) {
        QVariantList v;
        for (int c = 0; c < g->columnCount(); ++c) v << g->valueAt(r, c);
        rows << v;
        auto amount = [&](const char* f) {
            const QVariant x = g->value(r, f);
            return x.isNull() ? Fixed() : Fixed::fromVariant(x);
        };
        net = net + amount("CzM") + amount("zsM") - amount("xfM");
    }
    QList<GridColumn> cols;
    for (int c = 0; c < g->columnCount(); ++c) {
        cols << g->column(c);
        cols.last().visible = g->isColumnVisible(c);
    }
    cols[g->columnOf("orderdate")].footerText = net.format("#,0.00");
    g->setColumns(cols);
    g->setRows(rows);
}
