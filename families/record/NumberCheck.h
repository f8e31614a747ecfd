#pragma once
#include <QString>

// Typed numbers of the record windows: a text that is no number the program can hold (letters,
// or more whole places than it keeps) would be stored as 0, so a save refuses it instead.
namespace recordcheck {

// Empty when the text is empty or a number to keep; else the message that names it:
// "<what>不是有效的数字，不能存盘！", or "<what>不能为负数，不能存盘！" for a number below zero
// where none may be.
QString numberRefusal(const QString& text, const QString& what, bool negativeAllowed = false);

}
