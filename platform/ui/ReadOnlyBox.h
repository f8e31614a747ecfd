#pragma once
#include <QString>
#include <functional>

class QLineEdit;

// A box that takes no keys while it is read-only looks so (the window's colour behind its text),
// is still the box a click gives the keys to, and refuses aloud what is typed, pasted or erased
// there: never dropped, never put into the box that had the keys before the click.
namespace ui {

// The words said when the box has nothing to say of its own.
QString noKeysHere();
// Puts the box under the rule; why() gives the words (noKeysHere() when it is empty or gives
// nothing). The look follows every change of the box's read-only state.
void readOnlyBox(QLineEdit* box, std::function<QString()> why = {});
// A box the clerk never types in (a name that follows its code, a department that follows its
// employee): read-only for good, passed by Tab, reached by a click, and under the rule.
void neverTypedBox(QLineEdit* box, const QString& why = {});
// A box its chooser (a double-click) or its window fills: read-only for good and under the rule,
// save that Backspace empties it while mayEmpty() says so (always when not given).
void chosenOnlyBox(QLineEdit* box, std::function<QString()> why, std::function<bool()> mayEmpty = {});
// Whether the box shows that it takes no keys.
bool looksReadOnly(const QLineEdit* box);

}
