#pragma once
#include "platform/db/Db.h"
#include <QDialog>

class QGridLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class ResultGrid;

// The chooser protocol: the caller creates the dialog, sets its public fields, shows it through
// ui::execDialog and, when Picked is not zero, reads the hidden Edit1 (and, while the dialog
// lives, any column of the chosen row through value()); then frees it.
class TChooserDialog : public QDialog {
    Q_OBJECT
public:
    explicit TChooserDialog(const QString& caption, QWidget* parent = nullptr);
    quint8 Picked = 0;
    QLineEdit* Edit1 = nullptr;

protected:
    // "确定" and "取消" below the content.
    void addButtons(const QString& okName, const QString& okText, const QString& cancelName, const QString& cancelText);
    virtual void confirm() = 0;
    QVBoxLayout* m_layout = nullptr;
    QGridLayout* m_filters = nullptr;
    QLineEdit* addFilter(int row, int col, const QString& label, const QString& objectName);
};

// A chooser over a list that narrows as the user types into its filters.
class TListChooser : public TChooserDialog {
    Q_OBJECT
public:
    TListChooser(const QString& caption, const QString& gridName, QWidget* parent = nullptr);
    ResultGrid* grid() const { return m_grid; }
    // A column of the current row.
    QVariant value(const QString& field) const;

protected:
    // The list for the filters as they are typed; an empty statement leaves the list empty.
    virtual db::Stmt listStatement() const = 0;
    // The list the dialog opens with (the filtered list unless a member differs).
    virtual db::Stmt firstStatement() const { return listStatement(); }
    // The column that Edit1 returns.
    virtual QString resultField() const = 0;
    void runList(const db::Stmt& s);
    // After every run of the list.
    virtual void listChanged() {}
    void refilter();
    void runSafely(const db::Stmt& s);
    void confirm() override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    // Typing into the edit runs the list again.
    void watch(QLineEdit* filter);
    // "%text%" for a like-condition on a bound value.
    static QString contains(const QLineEdit* filter);

    ResultGrid* m_grid = nullptr;
    bool m_shown = false;
};
