#include "families/chooser/RowColours.h"
#include <QAbstractItemView>
#include <QPalette>

namespace chooser {

void rowColours(QAbstractItemView* list)
{
    list->setAlternatingRowColors(true);
    QPalette pal = list->palette();
    pal.setColor(QPalette::AlternateBase, QColor(153, 255, 204));
    pal.setColor(QPalette::Highlight, QColor(49, 106, 197));
    list->setPalette(pal);
}

}
