#include "families/query/CriteriaBoxes.h"
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>

namespace criteria {

namespace {
const QDate kNoDate(1899, 12, 30);

void makeEmpty(QDateTimeEdit* d, const QString& name, const QString& format)
{
    d->setObjectName(name);
    d->setDisplayFormat(format);
    d->setCalendarPopup(true);
    d->setMinimumDateTime(QDateTime(kNoDate, QTime(0, 0)));
    d->setSpecialValueText(" ");
    d->setDateTime(d->minimumDateTime());
}
}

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
    makeEmpty(d, name, "yyyy-MM-dd");
    return d;
}

QDateTimeEdit* minuteBox(const QString& name, bool upperBound, QWidget* parent)
{
    auto* d = new QDateTimeEdit(parent);
    makeEmpty(d, name, "yyyy-MM-dd HH:mm");
    if (upperBound) {
        // Only the step from empty to a day: a time set afterwards, 00:00 included, stays.
        auto wasEmpty = std::make_shared<bool>(true);
        QObject::connect(d, &QDateTimeEdit::dateTimeChanged, d, [d, wasEmpty](const QDateTime& t) {
            const bool empty = t == d->minimumDateTime();
            const bool fromEmpty = *wasEmpty;
            *wasEmpty = empty;
            if (fromEmpty && !empty && t.time() == QTime(0, 0)) d->setTime(QTime(23, 59));
        });
    }
    return d;
}

QDate dateOf(const QDateTimeEdit* box)
{
    return box->dateTime() == box->minimumDateTime() ? QDate() : box->date();
}

void clearDate(QDateTimeEdit* box) { box->setDateTime(box->minimumDateTime()); }

}
