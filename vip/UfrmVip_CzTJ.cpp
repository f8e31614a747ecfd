#include "vip/UfrmVip_CzTJ.h"
#include "vip/CardWindows.h"
#include "vip/RechargeStats.h"
#include "vip/UfrmVip_CardinfoQ.h"
#include "platform/ui/Msg.h"
#include "core/WindowRegistry.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

QR_REGISTER_WINDOW(TfrmVip_CzTJ, Mdi);

TfrmVip_CzTJ::TfrmVip_CzTJ(QWidget* parent) : TStatForm(vip::rechargestats::report(), parent)
{
    Edt_counterno = box<QLineEdit>("Edt_counterno");
    Edt_countername = box<QLineEdit>("Edt_countername");
    DTPBegin = box<QDateEdit>("DTPBegin");
    DTPEnd = box<QDateEdit>("DTPEnd");
    Edt_kh = box<QLineEdit>("Edt_kh");
    Edt_cdname = box<QLineEdit>("Edt_cdname");
    Edt_cdno = box<QLineEdit>("Edt_cdno");
    Edt_lb = box<QLineEdit>("Edt_lb");
    Edt_lbna = box<QLineEdit>("Edt_lbna");
    Edt_payno = box<QLineEdit>("Edt_payno");
    Edt_payna = box<QLineEdit>("Edt_payna");
    CheckBox1 = option("CheckBox1");

    // Only the card number sets the member.
    Edt_cdno->setReadOnly(true);
    Edt_cdno->hide();
    // The name takes the row's whole width, as a box without a code does.
    for (QGridLayout* g : Edt_cdname->parentWidget()->findChildren<QGridLayout*>()) {
        const int at = g->indexOf(Edt_cdname);
        if (at < 0) continue;
        int row, col, rows, cols;
        g->getItemPosition(at, &row, &col, &rows, &cols);
        g->removeWidget(Edt_cdname);
        g->addWidget(Edt_cdname, row, 1, 1, 2);
        break;
    }
    // The bar shows them, greyed: the window keeps no criteria between openings.
    addCriteriaButton(QStringLiteral("保存"), "Sbtn_Save", 3)->setEnabled(false);
    addCriteriaButton(QStringLiteral("载入"), "Sbtn_Load", 4)->setEnabled(false);

    Edt_kh->setToolTip(QStringLiteral("双击选择"));
    onDoubleClick(Edt_kh, [this] {
        // The member comes with the picked row, so a cash card, which Enter refuses, keeps its own.
        TfrmVip_CardinfoQ q(this);
        q.ChooseMode = QStringLiteral("all");
        ui::execDialog(&q);
        if (!q.Picked || q.Edit1->text().trimmed().isEmpty()) return;
        Edt_kh->setText(q.Edit1->text().trimmed());
        showMember(q.Edit2->text().trimmed(), q.Edit3->text().trimmed());
    });
    // Enter and Backspace in the card number; the double-click stays with the family.
    Edt_kh->installEventFilter(this);
}

void TfrmVip_CzTJ::showMember(const QString& no, const QString& name)
{
    // The number first: its change empties the name box.
    Edt_cdno->setText(no);
    Edt_cdname->setText(name);
}

void TfrmVip_CzTJ::LookUpMember()
{
    if (const auto m = vip::cardwin::lookUpMember(Edt_kh)) showMember(m->no, m->name);
}

bool TfrmVip_CzTJ::eventFilter(QObject* o, QEvent* e)
{
    if (o == Edt_kh && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            LookUpMember();
            return true;
        }
        // Another card number means another member: the shown one goes.
        if (key == Qt::Key_Backspace && !Edt_cdno->text().isEmpty()) showMember({}, {});
    }
    return TStatForm::eventFilter(o, e);
}
