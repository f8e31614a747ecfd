#include "families/query/CriteriaBoxes.h"
#include "platform/ui/DateBoxes.h"
#include <QGridLayout>
#include <QLabel>

namespace criteria {

void addRow(QGridLayout* grid, const QString& label, QWidget* box, QWidget* nameBox)
{
    const int r = grid->rowCount();
    grid->addWidget(new QLabel(label), r, 0, Qt::AlignRight);
    if (nameBox) {
        grid->addWidget(box, r, 1);
        grid->addWidget(nameBox, r, 2);
    } else {
        grid->addWidget(box, r, 1, 1, 2);
    }
}

QDateEdit* dateBox(const QString& name, QWidget* parent)
{
    auto* d = new ui::DateBox(parent, ui::Blank::Allowed);
    d->setObjectName(name);
    return d;
}

QDateTimeEdit* minuteBox(const QString& name, bool upperBound, QWidget* parent)
{
    auto* d = new ui::MinuteBox(parent, ui::Blank::Allowed, upperBound);
    d->setObjectName(name);
    return d;
}

QDate dateOf(const QDateTimeEdit* box) { return ui::dateOf(box); }

void clearDate(QDateTimeEdit* box) { ui::clearDate(box); }

}
