#include "platform/office/Render.h"
#include "platform/office/XlsxTemplate.h"
#include "platform/ui/Msg.h"
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QUrl>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace office {
namespace {

// Runs a helper program to its end, keeping the window painted meanwhile.
bool runToEnd(const QString& program, const QStringList& args, int timeoutMs, QString* output)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program, args);
    if (!p.waitForStarted(10000)) return false;
    QElapsedTimer t;
    t.start();
    while (!p.waitForFinished(100)) {
        if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (t.elapsed() > timeoutMs) {
            p.kill();
            p.waitForFinished();
            return false;
        }
    }
    if (output) *output = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}

QString officeProgram()
{
    for (const char* name : {"libreoffice", "soffice"}) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!program.isEmpty()) return program;
    }
    return {};
}

QString noRendererMessage()
{
    return QStringLiteral("无法预览：本机没有 LibreOffice（libreoffice 或 soffice），也没有能打开 .xlsx 文件的表格程序。"
                          "请安装 LibreOffice Calc。");
}

QString noPrinterProgramMessage()
{
    return QStringLiteral("无法打印：本机没有 LibreOffice（libreoffice 或 soffice）。请安装 LibreOffice Calc。");
}

bool renderPdf(const QString& xlsx, QString* pdf, QString* error)
{
    const QString program = officeProgram();
    if (program.isEmpty()) {
        if (error) *error = noRendererMessage();
        return false;
    }
    const QFileInfo in(xlsx);
    // A profile of its own: a LibreOffice the user has open would otherwise take the job.
    QTemporaryDir profile;
    const QString outDir = in.absolutePath();
    QString out;
    const bool ok = runToEnd(program,
                             {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                              QStringLiteral("--headless"), QStringLiteral("--norestore"),
                              QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), outDir,
                              in.absoluteFilePath()},
                             120000, &out);
    const QString made = outDir + '/' + in.completeBaseName() + QStringLiteral(".pdf");
    if (!ok || !QFileInfo::exists(made)) {
        if (error) *error = QStringLiteral("LibreOffice 无法把 %1 转成 PDF：%2").arg(in.fileName(), out.trimmed());
        return false;
    }
    if (pdf) *pdf = made;
    return true;
}

QStringList pageImages(const QString& pdf, int dpi, QString* error)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (program.isEmpty()) {
        if (error) *error = QStringLiteral("没有找到 pdftoppm (poppler-utils)，无法显示预览。");
        return {};
    }
    const QFileInfo in(pdf);
    const QString stem = in.absolutePath() + '/' + in.completeBaseName() + QStringLiteral("-page");
    QString out;
    if (!runToEnd(program, {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), pdf, stem}, 60000, &out)) {
        if (error) *error = QStringLiteral("无法显示 %1：%2").arg(in.fileName(), out.trimmed());
        return {};
    }
    QStringList pages;
    const QDir dir(in.absolutePath());
    for (const QString& f : dir.entryList({in.completeBaseName() + QStringLiteral("-page*.png")}, QDir::Files, QDir::Name))
        pages << dir.filePath(f);
    // pdftoppm pads the page number to the count's width, so names sort in page order.
    return pages;
}

bool showRenderedPages(const QString& xlsx, QString* error)
{
    QString pdf;
    QStringList pages;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool rendered = renderPdf(xlsx, &pdf, error);
        if (rendered) pages = pageImages(pdf, 80, error);
        QApplication::restoreOverrideCursor();
        if (!rendered || pages.isEmpty()) return false;
    }
    QDialog d;
    d.setObjectName(QStringLiteral("PrintPreview"));
    d.setWindowTitle(QStringLiteral("打印预览"));
    auto* layout = new QVBoxLayout(&d);
    auto* scroll = new QScrollArea(&d);
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    for (const QString& page : pages) {
        auto* l = new QLabel;
        l->setObjectName(QStringLiteral("Page"));
        l->setPixmap(QPixmap(page));
        l->setFrameShape(QFrame::Box);
        column->addWidget(l, 0, Qt::AlignHCenter);
    }
    scroll->setWidget(inner);
    scroll->setWidgetResizable(true);
    layout->addWidget(scroll);
    auto* buttons = new QDialogButtonBox(&d);
    QPushButton* print = buttons->addButton(QStringLiteral("打印"), QDialogButtonBox::AcceptRole);
    print->setObjectName(QStringLiteral("BtnPrint"));
    buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    layout->addWidget(buttons);
    d.resize(900, 700);
    if (ui::execDialog(&d) == QDialog::Accepted) {
        QString why;
        if (!printDocument(xlsx, &why)) ui::message(why, QStringLiteral("提示"), ui::Icon::Info);
    }
    return true;
}

}
