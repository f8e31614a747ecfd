#include "vip/CardWindows.h"
#include "families/chooser/ListChooser.h"
#include "families/chooser/TreeChooser.h"
#include "core/WindowRegistry.h"
#include "platform/ui/Msg.h"
#include <QDateEdit>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <memory>

namespace vip::cardwin {

QToolButton* addButton(QToolBar* bar, const QString& objectName, const QString& text)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(objectName);
    b->setText(text);
    b->setAutoRaise(true);
    bar->addWidget(b);
    return b;
}

namespace {
template <class T>
std::unique_ptr<T> chooser(const QString& className, QWidget* parent)
{
    std::unique_ptr<QWidget> w(core::createWindow(className, parent));
    if (!qobject_cast<T*>(w.get())) return nullptr;
    return std::unique_ptr<T>(static_cast<T*>(w.release()));
}
}

void pickSite(QWidget* parent, const QString& chooseMode, QLineEdit* target)
{
    auto q = chooser<TChooserDialog>(QStringLiteral("TfrmBCounterQ"), parent);
    if (!q) return;
    q->setProperty("ChooseMode", chooseMode);
    ui::execDialog(q.get());
    if (q->Picked && !q->Edit1->text().trimmed().isEmpty()) target->setText(q->Edit1->text().trimmed());
}

bool pickCard(QWidget* parent, QLineEdit* target, const QString& statusMode)
{
    auto q = chooser<TChooserDialog>(QStringLiteral("TfrmVip_CardinfoQ"), parent);
    if (!q) return false;
    q->setProperty("ChooseMode", QStringLiteral("all"));
    q->setProperty("StatusMode", statusMode);
    ui::execDialog(q.get());
    if (!q->Picked || q->Edit1->text().trimmed().isEmpty()) return false;
    target->setText(q->Edit1->text().trimmed());
    return true;
}

void pickCategory(QWidget* parent, QLineEdit* target)
{
    auto q = chooser<TTreeChooser>(QStringLiteral("TfrmVipLbQ"), parent);
    if (!q) return;
    q->TreeDepth = 1;
    ui::execDialog(q.get());
    if (q->Picked == 1 && !q->Edit1->text().trimmed().isEmpty()) target->setText(q->Edit1->text().trimmed());
}

QDateEdit* emptyDateEdit(QWidget* parent, const char* objectName)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(objectName);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setMinimumDate(QDate(1899, 12, 30));
    d->setSpecialValueText(QStringLiteral(" "));
    d->setDate(d->minimumDate());
    return d;
}

QDate dayOf(const QDateEdit* d) { return d->date() == d->minimumDate() ? QDate() : d->date(); }

QHBoxLayout* okExitButtons(QDialog* d, QPushButton*& ok, QPushButton*& exit)
{
    auto* buttons = new QHBoxLayout;
    ok = new QPushButton(QStringLiteral("确定"), d);
    ok->setObjectName("BitBtn1");
    exit = new QPushButton(QStringLiteral("退出"), d);
    exit->setObjectName("BitBtn2");
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(exit);
    return buttons;
}

}
