#include "families/query/QueryCriteria.h"
#include "platform/db/Like.h"

namespace query {

Where& Where::compare(const QString& column, const QString& op, const QVariant& value)
{
    const QString name = SqlFragment::unique("q");
    m_where &= SqlFragment(column + " " + op + " :" + name, {{name, value}});
    return *this;
}

Where& Where::equal(const QString& column, const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? *this : compare(column, "=", t);
}

Where& Where::contains(const QString& column, const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return *this;
    // The typed % and _ are characters to find, not wildcards.
    const QString name = SqlFragment::unique("q");
    m_where &= SqlFragment(column + " like :" + name + db::likeEscape(), {{name, "%" + db::likeLiteral(t) + "%"}});
    return *this;
}

Where& Where::fromDay(const QString& column, const QDate& day)
{
    return day.isValid() ? compare("date(" + column + ")", ">=", day.toString("yyyy-MM-dd")) : *this;
}

Where& Where::toDay(const QString& column, const QDate& day)
{
    return day.isValid() ? compare("date(" + column + ")", "<=", day.toString("yyyy-MM-dd")) : *this;
}

Where& Where::in(const QString& column, const QStringList& values)
{
    m_where &= SqlFragment::inList(column, values);
    return *this;
}

Where& Where::add(const SqlFragment& f)
{
    m_where &= f;
    return *this;
}

}
