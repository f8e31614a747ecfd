#pragma once
#include "families/goodsdoc/GoodsDocForm.h"
#include "families/goodsdoc/DocStates.h"
#include "core/Session.h"
#include <QHash>
#include <memory>

class QDateEdit;

// What the files of the goods-document window share: its private state and a few helpers. The
// window's methods live by job: GoodsDocForm.cpp (making, opening, closing),
// GoodsDocForm_states.cpp (tool bar and states), GoodsDocForm_header.cpp (header fields and their
// choosers), GoodsDocForm_lines.cpp (line entry and keys), GoodsDocForm_views.cpp (drawing the
// lines, stock strip, summary and detail), GoodsDocForm_print.cpp.
struct GoodsDocForm::Private {
    QHash<QString, QLineEdit*> codes, names;
    QLabel* directionPanel = nullptr;
    QLabel* barcodeLabel = nullptr;
    QDateEdit* secondDate = nullptr;  // the member's second date, empty-able
    bool drawing = false;           // cells written from the value, not typed
    bool filling = false;           // header fields written from the value
    bool shownOnce = false;
    bool countAfterScan = false;    // Enter in 数量 goes back to the barcode field
    QString stripCode, stripUnit;
    goodsdoc::DocKeys keys;
    std::unique_ptr<goodsdoc::DocStates> states;
    QList<std::pair<int, QString>> edits;   // cells typed, not yet taken into the value
    int chooserLine = -1;           // a code typed there names no goods: its chooser is due
    int codeRefusals = 0;           // codes refused aloud
};

namespace goodsdoc::form {

inline const QString kBox = QStringLiteral("提示框");
inline const QString kHint = QStringLiteral("提示");

inline const TSysSet& sys() { return core::session().SysSet; }
// SdfsFlag "0" keeps one line per goods, where the member follows the switch.
inline bool oneLinePerGoods(const GoodsDocDesc& d)
{
    return d.followsSdfsFlag && core::session().Switches.SdfsFlag == QLatin1String("0");
}

// A line's value of a column, as the grid and the print sheet show it; nothing for a line
// without goods code.
QVariant lineValue(const GoodsLine& l, const QString& field);
// What the grid shows: where 0 is a count (a stocktake) a count not given yet shows empty, so
// that a 0 typed there is a change the grid takes.
inline QVariant cellValue(const GoodsDocDesc& d, const GoodsLine& l, const QString& field)
{
    if (d.zeroIsACount && l.countAwaited && field.compare(QLatin1String("num"), Qt::CaseInsensitive) == 0) return {};
    return lineValue(l, field);
}

}
