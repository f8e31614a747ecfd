#pragma once
#include <QChar>
#include <QList>
#include <QString>
#include <functional>
#include <stdexcept>
#include "platform/db/Db.h"

class QLineEdit;
class QWidget;
class ResultGrid;

// Keyboard rules shared by every edit box and grid editor. Kinds: 0 code, 1 free text
// (capitals in EditKeyCheck), 2 integer, 3..6 numbers with 1..4 decimals, 7 numbers with
// no decimal limit (EditKeyCheck) or 5 decimals (KeyPressFilter); 20..27 the same for a
// grid's in-place editor.
namespace ui {

// What a key filter sees: the control's trimmed text and its selection (0-based start, length).
struct KeyContext {
    QString text;
    int selStart = 0;
    int selLength = 0;
};

// The key to type (possibly changed, e.g. to a capital), or a null QChar when rejected.
QChar keyPressFilter(int kind, const KeyContext& ctx, QChar key);
QChar editKeyCheck(int kind, const KeyContext& ctx, QChar key);

// The negative-entry switch (FhlxLevel "1" for a non-Admin operator): while it holds, every
// box and grid cell that guards it swallows a typed or pasted "-". The rule is asked at each
// key, so a change of operator or level counts at once; the program installs one that reads
// the session, setMinusRestricted fixes it to a constant.
void setMinusRule(std::function<bool()> rule);
void setMinusRestricted(bool restricted);
bool minusRestricted();

// Filters the keys typed into an edit box through editKeyCheck (or keyPressFilter when
// useEditKeyCheck is false), full-width characters read as what they stand for (TypedText.h).
// A number box refuses aloud a key it cannot take (a minus where none belongs, a second
// separator, a letter); only a digit beyond its places goes unsaid. Text that arrives at once (a
// paste, an input method's commit) is taken whole or refused aloud; the box takes no drops.
// guardMinus: also apply the negative-entry switch.
void installKeyFilter(QLineEdit* edit, int kind, bool useEditKeyCheck = true, bool guardMinus = false);

// How a box's filter treats what the kind leaves open.
struct KeyRules {
    bool editCheck = true;     // editKeyCheck, else keyPressFilter
    bool guardMinus = false;   // the negative-entry switch
    bool noMinus = false;      // a "-" is never taken (a discount, a price, a limit)
    bool refusesScan = false;  // a count, price, amount or tender: a scan is refused (ScanRule.h)
};
void installKeyFilter(QLineEdit* edit, int kind, const KeyRules& rules);

// A code box: letters (taken as capitals; none when letters is false), digits and the extra
// characters, at most maxLength of them; a paste beyond that is refused aloud, never cut.
void installCodeFilter(QLineEdit* edit, const QString& extraChars = QStringLiteral("-"), int maxLength = 15,
                       bool letters = true);

// The whole places a typed number may have: what numeric(18,4) keeps.
constexpr int NumberWholeDigits = 14;

// What a box's shared filter is, for the checks that walk every box of a window: its kind
// (-1 without one) and whether it refuses a minus.
int keyFilterKind(const QLineEdit* edit);
// Whether the number box's own reading takes text (its places, sign, range).
bool boxTakes(const QLineEdit* edit, const QString& text);
bool keyFilterRefusesMinus(const QLineEdit* edit);

// A box whose text was set for the user (a proposed code) selects it all when it takes the
// focus, by key or by mouse, so that typing replaces it; once typed into, it behaves as usual.
void selectOnFocus(QLineEdit* edit);

// Errors of the grid row routines and OpenSql; windows show what() in their message box.
class GridError : public std::runtime_error {
public:
    explicit GridError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }
private:
    QString m_message;
};

// "列过滤": lets the user tick the visible columns of a result grid. hide: positions holding a
// value other than -1 are left out of the list. True when confirmed.
bool GridColumnFilter(ResultGrid* grid, const QList<int>& hide = {});

// Re-opens the grid on the statement; throws GridError on an empty statement or a failure.
bool OpenSql(ResultGrid* grid, const QString& sql, const db::Params& params = {});

} // namespace ui
