/*
 * Chooses by the first argument between setting up an embedded database, running a server command,
 * a start check and the normal program. Each path creates its own application object, and its
 * result becomes the exit code.
 */
#include "db/schema/Schema.h"
#include "platform/db/DataDat.h"
#include "platform/db/Db.h"
#include "platform/db/Paths.h"
#include "platform/ui/Msg.h"
#include "shell/Application.h"
#include "shell/ServerSetup.h"
#include "shell/Startup.h"
#include <QApplication>
#include <QFile>
#include <cstdio>

namespace {
// First run of the embedded database: data.dat beside the program and an empty database.
int initSqlite(const QString& file)
{
    db::ConnSettings s;
    s.driver = "QSQLITE";
    s.database = file;
    const QString dat = datadat::filePath();
    // An existing data.dat is left as it is; the settings are written only when there is none.
    if (!QFile::exists(dat) && !datadat::write(dat, s)) {
        fprintf(stderr, "cannot write %s\n", qPrintable(dat));
        return 1;
    }
    // data.dat receives the path as typed, while opening needs the resolved one, so this follows
    // the write.
    s.database = datadat::resolveSqliteFile(file);
    QString err;
    if (!db::open(s, &err)) {
        fprintf(stderr, "cannot open %s: %s\n", qPrintable(s.database), qPrintable(err));
        return 1;
    }
    try {
        schema::install();
    } catch (const std::exception& e) {
        fprintf(stderr, "cannot create the database: %s\n", e.what());
        return 1;
    }
    db::close();
    return 0;
}
}

int main(int argc, char* argv[])
{
    // Read from argv directly, because the arguments decide which kind of application object is
    // created.
    const QStringList args = [&] {
        QStringList l;
        for (int i = 1; i < argc; ++i) l << QString::fromLocal8Bit(argv[i]);
        return l;
    }();
    if (args.size() >= 2 && args[0] == "--init-sqlite") {
        QCoreApplication core(argc, argv);
        return initSqlite(args[1]);
    }
    if (!args.isEmpty() && (args[0] == "--init-server" || args[0] == "--join-server")) {
        // A console command needs no window system, so the core application is enough.
        QCoreApplication core(argc, argv);
        return shell::runServerCommand(args[0] == "--init-server" ? shell::ServerCommand::Init : shell::ServerCommand::Join,
                                       args.mid(1));
    }
    if (!args.isEmpty() && args[0] == "--check-start") {
        // Shows nothing: no display needed.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Qt picks its platform while this object is constructed, so the variable has to be set
        // before.
        shell::Application app(argc, argv);
        return shell::checkStart();
    }
    shell::Application app(argc, argv);
    return shell::runProgram(app);
}
