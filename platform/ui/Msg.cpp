#include "platform/ui/Msg.h"
#include "platform/ui/BusyPanel.h"
#include "platform/ui/EventOrder.h"
#include "platform/db/Paths.h"
#include <QAbstractFileIconProvider>
#include "platform/ui/LockWait.h"
#include "platform/db/LockWait.h"
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QGridLayout>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <algorithm>
#include <memory>
#include <optional>
#include <cstdlib>

namespace ui {
namespace {
Answerer* g_answerer = nullptr;
// A desk that waits for another desk's lock shows it (see LockWait.h).
[[maybe_unused]] const bool g_lockWaitShown = (db::setLockWaitHook(showLockWait), true);

QWidget* parentWindow()
{
    QWidget* w = QApplication::activeModalWidget();
    if (!w) w = QApplication::activeWindow();
    return w;
}

// Keys typed ahead reach a box before its words can have been read: none of them answers it,
// and the box says which were not taken. A box shown while the clerk was typing into its window
// (the key that brought it up counts) takes a key as typed ahead until ReadMs pass without one,
// counted from the box's appearing at the earliest.
constexpr int ReadMs = 400;

qint64 nowMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer c;
        c.start();
        return c;
    }();
    return clock.elapsed();
}

// The last key pressed in the program, and the window it was typed into.
class TypingWatch : public QObject {
public:
    QPointer<QWidget> window;
    qint64 at = -ReadMs;

    bool eventFilter(QObject* o, QEvent* e) override
    {
        // A key a shortcut takes comes as its override only.
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride)
            if (auto* w = qobject_cast<QWidget*>(o)) {
                window = w->window();
                at = nowMs();
            }
        return false;
    }
};
TypingWatch* g_typing = nullptr;

void watchTyping()
{
    // Seen before any other filter: a key a box refuses, or a desk key that asks, counts as typed
    // for the message it brings up.
    g_typing = new TypingWatch;
    filterEvents(EventPlace::Typing, g_typing);
}
Q_COREAPP_STARTUP_FUNCTION(watchTyping)

class TypedAhead : public QObject {
public:
    TypedAhead(QMessageBox& box, qint64 lastKey) : m_box(box), m_last(lastKey) { filterEvents(EventPlace::Message, this); }
    ~TypedAhead() override { stopFiltering(this); }

    bool eventFilter(QObject* o, QEvent* e) override
    {
        // The box may come up a while after the key that brought it (a question after a look-up).
        if (e->type() == QEvent::Show && o == &m_box) m_last = std::max(m_last, nowMs());
        const auto t = e->type();
        if (t != QEvent::KeyPress && t != QEvent::KeyRelease && t != QEvent::ShortcutOverride) return false;
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->window() != &m_box || nowMs() - m_last >= ReadMs) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        // A button's mnemonic would answer through its shortcut: the key comes as a key instead.
        if (t == QEvent::ShortcutOverride) {
            k->accept();
            return true;
        }
        const QString name = keyName(k);
        if (name.isEmpty()) return false;
        if (e->type() == QEvent::KeyPress) {
            m_last = nowMs();
            if (!k->isAutoRepeat()) m_refused += name;
            m_box.setInformativeText("随后键入的 " + m_refused.join(u' ') + " 未被接受，请看清提示后再按键。");
        }
        return true;
    }

private:
    static QString keyName(const QKeyEvent* k)
    {
        switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: return QStringLiteral("回车");
        case Qt::Key_Escape: return QStringLiteral("Esc");
        case Qt::Key_Space: return QStringLiteral("空格");
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return QStringLiteral("Tab");
        default: break;
        }
        const QString t = k->text();
        if (t.isEmpty() || t.at(0).unicode() < 32 || t.at(0).unicode() == 127) return {};
        return "\"" + t + "\"";
    }

    QMessageBox& m_box;
    qint64 m_last;
    QStringList m_refused;
};

// Room for the caption in a title bar's larger font, the window icon and the title bar's buttons.
int captionWidth(const QWidget& box, const QString& caption)
{
    return box.fontMetrics().horizontalAdvance(caption) * 3 / 2 + 140;
}
}

void setAnswerer(Answerer* a) { g_answerer = a; }
Answerer* answerer() { return g_answerer; }

