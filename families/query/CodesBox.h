#pragma once
#include "core/Pickers.h"
#include <QLineEdit>
#include <QStringList>
#include <functional>
#include <optional>

namespace query {

// A read-only box of codes picked from a multi-chooser: a double-click picks, Backspace empties
// it (and its name box). The codes are kept as picked; the text, quoted and comma-joined, only
// shows them and is never read back.
class CodesBox : public QLineEdit {
    Q_OBJECT
public:
    using Pick = std::function<std::optional<core::Picked>(QWidget* parent)>;

    explicit CodesBox(const QString& name, Pick pick = {}, QWidget* parent = nullptr);

    void setPick(Pick pick) { m_pick = std::move(pick); }
    // The names of the codes are shown there, and it is emptied with the box.
    void setNameBox(QLineEdit* names) { m_names = names; }

    const QStringList& codes() const { return m_codes; }
    void setCodes(const QStringList& codes, const QStringList& names = {});
    // Runs the chooser; a cancelled pick or one without codes leaves the box as it was.
    void pickCodes();

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    Pick m_pick;
    QLineEdit* m_names = nullptr;
    QStringList m_codes;
};

// The codes held by the codes box of that name under w; none without such a box.
QStringList pickedCodes(const QWidget& w, const QString& name);

}
