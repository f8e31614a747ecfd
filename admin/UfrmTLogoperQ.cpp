#include "admin/UfrmTLogoperQ.h"
#include "platform/office/ExcelExport.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ResultGrid.h"
#include "platform/ui/TitleStrip.h"
#include "families/frame/FormTitle.h"
#include "admin/UfrmBUserQ.h"
#include "core/WindowRegistry.h"
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

QR_REGISTER_WINDOW(TfrmTLogoperQ, Mdi);

namespace {
// A date edit whose lowest value reads empty: "no limit".
const QDate NoDate(1900, 1, 1);

QDateEdit* dateEdit(const char* name)
{
    auto* d = new QDateEdit;
    d->setObjectName(name);
    d->setDisplayFormat("yyyy-MM-dd");
    d->setCalendarPopup(true);
    d->setMinimumDate(NoDate);
    d->setSpecialValueText(" ");
    d->setDate(NoDate);
    return d;
}

QDate dateOf(const QDateEdit* d)
{
    return d->date() == NoDate ? QDate() : d->date();
}

QToolButton* toolButton(const QString& text, const char* name)
{
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setText(text);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

QWidget* toolBar(const char* name, std::initializer_list<QToolButton*> buttons)
{
    auto* bar = new QWidget;
    bar->setObjectName(name);
    auto* l = new QHBoxLayout(bar);
    l->setContentsMargins(2, 2, 2, 2);
    l->setSpacing(0);
    for (auto* b : buttons) l->addWidget(b);
    l->addStretch();
    return bar;
}
}

TfrmTLogoperQ::TfrmTLogoperQ(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmTLogoperQ");
    setWindowTitle(QStringLiteral("操作日志查询"));
    setAttribute(Qt::WA_DeleteOnClose);

    TopPanel = new QWidget;
    TopPanel->setObjectName("TopPanel");
    PanelTop = new QLabel;
    PanelTop->setObjectName("PanelTop");
    PanelTop->setAlignment(Qt::AlignCenter);
    auto* tl = new QVBoxLayout(TopPanel);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->addWidget(PanelTop);

    // Criteria panel.
    Panel1 = new QWidget;
    Panel1->setObjectName("Panel1");
    Panel1->setFixedWidth(260);
    Panel1->setAutoFillBackground(true);
    QPalette white = Panel1->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel1->setPalette(white);

    QToolButton* bQuery = toolButton(QStringLiteral("查询"), "BtnQuery");
    QToolButton* bSave = toolButton(QStringLiteral("保存"), "BtnSave");
    QToolButton* bLoad = toolButton(QStringLiteral("载入"), "BtnLoad");
    QToolButton* bClear = toolButton(QStringLiteral("清空"), "BtnClear");
    QToolButton* bHide = toolButton(QStringLiteral("隐藏"), "BtnHide");
    QWidget* critBar = toolBar("ToolBar1", {bQuery, bSave, bLoad, bClear, bHide});

    Edtman = new QLineEdit;
    Edtman->setObjectName("Edtman");
    Edtman->installEventFilter(this);
    Edtman->setToolTip(QStringLiteral("双击选择操作员"));
    Edtman_name = new QLineEdit;
    Edtman_name->setObjectName("Edtman_name");
    Edtman_name->setReadOnly(true);
    DTPorderdate = dateEdit("DTPorderdate");
    DTPorderDate2 = dateEdit("DTPorderDate2");
    Edt_lsh = new QLineEdit;
    Edt_lsh->setObjectName("Edt_lsh");
    Edtfrmname = new QLineEdit;
    Edtfrmname->setObjectName("Edtfrmname");
    wwCB_oper = new QComboBox;
    wwCB_oper->setObjectName("wwCB_oper");
    wwCB_oper->setEditable(true);

    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    auto* man = new QHBoxLayout;
    man->addWidget(Edtman, 1);
    man->addWidget(Edtman_name, 1);
    form->addRow(QStringLiteral("操作员："), man);
    form->addRow(QStringLiteral("操作日期："), DTPorderdate);
    form->addRow(QStringLiteral("至"), DTPorderDate2);
    form->addRow(QStringLiteral("流水号:"), Edt_lsh);
    form->addRow(QStringLiteral("窗体名称:"), Edtfrmname);
    form->addRow(QStringLiteral("操 作:"), wwCB_oper);
    PageControl1 = new QTabWidget;
    PageControl1->setObjectName("PageControl1");
    PageControl1->addTab(page, QStringLiteral("普通条件"));
    PageControl1->addTab(new QWidget, QStringLiteral("辅助条件"));

    auto* pv = new QVBoxLayout(Panel1);
    pv->setContentsMargins(0, 0, 0, 0);
    pv->addWidget(critBar);
    pv->addWidget(PageControl1, 1);

    // Result side.
    QToolButton* bCond = toolButton(QStringLiteral("条件"), "BtnCond");
    QToolButton* bExport = toolButton(QStringLiteral("导出"), "BtnExport");
    QToolButton* bClose = toolButton(QStringLiteral("关闭"), "BtnClose");
    QWidget* resultBar = toolBar("ToolBar2", {bCond, bExport, bClose});

    DBGridEh2 = new ResultGrid;
    DBGridEh2->setObjectName("DBGridEh2");
    DBGridEh2->setColumns({{.field = "Emp_name", .title = QStringLiteral("操作员"), .width = 90,
                            .footer = GridColumn::Count},
                           {.field = "Formname", .title = QStringLiteral("窗体"), .width = 130},
                           {.field = "Oper", .title = QStringLiteral("操作"), .width = 60},
                           {.field = "dt", .title = QStringLiteral("操作时间"), .width = 140},
                           {.field = "lsh", .title = QStringLiteral("流水号"), .width = 130},
                           {.field = "orderdate", .title = QStringLiteral("日期"), .kind = GridColumn::Date, .width = 90},
                           {.field = "Manname", .title = QStringLiteral("制单人"), .width = 80},
                           {.field = "Mandate", .title = QStringLiteral("制单日期"), .kind = GridColumn::Date,
                            .width = 90}});
    DBGridEh2->setFooterVisible(true);

    auto* result = new QWidget;
    auto* rv = new QVBoxLayout(result);
    rv->setContentsMargins(0, 0, 0, 0);
    rv->setSpacing(0);
    rv->addWidget(resultBar);
    rv->addWidget(DBGridEh2, 1);

    auto* body = new QHBoxLayout;
    body->setSpacing(2);
    body->addWidget(Panel1);
    body->addWidget(result, 1);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(TopPanel);
    v->addLayout(body, 1);

    connect(bQuery, &QToolButton::clicked, this, &TfrmTLogoperQ::BtnQueryClick);
    connect(bClear, &QToolButton::clicked, this, &TfrmTLogoperQ::BtnClearClick);
    connect(bHide, &QToolButton::clicked, Panel1, &QWidget::hide);
    connect(bCond, &QToolButton::clicked, Panel1, &QWidget::show);
    connect(bExport, &QToolButton::clicked, this, &TfrmTLogoperQ::BtnExportClick);
    connect(bClose, &QToolButton::clicked, this, &QWidget::close);
    connect(Edt_lsh, &QLineEdit::returnPressed, this, &TfrmTLogoperQ::BtnQueryClick);
    connect(Edtfrmname, &QLineEdit::returnPressed, this, &TfrmTLogoperQ::BtnQueryClick);
    connect(Edtman, &QLineEdit::textChanged, this, &TfrmTLogoperQ::lookUpOperator);
    // "保存" and "载入" have no stored criteria to work with.
    bSave->setEnabled(false);
    bLoad->setEnabled(false);

    SetFormTitle(TopPanel, PanelTop, critBar, windowTitle(), 0);
    SetTitleColor(nullptr, nullptr, resultBar);
}

void TfrmTLogoperQ::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!e->spontaneous() && wwCB_oper->count() == 0) loadOperations();
}

