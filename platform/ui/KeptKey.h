#pragma once
#include <QObject>

class QEvent;
class QKeyEvent;

namespace ui {

// The press of a key whose shortcut pass ended an entry that was refused does nothing else. It is
// eaten once wherever it arrives (the refusal may have moved the focus to a widget no rule
// watches: the grid under a closed editor, the barcode field) and forgotten once that key's
// events are over, so no mark is left to eat a later press.
class KeptKey : public QObject {
public:
    using QObject::QObject;
    // The ShortcutOverride of a key that ended a refused entry: accepted, its press kept back.
    void keep(QKeyEvent* override);
    // True when ev is the press kept back: it is eaten, and nothing is kept any more.
    bool eats(const QEvent* ev);

private:
    static constexpr int NoKey = -1;
    int m_key = NoKey;
    int m_mark = 0;   // which keep a pending forget belongs to
};

}
