#pragma once
#include "families/record/PartyRecord.h"
#include <QTabWidget>

class LineGrid;
class QLineEdit;
class QTableWidget;

// The page control below a party's card: set meal, delivery weekdays, contacts, audited pause
// requests and service items of the shown party. Every page is loaded with the party and every
// editable one written back by its save, shown or not; only the pages the member shows can be
// edited by hand, and only outside browse state.
class PartyChildGrids : public QTabWidget {
    Q_OBJECT
public:
    PartyChildGrids(const QString& widthKeyPrefix, const QList<partyrecord::Child>& shown, QWidget* parent);

    LineGrid* AdvGrid_setMeal;
    QTableWidget* AdvGrid_psDate;
    LineGrid* AdvGrid_lxfs;
    LineGrid* AdvGrid_psDateSq;
    LineGrid* AdvGrid_XM;
    QLineEdit* DBEdt_SetMealNo;
    QLineEdit* Edt_setmealName;
    QLineEdit* Edt_SetmealHjsl;
    QLineEdit* Edt_SetmealHjje;
    QLineEdit* DBEdt_psDate;

    // ShowMember: every grid from the tables of the code. A party stored without weekday rows
    // shows the days of its delivery text.
    void load(const QString& code, const QString& psDateText);
    // An add, or a delete that found no next party: empty grids and seven unticked days.
    void clear();
    void setEditable(bool on);

    QList<partyrecord::Line> lines(partyrecord::Child c) const;
    QList<partyrecord::Day> days() const;
    void setDays(const QList<partyrecord::Day>& days);
    partyrecord::Children children() const;

    // CalcSetMealTotals and CollectDeliveryDays: the total boxes and the delivery text.
    void CalcSetMealTotals();
    void CollectDeliveryDays();
    // The template's lines over the first lines of the set meal (their keys stay).
    void fillFromTemplate(const QList<partyrecord::Line>& templateLines);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    LineGrid* grid(partyrecord::Child c) const;
    void setMealCellChanged(int line, const QString& field);
    // The set meal as it stood after its last accepted change: a refused figure is put back from it.
    QList<partyrecord::Line> m_mealKept;
    bool m_editable = false;
    bool m_inArithmetic = false;
};
