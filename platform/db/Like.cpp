/*
 * Backslash-escapes typed text for LIKE and supplies the clause declaring that escape.
 */
#include "platform/db/Like.h"

namespace db {

QString likeLiteral(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_') out += u'\\';
        out += c;
    }
    return out;
}

QString likeEscape() { return QStringLiteral(" ESCAPE '\\'"); }

} // namespace db
