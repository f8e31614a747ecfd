#pragma once
#include <QDate>
#include <functional>

namespace ui {

// Every date box of the program (QDateEdit, QDateTimeEdit, a grid's date cell included) takes
// typed dates one way. Digits fill the sections of the shown format in turn; a section ends when
// it is full or at a separator ("-", ":", "/", ".", a space), so "20261226" and "2026-12-26" are
// the same date. An empty box (its lowest value shown as blank) takes a whole date typed into it;
// a selected whole date is typed over the same way. A date that does not exist, in whatever
// order its sections were typed, is refused with a message and the box goes back to what it held
// before the typing began; a digit beyond the last section is ignored. The calendar of an empty
// box opens on today. Installed once for the application; today: the day the calendar opens on
// (the local date when not given).
void guardDateBoxes(std::function<QDate()> today = {});

}
