#pragma once
#include <QString>
#include <optional>

class QLineEdit;

// Text as the shop's keyboards and spreadsheets produce it, read the one way every box shares.
namespace ui {

// What a Chinese input mode types, read as what it stands for: full-width digits, letters and
// signs ("１", "．", "－", "，"), "。" as the point and the ideographic space as a space. Every
// number and code box reads typed, committed and pasted text through it.
QString foldWidth(const QString& text);

// A whole number as a box shows it once taken ("7", "7.", "７", "1,200"): nothing for an empty
// text, no number, a fraction or more than an int holds. The one reading of a count box's text.
std::optional<int> wholeNumber(const QString& shown);

// One-line text: a control character (a tab, a line break) becomes a space; the ends trimmed.
QString oneLine(const QString& text);

// Every one-line box of the application takes a paste or an input method's commit with its line
// breaks and tabs as spaces (the boxes of the key filters do so themselves). Installed once.
void guardOneLineBoxes();

// A discount percentage box (one on the shared number filter): a percentage outside 0-100 is
// refused aloud ("折扣必须是0到100之间的数！") at Enter and when the box is left, and the box goes
// back to what it held when the clerk entered it. The one rule of every discount box.
void percentBox(QLineEdit* edit);

}
