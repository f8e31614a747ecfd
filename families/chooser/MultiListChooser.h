#pragma once
#include "families/chooser/CategoryListChooser.h"
#include <QList>
#include <QMap>

class LineGrid;

// A category list chooser with a pick list on the right (pickColumns of the descriptor, fields
// of the list): a double-click on a list row adds it to the pick list, or shows alreadyPicked
// when its pickKey stands there already; Enter adds the current row without that message and
// confirms; a double-click on a pick row takes it out. The confirm button only confirms.
// When Picked is set the caller reads picks(); the pick list never holds two rows of one key.
class TMultiListChooser : public TCategoryListChooser {
    Q_OBJECT
public:
    TMultiListChooser(ListChooserDesc desc, QWidget* parent);
    LineGrid* StringGrid2;

    // The picked rows in order, field -> text of each pick column; empty rows left out.
    QList<QMap<QString, QString>> picks() const;
    // Adds the current list row; false when the list has none or its key is picked already
    // (quiet: without the message).
    bool addCurrent(bool quiet);
    // Takes a pick row out; the only row is emptied instead.
    void removePick(int line);

protected:
    void listDoubleClicked() override { addCurrent(false); }
    // A current row: picked (once) and confirmed; none: closed as it stands.
    void listEnter() override;
    void confirm() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool isPicked(const QString& key) const;
};
