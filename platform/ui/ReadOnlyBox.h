#pragma once
#include <QString>
#include <functional>

class QEvent;
class QObject;
class QLineEdit;
class QWidget;

// A box that takes no keys while it is read-only looks so (the window's colour behind its text),
// is still the box a click gives the keys to, and refuses aloud what is typed, pasted or erased
// there (by the mouse's paste or a drop as well): never dropped, never put into the box that had
// the keys before the click. A scan (keys at a scanner's pace, Enter last) is refused once, as a
// whole.
//
// Every box is under this rule from the moment anything makes it read-only (a line, date,
// number or text box, in any window or dialog), once the program watches for it; no window has
// to ask. The calls below give a box words of its own, or make it read-only for good.
namespace ui {

// From now on, every box made read-only is under the rule (the program's start-up calls it). The
// rule sees each event before any window does, so that none of a window's own keys speaks for a
// box taking none (the Enter of a scan already refused there among them).
void watchReadOnlyBoxes();

// The words said when the box has nothing to say of its own.
QString noKeysHere();
// Gives the box its own words: why() (noKeysHere() when it is empty or gives nothing). The look
// follows every change of the box's read-only state.
void readOnlyBox(QLineEdit* box, std::function<QString()> why = {});
// readOnlyBox() for a box a scanner types into: a scan refused there is refused once, whole.
void scanBox(QLineEdit* box, std::function<QString()> why = {});
// A box the clerk never types in (a name that follows its code, a department that follows its
// employee): read-only for good, passed by Tab, reached by a click, and under the rule.
void neverTypedBox(QLineEdit* box, const QString& why = {});
// A box its chooser (a double-click) or its window fills: read-only for good and under the rule,
// save that Backspace empties it while mayEmpty() says so (always when not given).
void chosenOnlyBox(QLineEdit* box, std::function<QString()> why, std::function<bool()> mayEmpty = {});
// The mouse's roads into a box are keys: the release of the middle button, which pastes the
// selection where the platform keeps one, is a paste; a drag carrying text over a box and its
// drop are a paste of that text. Each is taken, or refused aloud, where Ctrl+V would be.
bool pastesByMouse(const QEvent* e);
bool dropsText(const QEvent* e);
// A drag of text over an input that refuses it (dropsText): let over, so that its drop comes
// there to be refused; the drop ignored, so that nothing leaves where it was dragged from, and
// say run once the drag is over. True: the event is taken.
bool refuseDrop(QEvent* e, QObject* context, std::function<void()> say);

// Whether the box shows that it takes no keys.
bool looksReadOnly(const QWidget* box);

}
