#include "families/query/CriteriaBoxes.h"
#include <QDateEdit>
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
    auto* d = new QDateEdit(parent);
    d->setObjectName(name);
    d->setDisplayFormat("yyyy-MM-dd");
    d->setCalendarPopup(true);
    d->setMinimumDate(QDate(1899, 12, 30));
    d->setSpecialValueText(" ");
    d->setDate(d->minimumDate());
    return d;
}

QDate dateOf(const QDateEdit* box) { return box->date() == box->minimumDate() ? QDate() : box->date(); }

void clearDate(QDateEdit* box) { box->setDate(box->minimumDate()); }

}
