#pragma once
#include <QDate>
#include <QDateEdit>
#include <functional>

namespace ui {

class DateTyping;

// The one date box of the program: every date and minute box, a grid's date cell included, is
// made from it, and takes what the clerk types, erases or pastes one way.
// - An entry is the keys typed since the clerk began typing at a place; it ends with Enter, Tab,
//   another key, a click anywhere (a tool button too), the focus leaving or a paste. After each
//   key the box shows and holds what the keys name, or, while they name no date yet, shows them
//   and holds what it held; when the entry ends the value shown is kept, or the clerk is told
//   and the box goes back to what it held when the clerk came into it.
// - Digits fill the sections of the shown format from the one under the cursor; a section ends
//   when it is full or at a separator ("-", ":", "/", ".", a space), so "20261226" and
//   "2026-12-26" are the same date. Typing into a section replaces it; after Backspace or Delete
//   the digits go where the cursor stands, as in any text.
// - The keys say more than the place: a time with a colon is the time wherever it is typed; a
//   whole date is that date (in a minute box from 00:00, or to 23:59 in an upper bound, as in
//   an empty box); digits past the last section are read back into those before it, ending full
//   in the cursor's ("1120" at the day: November 20).
// - What a Chinese input mode types ("１", "。", "－", "、") stands for the digit or separator it
//   looks like; Latin letters are not typed; any other sign is refused aloud.
// - A date that does not exist, or one typed only in part, is refused. A day the clerk did not
//   type never makes a date impossible: it becomes the last day of the month typed.
// - A pasted text (Ctrl+V, Shift+Insert, the menu) is typed over the whole date, its spaces and
//   line ends trimmed; a text that is not written as a date is refused with words that say so.
// - A key the rule does not handle never changes the date (Up, Down and the page keys step it);
//   the wheel steps it only while the clerk is in the box, and otherwise scrolls the form.
// - The calendar of an empty box opens on today with today selected.
template <class Base>
class TypedDateBox : public Base {
public:
    ~TypedDateBox() override;
    // Takes what is being typed now; false when it was refused (the clerk was told).
    bool takeTyped();

protected:
    explicit TypedDateBox(QWidget* parent);
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    DateTyping* m_typing;
};

// Whether the box may be empty: its lowest value (1899-12-30) is shown blank and means no date.
enum class Blank { No, Allowed };

class DateBox : public TypedDateBox<QDateEdit> {
public:
    explicit DateBox(QWidget* parent = nullptr, Blank blank = Blank::No);
};

// To the minute ("yyyy-MM-dd HH:mm"). A day picked or typed into the empty box starts at 00:00,
// or in an upper bound ends at 23:59, so that it covers the whole day.
class MinuteBox : public TypedDateBox<QDateTimeEdit> {
public:
    explicit MinuteBox(QWidget* parent = nullptr, Blank blank = Blank::Allowed, bool upperBound = false);
};

extern template class TypedDateBox<QDateEdit>;
extern template class TypedDateBox<QDateTimeEdit>;

// The day the calendar of an empty box opens on (the server's day); the local date until set.
void setDateBoxToday(std::function<QDate()> today);
// Takes what is being typed in a date box of the program; false when refused.
bool takeTypedDate(QDateTimeEdit* box);
// What is being typed in a date box is no date (a scanner's burst): refused aloud, the box back
// to what it held; false when nothing was being typed (already refused or taken).
bool refuseTypedDate(QDateTimeEdit* box);
// Whether the box is one of the program's (made from DateBox or MinuteBox).
bool isDateBox(const QDateTimeEdit* box);
// The date of a box; invalid while it is empty.
QDate dateOf(const QDateTimeEdit* box);
void clearDate(QDateTimeEdit* box);

}
