/*
 * Runs the window that undoes a warehouse's latest carry-over. A code typed or chosen goes through
 * EdtStoreNOChange, which fills the name and the two dates from latestCarryOver; the dates are
 * read-only, so the period handed to reverseCarryOver is one looked up, not typed. When the
 * reversal is done the code is cleared, and the same change handler then empties the name and
 * dates. What may be reversed is decided in the warehouse functions; this window shows their
 * message or the error they throw.
 */
#include "warehouse/UFrmJZ_NO.h"
#include "platform/ui/BusyPanel.h"
#include <optional>
#include "warehouse/Transfer.h"
#include "core/Pickers.h"
#include "core/WindowHost.h"
#include "core/WindowRegistry.h"
#include "families/query/CriteriaBoxes.h"
#include "platform/ui/Msg.h"
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

QR_REGISTER_WINDOW(TFrmJZ_NO, Mdi);

namespace {
const QString kCaption = QStringLiteral("提示信息");

// The button starts without a parent; the window becomes its owner once the layout holding it is
// added to the window's own layout.
QToolButton* button(const QString& text, const char* name)
{
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumWidth(72);
    return b;
}
}

TFrmJZ_NO::TFrmJZ_NO(QWidget* parent) : QWidget(parent)
{
    setObjectName("FrmJZ_NO");
    setWindowTitle(QStringLiteral("反结转操作"));
    // Closing also deletes the window, so nothing may keep using a pointer to it after close().
    setAttribute(Qt::WA_DeleteOnClose);

    EdtStoreNO = new QLineEdit;
    EdtStoreNO->setObjectName("EdtStoreNO");
    EdtStoreNO->setToolTip(QStringLiteral("双击选择"));
    // QLineEdit has no double-click signal, so eventFilter watches the box for that event.
    EdtStoreNO->installEventFilter(this);
    EdtStorename = new QLineEdit;
    EdtStorename->setObjectName("EdtStorename");
    EdtStorename->setReadOnly(true);
    DTPorderdate = criteria::dateBox("DTPorderdate");
    DTPorderDate2 = criteria::dateBox("DTPorderDate2");
    for (QDateEdit* d : {DTPorderdate, DTPorderDate2}) d->setReadOnly(true);

    // A code is short and a date has its own width: the warehouse's name takes the room left.
    EdtStoreNO->setFixedWidth(EdtStoreNO->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 10 + 12);
    for (QDateEdit* d : {DTPorderdate, DTPorderDate2}) d->setFixedWidth(d->sizeHint().width());
    auto* details = new QGroupBox(QStringLiteral("明细信息"));
    auto* g = new QGridLayout(details);
    auto* store = new QHBoxLayout;
    store->addWidget(EdtStoreNO);
    store->addWidget(EdtStorename, 1);
    auto* dates = new QHBoxLayout;
    dates->addWidget(DTPorderdate);
    dates->addWidget(new QLabel(QStringLiteral("—")));
    dates->addWidget(DTPorderDate2);
    dates->addStretch();
    g->addWidget(new QLabel(QStringLiteral("仓  库：")), 0, 0);
    g->addLayout(store, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("日  期：")), 1, 0);
    g->addLayout(dates, 1, 1);
    g->setColumnStretch(1, 1);

    auto* kind = new QGroupBox(QStringLiteral("选择类型"));
    auto* kl = new QHBoxLayout(kind);
    RadioGroup1 = new QRadioButton(QStringLiteral("仓库对账"));
    RadioGroup1->setObjectName("RadioGroup1");
    RadioGroup1->setChecked(true);
    kl->addWidget(RadioGroup1);

    auto* page = new QWidget;
    auto* pv = new QVBoxLayout(page);
    pv->addWidget(kind);
    pv->addWidget(details);
    pv->addStretch();
    auto* tabs = new QTabWidget;
    tabs->addTab(page, QStringLiteral("常规"));

    SpeedButtonsave = button(QStringLiteral("确定"), "SpeedButtonsave");
    SpeedButtonExit = button(QStringLiteral("退出"), "SpeedButtonExit");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SpeedButtonsave);
    buttons->addWidget(SpeedButtonExit);

    StatusBar1 = new QLabel(QStringLiteral("仓库反结转：全部仓库反结转"));
    StatusBar1->setObjectName("StatusBar1");

    auto* v = new QVBoxLayout(this);
    v->addWidget(tabs, 1);
    v->addLayout(buttons);
    v->addWidget(StatusBar1);
    resize(460, 260);

    connect(EdtStoreNO, &QLineEdit::textChanged, this, &TFrmJZ_NO::EdtStoreNOChange);
    connect(SpeedButtonsave, &QToolButton::clicked, this, &TFrmJZ_NO::SpeedButtonsaveClick);
    connect(SpeedButtonExit, &QToolButton::clicked, this, &TFrmJZ_NO::SpeedButtonExitClick);
}

