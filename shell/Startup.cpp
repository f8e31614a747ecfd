/*
 * Runs the desk program from splash to message loop, and offers a silent trial of the same start
 * that ends before the login. Both paths rest on the main window's FormCreate, whose false result
 * ends them with exit code 1. In the full run a refused login returns 0, while an exception during
 * menu loading returns 1. Every path destroys the main window before it closes the database.
 */
#include "shell/Startup.h"
#include "platform/db/Db.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ScanRule.h"
#include "shell/UFrmLogin.h"
#include "shell/UFrmMain.h"
#include "shell/Ufrm_Spalsh.h"
#include <QApplication>
#include <QScreen>
#include <cstdio>

namespace shell {
namespace {

// Shows the start-up's messages on the terminal; nothing there asks a question.
class TerminalAnswerer : public ui::Answerer {
public:
    ui::Answer message(const ui::Shown& s) override
    {
        fprintf(stderr, "%s: %s\n", s.caption.toUtf8().constData(), s.text.toUtf8().constData());
        if (s.buttons == ui::Buttons::Ok) return ui::Answer::Ok;
        // With nobody to ask, a question gets the declining answer: Cancel for OkCancel, No for
        // the other button sets.
        return s.buttons == ui::Buttons::OkCancel ? ui::Answer::Cancel : ui::Answer::No;
    }
    bool input(const QString&, const QString&, QString&, bool) override { return false; }
    QString fileName(bool, const QString&, const QString&, const QString&) override { return {}; }
    int dialog(QDialog*) override { return QDialog::Rejected; }
    void endProgram(int) override {}
};

}

int checkStart()
{
    TerminalAnswerer terminal;
    ui::setAnswerer(&terminal);
    // The inner block destroys the window while the connection and the terminal answerer still
    // exist.
    bool ok = false;
    {
        TFrmMain main;
        ok = main.FormCreate();
    }
    db::close();
    // The answerer is a local object, so its pointer is cleared before it goes out of scope.
    ui::setAnswerer(nullptr);
    return ok ? 0 : 1;
}

int runProgram(QApplication& app)
{
    QApplication::setApplicationDisplayName(QString());
    QApplication::setApplicationName(QStringLiteral("【启睿超市收银系统】"));
    ui::installChineseTranslations();
    // A scanner is known by its pace as well as by what it types.
    ui::watchScanBursts();
    QFont f = QApplication::font();
    f.setFamilies({QStringLiteral("Noto Sans CJK SC"), f.family()});
    QApplication::setFont(f);

    auto* splash = new Tfrm_Spalsh;
    splash->show();
    splash->repaint();
    // The message loop starts only at app.exec(), so pending events are handled by hand to get the
    // splash drawn.
    app.processEvents();

    auto* main = new TFrmMain;
    main->hide();
    if (!main->FormCreate()) {
        delete splash;
        delete main;
        db::close();
        return 1;
    }

    // The block ends the login, which was handed the splash, before any path deletes the splash.
    int result = 0;
    {
        TFrmLogin login(splash);
        result = login.exec();
    }
    if (result != QDialog::Accepted) {
        delete splash;
        delete main;
        db::close();
        return 0;
    }
    splash->Lbl_load->setText(QStringLiteral("正在加载系统模块,请等候..."));
    splash->repaint();
    app.processEvents();
    try {
        main->setModuleFuncs();
    } catch (const std::exception& e) {
        // Without its menu the program cannot be used.
        ui::message(QString::fromStdString(e.what()), QStringLiteral("错误"), ui::Icon::Error);
        delete splash;
        delete main;
        db::close();
        return 1;
    }
    delete splash;

    // Without a window manager (a bare X server) maximising alone leaves the default size.
    if (QScreen* screen = QGuiApplication::primaryScreen()) main->setGeometry(screen->availableGeometry());
    main->showMaximized();
    int rc = app.exec();
    delete main;
    db::close();
    return rc;
}

}
