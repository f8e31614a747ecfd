/*
 * Builds the window of a goods document from its description and moves it between browsing,
 * editing and showing a stored number. The constructor makes the keys, header, line grid, strip
 * and status bar, then ends in browse mode; the first show restores the kept layout and may begin
 * a new document. Grid signals feed typed cells to takeEdits and cursor moves to showStrip. m_doc
 * holds what is shown, and drawLines puts its lines on the grid. The free function openAt reaches
 * such a window through the host, by class name and number.
 */
#include "families/goodsdoc/GoodsDocFormPrivate.h"
#include "core/WindowHost.h"
#include "core/WindowRegistry.h"
#include "families/frame/FormFrame.h"
#include "families/frame/FrameRights.h"
#include "families/goodsdoc/DocLookups.h"
#include "platform/ui/Layout.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/Msg.h"
#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QShortcut>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace goodsdoc;
using namespace goodsdoc::form;

GoodsDocForm::GoodsDocForm(GoodsDocDesc desc, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Private>()), m_desc(std::move(desc))
{
    setObjectName(m_desc.formName);
    setWindowTitle(m_desc.caption);
    // The form is deleted once its close is accepted, so closeEvent is the place where its layout
    // is kept.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    const FormFrame frame = addFormFrame(this, outer, m_desc.caption);
    windowRights(this)->setRightsId(m_desc.formName);
    buildKeys(frame.ToolBar1);
    buildHeader(headerPanel(this, outer));
    buildStates();

    AdvstGrid1 = new LineGrid(this);
    AdvstGrid1->setObjectName("AdvstGrid1");
    AdvstGrid1->setColumns(m_desc.columns);
    AdvstGrid1->setFooterVisible(true);
    AdvstGrid1->setAutoNewLine(false);
    AdvstGrid1->setFirstField("Matno");
    AdvstGrid1->setLineTable(m_desc.lineTable);
    AdvstGrid1->setWidthKey(widthKey());
    AdvstGrid1->setRefusesTypingWhereNoKeys(true);
    // A figure typed on a line before its goods would go nowhere: its cells open once the line
    // has goods.
    AdvstGrid1->lockFiguresWithout(
        [this](int line) { return line < 0 || line >= m_doc.lines.size() || m_doc.lines[line].hasGoods(); });
    // The stretch of 1 gives the grid the spare height; the strip and status bar below keep their
    // own.
    outer->addWidget(AdvstGrid1, 1);

    // Hidden code, the label under the serial, one column under each grid column.
    Sg2 = new QTableWidget(int(m_desc.strip.size()), int(m_desc.columns.size()) + 2, this);
    Sg2->setObjectName("Sg2");
    Sg2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Sg2->horizontalHeader()->hide();
    Sg2->verticalHeader()->hide();
    // The height fits the rows exactly: three strip rows of 24 pixels give 24 * 3 + 4 = 76.
    Sg2->setFixedHeight(Sg2->verticalHeader()->defaultSectionSize() * int(m_desc.strip.size()) + 4);
    Sg2->setColumnHidden(0, true);
    for (int r = 0; r < m_desc.strip.size(); ++r) Sg2->setItem(r, 1, new QTableWidgetItem(m_desc.strip[r].label));
    outer->addWidget(Sg2);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    if (m_desc.blankStatusPanel) {
        auto* blank = new QLabel(StatusBar1);
        blank->setFixedWidth(250);
        StatusBar1->addWidget(blank);
    }
    StatusBar1->addWidget(new QLabel(QStringLiteral("非浏览状态下  delete删除当前行"), StatusBar1), 1);
    d->directionPanel = new QLabel(QStringLiteral("注：F2切换回车方向,当前方向为：向右"), StatusBar1);
    d->directionPanel->setObjectName("Lbl_fx");
    StatusBar1->addWidget(d->directionPanel, 1);
    if (!m_desc.keysLegend.isEmpty()) StatusBar1->addWidget(new QLabel(m_desc.keysLegend, StatusBar1), 1);
    outer->addWidget(StatusBar1);

    // The grid tells a typed cell once its editor has closed and before the cursor moves on:
    // the cell is taken there, so the keys typed next reach the cell it leads to.
    connect(AdvstGrid1, &LineGrid::cellChanged, this, [this](int line, const QString& field) {
        // Changes that arrive while the form itself is drawing are not typing and must not be
        // queued as edits.
        if (d->drawing) return;
        d->edits << std::make_pair(line, field);
        takeEdits();
    });
    connect(AdvstGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& now) { showStrip(now.row()); });
    connect(AdvstGrid1, &QAbstractItemView::clicked, this, [this](const QModelIndex& at) {
        // The rule acts on clicks to the right of the name column only, so the code and name cells
        // can still be clicked freely. A grid without that column gives a negative index and
        // leaves the cursor alone.
        const int name = AdvstGrid1->columnOf("Matname");
        if (m_desc.clickRule == GoodsDocDesc::ClickRule::None || !at.isValid() || name < 0 || at.column() <= name
            || at.row() >= m_doc.lines.size())
            return;
        const GoodsLine& l = m_doc.lines[at.row()];
        const bool coded = !l.matno.trimmed().isEmpty(), named = !l.matname.trimmed().isEmpty();
        // On a line with code A1 and no name, ToCode moves to Matno and ToName to Matname. On a
        // line with neither, ToCode still moves to Matno, while ToName does nothing.
        if (m_desc.clickRule == GoodsDocDesc::ClickRule::ToCode && (!coded || !named))
            AdvstGrid1->setCurrent(at.row(), "Matno");
        else if (m_desc.clickRule == GoodsDocDesc::ClickRule::ToName && coded && !named)
            AdvstGrid1->setCurrent(at.row(), "Matname");
    });
    // Both are watched because Qt sends a scroll area's mouse events to its viewport, while key
    // events go to the grid that has the focus.
    AdvstGrid1->installEventFilter(this);
    AdvstGrid1->viewport()->installEventFilter(this);
    AdvstGrid1->setEnterHandler([this](int line, const QString& field, bool fromEditor) {
        return enterInCell(line, field, fromEditor);
    });
    // Returns false when browsing or in any column but Matno, without calling toCountAfterCode.
    AdvstGrid1->setTabHandler([this](int line, const QString& field, bool fromEditor) {
        return editing() && field == QLatin1String("Matno") && toCountAfterCode(line, fromEditor);
    });

    // The shortcut's context limits F2 to the form that holds the focus, so several open document
    // windows do not compete for the key.
    auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(f2, &QShortcut::activated, this, [this] {
        // The flag is the direction about to be set, not the present one: going right now makes it
        // true, and both the grid and the label then turn to down.
        const bool down = AdvstGrid1->enterDirection() == LineGrid::EnterRight;
        AdvstGrid1->setEnterDirection(down ? LineGrid::EnterDown : LineGrid::EnterRight);
        d->directionPanel->setText(down ? QStringLiteral("注：F2切换回车方向,当前方向为：向下")
                                        : QStringLiteral("注：F2切换回车方向,当前方向为：向右"));
    });
    if (m_desc.quantityKey) {
        auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        connect(f1, &QShortcut::activated, this, [this] { changeQuantity(); });
    }

    if (oneLinePerGoods(m_desc) || gifts()) {
        d->keys.actions.value(SpeedButtonSum)->setVisible(false);
        d->keys.actions.value(SpeedButtonDetail)->setVisible(false);
    }
    if (gifts()) {
        // The cursor rests only where a gift line takes input.
        AdvstGrid1->setEnterPassesReadOnly(true);
        // Gifts are neither scanned, copied nor exported, and have no warehouse strip.
        for (QToolButton* b : {SpeedButtonCopy, SpeedButtonPaste, SpeedButtonExcel})
            d->keys.actions.value(b)->setVisible(false);
        for (QWidget* w : std::initializer_list<QWidget*>{EdtBarcode, ckb_txm, d->barcodeLabel, Sg2}) w->hide();
        // Picks the label created last, which is the keys legend when the description has one. A
        // label added to the status bar after it would be overwritten instead.
        StatusBar1->findChildren<QLabel*>().last()->setText(QStringLiteral("双击礼品编码选择礼品"));
        SpeedButtonUnCheck->setText(QStringLiteral("反审核"));
    }
    // A document without goods still has one blank line, so row 0 is there for the cursor and the
    // strip.
    m_doc.lines = {GoodsLine{}};
    drawLines();
    EditMode = kBrowseMode;
    SetBrowseState();
}

