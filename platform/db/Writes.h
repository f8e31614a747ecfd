#pragma once
#include "platform/db/Db.h"
#include <QList>
#include <QString>
#include <utility>

namespace db {

// Writes whose answers nobody reads but for an error, sent together. On the shared PostgreSQL
// connection inside a transaction they are held until send() and go to the server in one
// pipeline, one round trip for all of them, in the order they were added; elsewhere each runs
// as it is added. An error of any is raised by send() as it came (the transaction is aborted
// then, and the caller rolls it back). Whatever reads what they write comes after send().
class Writes {
public:
    explicit Writes(const On& run);
    ~Writes();
    Writes(const Writes&) = delete;
    Writes& operator=(const Writes&) = delete;
    // Whether the statements wait for send().
    bool held() const { return m_held; }
    const On& runner() const { return m_run; }
    void add(const QString& sql, const Params& params);
    void send();
    // What is held goes unsent: the work it belonged to was refused and is taken back.
    void discard() { m_waiting.clear(); }

private:
    On m_run;
    bool m_held;
    QList<std::pair<QString, Params>> m_waiting;
};

} // namespace db
