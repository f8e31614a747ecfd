#pragma once
#include "platform/db/Fixed.h"
#include <QByteArray>
#include <QString>

// Fixed::toString() added to the end of a text: many figures written into one text, not a text
// made for each.
void appendFixed(QString& out, Fixed f, int decimals = 4);
// The same digits added to a byte text, as a statement's values are sent.
void appendFixed(QByteArray& out, Fixed f, int decimals = 4);
