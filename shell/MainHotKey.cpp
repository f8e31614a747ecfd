#include "shell/MainHotKey.h"
#include "platform/db/Db.h"
#include "platform/ui/InputQuery.h"
#include "platform/ui/Msg.h"
#include "admin/Backup.h"
#include "core/UMyUtils.h"
#include <QCoreApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QProcess>
#include <QUrl>

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString Caption = QStringLiteral("提示框");

std::function<bool(HotKeyAction)> g_right;
std::function<bool()> g_restarter;

bool defaultRight(HotKeyAction action)
{
    switch (action) {
    case HotKeyAction::Backup: return MenuCaptionGranted(QStringLiteral("数据备份"));
    case HotKeyAction::Restart: return !core::session().CurrUser.Emp_Code.trimmed().isEmpty();
    }
    return false;
}

bool allowed(HotKeyAction action) { return g_right ? g_right(action) : defaultRight(action); }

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
    return QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
}

} // namespace

QString MaintenanceAccessCode()
{
    const QString v = qEnvironmentVariable("QR_MAINT_CODE").trimmed();
    return v.isEmpty() ? QStringLiteral("admin@qr.com") : v;
}

void SetMainHotKeyRight(std::function<bool(HotKeyAction)> right) { g_right = std::move(right); }
void SetMainHotKeyRestarter(std::function<bool()> restarter) { g_restarter = std::move(restarter); }

bool MenuCaptionGranted(const QString& caption)
{
    const QString emp = core::session().CurrUser.Emp_Code.trimmed();
    if (emp.isEmpty()) return false;
    if (IsAdmin(emp)) return true;
    return db::exists("select 1 from Operator o join Modules m on m.SN = o.SN "
                      "where o.Emp_Code = :emp and o.syscode = '1' and m.Frm_Name = :caption",
                      {{"emp", emp}, {"caption", caption}});
}

bool MainHotKey(QKeyEvent* e)
{
    if (!e || !(e->modifiers() & Qt::AltModifier)) return false;
    switch (e->key()) {
    case Qt::Key_H:
    case Qt::Key_J: {
        QString text = connectionText();
        if (e->key() == Qt::Key_J && !appendSecret(text, QStringLiteral("Sa密码:"), !db::settings().password.isEmpty()))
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
        const QString stored = IsAdmin(core::session().LoginUser.Emp_Code)
                                   ? core::session().LoginUser.Emp_Pwd
                                   : db::text(db::scalar("select Emp_pwd from dict_employee where Emp_code = 'Admin'"));
        if (!stored.trimmed().isEmpty() && !appendSecret(text, QStringLiteral("用户密码:"), true)) return true;
        show(text);
        return true;
    }
    case Qt::Key_V:
        ui::message(QStringLiteral("版本日期：") + core::session().UserMode.VerDate, QStringLiteral("提示"), ui::Icon::Error);
        return true;
    case Qt::Key_B:
        if (!allowed(HotKeyAction::Backup)) return true;
        if (ui::ask(QStringLiteral("是否备份数据库"), Caption)) DoBackup(core::session().ServerInfo.DbName.trimmed(), 0, 0);
        return true;
    case Qt::Key_P:
        // The program's folder in the desktop's file manager; errors are ignored.
        QDesktopServices::openUrl(QUrl::fromLocalFile(QCoreApplication::applicationDirPath()));
        return true;
    case Qt::Key_R:
    case Qt::Key_F3:
        if (!allowed(HotKeyAction::Restart)) return true;
        if (ui::ask(QStringLiteral("是否确认关闭所有窗体,重新打开软件"), Caption)) {
            const bool started = g_restarter ? g_restarter() : restartProgram();
            if (started) ui::endProgram(0);
        }
        return true;
    default:
        return false;
    }
}