GoodsDocForm::~GoodsDocForm()
{
    // An editor still open commits as the widgets go: nothing of this form may answer it then.
    AdvstGrid1->disconnect(this);
    // The selection model is a separate object with its own connection to this form, so
    // disconnecting the grid does not cover it.
    AdvstGrid1->selectionModel()->disconnect(this);
}

// Showing and closing must use the same key, or the widths kept at close would not be found at the
// next show. A form named F gives F!@#AdvstGrid1.
QString GoodsDocForm::widthKey() const { return m_desc.formName + "!@#AdvstGrid1"; }

bool GoodsDocForm::editing() const { return d->states->editing(); }

bool GoodsDocForm::gifts() const { return m_desc.lineKind == LineKind::Gift; }

// Gives 0 when the member's grid has no discount column.
int GoodsDocForm::discountPlaces() const
{
    for (const GridColumn& c : m_desc.columns)
        if (c.field == QLatin1String("discount")) return c.decimals;
    return 0;
}

QLineEdit* GoodsDocForm::codeEdit(const QString& column) const { return d->codes.value(column); }
QLineEdit* GoodsDocForm::nameEdit(const QString& column) const { return d->names.value(column); }

// ---- showing and closing ----

void GoodsDocForm::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Qt sends a show event each time the window reappears. Without this guard a later one would
    // reset the widths and the barcode box, and could begin another new document.
    if (d->shownOnce) return;
    d->shownOnce = true;
    QString v;
    // Only a kept 0 clears the box, with blanks around it ignored; any other kept value ticks it.
    // When nothing is found the box stays as built.
    if (FormLayoutValue(m_desc.formName, "ckb_txm", v, 0)) ckb_txm->setChecked(v.trimmed() != QLatin1String("0"));
    GridColWidths(AdvstGrid1, 3, widthKey());
    // The switches hide what the member does not show, whatever widths were kept.
    for (const GridColumn& c : m_desc.columns) AdvstGrid1->setColumnVisible(c.field, c.visible);
    showStrip(0);
    // A new document is begun at once when the operator may add one.
    if (d->states->beginsNew()) add();
}

