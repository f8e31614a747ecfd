#include "admin/UFrmSysSet_tp.h"
#include "platform/ui/GridKeys.h"
#include "platform/db/Paths.h"
#include "platform/db/PlainIni.h"
#include "platform/ui/Msg.h"
#include "core/WindowHost.h"
#include "core/UMyUtils.h"
#include "core/WindowRegistry.h"
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

QR_REGISTER_WINDOW(TFrmSysSet_tp, Modal);

namespace {
QString iniPath() { return paths::inBin(core::session().UserPath.SysSetIni); }

// "300*400": the text before the first "*" and the text after it.
void splitSize(const QString& size, QString* width, QString* height)
{
    const int star = size.indexOf('*');
    *width = star < 0 ? QString() : size.left(star);
    *height = star < 0 ? size : size.mid(star + 1);
}

QLineEdit* edit(QWidget* parent, const char* name, const QString& text = {})
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

QLabel* hint(const QString& text)
{
    auto* l = new QLabel(text);
    l->setStyleSheet("color: #555");
    return l;
}
}

void LoadTpSet()
{
    const ini::PlainIni ini(iniPath());
    core::session().TpSet.PicIP = ini.read("tp_set", "IP");
    splitSize(ini.read("tp_set", "size"), &core::session().TpSet.PicWidth, &core::session().TpSet.PicHeight);
    core::session().TpSet.PrintNum = ini.read("Dy_set", "Num");
}

TFrmSysSet_tp::TFrmSysSet_tp(QWidget* parent) : QDialog(parent)
{
    setObjectName("FrmSysSet_tp");
    setWindowTitle(QStringLiteral("图片/打印设置"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");

    // Page "常规"
    auto* general = new QWidget;
    general->setObjectName("TabSheet1");
    auto* pic = new QGroupBox(QStringLiteral("图片设置"), general);
    EdtTp_BZ1 = edit(pic, "EdtTp_BZ1");
    EdtTp_BZ3 = edit(pic, "EdtTp_BZ3", "300");
    EdtTp_BZ4 = edit(pic, "EdtTp_BZ4", "400");
    for (QLineEdit* e : {EdtTp_BZ3, EdtTp_BZ4}) {
        ui::installKeyFilter(e, 6, ui::KeyRules{.editCheck = false, .noMinus = true});
        e->setMaximumWidth(70);
    }
    auto* picForm = new QFormLayout(pic);
    auto* ipRow = new QHBoxLayout;
    ipRow->addWidget(EdtTp_BZ1);
    ipRow->addWidget(hint(QStringLiteral("如：127.0.0.1:4632 含端口")));
    picForm->addRow(QStringLiteral("服务IP："), ipRow);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(EdtTp_BZ3);
    sizeRow->addWidget(new QLabel("*"));
    sizeRow->addWidget(EdtTp_BZ4);
    sizeRow->addWidget(hint(QStringLiteral("注:比例为3:4 300*400")));
    sizeRow->addStretch();
    picForm->addRow(QStringLiteral("图片浏览大小："), sizeRow);

    auto* print = new QGroupBox(QStringLiteral("打印设置"), general);
    EdtDy_BZ3 = edit(print, "EdtDy_BZ3");
    EdtDy_BZ3->setMaximumWidth(70);
    auto* printForm = new QFormLayout(print);
    printForm->addRow(QStringLiteral("每页打印的行数："), EdtDy_BZ3);
    auto* generalLayout = new QVBoxLayout(general);
    generalLayout->addWidget(pic);
    generalLayout->addWidget(print);
    generalLayout->addStretch();

    // Page "小票设置"
    auto* receipt = new QWidget;
    receipt->setObjectName("TabSheet2");
    Edt_bt = edit(receipt, "Edt_bt");
    Edt_address = edit(receipt, "Edt_address");
    Edt_tel = edit(receipt, "Edt_tel");
    Edt_num = edit(receipt, "Edt_num");
    Edt_num->setMaximumWidth(70);
    auto* receiptForm = new QFormLayout(receipt);
    receiptForm->addRow(QStringLiteral("标 题："), Edt_bt);
    receiptForm->addRow(QStringLiteral("地 址："), Edt_address);
    receiptForm->addRow(QStringLiteral("电 话："), Edt_tel);
    auto* numRow = new QHBoxLayout;
    numRow->addWidget(Edt_num);
    numRow->addWidget(hint(QStringLiteral("比如：三联单")));
    numRow->addStretch();
    receiptForm->addRow(QStringLiteral("打印次数："), numRow);

    // Whole numbers, a minus sign allowed.
    for (QLineEdit* e : {EdtDy_BZ3, Edt_num}) ui::installKeyFilter(e, 2);

    PageControl1->addTab(general, QStringLiteral("常规"));
    PageControl1->addTab(receipt, QStringLiteral("小票设置"));
    PageControl1->setCurrentIndex(1);

    auto* save = new QPushButton(QStringLiteral("保存"), this);
    save->setObjectName("SpeedButtonSave");
    auto* quit = new QPushButton(QStringLiteral("退出"), this);
    quit->setObjectName("SpeedButtonExit");
    save->setAutoDefault(false);
    quit->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, &TFrmSysSet_tp::SpeedButtonSaveClick);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(quit);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);
    resize(460, 280);
    setFixedSize(sizeHint().expandedTo(QSize(460, 280)));
    FormShow();
}

