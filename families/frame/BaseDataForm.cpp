#include "families/frame/BaseDataForm.h"
#include "platform/office/ExcelExport.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ResultGrid.h"
#include "families/frame/FormFrame.h"
#include "core/UMyUtils.h"
#include <QCheckBox>
#include <QCloseEvent>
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

using codetable::EditState;

TBaseDataForm::TBaseDataForm(const QString& caption, QWidget* parent) : QWidget(parent), m_caption(caption)
{
    setWindowTitle(caption);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    const FormFrame frame = addFormFrame(this, outer, caption);
    TopPanel = frame.TopPanel;
    PanelTop = frame.PanelTop;
    CoolBar1 = frame.CoolBar1;
    ToolBar1 = frame.ToolBar1;
    const RecordButtons buttons = addRecordButtons(
        ToolBar1, {[this] { SpeedButtonAddClick(); }, [this] { SpeedButtonEditClick(); },
                   [this] { SpeedButtonSaveClick(); }, [this] { SpeedButtonCancelClick(); },
                   [this] { SpeedButtonDeleteClick(); }, [this] { SpeedButtonRefreshClick(); },
                   [this] { SpeedButtonFirstClick(); }, [this] { SpeedButtonUpClick(); },
                   [this] { SpeedButtonNextClick(); }, [this] { SpeedButtonLastClick(); },
                   [this] { SpeedButtonExcelClick(); }, [this] { SpeedButtonExitClick(); }});
    m_buttons = buttons.byName;
    m_lastSeparator = buttons.lastSeparator;

    m_splitter = new QSplitter(Qt::Horizontal, this);
    DBGridEh1 = new ResultGrid(m_splitter);
    DBGridEh1->setObjectName("DBGridEh1");
    DBGridEh1->setFooterVisible(true);
    DBGridEh1->horizontalHeader()->setStretchLastSection(true);
    m_splitter->addWidget(DBGridEh1);
    connect(DBGridEh1, &ResultGrid::currentRowChanged, this, [this](int) {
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

    EditMode = m_stateTexts.value(int(EditState::Browse));
}

QToolButton* TBaseDataForm::addToolButton(const QString& objectName, const QString& text)
{
    auto* b = new QToolButton(ToolBar1);
    b->setObjectName(objectName);
    b->setText(text);
    b->setAutoRaise(true);
    ToolBar1->insertWidget(m_lastSeparator, b);
    return b;
}

void TBaseDataForm::setLeftOfGrid(QWidget* w)
{
    m_splitter->insertWidget(0, w);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 3);
    m_splitter->setStretchFactor(2, 2);
}

QToolButton* TBaseDataForm::button(const QString& objectName) const
{
    // By the name it was made with, even when a member renamed it.
    if (QToolButton* b = m_buttons.value(objectName)) return b;
    return ToolBar1->findChild<QToolButton*>(objectName);
}

void TBaseDataForm::setState(EditState s)
{
    m_state = s;
    EditMode = stateText(s);
    applyState(s == EditState::Browse);
}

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
    grid->setRowStretch(m_panelRow, 0);
    ++m_panelRow;
    grid->setRowStretch(m_panelRow, 1);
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
    focusEdit(focus);
}

void TBaseDataForm::reloadList(const QString& sql, const db::Params& params, const QString& codeField, const QString& code)
{
    const QSignalBlocker block(DBGridEh1);
    DBGridEh1->load(sql, params);
    if (code.isEmpty() || !DBGridEh1->locate(codeField, code))
        DBGridEh1->setCurrentRow(DBGridEh1->rowCount() > 0 ? 0 : -1);
    showCurrent();
}

void TBaseDataForm::moveTo(int row)
{
    if (DBGridEh1->rowCount() == 0) return;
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

void TBaseDataForm::SpeedButtonExitClick() { exitForm(this); }

void TBaseDataForm::closeEvent(QCloseEvent* e) { closeRecordForm(this, e, m_state != EditState::Browse); }

bool TBaseDataForm::eventFilter(QObject* o, QEvent* e)
{
    // Enter moves on to the next field.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->modifiers() == Qt::NoModifier) {
            focusNextChild();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}
