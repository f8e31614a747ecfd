#pragma once
#include "families/lightdoc/LightDocForm.h"
#include "families/goodsdoc/DocStates.h"
#include "platform/ui/TypedLines.h"
#include <QHash>
#include <memory>

namespace ui {
class LookupDrop;
}

// What the files of the light-document window share: LightDocForm.cpp (making, states, actions),
// LightDocForm_header.cpp (header fields, look-ups, Enter) and LightDocForm_fees.cpp (fee lines).
namespace lightdoc::form {

inline const QString kBox = QStringLiteral("提示框");
inline const QString kHint = QStringLiteral("提示");
inline const QString kFeeCode = QStringLiteral("FyNo");
using FeeLines = ui::TypedLines<FeeLine>;

}

struct LightDocForm::Private {
    QHash<QString, QWidget*> fields;        // by column
    QHash<QString, QLineEdit*> names;       // the name beside a code, by the code's column
    QList<QWidget*> order;                  // the typed header fields, in the order Enter walks
    QHash<QObject*, int> choosers;          // a code field with a chooser: its field's index
    bool drawing = false;
    bool shownOnce = false;
    std::unique_ptr<goodsdoc::DocStates> states;
    QList<QPair<const lightdoc::Field*, ui::LookupDrop*>> drops;   // code fields dropped down from a list
    QLabel* sideLabel = nullptr;
    std::unique_ptr<lightdoc::form::FeeLines> fees;
};
