#pragma once
#include <QByteArray>
#include <QString>

// Puts a JPEG picture into the (only) worksheet of a finished .xlsx: anchored at a cell
// (0-based row and column), sized in points. The print templates keep cells only; the résumé
// needs the employee's photo on its sheet. False with the reason in *error.
namespace hr {
bool insertPicture(const QString& xlsxPath, int row, int col, const QByteArray& jpeg, double widthPt, double heightPt,
                   QString* error = nullptr);
}
