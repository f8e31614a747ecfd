#pragma once
#include "platform/db/Fixed.h"
#include <QString>

// Fixed::toString() added to the end of a text: many figures written into one text, not a text
// made for each.
void appendFixed(QString& out, Fixed f, int decimals = 4);
