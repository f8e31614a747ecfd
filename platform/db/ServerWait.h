#pragma once

typedef struct pg_conn PGconn;
struct pollfd;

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

// Every wait of the driver goes through here (the program's poll stands in front of the C
// library's): a wait for the shared connection's answer on the program's own thread, whatever
// statement it is for and whether or not a transaction is open, is bounded, painted and told as
// awaitAnswer's; given up, the line is ended, the driver finds it closed and lineGivenUp() says
// so. Any other wait passes unchanged.
int watchedPoll(pollfd* fds, unsigned long count, int timeout);

// The shared connection's socket once it is opened (-1 when closed): the waits watchedPoll
// looks at.
void watchSharedSocket(int fd);

// The last statement of the shared connection was given up on a silent line (it may have reached
// the server): it is not run again on a new connection. Cleared by clearLineGivenUp().
bool lineGivenUp();
void clearLineGivenUp();

// While one lives, the shared connection is being opened on the program's own thread: the
// driver's waits, under its own connect time-out, are painted and told, and bounded as a
// statement's.
class Opening {
public:
    Opening();
    ~Opening();
    Opening(const Opening&) = delete;
    Opening& operator=(const Opening&) = delete;

private:
    bool m_was;
};

} // namespace db
