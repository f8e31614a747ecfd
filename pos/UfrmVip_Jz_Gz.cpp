#include "pos/UfrmVip_Jz_Gz.h"
#include "platform/ui/TypedText.h"
#include "platform/ui/ScanRule.h"
#include "platform/ui/EntryGate.h"
#include "platform/ui/GridKeys.h"
#include "pos/PosDialogs.h"
#include "pos/RetailBill.h"
#include "core/WindowRegistry.h"
#include "core/Pickers.h"
#include "platform/ui/Msg.h"
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

TfrmVip_Jz_Gz::TfrmVip_Jz_Gz(QWidget* parent) : TPosDialog(QStringLiteral("frmVip_Jz_Gz"), QStringLiteral("挂账客户"), parent)
{
    auto* g = new QGridLayout;
    EdtYS = addEdit(g, 0, 0, QStringLiteral("应 收："), "EdtYS", true);
    Edt_gzno = addEdit(g, 1, 0, QStringLiteral("客  户："), "Edt_gzno");
    Edt_gzname = new QLineEdit(this);
    Edt_gzname->setObjectName("Edt_gzname");
    Edt_gzname->setReadOnly(true);
    g->addWidget(Edt_gzname, 1, 2, 1, 2);
    Edt_qljqk = addEdit(g, 2, 0, QStringLiteral("前  欠："), "Edt_qljqk", true);
    Edt_ljqk = addEdit(g, 2, 1, QStringLiteral("累  欠:"), "Edt_ljqk", true);
    Edt_RenCi = addEdit(g, 3, 0, QStringLiteral("人数："), "Edt_RenCi", false, &Lbl_renci);
    Lbl_renci->setObjectName("Lbl_renci");
    Edt_RenCi->setText("1");
    ui::installKeyFilter(Edt_RenCi, 2, ui::KeyRules{.noMinus = true});
    Edt_gzno->setToolTip(QStringLiteral("双击选择挂账客户"));

    BBtn_OK = addButton("BBtn_OK", QStringLiteral("确定(F12)"));
    BBtn_printNO = addButton("BBtn_printNO", QStringLiteral("不打印(F4)"));
    BBtn_Cancle = addButton("BBtn_Cancle", QStringLiteral("取消(ESC)"));
    finishButtons(g);
    bindKey(Qt::Key_F12, BBtn_OK);
    bindKey(Qt::Key_F4, BBtn_printNO);
    bindKey(Qt::Key_Escape, BBtn_Cancle);
    connect(BBtn_OK, &QPushButton::clicked, this, &TfrmVip_Jz_Gz::BBtn_OKClick);
    connect(BBtn_printNO, &QPushButton::clicked, this, &TfrmVip_Jz_Gz::BBtn_printNOClick);
    connect(BBtn_Cancle, &QPushButton::clicked, this, &TfrmVip_Jz_Gz::reject);
    connect(Edt_gzno, &QLineEdit::textChanged, this, &TfrmVip_Jz_Gz::codeChanged);
    resize(460, 200);
}

void TfrmVip_Jz_Gz::setAmountDue(Fixed due)
{
    m_due = due;
    EdtYS->setText(due.format(".00"));
}

void TfrmVip_Jz_Gz::setPersons(int persons) { Edt_RenCi->setText(QString::number(persons)); }

int TfrmVip_Jz_Gz::persons() const
{
    return ui::wholeNumber(Edt_RenCi->text()).value_or(0);
}

void TfrmVip_Jz_Gz::showEvent(QShowEvent* e)
{
    TPosDialog::showEvent(e);
    Lbl_renci->setVisible(PersonsFlag != QLatin1String("0"));
    Edt_RenCi->setVisible(PersonsFlag != QLatin1String("0"));
    Edt_gzno->setFocus();
}

void TfrmVip_Jz_Gz::codeChanged()
{
    const QString code = Edt_gzno->text().trimmed();
    const std::optional<QString> name = pos::dialogs::onAccountCustomer(code);
    Edt_gzname->setText(name.value_or(QString()));
    // An unknown code leaves the debt figures as they were; confirming needs a name anyway.
    if (!name) return;
    m_debt = pos::onAccountDebt(code);
    Edt_qljqk->setText(m_debt.format("0.##"));
    Edt_ljqk->setText(debtAfter().format("0.##"));
}

bool TfrmVip_Jz_Gz::eventFilter(QObject* o, QEvent* e)
{
    if (o == Edt_gzno && e->type() == QEvent::MouseButtonDblClick) {
        if (const auto got = core::pick(core::OnAccountCustomerPick{}, this)) Edt_gzno->setText(got->code);
        return true;
    }
    return TPosDialog::eventFilter(o, e);
}

void TfrmVip_Jz_Gz::confirm(const QString& mark)
{
    if (!ui::endOpenEntry(this) || ui::refuseIfScan(Edt_RenCi)) return;
    if (persons() < 1) {
        ui::message(QStringLiteral("人数要大于1, 不能结账！"), QStringLiteral("提示"), ui::Icon::Warning);
        Edt_RenCi->setFocus();
        return;
    }
    // The name on screen may be stale; the customer must still be there and in use.
    codeChanged();
    if (Edt_gzname->text().trimmed().isEmpty()) {
        ui::message(QStringLiteral("选择 挂单客户！"), QStringLiteral("提示"), ui::Icon::Warning);
        Edt_gzno->setFocus();
        return;
    }
    if (ui::message(QStringLiteral("确定结算此单"), QStringLiteral("询问框"), ui::Icon::Question, ui::Buttons::OkCancel)
        != ui::Answer::Ok)
        return;
    PrintMark = mark;
    Picked = true;
    accept();
}

void TfrmVip_Jz_Gz::BBtn_OKClick() { confirm(QStringLiteral("F8")); }

void TfrmVip_Jz_Gz::BBtn_printNOClick() { confirm(QStringLiteral("F4")); }

QR_REGISTER_WINDOW(TfrmVip_Jz_Gz, Modal);
