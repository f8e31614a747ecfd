#include "platform/ui/Msg.h"
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <cstdlib>

namespace ui {
namespace {
Answerer* g_answerer = nullptr;

QWidget* parentWindow()
{
    QWidget* w = QApplication::activeModalWidget();
    if (!w) w = QApplication::activeWindow();
    return w;
}

// Room for the caption in a title bar's larger font, the window icon and the title bar's buttons.
int captionWidth(const QWidget& box, const QString& caption)
{
    return box.fontMetrics().horizontalAdvance(caption) * 3 / 2 + 140;
}
}

void setAnswerer(Answerer* a) { g_answerer = a; }
Answerer* answerer() { return g_answerer; }

Answer message(const QString& text, const QString& caption, Icon icon, Buttons buttons)
{
    if (g_answerer) return g_answerer->message({caption, text, icon, buttons});
    QMessageBox box(parentWindow());
    box.setWindowTitle(caption);
    box.setText(text);
    switch (icon) {
    case Icon::Info: box.setIcon(QMessageBox::Information); break;
    case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case Icon::Error: box.setIcon(QMessageBox::Critical); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    case Icon::None: break;
    }
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
    switch (buttons) {
    case Buttons::Ok:
        ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        box.setEscapeButton(ok);
        break;
    case Buttons::OkCancel:
        ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        box.setEscapeButton(cancel);
        break;
    case Buttons::YesNo:
    case Buttons::YesNoCancel:
        yes = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("不(&N)"), QMessageBox::NoRole);
        if (buttons == Buttons::YesNoCancel) cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        box.setEscapeButton(cancel ? cancel : no);
        break;
    }
    box.setDefaultButton(ok ? ok : yes);
    // A short text makes a narrow box, whose title bar would elide the caption to "…".
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(captionWidth(box, caption), 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    box.exec();
    QAbstractButton* c = box.clickedButton();
    if (c == ok) return Answer::Ok;
    if (c == yes) return Answer::Yes;
    if (c == no) return Answer::No;
    return Answer::Cancel;
}

void info(const QString& text, const QString& caption) { message(text, caption, Icon::Info); }
void warn(const QString& text, const QString& caption) { message(text, caption, Icon::Warning); }
void error(const QString& text, const QString& caption) { message(text, caption, Icon::Error); }
bool ask(const QString& text, const QString& caption)
{
    return message(text, caption, Icon::Question, Buttons::YesNo) == Answer::Yes;
}

QString openFileName(const QString& caption, const QString& dir, const QString& filter)
{
    if (g_answerer) return g_answerer->fileName(false, caption, dir, filter);
    return QFileDialog::getOpenFileName(parentWindow(), caption, dir, filter);
}

QString saveFileName(const QString& caption, const QString& dir, const QString& filter)
{
    if (g_answerer) return g_answerer->fileName(true, caption, dir, filter);
    return QFileDialog::getSaveFileName(parentWindow(), caption, dir, filter);
}

int execDialog(QDialog* dialog)
{
    if (g_answerer) return g_answerer->dialog(dialog);
    return dialog->exec();
}

void endProgram(int code)
{
    if (g_answerer) {
        g_answerer->endProgram(code);
        return;
    }
    std::exit(code);
}

void installChineseTranslations()
{
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* name : {"qtbase_zh_CN", "qt_zh_CN"}) {
        auto* t = new QTranslator(qApp);
        if (t->load(QString::fromLatin1(name), dir)) QCoreApplication::installTranslator(t);
        else delete t;
    }
}

}