void TFrmSysSet_tp::FormShow()
{
    if (!QFileInfo::exists(iniPath())) return;   // the design values stay
    const ini::PlainIni ini(iniPath());
    EdtTp_BZ1->setText(ini.read("tp_set", "IP"));
    QString w, h;
    splitSize(ini.read("tp_set", "size"), &w, &h);
    EdtTp_BZ3->setText(w);
    EdtTp_BZ4->setText(h);
    EdtDy_BZ3->setText(ini.read("Dy_set", "Num"));
    Edt_bt->setText(ini.read("Pos_print", "BT"));
    Edt_address->setText(ini.read("Pos_print", "Address"));
    Edt_tel->setText(ini.read("Pos_print", "tel"));
    Edt_num->setText(ini.read("Pos_print", "Num"));
}

void TFrmSysSet_tp::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (parentWidget()) move(parentWidget()->window()->geometry().center() - rect().center());
}

void TFrmSysSet_tp::SpeedButtonSaveClick()
{
    const QString ip = EdtTp_BZ1->text().trimmed();
    const QString width = EdtTp_BZ3->text().trimmed();
    const QString height = EdtTp_BZ4->text().trimmed();
    const QString lines = EdtDy_BZ3->text().trimmed();
    auto refuse = [](const QString& text, QLineEdit* focus) {
        ui::message(text, QStringLiteral("提示框"), ui::Icon::Info);
        focus->setFocus();
    };
    auto showPage0 = [this] { PageControl1->setCurrentIndex(0); };
    if (ip.isEmpty()) { showPage0(); refuse(QStringLiteral("IP为空，不能存盘！"), EdtTp_BZ1); return; }
    if (width.isEmpty()) { showPage0(); refuse(QStringLiteral("图片大小为空，不能存盘！"), EdtTp_BZ3); return; }
    if (height.isEmpty()) { showPage0(); refuse(QStringLiteral("图片大小为空，不能存盘！"), EdtTp_BZ4); return; }
    if (lines.isEmpty()) { showPage0(); refuse(QStringLiteral("打印行数为空，不能存盘！"), EdtDy_BZ3); return; }

    {
        ini::PlainIni ini(iniPath());
        ini.write("tp_set", "IP", ip);
        ini.write("tp_set", "size", width + '*' + height);
        ini.write("Dy_set", "Num", lines);
        ini.write("Pos_print", "BT", Edt_bt->text().trimmed());
        ini.write("Pos_print", "Address", Edt_address->text().trimmed());
        ini.write("Pos_print", "tel", Edt_tel->text().trimmed());
        ini.write("Pos_print", "Num", Edt_num->text().trimmed());
        QString why;
        if (!ini.save(&why)) {
            ui::message(why, QStringLiteral("错误"), ui::Icon::Error);
            return;
        }
    }
    core::session().TpSet.PicIP = ip;
    core::session().TpSet.PicWidth = width;
    core::session().TpSet.PicHeight = height;
    core::session().TpSet.PrintNum = lines;
    ui::message(QStringLiteral("设置成功！"), QStringLiteral("提示"), ui::Icon::Warning);
}

void TFrmSysSet_tp::finishClose()
{
    if (m_closed) return;
    m_closed = true;
    if (core::WindowHost* host = core::host()) host->childClosing(this);
}

void TFrmSysSet_tp::closeEvent(QCloseEvent* e)
{
    finishClose();
    QDialog::closeEvent(e);
}

void TFrmSysSet_tp::done(int r)
{
    finishClose();
    QDialog::done(r);
}
