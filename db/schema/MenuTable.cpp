/*
 * Finds the table entry for a caption in two passes: the group caption is matched without regard
 * to letter case, then the first fitting caption inside that group wins; no match gives nullptr.
 */
#include "db/schema/MenuTable.h"

namespace menu {

const MenuEntry* resolveMenu(const QString& caption, const QString& groupCaption)
{
    QString group;
    for (const QString& g : menuGroups()) {
        if (g.compare(groupCaption, Qt::CaseInsensitive) == 0) {
            group = g;
            break;
        }
    }
    if (group.isEmpty()) return nullptr;
    for (const MenuEntry& e : menuEntries()) {
        if (group != QString::fromUtf8(e.group)) continue;
        const Qt::CaseSensitivity cs = e.exact ? Qt::CaseSensitive : Qt::CaseInsensitive;
        if (caption.compare(QString::fromUtf8(e.caption), cs) == 0) return &e;
    }
    return nullptr;
}

}
