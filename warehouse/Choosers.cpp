#include "warehouse/Choosers.h"
#include "core/WindowRegistry.h"
#include "families/chooser/ListChooser.h"
#include "families/chooser/Pick.h"
#include "families/chooser/TreeChooser.h"
#include <memory>

namespace warehouse::choosers {

std::optional<core::Picked> goodsCategory(QWidget* parent)
{
    std::unique_ptr<QWidget> w(core::createWindow("TfrmbaseMatsLbQ", parent));
    auto* c = qobject_cast<TTreeChooser*>(w.get());
    if (!c) return std::nullopt;
    c->TreeDepth = 3;
    return pickers::run(*c);
}

std::optional<core::Picked> productionNumber(QWidget* parent)
{
    std::unique_ptr<QWidget> w(core::createWindow("TfrmBSghQ", parent));
    auto* c = qobject_cast<TListChooser*>(w.get());
    if (!c) return std::nullopt;
    std::optional<core::Picked> p = pickers::run(*c);
    // The chosen row's item number, read while the dialog lives.
    if (p) p->name = c->value("hh").toString().trimmed();
    return p;
}

std::optional<core::Picked> itemNumber(QWidget* parent)
{
    std::unique_ptr<QWidget> w(core::createWindow("TfrmBHHQ", parent));
    auto* c = qobject_cast<TListChooser*>(w.get());
    if (!c) return std::nullopt;
    c->setProperty("InUseOnly", true);
    return pickers::run(*c);
}

}
