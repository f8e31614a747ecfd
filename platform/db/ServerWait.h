#pragma once

typedef struct pg_conn PGconn;

namespace db {

// What a slow answer of the shared connection is for: its COMMIT, or any statement (a pipeline's).
enum class AtWork { Commit, Statement };

// Waits until the shared connection's next answer can be read without blocking, painted and
// saying that the desk waits for the server once that takes a while. Once the keep-alive would
// have found a dead line (four of its periods) without an answer, the line is ended and the
// connection taken as lost (DbError::Connection, in the program's words); unless a second
// connection, asked a period before, found the session still at work on it: a slow server is
// waited for, four periods more from each such finding.
void awaitAnswer(PGconn* conn, AtWork what);

} // namespace db
