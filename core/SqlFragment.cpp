#include "core/SqlFragment.h"
#include <QRegularExpression>
#include <atomic>
#include <stdexcept>

SqlFragment& SqlFragment::operator&=(const SqlFragment& other)
{
    if (other.isEmpty()) return *this;
    for (auto it = other.params.cbegin(); it != other.params.cend(); ++it) {
        auto mine = params.constFind(it.key());
        if (mine != params.cend() && mine.value() != it.value())
            throw std::logic_error("SqlFragment: placeholder :" + it.key().toStdString() + " bound twice");
        params.insert(it.key(), it.value());
    }
    sql = isEmpty() ? other.sql : "(" + sql + ") and (" + other.sql + ")";
    return *this;
}

QString SqlFragment::andClause() const { return isEmpty() ? QString() : " and (" + sql + ") "; }

QString SqlFragment::condition() const { return isEmpty() ? QStringLiteral("1=1") : sql; }

SqlFragment SqlFragment::inList(const QString& column, const QStringList& values)
{
    sqlident::checked(column);
    if (values.isEmpty()) return {"1=0"};
    SqlFragment f;
    QStringList names;
    const QString stem = unique("in");
    for (int i = 0; i < values.size(); ++i) {
        const QString n = stem + "_" + QString::number(i);
        names << ":" + n;
        f.params.insert(n, values[i]);
    }
    f.sql = column + " in (" + names.join(',') + ")";
    return f;
}

QString SqlFragment::unique(const QString& stem)
{
    static std::atomic<unsigned> next{0};
    return "qf" + QString::number(++next) + "_" + stem;
}

namespace sqlident {
bool isName(const QString& name)
{
    static const QRegularExpression re("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$");
    return re.match(name).hasMatch();
}

const QString& checked(const QString& name)
{
    if (!isName(name)) throw std::invalid_argument("not an SQL name: " + name.toStdString());
    return name;
}
}
