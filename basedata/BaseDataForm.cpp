/*
 * Provides the common frame of a record form: title, tool strip, a grid of records beside a panel
 * of fields, and a status bar. The edit state ties these together: while browsing, the panel
 * follows the grid's current row; while adding or editing, the grid and most buttons are locked
 * and only save and cancel remain. Derived forms add their fields and buttons, then call
 * setState() and reloadList() to bring the form to life.
 */
#include "basedata/BaseDataForm.h"
#include "platform/db/Paths.h"
#include "platform/office/ExcelExport.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ResultGrid.h"
#include "platform/ui/TitleStrip.h"
#include "shell/UFrmMain.h"
#include "shell/UMyUtils.h"
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using basedata::EditState;

TBaseDataForm::TBaseDataForm(const QString& caption, QWidget* parent) : QWidget(parent), m_caption(caption)
{
    setWindowTitle(caption);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    TopPanel = new QWidget(this);
    TopPanel->setObjectName("TopPanel");
    auto* topLay = new QVBoxLayout(TopPanel);
    topLay->setContentsMargins(0, 0, 0, 0);
    PanelTop = new QLabel(caption, TopPanel);
    PanelTop->setObjectName("PanelTop");
    PanelTop->setAlignment(Qt::AlignCenter);
    topLay->addWidget(PanelTop);
    outer->addWidget(TopPanel);

    CoolBar1 = new QWidget(this);
    CoolBar1->setObjectName("CoolBar1");
    auto* coolLay = new QVBoxLayout(CoolBar1);
    coolLay->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = new QToolBar(CoolBar1);
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    coolLay->addWidget(ToolBar1);
    outer->addWidget(CoolBar1);
    // The optional skin of the tool strip.
    const QString skin = paths::inProgram("BackImg/top1.bmp");
    if (QFile::exists(skin)) {
        CoolBar1->setAttribute(Qt::WA_StyledBackground);
        CoolBar1->setStyleSheet("#CoolBar1 { border-image: url(" + skin + ") 0 0 0 0 stretch stretch; }");
        // The tool bar lies on top of CoolBar1 and would cover the picture if it painted its own
        // background.
        ToolBar1->setStyleSheet("QToolBar { background: transparent; border: none; }");
    }

    using Slot = void (TBaseDataForm::*)();
    // One row per button in display order; a row of nulls stands for a separator. The last such
    // row, before the exit button, is the one m_lastSeparator still points to after the loop.
    const struct {
        const char* name;
        const char* text;
        Slot slot;
    } buttons[] = {
        {"SpeedButtonAdd", " 增加 ", &TBaseDataForm::SpeedButtonAddClick},
        {"SpeedButtonEdit", " 修改 ", &TBaseDataForm::SpeedButtonEditClick},
        {"SpeedButtonSave", " 保存 ", &TBaseDataForm::SpeedButtonSaveClick},
        {"SpeedButtonCancel", " 取消 ", &TBaseDataForm::SpeedButtonCancelClick},
        {"SpeedButtonDelete", " 删除 ", &TBaseDataForm::SpeedButtonDeleteClick},
        {"SpeedButtonRefresh", " 刷新 ", &TBaseDataForm::SpeedButtonRefreshClick},
        {nullptr, nullptr, nullptr},
        {"SpeedButtonFirst", " 最前 ", &TBaseDataForm::SpeedButtonFirstClick},
        {"SpeedButtonUp", " 向前 ", &TBaseDataForm::SpeedButtonUpClick},
        {"SpeedButtonNext", " 向后 ", &TBaseDataForm::SpeedButtonNextClick},
        {"SpeedButtonLast", " 最后 ", &TBaseDataForm::SpeedButtonLastClick},
        {"SpeedButtonExcel", " 导出 ", &TBaseDataForm::SpeedButtonExcelClick},
        {nullptr, nullptr, nullptr},
        {"SpeedButtonExit", " 退出 ", &TBaseDataForm::SpeedButtonExitClick},
    };
    for (const auto& b : buttons) {
        if (!b.name) {
            m_lastSeparator = ToolBar1->addSeparator();
            continue;
        }
        // Copied so the lambda holds the value: the table is local to the constructor and is gone
        // when a button is clicked. Calling through the member pointer still reaches a derived
        // form's override of a virtual handler.
        const Slot slot = b.slot;
        connect(makeButton(b.name, QString::fromUtf8(b.text)), &QToolButton::clicked, this, [this, slot] { (this->*slot)(); });
    }

    m_splitter = new QSplitter(Qt::Horizontal, this);
    DBGridEh1 = new ResultGrid(m_splitter);
    DBGridEh1->setObjectName("DBGridEh1");
    DBGridEh1->setFooterVisible(true);
    DBGridEh1->horizontalHeader()->setStretchLastSection(true);
    m_splitter->addWidget(DBGridEh1);
    connect(DBGridEh1, &ResultGrid::currentRowChanged, this, [this](int) {
        // Outside the browse state the panel holds the user's input, which a row change must not
        // overwrite.
        if (m_state == EditState::Browse) showCurrent();
    });

    Panel3 = new QWidget(m_splitter);
    Panel3->setObjectName("Panel3");
    auto* grid = new QGridLayout(Panel3);
    grid->setColumnStretch(1, 1);
    CheckBox1 = new QCheckBox(Panel3);
    CheckBox1->setObjectName("CheckBox1");
    addPanelRow(QStringLiteral("系统默认："), CheckBox1);
    m_splitter->addWidget(Panel3);
    m_splitter->setStretchFactor(0, 3);
    m_splitter->setStretchFactor(1, 2);
    outer->addWidget(m_splitter, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    for (int i = 0; i < 3; ++i) StatusBar1->addWidget(new QLabel(StatusBar1), 1);
    QPalette sp = StatusBar1->palette();
    sp.setColor(QPalette::Window, QColor(0xE7, 0xE7, 0xE7));
    StatusBar1->setPalette(sp);
    StatusBar1->setAutoFillBackground(true);
    outer->addWidget(StatusBar1);

    SetTitlePanel(TopPanel, PanelTop, CoolBar1, caption, SysSet.FormTopHeight, SysSet.FormTitleHeight);
    // Only the state's text is set here; buttons and grid get their enabled state from the first
    // setState() call.
    EditMode = m_stateTexts.value(int(EditState::Browse));
}

QToolButton* TBaseDataForm::makeButton(const QString& name, const QString& text)
{
    auto* b = new QToolButton(ToolBar1);
    b->setObjectName(name);
    b->setText(text);
    b->setAutoRaise(true);
    ToolBar1->addWidget(b);
    // Remembered under its original name, which button() and applyState() rely on.
    m_buttons.insert(name, b);
    return b;
}

QToolButton* TBaseDataForm::addToolButton(const QString& objectName, const QString& text)
{
    auto* b = new QToolButton(ToolBar1);
    b->setObjectName(objectName);
    b->setText(text);
    b->setAutoRaise(true);
    // Inserted before the separator in front of the exit button, so added buttons keep the order
    // of the calls. They are not entered in m_buttons and applyState() does not touch them: the
    // derived form enables and disables its own.
    ToolBar1->insertWidget(m_lastSeparator, b);
    return b;
}

void TBaseDataForm::setLeftOfGrid(QWidget* w)
{
    // Inserting at 0 moves the grid to index 1 and the panel to 2, so the stretch factors must be
    // given anew; all three now share 1 : 3 : 2.
    m_splitter->insertWidget(0, w);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 3);
    m_splitter->setStretchFactor(2, 2);
}

