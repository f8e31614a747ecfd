#include "core/WindowRegistry.h"
#include "core/RightsOpener.h"
#include "core/Session.h"
#include "core/powerCK.h"
#include "core/WindowHost.h"
#include <QHash>

namespace core {
namespace {
struct Entry {
    WindowKind kind;
    WindowFactory factory;
};
QHash<QString, Entry>& registry()
{
    static QHash<QString, Entry> r;
    return r;
}
}

bool registerWindow(const QString& className, WindowKind kind, WindowFactory factory)
{
    registry().insert(className, {kind, std::move(factory)});
    return true;
}

bool isRegistered(const QString& className) { return registry().contains(className); }

WindowKind windowKind(const QString& className) { return registry().value(className).kind; }

QWidget* createWindow(const QString& className, QWidget* parent)
{
    auto it = registry().constFind(className);
    if (it == registry().constEnd()) return nullptr;
    // Whatever opens it (menu, hot key, another window): a menu window not granted opens nothing.
    if (!WindowGranted(session().CurrUser.Emp_Code, className)) return nullptr;
    QWidget* w = it->factory(parent);
    if (w && w->objectName().isEmpty()) w->setObjectName(className.mid(1));
    return w;
}

QStringList registeredWindows()
{
    // In one order from run to run: a walk over every window replays from its seed.
    QStringList names = registry().keys();
    names.sort();
    return names;
}

namespace {
QHash<QString, QString>& openers()
{
    static QHash<QString, QString> o;
    return o;
}
}

bool registerRightsOpener(const QString& className, const QString& openerClass)
{
    openers().insert(className, openerClass);
    return true;
}

QString rightsOpener(const QString& className) { return openers().value(className); }

QWidget* openAtNumber(const QString& className, const QString& lsh)
{
    WindowHost* h = host();
    if (!h) return nullptr;
    h->setRedraw(false);
    QWidget* w = h->showMdiForm(className);
    // A window made just now may start in its add state: it still shows the number.
    const bool created = !h->childFound();
    if (auto* doc = dynamic_cast<NumberedWindow*>(w); doc && (created || !doc->editing())) doc->showNumber(lsh.trimmed());
    h->setRedraw(true);
    h->refreshBorder();
    return w;
}

}
