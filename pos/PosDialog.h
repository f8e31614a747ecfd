#pragma once
#include <QDialog>
#include <QHash>

class QAbstractButton;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// The small modal dialogs of the cash desk: created for one use, shown through ui::execDialog,
// read and freed. The dialog sees every key first: a bound key focuses its button and clicks it.
class TPosDialog : public QDialog {
    Q_OBJECT
public:
    explicit TPosDialog(const QString& objectName, const QString& caption, QWidget* parent = nullptr);

    // True only when the dialog was confirmed.
    bool Picked = false;

protected:
    // A key that focuses and clicks the button, whichever widget has the focus.
    void bindKey(int key, QAbstractButton* button);
    // Enter in the edit focuses and clicks the button.
    void bindEnter(QLineEdit* edit, QAbstractButton* button);
    // A labelled edit in the grid at row, column pair col (label in 2·col, edit in 2·col+1).
    QLineEdit* addEdit(QGridLayout* grid, int row, int col, const QString& label, const char* objectName,
                       bool readOnly = false, QLabel** labelOut = nullptr);
    QPushButton* addButton(const char* objectName, const QString& text);
    // The row of buttons, right-aligned, under the content.
    void finishButtons(QLayout* content);

    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    // The close box and Esc reject; a dialog that offers no cancel overrides it.
    void reject() override;

private:
    void previewChildren();
    QHash<int, QAbstractButton*> m_keys;
    QHash<QObject*, QAbstractButton*> m_enter;
    QList<QPushButton*> m_buttons;
};