QToolButton* TBaseDataForm::button(const QString& objectName) const
{
    // By the name it was made with, even when a member renamed it.
    if (QToolButton* b = m_buttons.value(objectName)) return b;
    // Finds buttons made by addToolButton(), by their present object name; null when there is
    // none.
    return ToolBar1->findChild<QToolButton*>(objectName);
}

void TBaseDataForm::setState(EditState s)
{
    // Set before applyState(), so that code run from there already sees the new state.
    m_state = s;
    EditMode = stateText(s);
    applyState(s == EditState::Browse);
}

// Every name listed must have been made by the constructor, since the result of button() is used
// without a null check. The grid is locked during editing so that the record being edited stays
// the current row.
void TBaseDataForm::applyState(bool browsing)
{
    for (const char* name : {"SpeedButtonAdd", "SpeedButtonEdit", "SpeedButtonDelete", "SpeedButtonRefresh",
                             "SpeedButtonFirst", "SpeedButtonUp", "SpeedButtonNext", "SpeedButtonLast",
                             "SpeedButtonExcel", "SpeedButtonExit"})
        button(name)->setEnabled(browsing);
    button("SpeedButtonSave")->setEnabled(!browsing);
    button("SpeedButtonCancel")->setEnabled(!browsing);
    DBGridEh1->setEnabled(browsing);
}

