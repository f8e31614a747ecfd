#pragma once
#include <QObject>
#include <QStringList>

class QAction;
class QLineEdit;
class QTreeWidget;

// A look-up list dropped down under a code box: the rows the caller feeds (first cell the code),
// under column titles. A pick puts the code into the box as if typed, so the box's own look-up
// of the name follows. The drop-down button shows only while the box has the focus and may be
// typed into; Alt+Down, F4 or Down open the list, Enter or a click take a row, Esc closes it.
namespace ui {

class LookupDrop : public QObject {
    Q_OBJECT
public:
    LookupDrop(QLineEdit* edit, const QStringList& titles);

    // The rows as the caller reads them; the list shown next follows them.
    void setRows(const QList<QStringList>& rows);
    const QList<QStringList>& rows() const { return m_rows; }

    void open();
    void close();
    bool isOpen() const;
    QLineEdit* edit() const { return m_edit; }
    QTreeWidget* list() const { return m_list; }     // the popup while it is open
    QAction* button() const { return m_button; }

    // The drop attached to a box, or none.
    static LookupDrop* of(QLineEdit* edit);

signals:
    void picked(const QString& code);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void take(int row);
    void showButton();

    QLineEdit* m_edit;
    QStringList m_titles;
    QList<QStringList> m_rows;
    QAction* m_button;
    QTreeWidget* m_list = nullptr;
};

}
