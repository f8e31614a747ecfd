/*
 * Builds the widgets that card windows have in common and runs the small choosers that fill their
 * boxes. The builders set the object names and hand widgets back by return value or reference
 * parameter, while a Qt parent owns them. The choosers write a picked code into a line edit and
 * leave that edit alone on cancel. addImport and mayExport belong together: the first hangs the
 * import menu on the export button and binds the rights, the second decides on a click whether to
 * export or drop that menu down. In the same way dayOf reads back the blank state that
 * emptyDateEdit allows.
 */
#include "vip/CardWindows.h"
#include "platform/ui/DateBoxes.h"
#include "vip/RechargeStats.h"
#include "vip/UfrmVipLbQ.h"
#include "core/Pickers.h"
#include "families/tree/TreeHelpers.h"
#include <QTreeWidget>
#include "families/chooser/ListChooser.h"
#include "families/chooser/TreeChooser.h"
#include "core/WindowRegistry.h"
#include "platform/ui/Msg.h"
#include "families/frame/FrameRights.h"
#include <QMenu>
#include <QDateEdit>
#include <QVBoxLayout>
#include <QRadioButton>
#include <QLabel>
#include <QComboBox>
#include <QButtonGroup>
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

QAction* addImport(QWidget* form, QToolButton* exportButton, int importRight, std::function<void()> import)
{
    auto* menu = new QMenu(exportButton);
    // The form is the context of the connection, so import is no longer called once the form is
    // destroyed; whatever else it captures must live as long as the form.
    QAction* a = menu->addAction(QStringLiteral("Excel导入"), form, std::move(import));
    a->setObjectName("N_ExcelImport");
    exportButton->setMenu(menu);
    // The button is split: its main part still emits clicked, which leaves room for mayExport, and
    // only the arrow opens the menu directly.
    exportButton->setPopupMode(QToolButton::MenuButtonPopup);
    WindowRights* rights = windowRights(form);
    rights->bind(a, importRight);
    // Right 6 is the one mayExport asks for again on the click, so the two numbers must change
    // together.
    rights->bind(exportButton, 6);
    // An operator who may import reaches the import without the print right.
    rights->alsoBy(exportButton, importRight);
    return a;
}

bool mayExport(QWidget* form, QToolButton* exportButton)
{
    if (windowRights(form)->granted(6)) return true;
    // showMenu returns only when the menu has closed, so the import may already have run by the
    // time the caller gets false.
    exportButton->showMenu();
    return false;
}

void pickSite(QWidget* parent, const QString& chooseMode, QLineEdit* target)
{
    if (const auto got = core::pick(core::SitePick{.kinds = chooseMode}, parent)) target->setText(got->code);
}

bool pickCard(QWidget* parent, QLineEdit* target, const QString& statusMode)
{
    // Only exactly "1" widens the choice; the empty default and other texts keep lost and stopped
    // cards out.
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
    // The recharge report passes in an empty edit and reads a still empty one as cancelled, so
    // target must not be touched without a pick.
    if (q.Picked == 1 && !q.Edit1->text().trimmed().isEmpty()) target->setText(q.Edit1->text().trimmed());
}

std::optional<rechargestats::Member> lookUpMember(const QLineEdit* card)
{
    auto got = rechargestats::lookUpCard(card->text());
    if (!got.member) ui::warn(got.refusal, QStringLiteral("提示框"));
    // got.member is part of a local object, which return would copy, hence the explicit move.
    return std::move(got.member);
}

QWidget* cardTreePanel(QWidget* parent, QTreeWidget*& tree, QComboBox*& browse)
{
    auto* left = new QWidget(parent);
    auto* ll = new QVBoxLayout(left);
    ll->setContentsMargins(0, 0, 0, 0);
    tree = new QTreeWidget(left);
    tree->setObjectName("TreeView1");
    tree->setHeaderHidden(true);
    ll->addWidget(tree, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("浏览："), left));
    browse = new QComboBox(left);
    browse->setObjectName("ComboBox1");
    // Index 0 is the category view and index 1 the kind view, in the order of false and true for
    // the kinds argument of loadCardTree.
    browse->addItems({QStringLiteral("类别"), QStringLiteral("性质")});
    row->addWidget(browse, 1);
    ll->addLayout(row);
    return left;
}

QWidget* kindButtons(QWidget* parent, QRadioButton* (&buttons)[3])
{
    auto* kinds = new QWidget(parent);
    auto* kl = new QHBoxLayout(kinds);
    kl->setContentsMargins(0, 0, 0, 0);
    auto* group = new QButtonGroup(kinds);
    const char* const texts[] = {"VIP卡", "换券卡", "现金卡"};
    for (int i = 0; i < 3; ++i) {
        buttons[i] = new QRadioButton(QString::fromUtf8(texts[i]), kinds);
        buttons[i]->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        // Without an explicit id the group hands out negative ids, so a caller finds the kind by
        // the index in buttons, not by checkedId.
        group->addButton(buttons[i]);
        kl->addWidget(buttons[i]);
    }
    kl->addStretch(1);
    buttons[0]->setChecked(true);
    return kinds;
}

QWidget* categoryRow(QWidget* parent, const char* codeName, QLineEdit*& code, QLineEdit*& name)
{
    auto* row = new QWidget(parent);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    code = new QLineEdit(row);
    code->setObjectName(codeName);
    name = new QLineEdit(row);
    name->setObjectName("Edt_lbna");
    name->setReadOnly(true);
    l->addWidget(code, 1);
    l->addWidget(name, 2);
    return row;
}

void loadCardTree(QTreeWidget* tree, bool kinds)
{
    tree->clear();
    if (!kinds) {
        auto* root = new QTreeWidgetItem(tree, {QStringLiteral("【类别】")});
        FillTree(tree, root, QString(), "Lb", "LbName", "ParentID", "Vip_Lb", 1, QString());
    } else {
        auto* root = new QTreeWidgetItem(tree, {QStringLiteral("【性质】")});
        const char* const names[] = {"VIP卡", "换卷卡", "现金卡"};
        for (int k = 0; k < 3; ++k) {
            auto* n = new QTreeWidgetItem(root, {"[" + QString::number(k + 1) + "]" + QString::fromUtf8(names[k])});
            // The digit is kept apart from the label, so a selection need not parse "[2]": k = 1
            // stores "2", the form in which Form::kind holds a kind.
            n->setData(0, Qt::UserRole, QString::number(k + 1));
        }
    }
    tree->collapseAll();
    // Both branches add a root, so item 0 exists even when no category was filled in. This must
    // follow collapseAll, which would close the root again.
    tree->topLevelItem(0)->setExpanded(true);
}

QDateEdit* emptyDateEdit(QWidget* parent, const char* objectName)
{
    auto* d = new ui::DateBox(parent, ui::Blank::Allowed);
    d->setObjectName(objectName);
    return d;
}

// The test is against the picker's own minimum: with a minimum of 2000-01-01 that very day comes
// back as an invalid date, while 2000-01-02 comes back as itself. Changing the minimum later
// therefore changes what counts as empty.
QDate dayOf(const QDateEdit* d) { return d->date() == d->minimumDate() ? QDate() : d->date(); }

QHBoxLayout* okExitButtons(QDialog* d, QPushButton*& ok, QPushButton*& exit)
{
    // The layout has no parent yet, so the caller must add it to the dialog's layout. The buttons
    // belong to the dialog already, but their clicks are left for the caller to connect.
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
