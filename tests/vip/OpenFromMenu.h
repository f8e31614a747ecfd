#pragma once
#include "core/WindowRegistry.h"
#include "db/schema/MenuTable.h"
#include <QWidget>
#include <memory>

namespace qrtest {

// The window a menu caption of a group opens, as the main window would open it, shown at the
// size a maximised child has; null when the caption opens no window of that class.
template <class W>
std::unique_ptr<W> openFromMenu(const QString& caption, const QString& group)
{
    const menu::MenuEntry* e = menu::resolveMenu(caption, group);
    if (!e) return nullptr;
    auto* w = qobject_cast<W*>(core::createWindow(e->className));
    if (w) {
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1280, 640);
        w->show();
    }
    return std::unique_ptr<W>(w);
}

}
