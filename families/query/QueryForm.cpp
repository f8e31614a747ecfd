#include "families/query/QueryForm.h"
#include "families/query/CriteriaBoxes.h"
#include "core/WindowHost.h"
#include "core/WindowRegistry.h"
#include "families/frame/FormTitle.h"
#include "platform/office/ExcelExport.h"
#include "families/frame/FrameRights.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ResultGrid.h"
#include "platform/ui/TitleStrip.h"
#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {

QToolButton* toolButton(const QString& text, const QString& name)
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

void paintWhite(QWidget* w)
{
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, Qt::white);
    w->setPalette(p);
}

}

TQueryForm::TQueryForm(QueryDesc desc, QWidget* parent) : QWidget(parent), m_desc(std::move(desc))
{
    setObjectName(m_desc.objectName);
    setWindowTitle(m_desc.caption);
    setAttribute(Qt::WA_DeleteOnClose);

    TopPanel = new QWidget;
    TopPanel->setObjectName("TopPanel");
    PanelTop = new QLabel;
    PanelTop->setObjectName("PanelTop");
    PanelTop->setAlignment(Qt::AlignCenter);
    auto* tl = new QVBoxLayout(TopPanel);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->addWidget(PanelTop);

    Panel1 = new QWidget;
    Panel1->setObjectName("Panel1");
    Panel1->setFixedWidth(m_desc.criteriaWidth);
    paintWhite(Panel1);
    QToolButton* bQuery = toolButton(QStringLiteral("查询"), "BtnQuery");
    QToolButton* bClear = toolButton(QStringLiteral("清空"), "BtnClear");
    QToolButton* bHide = toolButton(QStringLiteral("隐藏"), "BtnHide");
    QWidget* critBar = m_criteriaBar = toolBar("ToolBar1", {bQuery, bClear, bHide});

    auto* page = new QWidget;
    page->setObjectName("TabSheet1");
    paintWhite(page);
    auto* pageLayout = new QVBoxLayout(page);
    m_criteria = new QGridLayout;
    m_criteria->setColumnStretch(1, 1);
    m_criteria->setColumnStretch(2, 1);
    pageLayout->addLayout(m_criteria);
    pageLayout->addStretch(1);
    auto* extra = new QWidget;
    extra->setObjectName("TabSheet2");
    paintWhite(extra);
    PageControl1 = new QTabWidget;
    PageControl1->setObjectName("PageControl1");
    PageControl1->addTab(page, QStringLiteral("普通条件"));
    PageControl1->addTab(extra, QStringLiteral("辅助条件"));
    auto* pv = new QVBoxLayout(Panel1);
    pv->setContentsMargins(0, 0, 0, 0);
    pv->addWidget(critBar);
    pv->addWidget(PageControl1, 1);

    QToolButton* bCond = toolButton(QStringLiteral("条件"), "BtnCond");
    QToolButton* bExport = toolButton(QStringLiteral("导出"), "BtnExport");
    // The export needs the print right of the window's key (its document's, for a query).
    windowRights(this)->bind(bExport, 6);
    QToolButton* bClose = toolButton(QStringLiteral("关闭"), "BtnClose");
    QWidget* resultBar = toolBar("ToolBar2", {bCond, bExport, bClose});

    DBGridEh2 = new ResultGrid;
    DBGridEh2->setObjectName(m_desc.gridName);
    DBGridEh2->setColumns(m_desc.columns);
    DBGridEh2->setFooterVisible(true);
    DBGridEh2->setFrozenColumns(m_desc.frozenColumns);

    PanelWait = new QLabel(QStringLiteral("正在处理数据..."), DBGridEh2);
    PanelWait->setObjectName("PanelWait");
    PanelWait->setAlignment(Qt::AlignCenter);
    PanelWait->setFrameShape(QFrame::Panel);
    PanelWait->setFixedSize(220, 40);
    paintWhite(PanelWait);
    PanelWait->hide();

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

    connect(bQuery, &QToolButton::clicked, this, &TQueryForm::BtnQueryClick);
    connect(bClear, &QToolButton::clicked, this, &TQueryForm::BtnClearClick);
    connect(bHide, &QToolButton::clicked, this, &TQueryForm::BtnHideClick);
    connect(bCond, &QToolButton::clicked, this, &TQueryForm::BtnCondClick);
    connect(bExport, &QToolButton::clicked, this, &TQueryForm::BtnExportClick);
    connect(bClose, &QToolButton::clicked, this, &QWidget::close);

    SetFormTitle(TopPanel, PanelTop, critBar, windowTitle(), 0);
    SetTitleColor(nullptr, nullptr, resultBar);
}

QToolButton* TQueryForm::addCriteriaButton(const QString& text, const QString& name, int index)
{
    QToolButton* b = toolButton(text, name);
    static_cast<QHBoxLayout*>(m_criteriaBar->layout())->insertWidget(index, b);
    return b;
}

void TQueryForm::addCriterion(const QString& label, QWidget* box, QWidget* nameBox)
{
    criteria::addRow(m_criteria, label, box, nameBox);
}

QLineEdit* TQueryForm::textBox(const QString& name, bool readOnly)
{
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setReadOnly(readOnly);
    return e;
}

QDateEdit* TQueryForm::dateBox(const QString& name) { return criteria::dateBox(name); }

QDate TQueryForm::dateOf(const QDateEdit* box) { return criteria::dateOf(box); }

void TQueryForm::clearDate(QDateEdit* box) { criteria::clearDate(box); }

void TQueryForm::onDoubleClick(QLineEdit* box, std::function<void()> pick)
{
    m_pickers.insert(box, std::move(pick));
    box->installEventFilter(this);
}

void TQueryForm::backspaceClears(QLineEdit* box, QList<QLineEdit*> also)
{
    m_clearers.insert(box, also << box);
    box->installEventFilter(this);
}

bool TQueryForm::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonDblClick && m_pickers.contains(o)) {
        m_pickers.value(o)();
        return true;
    }
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Backspace
        && m_clearers.contains(o)) {
        for (QLineEdit* box : m_clearers.value(o)) box->clear();
        return true;
    }
    return QWidget::eventFilter(o, e);
}

void TQueryForm::BtnQueryClick()
{
    PanelWait->move((DBGridEh2->width() - PanelWait->width()) / 2, (DBGridEh2->height() - PanelWait->height()) / 2);
    PanelWait->show();
    PanelWait->repaint();
    try {
        const db::Stmt s = statement();
        DBGridEh2->load(s.sql, s.params);
        m_queried = true;
    } catch (const std::exception& e) {
        PanelWait->hide();
        ui::error(QString::fromStdString(e.what()));
        return;
    }
    PanelWait->hide();
}

void TQueryForm::BtnClearClick() { clearCriteria(); }

void TQueryForm::BtnHideClick() { Panel1->hide(); }

void TQueryForm::BtnCondClick() { Panel1->show(); }

void TQueryForm::BtnExportClick()
{
    if (!m_queried || DBGridEh2->rowCount() == 0) return;
    DBGridToExcel(DBGridEh2, windowTitle(), m_desc.exportTextColumns);
}

void TQueryForm::closeEvent(QCloseEvent* e)
{
    e->accept();
    if (core::WindowHost* host = core::host()) host->childClosing(this);
}
