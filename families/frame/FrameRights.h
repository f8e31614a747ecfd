#pragma once
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

// The button rights of one window (GetPowerStr for the operator and the window's rights key),
// applied to its controls: a tool button, key or pop-up entry whose right is not granted stays
// disabled whatever the window's states enable later. "Admin" keeps everything.
class WindowRights : public QObject {
    Q_OBJECT
public:
    explicit WindowRights(QWidget* window);

    // The rights key; empty: the one of the menu entries that open the window's class.
    void setRightsId(const QString& id);
    QString rightsId() const;

    // A control (QAbstractButton or QAction) that needs the right at position 1..15.
    void bind(QObject* control, int position);
    // The control is allowed as well when the right at position is granted (a button whose
    // drop-down holds a command of another right).
    void alsoBy(QObject* control, int position);
    // Reads the rights again and applies them to the bound controls and to the frame's tool
    // buttons found by name.
    void apply();
    bool applied() const { return m_applied; }
    // Whether the right at position 1..15 is granted (after apply).
    bool granted(int position) const;

    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void guard(QObject* control, int position);
    bool denied(QObject* control) const;
    void enforce(QObject* control);
    void stateChanged(QObject* control, bool exact);
    void switchTo(QObject* control, bool on);

    QWidget* m_window;
    QString m_id;
    QString m_rights;
    bool m_applied = false;
    bool m_busy = false;
    struct Bound {
        QPointer<QObject> control;
        int position;
    };
    QList<Bound> m_bound;
};

// The tool buttons of the shared frames and the right each needs (positions of GetPowerStr):
// add 1, edit 2, delete 3, audit 4, un-audit 5, print and export 6, tally 11.
struct RightsBinding {
    const char* objectName;
    int position;
};
const QList<RightsBinding>& frameRightsBindings();

// The rights of a window with the shared title frame, made on first asking: they are applied
// every time the window is shown.
WindowRights* windowRights(QWidget* form);

// A window opened from another (a category maintenance, a template) works under the rights
// key of the window it was opened from when it has no menu entry of its own.
void inheritRights(QWidget* opened, const QString& rightsId);

// The menu entry (Modules.SN) the window was opened from, or raised by: from now on it works
// with the rights given for that entry, whatever other entries open the same window or share
// its key. A window that was opened otherwise works with those of its rights key.
void openedFromEntry(QWidget* window, const QString& sn);
// The entry set by openedFromEntry, empty when none.
QString openingEntry(const QWidget* window);
