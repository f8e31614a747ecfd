#pragma once
#include "hr/EmployeeGrids.h"
#include <QMap>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class ResultGrid;

// The read-only card of the employee query: the employee with the names of its codes, its
// photo, its attributes, the four record lists and the ten history pages. A history page is
// read when it becomes the current page (or is asked for), for the employee shown.
class EmployeeCard : public QWidget {
    Q_OBJECT
public:
    explicit EmployeeCard(QWidget* parent = nullptr);

    // Loads the employee of that key (an unknown key empties the card), then the current page.
    void ShowItem(const QString& ord);
    void ClearItem();
    // Reads the current history page for the employee shown, unless it holds that employee already.
    void LoadHistoryPage();
    // The history page of that number (0..9) read for the employee shown, whichever page is current.
    ResultGrid* loadHistory(int page);

    QString field(const QString& objectName) const;
    QLineEdit* edit(const QString& objectName) const;
    QTabWidget* PageControl2 = nullptr;
    QLabel* Image2 = nullptr;
    QPlainTextEdit* Edt_lljj = nullptr;
    hr::RecordGrids grids;
    QList<ResultGrid*> history;
    QString photoName() const;
    QString code() const;

private:
    void showPhoto(const QString& name);
    QMap<QString, QLineEdit*> m_edits;     // objectName -> field
    QStringList m_loadedFor;                // per history page: the employee code it holds
};
