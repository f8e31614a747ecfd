#include "vip/CardWindows.h"
#include "vip/UfrmVipLbQ.h"
#include "core/Pickers.h"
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

void pickSite(QWidget* parent, const QString& chooseMode, QLineEdit* target)
{
    if (const auto got = core::pick(core::SitePick{.kinds = chooseMode}, parent)) target->setText(got->code);
}

bool pickCard(QWidget* parent, QLineEdit* target, const QString& statusMode)
{
    const auto got = core::pick(core::CardPick{.lostAndStoppedToo = statusMode == QLatin1String("1")}, parent);
    if (!got) return false;
    target->setText(got->code);
    return true;
}

void pickCategory(QWidget* parent, QLineEdit* target)
{
    // The card categories are this subsystem's own chooser.
    TfrmVipLbQ q(parent);
    q.TreeDepth = 1;
    ui::execDialog(&q);
    if (q.Picked == 1 && !q.Edit1->text().trimmed().isEmpty()) target->setText(q.Edit1->text().trimmed());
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
