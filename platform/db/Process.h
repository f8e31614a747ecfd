#pragma once

namespace db {
// What the process keeps for its whole run (its heap's keeping of freed memory, its time zone),
// settled with its first connection.
void settleProcess();
}
