#pragma once
#include <QString>

// A modal one-line input box; masked shows "#" for each character. True on OK, when value
// takes the typed text; Cancel or closing leaves value unchanged.
bool InputQueryEx(const QString& caption, const QString& prompt, QString& value, bool masked);
