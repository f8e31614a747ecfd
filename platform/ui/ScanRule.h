#pragma once
#include <QString>
#include <QtGlobal>
#include <functional>

class LineGrid;
class QLineEdit;

// A scan is never a count, a price, an amount, a tender or a number of persons. Every barcode has
// eight digits or more, and no count, price or cash of a shop is typed as eight bare digits; so
// such a text in a box or cell that holds one of those was scanned into the wrong place, whatever
// ends the entry: Enter, Tab, a click elsewhere, a window's key or a tool button. It is refused
// aloud, the box keeps the value it had before the entry, and the keys go to the barcode field of
// the window where it has one (EdtBarcode).
//
// A scanner is also known by its pace: eight characters or more a few milliseconds apart, faster
// than any hand. Once the program watches for such bursts (watchScanBursts), a burst into a number
// box is refused whatever ends it and goes to the barcode field; a burst into free text on a
// window with a barcode field is scanned there; a burst into the barcode field ended by Tab is
// taken as if ended by Enter (scanners set to end with Tab). The shape rule stays for pasted text
// and for what is typed at a hand's pace.
namespace ui {

// Eight to fourteen digits with no point, a sign before them or not, or more with leading zeros
// (which would not count as places); or more than seven digits after a point, which no box keeps
// ("2.5" typed and a scan after it). Longer texts the number boxes refuse as no number.
bool looksLikeScan(const QString& text);
// What the clerk is told: barcode, the window has a barcode field to scan into; hint, the figure
// written with its point would be taken where it was typed.
QString scanRefusal(const QString& text, bool barcode, bool hint);
// Where the box is not known: the barcode field named, the point offered.
QString scanRefusal(const QString& text);
// In the box: its window's barcode field and its own reading decide.
QString scanRefusal(const QLineEdit* box, const QString& text);
// Puts a box (or a grid's in-place editor) under the rule. Every number box of the shared key
// filter is under it already, found by its kind; this is for a box without that filter.
void refuseScans(QLineEdit* box);
// A whole-number box whose number names something (a card serial, an identity number): a long
// number there is what the clerk means, and the rule leaves it alone.
void holdsSerial(QLineEdit* box);
// Whether the rule watches the box.
bool refusesScans(const QLineEdit* box);
// For a road that ends an entry where the rule cannot see it (a window's own commit step): when
// the box's entry is a scan (digits the box could not keep counted as typed), it is refused aloud
// here (a grid editor closed without committing, a box given back its value) and the result is true.
bool refuseIfScan(QLineEdit* box);
// The box's entry is a scan the rule refuses where the entry ends.
bool scanStands(const QLineEdit* box);
// The box's entry was read and taken as a number where it ended, the box now showing its reading
// ("12,345,678" as 12345678): the rule goes on judging the entry as typed.
void scanEntryTaken(QLineEdit* box, const QString& typed);
// The box's entry is over (taken, refused, or the value set by the program) and the focus may stay
// in the box: what it holds now begins the next entry. A scan refused later puts it back, and what
// was typed before counts no more.
void scanEntryHeld(QLineEdit* box);

// A grid column where a barcode typed as it stands is meant for the window's barcode field (a
// remark): at Enter or Tab a text of eight digits or more that isBarcode knows is looked up there,
// the cell keeping what it held.
void scanIntoBarcode(LineGrid* grid, const QString& field, std::function<bool(const QString&)> isBarcode);

// Milliseconds on any steady scale.
using KeyClock = std::function<qint64()>;
// Starts watching every key of the program for a scanner's bursts, read on clock (the steady
// clock when empty); tests give a clock of their own so that their typing is a hand's unless a
// row means a scanner.
void watchScanBursts(KeyClock clock = {});
void stopWatchingScanBursts();

} // namespace ui
