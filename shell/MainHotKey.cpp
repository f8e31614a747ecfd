/*
 * Handles the main window's Alt keys: they show connection, operator and version details, start a
 * backup, open the program folder or restart the program. MainHotKey filters by IsMainHotKey and
 * then switches on the key. Backup and restart ask for a right first, through the caller's hook or
 * defaultRight. The keys that report on a password ask for the access code before they add that
 * line.
 */
#include "shell/MainHotKey.h"
#include "shell/FrmMainLogic.h"
#include "platform/ui/InputQuery.h"
#include "platform/ui/Msg.h"
#include "admin/Backup.h"
#include "core/UMyUtils.h"
#include <QCoreApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QProcess>
#include <QUrl>
#include <algorithm>

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString Caption = QStringLiteral("提示框");

bool defaultRight(HotKeyAction action)
{
    // Rights are judged by CurrUser, while the texts further down describe LoginUser.
    const QString emp = core::session().CurrUser.Emp_Code.trimmed();
    switch (action) {
    case HotKeyAction::Backup: return shell::menuCaptionGranted(emp, QStringLiteral("数据备份"));
    case HotKeyAction::Restart: return !emp.isEmpty();
    }
    return false;
}

bool allowed(const HotKeyHooks& hooks, HotKeyAction action)
{
    // A hook replaces the default check completely; the two are not combined.
    return hooks.right ? hooks.right(action) : defaultRight(action);
}

// false: the dialog was cancelled (nothing is shown then).
bool askAccessCode(bool* right)
{
    QString typed;
    if (!InputQueryEx(QStringLiteral("密码对话框"), QStringLiteral("有效密码:"), typed, true)) return false;
    *right = typed.compare(MaintenanceAccessCode(), Qt::CaseInsensitive) == 0;
    return true;
}

// The secret line after a right access code: a set password is only acknowledged.
bool appendSecret(QString& text, const QString& label, bool isSet)
{
    // There are three outcomes: cancelling returns false and the caller shows nothing; a wrong
    // code returns true with the text unchanged; a right one adds the label, followed by stars
    // only if a password is set.
    bool right = false;
    if (!askAccessCode(&right)) return false;
    if (right) text += label + (isSet ? QStringLiteral("******") : QString()) + CRLF;
    return true;
}

void show(const QString& text) { ui::message(text, Caption, ui::Icon::Info); }

QString connectionText()
{
    return QStringLiteral("服务器:") + core::session().ServerInfo.ServerName + CRLF + QStringLiteral("数据库:") + core::session().ServerInfo.DbName + CRLF
           + QStringLiteral("Sa用户:") + core::session().ServerInfo.DbUser + CRLF;
}

QString userText()
{
    return QStringLiteral("用户编码:") + core::session().LoginUser.Emp_Code + CRLF + QStringLiteral("用户名称:") + core::session().LoginUser.Emp_Name + CRLF
           + QStringLiteral("部  门:") + core::session().LoginUser.dept_no + CRLF;
}

bool restartProgram()
{
    // The new process is detached, so it lives on when this one ends.
    return QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
}

} // namespace

QString MaintenanceAccessCode()
{
    const QString v = qEnvironmentVariable("QR_MAINT_CODE").trimmed();
    // A variable that is unset, empty or only blanks selects the default.
    return v.isEmpty() ? QStringLiteral("admin@qr.com") : v;
}

bool IsMainHotKey(const QKeyEvent* e)
{
    static constexpr int keys[] = {Qt::Key_H, Qt::Key_J, Qt::Key_U, Qt::Key_I, Qt::Key_O,
                                   Qt::Key_V, Qt::Key_B, Qt::Key_P, Qt::Key_R, Qt::Key_F3};
    // Alt has to be among the modifiers but need not be the only one: Alt+Shift+H counts as well.
    return e && (e->modifiers() & Qt::AltModifier)
           && std::find(std::begin(keys), std::end(keys), e->key()) != std::end(keys);
}

bool MainHotKey(QKeyEvent* e, const HotKeyHooks& hooks)
{
    // This also turns away a null event before e is used below.
    if (!IsMainHotKey(e)) return false;
    switch (e->key()) {
    case Qt::Key_H:
    case Qt::Key_J: {
        QString text = connectionText();
        // A cancelled question still returns true, so the key counts as handled although nothing
        // is shown.
        if (e->key() == Qt::Key_J && !appendSecret(text, QStringLiteral("Sa密码:"), shell::serverPasswordSet()))
            return true;
        show(text);
        return true;
    }
    case Qt::Key_U:
    case Qt::Key_I: {
        QString text = userText();
        if (e->key() == Qt::Key_I && !appendSecret(text, QStringLiteral("用户密码:"), !core::session().LoginUser.Emp_Pwd.isEmpty()))
            return true;
        show(text);
        return true;
    }
    case Qt::Key_O: {
        QString text = QStringLiteral("用户编码:Admin") + CRLF + QStringLiteral("用户名称:超级用户") + CRLF;
        // When Admin is the one logged in, the session already has the hash; otherwise it is read
        // from the database. A failed read comes back empty, and the text then appears without the
        // access code question.
        const QString stored = IsAdmin(core::session().LoginUser.Emp_Code)
                                   ? core::session().LoginUser.Emp_Pwd
                                   : shell::storedPassword(QStringLiteral("Admin"));
        if (!stored.trimmed().isEmpty() && !appendSecret(text, QStringLiteral("用户密码:"), true)) return true;
        show(text);
        return true;
    }
    case Qt::Key_V:
        ui::message(QStringLiteral("版本日期：") + core::session().UserMode.VerDate, QStringLiteral("提示"), ui::Icon::Error);
        return true;
    case Qt::Key_B:
        if (!allowed(hooks, HotKeyAction::Backup)) {
            ui::message(QStringLiteral("您不具备\"数据备份\"权限!！"), QStringLiteral("提示"), ui::Icon::Warning);
            // A missing right also counts as handled.
            return true;
        }
        if (ui::ask(QStringLiteral("是否备份数据库"), Caption)) DoBackup(core::session().ServerInfo.DbName.trimmed(), 0, 0);
        return true;
    case Qt::Key_P:
        // The program's folder in the desktop's file manager; errors are ignored.
        QDesktopServices::openUrl(QUrl::fromLocalFile(QCoreApplication::applicationDirPath()));
        return true;
    case Qt::Key_R:
    case Qt::Key_F3:
        // Unlike the backup, a refused restart gives no message.
        if (!allowed(hooks, HotKeyAction::Restart)) return true;
        if (ui::ask(QStringLiteral("是否确认关闭所有窗体,重新打开软件"), Caption)) {
            const bool started = hooks.restarter ? hooks.restarter() : restartProgram();
            // The program ends only after the new one has started; otherwise the user would be
            // left with neither.
            if (started) ui::endProgram(0);
        }
        return true;
    // Every key listed in IsMainHotKey has its case above. One added only to that list would end
    // here and count as not handled.
    default:
        return false;
    }
}