// Two checks can stop the close, an entry that will not end and the states' own answer. The layout
// is kept and the host told only after both have passed.
void GoodsDocForm::closeEvent(QCloseEvent* e)
{
    // An entry left open is ended first, as any action that uses the boxes ends it.
    if (editing() && !endOpenEntry()) {
        e->ignore();
        return;
    }
    if (!d->states->mayClose(e)) return;
    QString v = ckb_txm->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    FormLayoutValue(m_desc.formName, "ckb_txm", v, 1);
    GridColWidths(AdvstGrid1, 4, widthKey());
    if (core::WindowHost* h = core::host()) h->childClosing(this);
    e->accept();
}

// The old document is cleared and drawn empty before the load, so a number that is not found, or a
// load that fails, leaves a blank document and never the previous one's lines.
void GoodsDocForm::ShowDocument(const QString& lsh)
{
    // Another document: the stored lines, and nothing of what was shown before.
    m_view = LinesView::Stored;
    m_sumLsh.clear();
    m_doc = FormDoc{};
    m_doc.lines = {GoodsLine{}};
    d->stripCode.clear();
    drawLines();
    try {
        if (const std::optional<FormDoc> doc = m_desc.ops.load(lsh)) {
            m_doc = *doc;
            m_doc.head.ord = headOrd(m_desc.headTable, m_doc.head.lsh);
            if (m_doc.lines.isEmpty()) m_doc.lines = {GoodsLine{}};
        }
    } catch (const db::DbError& e) {
        // The error does not end the method: the header, lines and state are still drawn below, so
        // the window matches m_doc.
        ui::message(e.message(), kBox, ui::Icon::Error);
    }
    showHead();
    drawLines();
    d->states->showAudited(!m_doc.head.lsh.isEmpty(), m_doc.head.audited());
    AdvstGrid1->setCurrent(0, "Matno");
    // Called directly because currentChanged stays silent when the cursor was already on that
    // cell, and the strip would then keep the earlier document's figures.
    showStrip(0);
}

// openAt calls this by its name and argument types at run time. A change to either still compiles,
// but openAt would then return false for this window.
bool GoodsDocForm::openAtNumber(const QString& lsh, bool created)
{
    return d->states->openAtNumber(lsh, created);
}

void GoodsDocForm::showNumber(const QString& lsh)
{
    // Asked while editing only when the window was made for this number.
    openAtNumber(lsh, editing());
}

namespace goodsdoc {

QGridLayout* headerPanel(QWidget* form, QVBoxLayout* outer)
{
    auto* panel = new QWidget(form);
    panel->setObjectName("Panel1");
    // A plain child widget does not paint its own background unless told to, so the white set
    // below would not show without this.
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, Qt::white);
    panel->setPalette(pal);
    auto* head = new QGridLayout(panel);
    head->setContentsMargins(8, 6, 8, 6);
    head->setHorizontalSpacing(6);
    head->setVerticalSpacing(4);
    outer->addWidget(panel);
    return head;
}

// False when there is no host, the class is not registered, or the window cannot open at a number;
// otherwise the window's own answer. In the third case the window has already been brought up and
// stays open.
bool openAt(const QString& className, const QString& lsh)
{
    core::WindowHost* h = core::host();
    if (!h || !core::isRegistered(className)) return false;
    h->setRedraw(false);
    QWidget* w = h->showMdiForm(className);
    // Read straight after showMdiForm, because the answer concerns that call: no existing child
    // found means the window was made just now, which openAtNumber needs to know.
    const bool created = !h->childFound();
    h->refreshBorder();
    // Redrawing is switched on again before the first return that follows, so no path leaves the
    // host frozen.
    h->setRedraw(true);
    // Any document window that opens at a number: the goods documents and the light ones.
    if (!w || w->metaObject()->indexOfMethod("openAtNumber(QString,bool)") < 0) return false;
    // The cast gives null when the window is not inside an MDI frame, and it is then left at its
    // size.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) sub->showMaximized();
    bool shown = false;
    QMetaObject::invokeMethod(w, "openAtNumber", Q_RETURN_ARG(bool, shown), Q_ARG(QString, lsh), Q_ARG(bool, created));
    return shown;
}

}
