#pragma once
#include <QString>

namespace db {

// What a server stores for a login role's password (SCRAM-SHA-256, salted here), so that a
// CREATE or ALTER ROLE carries no password the server could log; empty off PostgreSQL or when
// it could not be made.
QString scramVerifier(const QString& password);

}
