#pragma once
#include <QList>
#include <QString>
#include <QVariant>

// What a grid shows, as plain data: the exporters and printers read grids through this.
struct GridColumnInfo {
    QString field;          // the column's field name
    QString title;          // multi-level titles as "level1|level2"
    bool numeric = false;   // numbers are written as numbers, everything else as text
    bool visible = true;
    int width = 80;         // pixels
    QString format;         // display format of numbers ("0.##"), empty for text
};

struct GridSnapshot {
    QList<GridColumnInfo> columns;
    QList<QVariantList> rows;   // one value per column, in column order
    QVariantList footer;        // one value per column; empty list when the grid has no footer
};
