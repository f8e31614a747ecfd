#pragma once

class QObject;

// The program's filters of every event stand in one order, set here: each event is seen by them
// place by place, whenever each filter was put in. Installed on the application one by one, the
// filter put in last would see an event first, so the order would follow the order in which the
// windows were opened and the boxes clicked; a key could then bring up a message before the
// typing watch saw it, or a window act on a key a box's rule refuses.
namespace ui {

enum class EventPlace {
    Typing,      // the last key typed, before anything can take it or bring up a message for it
    Message,     // keys typed ahead of a message on the screen
    Work,        // input held while long work runs
    Dates,       // a date being typed into its box
    Scans,       // a scan into a box that holds no barcode, said as a scan before any other word
    EntryEnds,   // a number box's entry judged where it ends
    Boxes,       // boxes that take no keys, one-line boxes as they are made
    Window,      // a window's own keys and clicks (a desk, the main window)
};

// filter's eventFilter sees every event of the program at its place; among filters of one place
// the one put in last sees an event first. Put in again, it moves to the front of its place.
// A filter deleted leaves the order by itself.
void filterEvents(EventPlace place, QObject* filter);
void stopFiltering(QObject* filter);

}
