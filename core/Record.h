#pragma once
#include <QString>

namespace db {
class DbError;
}

// The words every record window shares.
namespace core {

// What the window is doing with its current row.
enum class EditState { Browse, Insert, Edit };

// Why a save or delete was refused: the message, the caption of its box and the field that
// takes the focus (-1 for none).
struct Refusal {
    QString message;
    QString caption = QStringLiteral("提示框");
    int field = -1;
};

// The message of a delete the database refused: the row gone, a row that still refers to it,
// anything else.
QString deleteErrorText(const db::DbError& e);

}
