#pragma once
#include <QString>

class QLineEdit;

// A scan is never a count, a price, an amount or a tender. Every barcode has eight digits or
// more, and no count, price or cash of a shop is typed as eight bare digits; so such a text,
// ended with Enter in a box or cell that holds one of those, was scanned into the wrong place.
// It is refused aloud, the box keeps the value it had, and the keys go back to the barcode
// field of the window where it has one (EdtBarcode), ready for the scan again.
namespace ui {

// Eight digits or more and nothing else (no point, no sign), up to the fourteen whole places a
// number box takes: a longer text is no number at all, and the box refuses it as such.
bool looksLikeScan(const QString& text);
// What the clerk is told.
QString scanRefusal(const QString& text);
// Puts a box (or a grid's in-place editor) under the rule; the rule sees Enter before the box,
// its window or its grid does. A grid editor closes without its text; a box takes back what it
// held before the keys of this visit.
void refuseScans(QLineEdit* box);

} // namespace ui