void TfrmTLogoperQ::loadOperations()
{
    try {
        const QString keep = wwCB_oper->currentText();
        wwCB_oper->clear();
        wwCB_oper->addItem(QString());
        wwCB_oper->addItems(admin::logOperations());
        wwCB_oper->setCurrentText(keep);
    } catch (const std::exception& e) {
        ui::error(QString::fromStdString(e.what()));
    }
}

admin::LogCriteria TfrmTLogoperQ::criteria() const
{
    return {.from = dateOf(DTPorderdate),
            .to = dateOf(DTPorderDate2),
            .operatorCode = Edtman->text(),
            .number = Edt_lsh->text(),
            .formName = Edtfrmname->text(),
            .oper = wwCB_oper->currentText()};
}

void TfrmTLogoperQ::BtnQueryClick()
{
    const auto query = admin::logStatement(criteria());
    try {
        DBGridEh2->setUpdatesEnabled(false);
        DBGridEh2->load(query.sql, query.params);
        DBGridEh2->setUpdatesEnabled(true);
        m_queried = true;
    } catch (const std::exception& e) {
        DBGridEh2->setUpdatesEnabled(true);
        ui::error(QString::fromStdString(e.what()));
    }
}

void TfrmTLogoperQ::BtnClearClick()
{
    DTPorderdate->setDate(NoDate);
    DTPorderDate2->setDate(NoDate);
    Edtman->clear();
    Edt_lsh->clear();
    wwCB_oper->setCurrentText(QString());
    Edtfrmname->clear();
}

void TfrmTLogoperQ::BtnExportClick()
{
    if (!m_queried) return;
    DBGridToExcel(DBGridEh2, windowTitle(), 4);
}

void TfrmTLogoperQ::lookUpOperator()
{
    const QString code = Edtman->text().trimmed();
    Edtman_name->setText(code.isEmpty() ? QString() : admin::operatorName(code));
}

void TfrmTLogoperQ::EdtmanDblClick()
{
    TfrmBUserQ chooser(this);
    ui::execDialog(&chooser);
    const QString code = chooser.pickedCode();
    if (!code.isEmpty()) Edtman->setText(code);
}

bool TfrmTLogoperQ::eventFilter(QObject* o, QEvent* e)
{
    if (o == Edtman && e->type() == QEvent::MouseButtonDblClick) {
        EdtmanDblClick();
        return true;
    }
    return QWidget::eventFilter(o, e);
}