void TBaseDataForm::addPanelRow(const QString& label, QWidget* field)
{
    auto* grid = static_cast<QGridLayout*>(Panel3->layout());
    auto* l = new QLabel(label, Panel3);
    l->setBuddy(field);
    grid->addWidget(l, m_panelRow, 0, Qt::AlignRight);
    grid->addWidget(field, m_panelRow, 1);
    // The stretch moves down with each row: a field placed in row 2 sets row 2 to 0 and row 3 to
    // 1. The empty row below the last field thus takes the spare height and the fields stay
    // together at the top.
    grid->setRowStretch(m_panelRow, 0);
    ++m_panelRow;
    grid->setRowStretch(m_panelRow, 1);
    // This is what makes Enter move on from the field; one added to the panel by other means does
    // not get it.
    field->installEventFilter(this);
}

QLineEdit* TBaseDataForm::addEdit(const QString& label, const QString& objectName)
{
    auto* e = new QLineEdit(Panel3);
    e->setObjectName(objectName);
    addPanelRow(label, e);
    return e;
}

void TBaseDataForm::focusEdit(QWidget* w)
{
    if (w) w->setFocus();
}

void TBaseDataForm::refuse(const QString& message, QWidget* focus, const QString& caption)
{
    ui::message(message, caption, ui::Icon::Warning, ui::Buttons::Ok);
    // After the message has been answered, so the user returns straight to the field at fault; a
    // null field leaves the focus alone.
    focusEdit(focus);
}

void TBaseDataForm::reloadList(const QString& sql, const db::Params& params, const QString& codeField, const QString& code)
{
    // Loading and locating may change the current row several times. With signals blocked the
    // panel is not refreshed for each; the single showCurrent() at the end does it once the final
    // row stands.
    const QSignalBlocker block(DBGridEh1);
    DBGridEh1->load(sql, params);
    // Without a code, or when it is no longer in the list, the first row is taken; an empty list
    // gets -1, no row.
    if (code.isEmpty() || !DBGridEh1->locate(codeField, code))
        DBGridEh1->setCurrentRow(DBGridEh1->rowCount() > 0 ? 0 : -1);
    showCurrent();
}

void TBaseDataForm::moveTo(int row)
{
    // With no rows the upper bound below would be -1, less than the lower one.
    if (DBGridEh1->rowCount() == 0) return;
    // Out-of-range targets stop at the ends: with 5 rows, 5 becomes 4 and -1 becomes 0, so the
    // buttons need no checks of their own.
    DBGridEh1->setCurrentRow(qBound(0, row, DBGridEh1->rowCount() - 1));
}

void TBaseDataForm::SpeedButtonFirstClick() { moveTo(0); }
void TBaseDataForm::SpeedButtonUpClick() { moveTo(DBGridEh1->currentRow() - 1); }
void TBaseDataForm::SpeedButtonNextClick() { moveTo(DBGridEh1->currentRow() + 1); }
void TBaseDataForm::SpeedButtonLastClick() { moveTo(DBGridEh1->rowCount() - 1); }

void TBaseDataForm::SpeedButtonExcelClick()
{
    // The code column stays text so that codes keep their leading zeros.
    DBGridToExcel(DBGridEh1->snapshot(), m_caption, 2);
}

void TBaseDataForm::SpeedButtonExitClick()
{
    // In the MDI area the parent is the sub window, and the frame has to go together with the
    // form; elsewhere the form closes itself.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->close();
    else close();
}

void TBaseDataForm::closeEvent(QCloseEvent* e)
{
    // Any answer but yes keeps the form open with its input. This also covers closing by the
    // window frame, which the disabled exit button does not prevent.
    if (m_state != EditState::Browse
        && ui::message(QStringLiteral("您还未保存，确定退出吗？"), QStringLiteral("提示"), ui::Icon::Question,
                       ui::Buttons::YesNo) != ui::Answer::Yes) {
        e->ignore();
        return;
    }
    e->accept();
    // The form may also run without a main window; then there is nothing to update.
    if (TFrmMain* main = TFrmMain::instance()) {
        TFrmMain::markClosing(this);
        main->SetBorderIcon();
    }
}

bool TBaseDataForm::eventFilter(QObject* o, QEvent* e)
{
    // Enter moves on to the next field.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Enter with Shift or Ctrl is left to the field. For plain Enter the result true keeps the
        // key from the field, which would otherwise handle it as well.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->modifiers() == Qt::NoModifier) {
            focusNextChild();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}
