#include "families/frame/FrameRights.h"
#include "core/Session.h"
#include "core/powerCK.h"
#include "core/RightsOpener.h"
#include "db/schema/MenuTable.h"
#include <QAbstractButton>
#include <algorithm>
#include <QAction>
#include <QEvent>
#include <QWidget>

namespace {
const char* const kInherited = "qrRightsId";

bool hasMenuEntry(const QString& cls)
{
    const auto& entries = menu::menuEntries();
    return std::any_of(entries.cbegin(), entries.cend(),
                       [&](const menu::MenuEntry& e) { return cls == QString::fromUtf8(e.className); });
}
const char* const kEntry = "qrMenuEntry";
const char* const kPosition = "qrRightPosition";
const char* const kAlso = "qrRightAlso";
}

const QList<RightsBinding>& frameRightsBindings()
{
    static const QList<RightsBinding> b = {
        {"SpeedButtonAdd", 1},    {"SpeedButtonEdit", 2},  {"SpeedButtonDelete", 3}, {"SpeedButtonCheck", 4},
        {"SpeedButtonAudit", 4},  {"SpeedButtonUnCheck", 5}, {"SpeedButtonUnAudit", 5}, {"SpeedButtonprint", 6},
        {"SpeedButtonPrint", 6},  {"SpeedButtonExcel", 6}, {"SpeedButtonTally", 11}};
    return b;
}

WindowRights::WindowRights(QWidget* window) : QObject(window), m_window(window) {}

void WindowRights::setRightsId(const QString& id)
{
    m_id = id.trimmed();
    if (m_applied) apply();
}

QString WindowRights::rightsId() const
{
    if (!m_id.isEmpty()) return m_id;
    const QString cls = QString::fromLatin1(m_window->metaObject()->className());
    const QString own = WindowRightsId(cls);
    // Only a class without a menu entry of its own borrows its opener's key: the one it was
    // given when opened, else the one of the class registered as its opener.
    if (hasMenuEntry(cls)) return own;
    const QString inherited = m_window->property(kInherited).toString();
    if (!inherited.isEmpty()) return inherited;
    QString c = cls;
    for (int depth = 0; depth < 8; ++depth) {
        const QString opener = core::rightsOpener(c);
        if (opener.isEmpty()) break;
        if (hasMenuEntry(opener)) return WindowRightsId(opener);
        c = opener;
    }
    return own;
}

void WindowRights::bind(QObject* control, int position)
{
    if (!control) return;
    m_bound << Bound{control, position};
    if (m_applied) guard(control, position);
}

void WindowRights::alsoBy(QObject* control, int position)
{
    if (!control) return;
    control->setProperty(kAlso, position);
    if (m_applied && control->property(kPosition).isValid()) enforce(control);
}

bool WindowRights::granted(int position) const
{
    return position >= 1 && position <= m_rights.size() && m_rights[position - 1] == '1';
}

void WindowRights::apply()
{
    const QString emp = core::session().CurrUser.Emp_Code;
    const QString entry = openingEntry(m_window);
    m_rights = entry.isEmpty() ? GetPowerStr(emp, rightsId()) : EntryPowerStr(emp, entry);
    m_applied = true;
    // Names compare without regard to case: a member may spell its button as the system does
    // ("speedbuttonAdd").
    for (QAbstractButton* w : m_window->findChildren<QAbstractButton*>())
        for (const RightsBinding& b : frameRightsBindings())
            if (w->objectName().compare(QLatin1String(b.objectName), Qt::CaseInsensitive) == 0) {
                guard(w, b.position);
                break;
            }
    for (const Bound& b : m_bound)
        if (b.control) guard(b.control, b.position);
}

bool WindowRights::denied(QObject* control) const
{
    const int position = control->property(kPosition).toInt();
    const int also = control->property(kAlso).toInt();
    return position > 0 && !granted(position) && !(also > 0 && granted(also));
}

namespace {
const char* const kHeld = "qrRightHeld";      // disabled here for a right not granted
const char* const kWanted = "qrRightWanted";  // what the window's state asks for meanwhile

// The control's own switch, not its parent's.
bool switchedOn(QObject* c)
{
    if (auto* w = qobject_cast<QWidget*>(c)) return !w->testAttribute(Qt::WA_ForceDisabled);
    return static_cast<QAction*>(c)->isEnabled();
}
}

void WindowRights::switchTo(QObject* c, bool on)
{
    m_busy = true;
    c->setProperty("enabled", on);
    m_busy = false;
}

void WindowRights::enforce(QObject* c)
{
    if (denied(c)) {
        if (!c->property(kHeld).toBool()) {
            c->setProperty(kWanted, switchedOn(c));
            c->setProperty(kHeld, true);
        }
        if (switchedOn(c)) switchTo(c, false);
    } else if (c->property(kHeld).toBool()) {
        // Granted now: the control takes what the window's state asked for.
        c->setProperty(kHeld, false);
        switchTo(c, c->property(kWanted).toBool());
    }
}

void WindowRights::stateChanged(QObject* c, bool exact)
{
    if (m_busy || !c->property(kHeld).toBool()) return;
    // Whatever a state change enables, a right not granted keeps its control disabled. An
    // action reports any change, so only its switching on tells what the state wants.
    if (switchedOn(c)) {
        c->setProperty(kWanted, true);
        switchTo(c, false);
    } else if (exact) {
        c->setProperty(kWanted, false);
    }
}

void WindowRights::guard(QObject* control, int position)
{
    const bool fresh = !control->property(kPosition).isValid();
    control->setProperty(kPosition, position);
    if (fresh) {
        if (auto* a = qobject_cast<QAction*>(control))
            connect(a, &QAction::changed, this, [this, a] { stateChanged(a, false); });
        else
            control->installEventFilter(this);
    }
    enforce(control);
}

bool WindowRights::eventFilter(QObject* o, QEvent* e)
{
    // Read at every showing: by then the member's class and its own buttons are known.
    if (o == m_window) {
        if (e->type() == QEvent::Show && !e->spontaneous()) apply();
        return QObject::eventFilter(o, e);
    }
    if (e->type() == QEvent::EnabledChange) stateChanged(o, true);
    return QObject::eventFilter(o, e);
}

WindowRights* windowRights(QWidget* form)
{
    if (auto* r = form->findChild<WindowRights*>(QString(), Qt::FindDirectChildrenOnly)) return r;
    auto* r = new WindowRights(form);
    form->installEventFilter(r);
    return r;
}

void inheritRights(QWidget* opened, const QString& rightsId)
{
    if (!opened || rightsId.trimmed().isEmpty()) return;
    opened->setProperty(kInherited, rightsId.trimmed());
    if (auto* r = opened->findChild<WindowRights*>(QString(), Qt::FindDirectChildrenOnly)) r->apply();
}

void openedFromEntry(QWidget* window, const QString& sn)
{
    if (!window || sn.trimmed().isEmpty()) return;
    window->setProperty(kEntry, sn.trimmed());
    if (auto* r = window->findChild<WindowRights*>(QString(), Qt::FindDirectChildrenOnly); r && r->applied()) r->apply();
}

QString openingEntry(const QWidget* window)
{
    return window ? window->property(kEntry).toString() : QString();
}