Answer message(const QString& given, const QString& caption, Icon icon, Buttons buttons)
{
    // A box that says nothing leaves the user guessing: a failure that brought no words of its
    // own still says that something went wrong.
    QString text = given;
    if (text.trimmed().isEmpty()) {
        qWarning("a message box without text was asked for (caption \"%s\")", qPrintable(caption));
        text = QStringLiteral("操作没有成功，系统没有得到具体原因。请再试一次；仍然不行时请联系系统管理员。");
    }
    // Long work waits for the answer with its sign down, whoever answers.
    const BusyPaused answered;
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
    std::optional<TypedAhead> typedAhead;
    if (g_typing && g_typing->window && g_typing->window == box.parentWidget() && nowMs() - g_typing->at < ReadMs)
        typedAhead.emplace(box, g_typing->at);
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

namespace {
// Icons and types by name only. Guessing a type from a file's content opens the file, and when
// the process closes that descriptor the kernel drops every POSIX lock the process holds on it:
// SQLite's locks on the database and its -shm file go with it.
class NameOnlyIcons : public QAbstractFileIconProvider {
public:
    QIcon icon(IconType t) const override { return QAbstractFileIconProvider::icon(t); }
    QIcon icon(const QFileInfo& info) const override
    {
        return QAbstractFileIconProvider::icon(info.isDir() ? Folder : File);
    }
    QString type(const QFileInfo& info) const override
    {
        if (info.isDir()) return QStringLiteral("文件夹");
        const QMimeType m = QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
        return m.isDefault() ? info.suffix() : m.comment();
    }
};

QString g_lastFolder;

// The program folder holds the database and the working folder is wherever the program was
// started: neither is a place to put a file in.
bool usableFolder(const QString& dir)
{
    if (dir.isEmpty() || !QFileInfo(dir).isDir()) return false;
    const QString c = QDir(dir).canonicalPath();
    return c != QDir(paths::programDir()).canonicalPath() && c != QDir::current().canonicalPath();
}

// The last folder used, else the documents folder when there is one, else the home folder.
QString startingFolder()
{
    if (usableFolder(g_lastFolder)) return g_lastFolder;
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (usableFolder(docs)) return docs;
    return QDir::homePath();
}

// A folder the caller names is kept when usable; a bare file name is proposed in the starting
// folder, and so is a file whose folder is not usable.
QString startingPlace(const QString& dir)
{
    const QString folder = startingFolder();
    if (dir.isEmpty()) return folder;
    const QFileInfo fi(dir);
    if (fi.isDir()) return usableFolder(dir) ? dir : folder;
    if (!dir.contains(u'/') || !usableFolder(fi.absolutePath())) return QDir(folder).filePath(fi.fileName());
    return dir;
}

// What the operator picked: its folder is where the next dialog starts.
QString picked(const QString& file)
{
    if (!file.isEmpty()) g_lastFolder = QFileInfo(file).absolutePath();
    return file;
}

// A file to be written whose name holds a wildcard would be written with that character in its
// name: the refusal asks again.
bool wildcardName(const QString& file)
{
    const QString name = QFileInfo(file).fileName();
    return name.contains(u'*') || name.contains(u'?');
}

QString runFileDialog(bool save, const QString& caption, const QString& place, const QString& filter)
{
    std::unique_ptr<QFileDialog> d(fileDialog(save, caption, place, filter));
    if (d->exec() != QDialog::Accepted || d->selectedFiles().isEmpty()) return {};
    return d->selectedFiles().first();
}
}

QFileDialog* fileDialog(bool save, const QString& caption, const QString& place, const QString& filter)
{
    auto* d = new QFileDialog(parentWindow(), caption, QString(), filter);
    d->setObjectName(QStringLiteral("FileDialog"));
    // The desktop's own dialog would guess types its own way; ours decides by name.
    d->setOption(QFileDialog::DontUseNativeDialog);
    d->setOption(QFileDialog::DontUseCustomDirectoryIcons);
    static NameOnlyIcons icons;
    d->setIconProvider(&icons);
    d->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QFileInfo fi(place);
    if (fi.isDir()) {
        d->setDirectory(place);
    } else {
        d->setDirectory(fi.absolutePath());
        if (save && !fi.fileName().isEmpty()) d->selectFile(fi.fileName());
    }
    return d;
}

QString openFileName(const QString& caption, const QString& dir, const QString& filter)
{
    const QString place = startingPlace(dir);
    return picked(g_answerer ? g_answerer->fileName(false, caption, place, filter)
                             : runFileDialog(false, caption, place, filter));
}

QString saveFileName(const QString& caption, const QString& dir, const QString& filter)
{
    QString place = startingPlace(dir);
    for (;;) {
        const QString file = g_answerer ? g_answerer->fileName(true, caption, place, filter)
                                         : runFileDialog(true, caption, place, filter);
        if (file.isEmpty() || !wildcardName(file)) return picked(file);
        warn(QStringLiteral("文件名中不能有 * 或 ? ,请重新输入!"));
        // Back to the dialog, in the same folder with the name as typed.
        place = file;
    }
}

int execDialog(QDialog* dialog)
{
    const BusyPaused answered;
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