// Runs on each change of the text, whether typed, set by the chooser or cleared after a reversal,
// so a half-typed code is looked up as well.
void TFrmJZ_NO::EdtStoreNOChange()
{
    const QString code = EdtStoreNO->text().trimmed();
    try {
        EdtStorename->setText(code.isEmpty() ? QString()
                                             : warehouse::storeName(code));
        // A blank code skips the lookup and counts as no period, which empties both dates below.
        const std::optional<warehouse::Period> p = code.isEmpty() ? std::nullopt : warehouse::latestCarryOver(code);
        // Each date is tested by itself: one that is missing is cleared, so that no date of the
        // previous code stays beside the new name.
        if (p && p->from.isValid()) DTPorderdate->setDate(p->from);
        else criteria::clearDate(DTPorderdate);
        if (p && p->to.isValid()) DTPorderDate2->setDate(p->to);
        else criteria::clearDate(DTPorderDate2);
    } catch (const std::exception& e) {
        ui::error(QString::fromStdString(e.what()));
    }
}

// A cancelled chooser or a blank code leaves the box as it was. Otherwise setText fires
// textChanged when the code differs, and the name and period follow from there.
void TFrmJZ_NO::EdtStoreNODblClick()
{
    if (const auto got = core::pick(core::StorePick{}, this); got && !got->code.trimmed().isEmpty())
        EdtStoreNO->setText(got->code.trimmed());
}

void TFrmJZ_NO::SpeedButtonsaveClick()
{
    try {
        // Held in an optional so that reset() can end the busy display before the message box
        // opens. If reverseCarryOver throws, leaving the try block ends it before the error is
        // shown.
        std::optional<ui::BusyWork> busy(std::in_place, this, QStringLiteral("正在反结转…"));
        const warehouse::StockAction a = warehouse::reverseCarryOver(
            EdtStoreNO->text(), {.from = criteria::dateOf(DTPorderdate), .to = criteria::dateOf(DTPorderDate2)});
        busy.reset();
        ui::info(a.message, kCaption);
        // clear() fires textChanged, which also blanks the name and dates, so another click does
        // not send the same period again. When it was not done, any non-empty focus leads to the
        // code box, whatever name it holds.
        if (a.done) EdtStoreNO->clear();
        else if (!a.focus.isEmpty()) EdtStoreNO->setFocus();
    } catch (const std::exception& e) {
        ui::error(QString::fromStdString(e.what()), QStringLiteral("提示框"));
    }
}

void TFrmJZ_NO::SpeedButtonExitClick() { close(); }

bool TFrmJZ_NO::eventFilter(QObject* o, QEvent* e)
{
    if (o == EdtStoreNO && e->type() == QEvent::MouseButtonDblClick) {
        EdtStoreNODblClick();
        // The event ends here, so the line edit does not go on to select the word under the mouse.
        return true;
    }
    return QWidget::eventFilter(o, e);
}

void TFrmJZ_NO::closeEvent(QCloseEvent* e)
{
    e->accept();
    // The host, when there is one, is told while the window still exists: the deletion on close
    // comes only after this handler has returned with the event accepted.
    if (core::WindowHost* host = core::host()) host->childClosing(this);
}
