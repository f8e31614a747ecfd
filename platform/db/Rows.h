#pragma once
#include "platform/db/Fixed.h"
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <optional>
#include <vector>

namespace db {

// A figure as the database layer hands every number on, on both engines: a double where that
// double reads back as exactly this figure, through Fixed and as text (almost always); its exact
// decimal text otherwise (sixteen digits and more), which Fixed::fromVariant reads exactly.
// PostgreSQL gives numeric as its decimal text; it leaves this layer only so.
QVariant figureValue(Fixed f);

// The rows of a statement, read as the program reads them: every numeric figure through
// figureValue, so that a column of four places reads as a number, never as "7.0000" text.
// Holds the query it reads (or reads a kept statement's own query in place).
class Rows {
public:
    explicit Rows(QSqlQuery&& q);
    explicit Rows(QSqlQuery& kept);
    Rows(Rows&& o) noexcept;
    Rows& operator=(Rows&& o) noexcept;
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;

    bool next() { return m_q->next(); }
    bool first() { return m_q->first(); }
    bool seek(int i, bool relative = false) { return m_q->seek(i, relative); }
    bool isValid() const { return m_q->isValid(); }
    bool isActive() const { return m_q->isActive(); }
    int at() const { return m_q->at(); }
    int size() const { return m_q->size(); }
    int numRowsAffected() const { return m_q->numRowsAffected(); }
    QVariant lastInsertId() const { return m_q->lastInsertId(); }
    bool isNull(int i) const { return m_q->isNull(i); }
    bool isNull(const QString& name) const { return m_q->isNull(name); }
    void finish() { m_q->finish(); }
    QVariant value(int i) const;
    QVariant value(const QString& name) const;
    // The current row (or the fields alone before the first).
    QSqlRecord record() const;

private:
    bool isFigure(int i) const;
    std::optional<QSqlQuery> m_own;
    QSqlQuery* m_q = nullptr;
    // The statement's fields, read once: which of them hold figures.
    mutable std::optional<QSqlRecord> m_fields;
    mutable std::vector<bool> m_figures;
};

} // namespace db
