#pragma once
#include "core/SqlFragment.h"
#include <QDate>
#include <QString>
#include <QStringList>

// The WHERE of a criteria query, built from the boxes a person filled in: every criterion adds
// one condition that carries its own bound value, and an empty box adds nothing. Column
// expressions come from the member's code, never from a box.
namespace query {

class Where {
public:
    // column = the trimmed text.
    Where& equal(const QString& column, const QString& text);
    // column like '%text%' (the trimmed text; a quote, % or _ in it is only a character).
    Where& contains(const QString& column, const QString& text);
    // date(column) >= day, date(column) <= day: a one-day range takes every time of that day.
    Where& fromDay(const QString& column, const QDate& day);
    Where& toDay(const QString& column, const QDate& day);
    // column in (values); with a box that is filled but names no value, no row matches.
    Where& in(const QString& column, const QStringList& values);
    // A condition of the member's own, with its bound values.
    Where& add(const SqlFragment& f);

    const SqlFragment& fragment() const { return m_where; }

private:
    Where& compare(const QString& column, const QString& op, const QVariant& value);
    SqlFragment m_where;
};

}
