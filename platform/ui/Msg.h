#pragma once
#include <QString>
#include <functional>

class QDialog;
class QWidget;

// Every message box, question, input box, file dialog and modal chooser of the system goes
// through here, so that tests can answer them without a modal loop.
class QFileDialog;

namespace ui {

enum class Icon { None, Info, Warning, Error, Question };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

struct Shown {
    QString caption;
    QString text;
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
};

class Answerer {
public:
    virtual ~Answerer() = default;
    virtual Answer message(const Shown& shown) = 0;
    // false: cancelled
    virtual bool input(const QString& caption, const QString& prompt, QString& value, bool masked) = 0;
    // empty: cancelled
    virtual QString fileName(bool save, const QString& caption, const QString& dir, const QString& filter) = 0;
    // Drives a modal dialog; returns its result code.
    virtual int dialog(QDialog* dialog) = 0;
    virtual void endProgram(int code) = 0;
};

// nullptr restores the real dialogs.
void setAnswerer(Answerer* answerer);
Answerer* answerer();

Answer message(const QString& text, const QString& caption, Icon icon, Buttons buttons = Buttons::Ok);
void info(const QString& text, const QString& caption = QStringLiteral("提示"));
void warn(const QString& text, const QString& caption = QStringLiteral("提示"));
void error(const QString& text, const QString& caption = QStringLiteral("错误"));
// Yes/No; true on Yes.
bool ask(const QString& text, const QString& caption = QStringLiteral("提示"));

// File dialogs never start in the program folder (the last folder used, else the documents
// folder) and decide icons and types by name only: reading the database file to show it would drop
// the program's locks on it.
QString openFileName(const QString& caption, const QString& dir, const QString& filter);
QString saveFileName(const QString& caption, const QString& dir, const QString& filter);
// The dialog both use; `place` is a folder or a proposed file.
QFileDialog* fileDialog(bool save, const QString& caption, const QString& place, const QString& filter);

// Shows a dialog modally (choosers, settings) and returns its result code.
int execDialog(QDialog* dialog);

// Ends the program (failed logins, a broken start-up).
void endProgram(int code = 1);

// Loads Qt's own zh_CN translations for the standard dialogs.
void installChineseTranslations();

}
