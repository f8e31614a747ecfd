#include "vip/UFrmVIP_xsFx.h"
#include "core/WindowRegistry.h"
#include "platform/ui/ResultGrid.h"
#include "vip/CardStats.h"
#include <QCheckBox>

QR_REGISTER_WINDOW(TFrmVIP_xsFx, Mdi);

TFrmVIP_xsFx::TFrmVIP_xsFx(QWidget* parent) : TStatForm(vip::cardstats::consumptionReport(), parent)
{
    // A card's (or category's) rows show it once, on the first of them.
    grid()->setRepeatsBlank(2);
}

void TFrmVIP_xsFx::fill()
{
    // The first two columns hold a card or a category: their titles follow.
    const bool byCategory = option("Ckb1")->isChecked();
    ResultGrid* g = grid();
    QList<GridColumn> cols;
    for (int c = 0; c < g->columnCount(); ++c) {
        cols << g->column(c);
        cols.last().visible = g->isColumnVisible(c);
    }
    cols[g->columnOf("counterno")].title = byCategory ? QStringLiteral("代码") : QStringLiteral("卡号");
    cols[g->columnOf("countername")].title = byCategory ? QStringLiteral("VIP类别") : QStringLiteral("会员");
    g->setColumns(cols);
    TStatForm::fill();
}
