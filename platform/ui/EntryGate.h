#pragma once
#include <QList>
#include <QString>
#include <functional>

class QLineEdit;
class QObject;
class QWidget;

// Where the entry of a number box ends (Enter, Tab, an arrow up or down, a desk key or shortcut, a
// click elsewhere, the focus leaving), its whole text is judged once: read as one number, which
// the box then shows and holds, or refused aloud with what the box held before the entry put back
// and selected. While typing the box drops only what is no character of any number (a letter, the
// quote) and a digit beyond its places (GridKeys.h).
namespace ui {

// Typed text read as every number box reads it where its entry ends (full width folded, commas as
// the shop writes them): the number as text, or the refusal to say. A text with more places than
// allowed is refused, never rounded; whole: a whole number. An empty text reads as empty.
struct NumberReading {
    QString text;
    QString refusal;
};
struct NumberRule {
    int places = 4;
    bool whole = false;
    bool noMinus = false;
    bool percent = false;      // 0 to 100
    bool saysWhole = false;    // a fraction in a whole number is told as such, not as no number
};
NumberReading readNumber(const QString& typed, const NumberRule& rule);
NumberReading readNumber(const QString& typed, int places, bool whole = false, bool noMinus = false);

// A number box (or a grid's editor as it is made) that takes no minus (refused aloud).
void refuseMinus(QObject* box);

// A window's own rule of what a number box may hold (a tender no more than a card's balance),
// judged where the box's entry ends, after its number is taken: rule says why and returns false
// when it refuses, and the key or click that ended the entry then does nothing else, as with a
// number refused. A click on one of droppedBy (a cancel button) drops what the rule guards
// unjudged by it.
void judgeAlso(QLineEdit* box, std::function<bool()> rule, const QList<QWidget*>& droppedBy = {});

// Ends the number box's entry now, as a key or click that ends it would (for a road that reads the
// box without one); true when taken or when there is nothing to judge, false when refused.
bool endEntry(QLineEdit* box);
// The widget where an entry may be open in w: its window's own focus widget when that is w or
// in it, whether the window is active or not (another window may have the keyboard); in a window
// that is not active, the box last edited there (a click moved that window's focus unseen);
// else nullptr.
QWidget* openEntryIn(QWidget* w);
// The one road of every action that uses what w's boxes hold (a save, a settle, a desk key, a
// recharge, a cancel): the entry open in w ends first as a key or click would end it (a box
// judged, a cell's editor committed, a date being typed taken). True when taken or nothing is
// open, false when refused (the clerk was told): the action stops.
bool endOpenEntry(QWidget* w);

// What is worked out from a box (a date from a number of months) follows what the box holds
// when an entry is taken, never the keys in flight: taken runs after each entry the gate takes
// with a value other than the box held, while context lives.
void onEntryTaken(QLineEdit* box, QObject* context, std::function<void()> taken);

namespace detail {
// The gate took an entry of the box that changed what it holds.
void entryTaken(QLineEdit* box);
// The key filter puts each number box under the gate with the judgement that ends its entry.
void gate(QLineEdit* box, std::function<bool()> endEntry);
void ungate(QLineEdit* box);
}

}
