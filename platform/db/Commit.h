#pragma once

namespace db {
// The COMMIT of the shared connection's outermost transaction; a slow answer is waited for
// painted, and within a bound.
void commitStatement();
}
