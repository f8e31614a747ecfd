#pragma once
#include "platform/db/Db.h"

namespace db {
// A row lock the program takes explicitly (FOR UPDATE) inside a transaction on PostgreSQL, where
// someone looks: asked for so that the windows stay painted while another desk holds it.
bool waitsVisibly(const QString& sql);
Rows lockVisibly(const QString& sql, const Params& params);
}
