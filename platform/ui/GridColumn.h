#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include "platform/ui/GridSnapshot.h"

// One column of a ResultGrid or LineGrid, declared by the window's code.
struct GridColumn {
    enum Kind {
        Text,       // free text
        Integer,
        Number,     // decimals places; display through format when given
        Date,       // "yyyy-MM-dd"
        Check,      // "1"/"0" in the line, a check box on screen (LineGrid)
        Combo,      // a pick list of items (LineGrid)
        Ellipsis,   // text with a "..." button that emits LineGrid::ellipsisClicked
        DateTime    // "yyyy-MM-dd hh:mm:ss"
    };
    enum Footer { NoFooter, Sum, Count, FixedText, Average };   // Average: of the rows (ResultGrid)

    QString field;          // record field (ResultGrid) or line field (LineGrid)
    QString title;          // "level1|level2" draws a merged title over neighbours sharing level1
    Kind kind = Text;
    int decimals = 2;       // Number: places typed and shown
    QString format;         // Number/Integer display format ("0.00", "#,0.##"); empty: decimals
    int width = 80;
    bool visible = true;
    bool readOnly = false;  // LineGrid: no editor
    Footer footer = NoFooter;
    QString footerText;     // FixedText
    int keyKind = -1;       // LineGrid: EditKeyCheck kind of the editor; -1 follows kind
    QStringList items;      // Combo
    bool guardMinus = false; // LineGrid: "-" swallowed while ui::minusRestricted()
    bool noMinus = false;    // LineGrid: a "-" is never taken (refused aloud where the entry ends)

    bool numeric() const { return kind == Integer || kind == Number; }
    // The text a cell shows for a stored value.
    QString display(const QVariant& v) const;
    // The column as the exporters see it.
    GridColumnInfo info(bool shown, int shownWidth) const;
};
