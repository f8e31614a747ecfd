/*
 * Opens the warehouse's base-data choosers: the category tree is created by its registered class
 * name, the two number choosers go through core::pick().
 */
#include "warehouse/Choosers.h"
#include "core/WindowRegistry.h"
#include "families/chooser/Pick.h"
#include "families/chooser/TreeChooser.h"
#include <memory>

namespace warehouse::choosers {

std::optional<core::Picked> goodsCategory(QWidget* parent)
{
    std::unique_ptr<QWidget> w(core::createWindow("TfrmbaseMatsLbQ", parent));
    auto* c = qobject_cast<TTreeChooser*>(w.get());
    // A window that is missing or of another type is answered like a cancelled pick.
    if (!c) return std::nullopt;
    c->TreeDepth = 3;
    return pickers::run(*c);
}

std::optional<core::Picked> productionNumber(QWidget* parent)
{
    return core::pick(core::ProductionNumberPick{}, parent);
}

std::optional<core::Picked> itemNumber(QWidget* parent)
{
    return core::pick(core::ItemNumberPick{.inUseOnly = true}, parent);
}

}
