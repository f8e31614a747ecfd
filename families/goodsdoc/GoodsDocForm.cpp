#include "families/goodsdoc/GoodsDocForm.h"
#include "core/DocServices.h"
#include "core/Pickers.h"
#include "core/Session.h"
#include "core/powerCK.h"
#include "core/WindowHost.h"
#include "core/WindowRegistry.h"
#include "families/frame/FormFrame.h"
#include "families/frame/FrameRights.h"
#include "families/goodsdoc/DocLookups.h"
#include "families/goodsdoc/DocPrint.h"
#include "families/goodsdoc/DocStates.h"
#include "families/query/CriteriaBoxes.h"
#include "platform/ui/InputQuery.h"
#include "platform/ui/Layout.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/Msg.h"
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QShortcut>
#include <QSqlField>
#include <QSqlRecord>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace goodsdoc;

namespace {

const QString kBox = QStringLiteral("提示框");
const QString kHint = QStringLiteral("提示");

const TSysSet& sys() { return core::session().SysSet; }
// SdfsFlag "0" keeps one line per goods, where the member follows the switch.
bool oneLinePerGoods(const GoodsDocDesc& d)
{
    return d.followsSdfsFlag && core::session().Switches.SdfsFlag == QLatin1String("0");
}

QString shownDate(const QDateTime& t)
{
    if (!t.isValid() || t.date() == QDate(1900, 1, 1)) return {};
    return t.toString("yyyy-MM-dd");
}

// A line's value of a column, as the grid and the print sheet show it; nothing for a line
// without goods code.
QVariant lineValue(const GoodsLine& l, const QString& field)
{
    if (!l.hasCode()) return field == QLatin1String("remark") && !l.remark.isEmpty() ? QVariant(l.remark) : QVariant();
    auto fx = [](Fixed f) { return QVariant::fromValue(f); };
    const QString f = field.toLower();
    if (f == "matno") return l.matno;
    if (f == "remark") return l.remark;
    if (f == "num") return fx(l.num);
    // A code that found no goods shows only what was typed.
    if (!l.hasGoods()) return {};
    if (f == "matname") return l.matname;
    if (f == "gg") return l.gg;
    if (f == "colorid") return l.colorid;
    if (f == "zunit") return l.zunit;
    if (f == "unit") return l.unit;
    if (f == "hsl") return fx(l.hsl);
    if (f == "price") return fx(l.price);
    if (f == "discount") return fx(l.discount);
    if (f == "hsnum") return fx(l.hsnum());
    if (f == "zkmoney") return fx(l.zkMoney());
    if (f == "almoney") return fx(l.almoney());
    if (f == "jf") return fx(l.jf);
    if (f == "zjf") return fx(l.points());
    return {};
}

QLineEdit* readOnlyEdit(QWidget* parent, const char* name, int width = 0)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    if (width > 0) e->setFixedWidth(width);
    return e;
}

} // namespace

struct GoodsDocForm::Private {
    QHash<QString, QLineEdit*> codes, names;
    QLabel* directionPanel = nullptr;
    QLabel* barcodeLabel = nullptr;
    QDateEdit* secondDate = nullptr;  // the member's second date, empty-able
    bool drawing = false;           // cells written from the value, not typed
    bool filling = false;           // header fields written from the value
    bool shownOnce = false;
    bool countAfterScan = false;    // Enter in 数量 goes back to the barcode field
    QString stripCode, stripUnit;
    std::unique_ptr<DocStates> states;
    QList<std::pair<int, QString>> edits;   // cells typed, not yet taken into the value
};

GoodsDocForm::GoodsDocForm(GoodsDocDesc desc, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Private>()), m_desc(std::move(desc))
{
    setObjectName(m_desc.formName);
    setWindowTitle(m_desc.caption);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    const FormFrame frame = addFormFrame(this, outer, m_desc.caption);
    windowRights(this)->setRightsId(m_desc.formName);
    const DocKeys keys = buildDocToolBar(
        this, frame.ToolBar1, DocBarStyle{.printOnClick = m_desc.printOnClick},
        DocHandlers{.add = [this] { add(); }, .edit = [this] { edit(); }, .save = [this] { save(); },
                    .cancel = [this] { d->states->cancel(); }, .remove = [this] { d->states->remove(); },
                    .refresh = [this] { refresh(); }, .find = [this] { d->states->find(); }, .copy = [this] { copy(); },
                    .paste = [this] { paste(); }, .audit = [this] { d->states->audit(); },
                    .unAudit = [this] { d->states->unAudit(); }, .sum = [this] { showSummary(); },
                    .detail = [this] { showDetail(); }, .excel = [this] { PrintDocument("Out"); },
                    .navigate = [this](int step) { d->states->navigate(step); },
                    .print = [this](const QString& mode) { PrintDocument(mode); }});
    nameDocKeys(*this, keys);
    SpeedButtonFind = keys.find;
    SpeedButtonCopy = keys.copy;
    SpeedButtonPaste = keys.paste;
    SpeedButtonUnCheck = keys.unCheck;
    SpeedButtonSum = keys.sum;
    SpeedButtonDetail = keys.detail;
    SpeedButtonExcel = keys.excel;

    buildHeader(headerPanel(this, outer));
    d->states = std::make_unique<DocStates>(
        EditMode, keys, StaticText9,
        DocRules{.queryWindow = m_desc.queryWindow, .removed = QStringLiteral("该单据 删除成功"), .strict = true,
                 .endsWithoutDocument = m_desc.endsWithoutDocument},
        DocHooks{.number = [this] { return m_doc.head.lsh; }, .ord = [this] { return m_doc.head.ord; },
                 .clear = [this] { clearDocument(); }, .browse = [this] { SetBrowseState(); },
                 .show = [this](const QString& lsh) { ShowDocument(lsh); },
                 .neighbour = [this](Step step, qint64 ord) { return neighbour(m_desc.headTable, step, ord, browseScope()); },
                 .answered = [this](const Result& r, const QString& done, const QString& failed) {
                     return answered(r, done, failed);
                 },
                 .audit = m_desc.ops.audit, .unAudit = m_desc.ops.unAudit, .remove = m_desc.ops.remove});

    AdvstGrid1 = new LineGrid(this);
    AdvstGrid1->setObjectName("AdvstGrid1");
    AdvstGrid1->setColumns(m_desc.columns);
    AdvstGrid1->setFooterVisible(true);
    AdvstGrid1->setAutoNewLine(false);
    AdvstGrid1->setFirstField("Matno");
    AdvstGrid1->setLineTable(m_desc.lineTable);
    AdvstGrid1->setWidthKey(widthKey());
    outer->addWidget(AdvstGrid1, 1);

    // Hidden code, the label under the serial, one column under each grid column.
    Sg2 = new QTableWidget(int(m_desc.strip.size()), int(m_desc.columns.size()) + 2, this);
    Sg2->setObjectName("Sg2");
    Sg2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Sg2->horizontalHeader()->hide();
    Sg2->verticalHeader()->hide();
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
        if (d->drawing) return;
        d->edits << std::make_pair(line, field);
        takeEdits();
    });
    connect(AdvstGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& now) { showStrip(now.row()); });
    connect(AdvstGrid1, &QAbstractItemView::clicked, this, [this](const QModelIndex& at) {
        const int name = AdvstGrid1->columnOf("Matname");
        if (m_desc.clickRule == GoodsDocDesc::ClickRule::None || !at.isValid() || name < 0 || at.column() <= name
            || at.row() >= m_doc.lines.size())
            return;
        const GoodsLine& l = m_doc.lines[at.row()];
        const bool coded = !l.matno.trimmed().isEmpty(), named = !l.matname.trimmed().isEmpty();
        if (m_desc.clickRule == GoodsDocDesc::ClickRule::ToCode && (!coded || !named))
            AdvstGrid1->setCurrent(at.row(), "Matno");
        else if (m_desc.clickRule == GoodsDocDesc::ClickRule::ToName && coded && !named)
            AdvstGrid1->setCurrent(at.row(), "Matname");
    });
    AdvstGrid1->installEventFilter(this);
    AdvstGrid1->viewport()->installEventFilter(this);

    auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(f2, &QShortcut::activated, this, [this] {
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
        keys.actions.value(SpeedButtonSum)->setVisible(false);
        keys.actions.value(SpeedButtonDetail)->setVisible(false);
    }
    if (gifts()) {
        // The cursor rests only where a gift line takes input.
        AdvstGrid1->setEnterPassesReadOnly(true);
        // Gifts are neither scanned, copied nor exported, and have no warehouse strip.
        for (QToolButton* b : {SpeedButtonCopy, SpeedButtonPaste, SpeedButtonExcel})
            keys.actions.value(b)->setVisible(false);
        for (QWidget* w : std::initializer_list<QWidget*>{EdtBarcode, ckb_txm, d->barcodeLabel, Sg2}) w->hide();
        StatusBar1->findChildren<QLabel*>().last()->setText(QStringLiteral("双击礼品编码选择礼品"));
        SpeedButtonUnCheck->setText(QStringLiteral("反审核"));
    }
    m_doc.lines = {GoodsLine{}};
    drawLines();
    EditMode = kBrowseMode;
    SetBrowseState();
}

GoodsDocForm::~GoodsDocForm()
{
    // An editor still open commits as the widgets go: nothing of this form may answer it then.
    AdvstGrid1->disconnect(this);
    AdvstGrid1->selectionModel()->disconnect(this);
}

QString GoodsDocForm::widthKey() const { return m_desc.formName + "!@#AdvstGrid1"; }

bool GoodsDocForm::editing() const { return d->states->editing(); }

bool GoodsDocForm::gifts() const { return m_desc.lineKind == LineKind::Gift; }

int GoodsDocForm::discountPlaces() const
{
    for (const GridColumn& c : m_desc.columns)
        if (c.field == QLatin1String("discount")) return c.decimals;
    return 0;
}

QLineEdit* GoodsDocForm::codeEdit(const QString& column) const { return d->codes.value(column); }
QLineEdit* GoodsDocForm::nameEdit(const QString& column) const { return d->names.value(column); }

// ---- building ----

void GoodsDocForm::buildHeader(QGridLayout* g)
{
    auto label = [&](const QString& text, int row, int col) {
        auto* l = new QLabel(text, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->addWidget(l, row, col);
        return l;
    };
    Edt_lsh = readOnlyEdit(this, "Edt_lsh", 130);
    label(QStringLiteral("流 水 号："), 0, 0);
    g->addWidget(Edt_lsh, 0, 1);

    // The member's code fields, each with its looked-up name, two to a row after the number.
    int row = 0, col = 2;
    for (const CodeField& f : m_desc.codeFields) {
        auto* code = new QLineEdit(this);
        code->setObjectName(f.objectName);
        code->setFixedWidth(70);
        auto* name = readOnlyEdit(this, f.nameObjectName.toUtf8().constData(), 130);
        d->codes.insert(f.column, code);
        d->names.insert(f.column, name);
        label(f.label, row, col);
        auto* pair = new QHBoxLayout;
        pair->setSpacing(2);
        pair->addWidget(code);
        pair->addWidget(name);
        g->addLayout(pair, row, col + 1);
        if (f.neverTyped) {
            code->setReadOnly(true);
            code->setFocusPolicy(Qt::NoFocus);
        }
        connect(code, &QLineEdit::textChanged, this, [this, f] { codeChanged(f); });
        code->installEventFilter(this);
        col += 2;
        if (col > 4) col = 0, ++row;
    }
    if (col != 0) ++row;

    label(m_desc.dateLabel, row, 0);
    DTPOrderDate = new QDateEdit(this);
    DTPOrderDate->setObjectName("DTPOrderDate");
    DTPOrderDate->setDisplayFormat("yyyy-MM-dd");
    DTPOrderDate->setCalendarPopup(true);
    g->addWidget(DTPOrderDate, row, 1);
    connect(DTPOrderDate, &QDateEdit::dateChanged, this, [this](const QDate& dt) {
        if (!d->filling) m_doc.head.orderdate = dt;
    });
    label(QStringLiteral("摘  要："), row, 2);
    Edtremark = new QLineEdit(this);
    Edtremark->setObjectName("Edtremark");
    g->addWidget(Edtremark, row, 3, 1, 3);
    connect(Edtremark, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!d->filling) m_doc.head.remarks = t;
    });
    if (m_desc.secondDate) {
        ++row;
        label(m_desc.secondDate->label, row, 0);
        d->secondDate = criteria::dateBox(m_desc.secondDate->objectName, this);
        g->addWidget(d->secondDate, row, 1);
        d->secondDate->installEventFilter(this);
        connect(d->secondDate, &QDateEdit::dateChanged, this, [this] {
            if (d->filling) return;
            const QDate at = criteria::dateOf(d->secondDate);
            m_doc.head.codes[m_desc.secondDate->column] = at.isValid() ? at.toString("yyyy-MM-dd") : QString();
        });
    }

    ++row;
    label(QStringLiteral("制单人："), row, 0);
    Edtman = readOnlyEdit(this, "Edtman", 70);
    Edtman_name = readOnlyEdit(this, "Edtman_name", 80);
    auto* man = new QHBoxLayout;
    man->addWidget(Edtman);
    man->addWidget(Edtman_name);
    g->addLayout(man, row, 1);
    label(QStringLiteral("制单日期："), row, 2);
    Edtmandate = readOnlyEdit(this, "Edtmandate", 100);
    g->addWidget(Edtmandate, row, 3);
    label(QStringLiteral("打印次数："), row, 4);
    Edtisprint = readOnlyEdit(this, "Edtisprint", 50);
    g->addWidget(Edtisprint, row, 5);

    ++row;
    label(QStringLiteral("审核人："), row, 0);
    Edtcheckman = readOnlyEdit(this, "Edtcheckman", 70);
    Edtcheckman_name = readOnlyEdit(this, "Edtcheckman_name", 80);
    auto* checker = new QHBoxLayout;
    checker->addWidget(Edtcheckman);
    checker->addWidget(Edtcheckman_name);
    g->addLayout(checker, row, 1);
    label(QStringLiteral("审核日期："), row, 2);
    EdtCheckDate = readOnlyEdit(this, "EdtCheckDate", 100);
    g->addWidget(EdtCheckDate, row, 3);
    auto* zdLabel = label(QStringLiteral("总折扣："), row, 4);
    Edt_zdiscount = new QLineEdit(this);
    Edt_zdiscount->setObjectName("Edt_zdiscount");
    Edt_zdiscount->setFixedWidth(50);
    Edt_zdiscount->setValidator(new QIntValidator(0, 999, Edt_zdiscount));
    g->addWidget(Edt_zdiscount, row, 5);
    zdLabel->setVisible(m_desc.discounts);
    Edt_zdiscount->setVisible(m_desc.discounts);
    connect(Edt_zdiscount, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!d->filling) m_doc.head.zdiscount = Fixed::fromString(t.trimmed());
    });
    connect(Edt_zdiscount, &QLineEdit::returnPressed, this, [this] {
        if (!editing() || Edt_zdiscount->text().trimmed().isEmpty()) return;
        bool ok = false;
        Fixed z = Fixed::fromString(Edt_zdiscount->text().trimmed(), &ok);
        if (!ok) z = Fixed(100);
        setAllDiscounts(m_doc.lines, z);
        drawLines();
    });

    ++row;
    d->barcodeLabel = label(QStringLiteral("条 形 码："), row, 0);
    EdtBarcode = new QLineEdit(this);
    EdtBarcode->setObjectName("EdtBarcode");
    g->addWidget(EdtBarcode, row, 1);
    connect(EdtBarcode, &QLineEdit::returnPressed, this, &GoodsDocForm::scan);
    ckb_txm = new QCheckBox(QStringLiteral("单条码"), this);
    ckb_txm->setObjectName("ckb_txm");
    ckb_txm->setChecked(true);
    g->addWidget(ckb_txm, row, 2);

    Edt_yslsh = readOnlyEdit(this, "Edt_yslsh");
    Edt_yslsh->hide();
    EdtOrd = readOnlyEdit(this, "EdtOrd");
    EdtOrd->hide();

    StaticText8 = new QLabel(this);
    StaticText8->setObjectName("StaticText8");
    StaticText9 = new QLabel(QStringLiteral("已审"), this);
    StaticText9->setObjectName("StaticText9");
    QFont big = font();
    big.setPointSize(20);
    big.setBold(true);
    StaticText8->setFont(big);
    StaticText9->setFont(big);
    StaticText9->setStyleSheet("color: red;");
    StaticText9->hide();
    g->addWidget(StaticText8, 0, 6, 2, 1, Qt::AlignCenter);
    g->addWidget(StaticText9, 2, 6, 2, 1, Qt::AlignCenter);
    g->setColumnStretch(7, 1);
}

// ---- states ----

void GoodsDocForm::SetBrowseState()
{
    d->states->browseKeys();
    m_doc.removedOrds.clear();
    setFieldsEditable(false);
    d->states->showAudited(!m_doc.head.lsh.isEmpty(), m_doc.head.audited(), true);
    emit stateApplied();
}

void GoodsDocForm::SetEditState()
{
    d->states->editKeys();
    setFieldsEditable(true);
    emit stateApplied();
}

void GoodsDocForm::setFieldsEditable(bool on)
{
    for (const CodeField& f : m_desc.codeFields) d->codes.value(f.column)->setReadOnly(!on || f.neverTyped);
    if (d->secondDate) d->secondDate->setReadOnly(!on);
    for (QLineEdit* e : {EdtBarcode, Edtremark, Edt_zdiscount}) e->setReadOnly(!on);
    DTPOrderDate->setReadOnly(!on);
    AdvstGrid1->setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                         | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked
                                   : QAbstractItemView::NoEditTriggers);
    AdvstGrid1->setReadOnly(!on);
}

// ---- showing ----

void GoodsDocForm::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (d->shownOnce) return;
    d->shownOnce = true;
    QString v;
    if (FormLayoutValue(m_desc.formName, "ckb_txm", v, 0)) ckb_txm->setChecked(v.trimmed() != QLatin1String("0"));
    GridColWidths(AdvstGrid1, 3, widthKey());
    // The switches hide what the member does not show, whatever widths were kept.
    for (const GridColumn& c : m_desc.columns) AdvstGrid1->setColumnVisible(c.field, c.visible);
    showStrip(0);
    // A new document is begun at once when the operator may add one.
    if (d->states->beginsNew()) add();
}

void GoodsDocForm::closeEvent(QCloseEvent* e)
{
    if (!d->states->mayClose(e)) return;
    QString v = ckb_txm->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    FormLayoutValue(m_desc.formName, "ckb_txm", v, 1);
    GridColWidths(AdvstGrid1, 4, widthKey());
    if (core::WindowHost* h = core::host()) h->childClosing(this);
    e->accept();
}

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
        ui::message(e.message(), kBox, ui::Icon::Error);
    }
    showHead();
    drawLines();
    d->states->showAudited(!m_doc.head.lsh.isEmpty(), m_doc.head.audited());
    AdvstGrid1->setCurrent(0, "Matno");
    showStrip(0);
}

bool GoodsDocForm::openAtNumber(const QString& lsh, bool created)
{
    return d->states->openAtNumber(lsh, created);
}

void GoodsDocForm::showNumber(const QString& lsh)
{
    // Asked while editing only when the window was made for this number.
    openAtNumber(lsh, editing());
}

void GoodsDocForm::showHead()
{
    d->filling = true;
    const DocHead& h = m_doc.head;
    Edt_lsh->setText(h.lsh);
    EdtOrd->setText(h.ord > 0 ? QString::number(h.ord) : QString());
    DTPOrderDate->setDate(h.orderdate.isValid() ? h.orderdate : QDate::currentDate());
    Edtman->setText(h.man);
    Edtman_name->setText(h.manName);
    Edtmandate->setText(shownDate(h.mandate));
    Edtcheckman->setText(h.checkman);
    Edtcheckman_name->setText(h.checkmanName);
    EdtCheckDate->setText(shownDate(h.checkdate));
    Edtremark->setText(h.remarks);
    Edtisprint->setText(QString::number(h.isprint));
    Edt_yslsh->setText(h.yslsh);
    Edt_zdiscount->setText(h.zdiscount.isZero() ? QString() : h.zdiscount.format("0"));
    for (const CodeField& f : m_desc.codeFields) {
        d->codes.value(f.column)->setText(h.codes.value(f.column));
        d->names.value(f.column)->setText(h.codes.value(f.nameColumn));
    }
    if (d->secondDate) {
        const QDate at = QDate::fromString(h.code(m_desc.secondDate->column), "yyyy-MM-dd");
        if (at.isValid()) d->secondDate->setDate(at);
        else criteria::clearDate(d->secondDate);
    }
    d->filling = false;
    emit headShown();
}

void GoodsDocForm::changeDocument(const std::function<void(FormDoc&)>& change, bool draw)
{
    change(m_doc);
    if (!draw) return;
    showHead();
    drawLines();
    showTotals();
}

void GoodsDocForm::drawLines()
{
    // One reset of the grid for the whole document: a long document opens at once.
    QList<QSqlRecord> rows;
    rows.reserve(m_doc.lines.size());
    for (const GoodsLine& l : m_doc.lines) {
        QSqlRecord r;
        QSqlField key("ord");
        key.setValue(l.ord > 0 ? QVariant(l.ord) : QVariant());
        r.append(key);
        for (const GridColumn& c : m_desc.columns) {
            QSqlField f(c.field);
            f.setValue(lineValue(l, c.field));
            r.append(f);
        }
        rows << r;
    }
    const int line = AdvstGrid1->currentLine();
    const QString field = AdvstGrid1->currentField();
    d->drawing = true;
    AdvstGrid1->setLines(rows);
    d->drawing = false;
    if (line >= 0 && line < AdvstGrid1->lineCount()) AdvstGrid1->setCurrent(line, field.isEmpty() ? "Matno" : field);
    showTotals();
}

void GoodsDocForm::syncLines()
{
    // Lines added at the end are drawn alone: an open cell editor stays where it is.
    const int had = AdvstGrid1->lineCount();
    if (had > m_doc.lines.size()) {
        drawLines();
        return;
    }
    if (had < m_doc.lines.size()) {
        d->drawing = true;
        AdvstGrid1->setLineCount(int(m_doc.lines.size()));
        d->drawing = false;
    }
    for (int i = 0; i < m_doc.lines.size(); ++i) drawLine(i);
}

void GoodsDocForm::drawLine(int i)
{
    if (i < 0 || i >= m_doc.lines.size()) return;
    if (AdvstGrid1->lineCount() != m_doc.lines.size()) {
        syncLines();
        return;
    }
    const GoodsLine& l = m_doc.lines[i];
    d->drawing = true;
    AdvstGrid1->setOrd(i, l.ord > 0 ? QVariant(l.ord) : QVariant());
    for (const GridColumn& c : m_desc.columns) {
        const QVariant v = lineValue(l, c.field);
        if (c.numeric() && v.isValid())
            AdvstGrid1->setValue(i, c.field, Fixed::fromVariant(v), c.display(v));
        else
            AdvstGrid1->setText(i, c.field, db::text(v));
    }
    d->drawing = false;
    showTotals();
}

void GoodsDocForm::showTotals()
{
    const GoodsTotals t = totals(m_doc.lines);
    StaticText8->setText(t.qty.format(sys().NumFmt));
    emit linesDrawn();
}

void GoodsDocForm::showStrip(int line)
{
    if (m_desc.strip.isEmpty()) return;
    auto put = [&](int r, int c, const QString& text) {
        auto* item = Sg2->item(r, c);
        if (!item) Sg2->setItem(r, c, item = new QTableWidgetItem);
        item->setText(text);
    };
    // The strip's columns follow the grid's: its label under the serial, then one per grid column.
    auto at = [this](const char* field) { return AdvstGrid1->columnOf(field) + 1; };
    for (int c = 1; c < Sg2->columnCount() && c - 1 < AdvstGrid1->model()->columnCount(); ++c) {
        Sg2->setColumnWidth(c, AdvstGrid1->columnWidth(c - 1));
        Sg2->setColumnHidden(c, AdvstGrid1->isColumnHidden(c - 1));
    }
    if (line < 0 || line >= m_doc.lines.size() || !m_doc.lines[line].hasGoods()) return;
    const GoodsLine& l = m_doc.lines[line];
    const bool same = d->stripCode.compare(l.matno, Qt::CaseInsensitive) == 0;
    if (same && d->stripUnit == l.unit) return;
    try {
        for (int r = 0; r < m_desc.strip.size(); ++r) {
            const StripRow& s = m_desc.strip[r];
            if (!same) {
                for (int c = 2; c < Sg2->columnCount(); ++c) put(r, c, {});
                put(r, 0, l.matno);
                for (const char* f : {"Matno", "Matname", "GG", "Colorid", "zUnit"}) put(r, at(f), db::text(lineValue(l, f)));
                put(r, at("almoney"), m_doc.head.codes.value(s.storeNameColumn));
            }
            put(r, at("Unit"), l.unit);
            put(r, at("hsl"), l.hsl.format("0.####"));
            const std::optional<Fixed> stock = stockNum(m_doc.head.code(s.storeColumn), l.matno);
            put(r, at("hsnum"), stock ? stock->format("0.####") : QString());
            const QString inUnit = !stock ? QString() : l.hsl.isZero() ? stock->format("0.##") : (*stock / l.hsl).format("0.##");
            put(r, at("num"), inUnit);
            QTableWidgetItem* item = Sg2->item(r, at("num"));
            item->setForeground(s.color);
            QFont f = item->font();
            f.setBold(true);
            item->setFont(f);
        }
    } catch (const db::DbError& e) {
        ui::message(e.message(), kBox, ui::Icon::Error);
        return;
    }
    d->stripCode = l.matno;
    d->stripUnit = l.unit;
}

void GoodsDocForm::clearDocument()
{
    m_doc = FormDoc{};
    m_doc.lines = {GoodsLine{}};
    m_view = LinesView::Stored;
    m_sumLsh.clear();
    showHead();
    Edtisprint->setText("0");
    drawLines();
    AdvstGrid1->setCurrent(0, "Matno");
    d->stripCode.clear();
    d->stripUnit.clear();
    for (int r = 0; r < Sg2->rowCount(); ++r)
        for (int c = 2; c < Sg2->columnCount(); ++c)
            if (auto* item = Sg2->item(r, c)) item->setText({});
    if (Sg2->rowCount() > 0 && Sg2->item(0, 0)) Sg2->item(0, 0)->setText({});
}

// ---- tool bar ----

void GoodsDocForm::add()
{
    EditMode = kAddMode;
    SetEditState();
    clearDocument();
    d->states->showAudited(!m_doc.head.lsh.isEmpty(), false);
    SpeedButtonCheck->setEnabled(false);
    SpeedButtonUnCheck->setEnabled(false);
    SpeedButtonEdit->setEnabled(false);
    SpeedButtonDelete->setEnabled(false);
    try {
        const QDateTime now = serverTime();
        m_doc.head.mandate = now;
        m_doc.head.orderdate = now.date();
    } catch (const db::DbError& e) {
        ui::message(e.message(), kBox, ui::Icon::Error);
        m_doc.head.orderdate = QDate::currentDate();
    }
    m_doc.head.man = core::session().CurrUser.Emp_Code;
    m_doc.head.manName = core::session().CurrUser.Emp_Name;
    if (m_desc.secondDate)
        m_doc.head.codes[m_desc.secondDate->column] =
            m_doc.head.orderdate.addDays(m_desc.secondDate->daysAfterDate).toString("yyyy-MM-dd");
    if (m_desc.ops.begin) {
        try {
            m_desc.ops.begin(m_doc);
        } catch (const db::DbError& e) {
            ui::message(e.message(), kBox, ui::Icon::Error);
        }
    }
    showHead();
    SpeedButtonPaste->setEnabled(core::canPaste());
    // A member that begins with a code field goes there first, or on once it is filled.
    if (m_desc.ops.begin && !m_desc.codeFields.isEmpty()) {
        const CodeField& f = m_desc.codeFields.first();
        if (m_doc.head.code(f.column).isEmpty()) d->codes.value(f.column)->setFocus();
        else if (QLineEdit* next = d->codes.value(m_desc.ops.beginNext)) next->setFocus();
        else Edtremark->setFocus();
        return;
    }
    DTPOrderDate->setFocus();
}

void GoodsDocForm::edit()
{
    if (m_doc.head.lsh.isEmpty()) return;
    // Only the maker changes a document, the super user included; where the member says so,
    // also an operator holding GaiDanNo.
    const QString me = core::session().CurrUser.Emp_Code.trimmed();
    if (me.compare(m_doc.head.man.trimmed(), Qt::CaseInsensitive) != 0
        && !(m_desc.gaiDanEdits && CheckPower(me, m_desc.formName, QStringLiteral("GaiDanNo")))) {
        ui::message(QStringLiteral("您非制单人，无法修改!！"), kHint, ui::Icon::Warning);
        return;
    }
    if (m_view == LinesView::Summary) showDetail();
    EditMode = kEditMode;
    SetEditState();
    keepEmptyLast(m_doc.lines);
    drawLines();
}

void GoodsDocForm::showProblem(const Problem& p)
{
    // A problem without a message was answered already (a question the member asked).
    if (p.message.isEmpty()) return;
    ui::message(p.message, kBox, ui::Icon::Warning);
    if (p.row >= 0) {
        AdvstGrid1->setFocus();
        AdvstGrid1->setCurrent(p.row, p.field);
    } else if (QLineEdit* e = d->codes.value(p.field)) {
        e->setFocus();
    } else if (p.field == QLatin1String("orderdate")) {
        DTPOrderDate->setFocus();
    } else if (d->secondDate && p.field == m_desc.secondDate->column) {
        d->secondDate->setFocus();
    }
}

void GoodsDocForm::save()
{
    if (!editing()) return;
    AdvstGrid1->setFocus();     // an open cell editor hands its text over first
    takeEdits();
    if (m_doc.head.zdiscount.isZero() && Edt_zdiscount->text().trimmed().isEmpty()) Edt_zdiscount->setText("0");
    if (m_desc.ops.check)
        if (const std::optional<Problem> p = m_desc.ops.check(m_doc)) {
            showProblem(*p);
            return;
        }
    FormDoc work = m_doc;
    try {
        const Result r = m_desc.ops.save(work);
        if (!r.ok()) {
            const bool numberTaken = r.message.startsWith(QStringLiteral("流水号重复"));
            ui::message(r.message, numberTaken ? kHint : kBox, ui::Icon::Warning);
            return;
        }
    } catch (const db::DbError& e) {
        ui::message(e.message(), kBox, ui::Icon::Error);
        return;
    }
    EditMode = kBrowseMode;
    m_doc = work;
    SetBrowseState();
    ShowDocument(work.head.lsh);
}

bool GoodsDocForm::answered(const Result& r, const QString& done, const QString& failed)
{
    if (r.ok()) {
        ui::message(done, kBox, ui::Icon::Info);
        return true;
    }
    if (r.outcome == Outcome::StockShort) {
        ui::message(r.message.isEmpty() ? failed : r.message, kBox, ui::Icon::Warning);
        return false;
    }
    if (!r.message.isEmpty()) {
        const bool lock = r.message == lockRefusal(LockKind::MonthLock, false);
        ui::message(r.message, lock ? kHint : kBox, ui::Icon::Warning);
    }
    return false;
}

void GoodsDocForm::refresh()
{
    const QString lsh = m_doc.head.lsh;
    SetBrowseState();
    if (!lsh.isEmpty()) ShowDocument(lsh);
}

SqlFragment GoodsDocForm::browseScope() const
{
    return m_desc.makerScoped ? makerScope(m_desc.formName) && m_desc.scope : m_desc.scope;
}

void GoodsDocForm::copy()
{
    if (m_doc.head.lsh.isEmpty()) return;
    core::copyDocument(m_doc.head.lsh, m_desc.lineTable);
    SpeedButtonCopy->setEnabled(false);
}

void GoodsDocForm::paste()
{
    if (EditMode != kAddMode) return;
    try {
        const QList<QSqlRecord> rows = core::pasteDocument();
        if (rows.isEmpty()) return;
        QList<GoodsLine> lines;
        for (const QSqlRecord& r : rows) {
            GoodsLine l = goodsLineOf(r);
            l.ord = 0;
            lines << l;
        }
        takeLines(lines);
        keepEmptyLast(m_doc.lines);
        drawLines();
        SpeedButtonPaste->setEnabled(false);
    } catch (const db::DbError& e) {
        ui::message(e.message(), kBox, ui::Icon::Error);
    }
}

void GoodsDocForm::takeLines(const QList<GoodsLine>& lines)
{
    // The queue of saved lines to delete stays: they are gone from the grid all the same.
    for (const GoodsLine& l : m_doc.lines)
        if (l.ord > 0) m_doc.removedOrds << l.ord;
    m_doc.lines = lines;
    if (m_doc.lines.isEmpty()) m_doc.lines = {GoodsLine{}};
}

void GoodsDocForm::showSummary()
{
    const QString lsh = m_doc.head.lsh;
    if (lsh.isEmpty() || (m_view == LinesView::Summary && m_sumLsh == lsh)) return;
    try {
        QList<GoodsLine> lines = summaryLines(m_desc.lineTable, lsh);
        if (lines.isEmpty()) return;
        m_doc.lines = lines;
        m_view = LinesView::Summary;
        m_sumLsh = lsh;
        drawLines();
    } catch (const db::DbError& e) {
        ui::message(e.message(), kBox, ui::Icon::Error);
    }
}

void GoodsDocForm::showDetail()
{
    const QString lsh = m_doc.head.lsh;
    if (lsh.isEmpty() || m_view != LinesView::Summary || m_sumLsh != lsh) return;
    try {
        if (const std::optional<FormDoc> doc = m_desc.ops.load(lsh)) m_doc.lines = doc->lines;
        if (m_doc.lines.isEmpty()) m_doc.lines = {GoodsLine{}};
        m_view = LinesView::Stored;
        m_sumLsh.clear();
        drawLines();
    } catch (const db::DbError& e) {
        ui::message(e.message(), kBox, ui::Icon::Error);
    }
}

// ---- entry ----

void GoodsDocForm::codeChanged(const CodeField& f)
{
    if (d->filling) return;
    QLineEdit* code = d->codes.value(f.column);
    const QString text = code->text().trimmed();
    QString name;
    try {
        name = text.isEmpty() || !f.nameOf ? QString() : f.nameOf(text);
    } catch (const db::DbError& e) {
        ui::message(e.message(), kBox, ui::Icon::Error);
    }
    m_doc.head.codes[f.column] = text;
    m_doc.head.codes[f.nameColumn] = name;
    d->names.value(f.column)->setText(name);
    d->stripCode.clear();
    // Two code fields that must differ: the one just changed gives way.
    auto clash = [&](const QString& other) {
        for (const CodeField& o : m_desc.codeFields)
            if (o.column == other)
                return !name.isEmpty() && name == m_doc.head.codes.value(o.nameColumn) ? o.sameMessage : QString();
        return QString();
    };
    QString msg = clash(f.differsFrom);
    for (const CodeField& o : m_desc.codeFields)
        if (msg.isEmpty() && o.differsFrom == f.column) msg = clash(o.column).isEmpty() ? QString() : o.sameMessage;
    if (!msg.isEmpty()) {
        code->clear();
        ui::message(msg, kHint, ui::Icon::None);
    }
}

bool GoodsDocForm::enterCode(int i, const QString& code)
{
    GoodsLine& l = m_doc.lines[i];
    auto forget = [&](const QString& keep) {
        GoodsLine blank{.ord = l.ord, .matno = keep, .num = l.num, .remark = l.remark};
        l = blank;
    };
    if (code.isEmpty()) {
        forget({});
        return false;
    }
    if (oneLinePerGoods(m_desc) || gifts()) {
        if (const int other = duplicateOf(m_doc.lines, i, code); other >= 0) {
            forget({});
            drawLine(i);
            ui::message(gifts() ? QStringLiteral("该礼品已存在,请输入下一条数据")
                                : QStringLiteral("该 商品编号-采购单位 已存在,请输入下一条数据"),
                        kBox, ui::Icon::Warning);
            AdvstGrid1->setCurrent(other, "Matno");
            return false;
        }
    }
    const std::optional<GoodsLine> found = m_desc.ops.enterCode(m_doc, code);
    if (!found) {
        forget(code);
        return false;
    }
    GoodsLine n = *found;
    n.ord = l.ord;
    n.remark = l.remark;
    // A gift found on a line without a quantity counts one.
    n.setNum(gifts() && l.num.isZero() ? Fixed(1) : l.num);
    if (!m_desc.discounts) n.setDiscount(Fixed(100));
    l = n;
    return true;
}

void GoodsDocForm::refuseCode(int i, const QString& message)
{
    GoodsLine& l = m_doc.lines[i];
    l = GoodsLine{.ord = l.ord, .num = l.num, .remark = l.remark};
    drawLine(i);
    ui::message(message, kBox, ui::Icon::Warning);
    AdvstGrid1->setCurrent(i, "Matno");
    // After the key that committed the code has moved the cursor on.
    QTimer::singleShot(0, this, [this, i] {
        if (i < m_doc.lines.size()) AdvstGrid1->setCurrent(i, "Matno");
    });
}

void GoodsDocForm::takeEdits()
{
    while (!d->edits.isEmpty()) {
        const auto [line, field] = d->edits.takeFirst();
        cellEdited(line, field);
    }
}

void GoodsDocForm::cellEdited(int i, const QString& field)
{
    if (i < 0 || i >= m_doc.lines.size()) return;
    if (!editing()) {
        drawLine(i);
        return;
    }
    const QString text = AdvstGrid1->text(i, field).trimmed();
    GoodsLine& l = m_doc.lines[i];
    try {
        if (field == QLatin1String("Matno")) {
            const bool found = enterCode(i, text);
            if (found) keepEmptyLast(m_doc.lines);
            syncLines();
            if (!found && !text.isEmpty() && !m_doc.lines[i].hasGoods() && m_doc.lines[i].hasCode()) {
                if (m_desc.refusedCode) {
                    refuseCode(i, m_desc.refusedCode(text));
                    return;
                }
                // A code that names no goods the document can take: the chooser offers what matches.
                QTimer::singleShot(0, this, [this, i] { AddGoodsLines(i); });
            }
            showStrip(i);
            return;
        }
        if (field == QLatin1String("Unit")) {
            if (l.hasGoods() && !text.isEmpty() && m_desc.ops.changeUnit) m_desc.ops.changeUnit(m_doc, l, text);
        } else if (field == QLatin1String("remark")) {
            l.remark = text;
        } else {
            bool ok = text.isEmpty();
            const Fixed v = ok ? Fixed() : Fixed::fromString(text, &ok);
            const bool wholeOnly = gifts() && field == QLatin1String("num");
            if (!ok || (field == QLatin1String("price") && v < Fixed()) || (wholeOnly && v.rounded(0) != v)) {
                drawLine(i);
                ui::message("\"" + text + "\" 不是有效的数字,请重新输入！", kBox, ui::Icon::Warning);
                return;
            }
            if (field == QLatin1String("price")) l.setPrice(v);
            else if (field == QLatin1String("discount")) l.setDiscount(v.rounded(discountPlaces()));
            else if (field == QLatin1String("num")) l.setNum(v);
            else if (field == QLatin1String("almoney")) typeAmount(l, v.rounded(2), m_doc.head.zdiscount);
        }
    } catch (const db::DbError& e) {
        ui::message(e.message(), kBox, ui::Icon::Error);
    }
    drawLine(i);
    showStrip(i);
    if (field == QLatin1String("num") && d->countAfterScan) {
        d->countAfterScan = false;
        // The count is typed: back to the scanner, without the cell the grid opened next.
        QTimer::singleShot(0, this, [this] {
            if (QWidget* w = QApplication::focusWidget(); w && AdvstGrid1->isAncestorOf(w) && w != AdvstGrid1) {
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(w, &esc);
            }
            EdtBarcode->setFocus();
        });
    }
}

void GoodsDocForm::AddGoodsLines(int line)
{
    if (!editing() || line < 0 || line >= m_doc.lines.size()) return;
    if (gifts()) {
        AddGiftLines(line);
        return;
    }
    const CodeField* store = nullptr;
    for (const CodeField& f : m_desc.codeFields)
        if (f.column == m_desc.goodsStore) store = &f;
    if (store && m_doc.head.codes.value(store->nameColumn).trimmed().isEmpty()) {
        ui::message(m_desc.goodsStoreMissing, kBox, ui::Icon::Warning);
        d->codes.value(store->column)->setFocus();
        return;
    }
    const std::optional<core::Picked> picked = core::pick(
        core::GoodsMultiPick{.storeNo = store ? m_doc.head.code(store->column) : QString(),
                             .text = m_doc.lines[line].matno.trimmed(),
                             .buyer = m_desc.goodsBuyer.isEmpty() ? QString() : m_doc.head.code(m_desc.goodsBuyer)},
        this);
    if (!picked) return;
    const QStringList codes = picked->codes.isEmpty() ? QStringList{picked->code} : picked->codes;
    int at = line;
    try {
        for (const QString& code : codes) {
            if (code.trimmed().isEmpty()) continue;
            if (oneLinePerGoods(m_desc)) {
                if (const int other = duplicateOf(m_doc.lines, at, code); other >= 0) {
                    drawLines();
                    ui::message("\"" + m_desc.duplicateWord + "\"" + code + "与第" + QString::number(other + 1) + "行重复", kBox,
                                ui::Icon::Warning);
                    AdvstGrid1->setCurrent(other, "Matno");
                    return;
                }
            }
            if (at >= m_doc.lines.size()) m_doc.lines.append(GoodsLine{});
            enterCode(at, code.trimmed());
            ++at;
        }
    } catch (const db::DbError& e) {
        ui::message(e.message(), kBox, ui::Icon::Error);
    }
    keepEmptyLast(m_doc.lines);
    drawLines();
    AdvstGrid1->setCurrent(line, m_desc.columns.value(6).visible ? "hsl" : "num");
    showStrip(line);
}

void GoodsDocForm::AddGiftLines(int line)
{
    if (!editing() || line < 0 || line >= m_doc.lines.size()) return;
    const QString site = m_desc.gifts.siteColumn.isEmpty() ? QString() : m_doc.head.code(m_desc.gifts.siteColumn);
    const auto picked = core::pick(
        core::GiftsPick{.mode = m_desc.gifts.mode, .siteCode = site, .codeFilter = m_doc.lines[line].matno.trimmed()},
        this);
    if (!picked) return;
    // Picks fill the lines from this one down; a gift the document holds already stops them there.
    int at = line;
    for (const core::PickedGift& g : *picked) {
        if (g.code.trimmed().isEmpty()) continue;
        for (int i = 0; i < m_doc.lines.size(); ++i)
            if (m_doc.lines[i].matno.trimmed().compare(g.code.trimmed(), Qt::CaseInsensitive) == 0) {
                keepEmptyLast(m_doc.lines);
                drawLines();
                ui::message("礼品" + m_doc.lines[i].matno.trimmed() + "-" + m_doc.lines[i].matname.trimmed() + "与第"
                                + QString::number(i + 1) + "行重复",
                            kBox, ui::Icon::Warning);
                AdvstGrid1->setCurrent(i, "Matno");
                return;
            }
        if (at >= m_doc.lines.size()) m_doc.lines.append(GoodsLine{});
        GoodsLine& l = m_doc.lines[at];
        GoodsLine n{.ord = l.ord, .matno = g.code.trimmed(), .matname = g.name.trimmed(), .price = g.dj,
                    .discount = Fixed(100), .num = l.num.isZero() ? Fixed(1) : l.num, .remark = l.remark};
        n.jf = g.jf;
        l = n;
        ++at;
    }
    keepEmptyLast(m_doc.lines);
    drawLines();
    AdvstGrid1->setCurrent(std::max(line, at - 1), "num");
}

void GoodsDocForm::scan()
{
    if (!editing()) return;
    const QString text = EdtBarcode->text().trimmed();
    if (text.isEmpty()) {
        ui::message(QStringLiteral("条形码等于空,请重新输入！"), kHint, ui::Icon::Warning);
        return;
    }
    int row = -1;
    try {
        QString matno, unit;
        const BarcodeHit hit = findGoodsByBarcode(text);
        if (hit.kind == BarcodeHit::None) {
            ui::message(QStringLiteral("条形码不存在?"), kHint, ui::Icon::None);
            EdtBarcode->clear();
            return;
        }
        if (hit.kind == BarcodeHit::Several) {
            const std::optional<core::Picked> p = core::pick(core::GoodsPick{.mode = "all", .text = text}, this);
            if (!p) {
                EdtBarcode->clear();
                return;
            }
            matno = p->code;
        } else {
            matno = hit.matno;
            unit = hit.unit;
        }
        row = scanTarget(m_doc.lines, matno, unit.isEmpty() ? QString() : unit, oneLinePerGoods(m_desc));
        if (row < 0 && unit.isEmpty() && oneLinePerGoods(m_desc)) row = duplicateOf(m_doc.lines, -1, matno);
        if (row >= 0) {
            m_doc.lines[row].setNum(m_doc.lines[row].num + Fixed(1));
        } else {
            if (m_doc.lines.isEmpty() || m_doc.lines.last().hasCode()) m_doc.lines.append(GoodsLine{});
            row = int(m_doc.lines.size()) - 1;
            if (enterCode(row, matno)) {
                if (core::session().UserMode.UseCgUnit && !unit.isEmpty() && m_desc.ops.changeUnit)
                    m_desc.ops.changeUnit(m_doc, m_doc.lines[row], unit);
                m_doc.lines[row].setNum(m_doc.lines[row].num + Fixed(1));
            }
            keepEmptyLast(m_doc.lines);
        }
    } catch (const db::DbError& e) {
        ui::message(e.message(), kBox, ui::Icon::Error);
    }
    drawLines();
    EdtBarcode->clear();
    if (row < 0) return;
    AdvstGrid1->setCurrent(row, "num");
    showStrip(row);
    if (!ckb_txm->isChecked() && m_doc.lines[row].hasGoods()) {
        // A count to type: the cell is opened; Enter there comes back here.
        d->countAfterScan = true;
        AdvstGrid1->setFocus();
        AdvstGrid1->edit(AdvstGrid1->currentIndex());
    } else {
        EdtBarcode->setFocus();
    }
}

void GoodsDocForm::deleteLine()
{
    const int i = AdvstGrid1->currentLine();
    if (!editing() || i < 0 || i >= m_doc.lines.size()) return;
    const QString field = AdvstGrid1->currentField();
    removeLine(m_doc, i);
    drawLines();
    const int col = std::max(AdvstGrid1->columnOf(field) - 1, AdvstGrid1->columnOf("Matno"));
    AdvstGrid1->setCurrent(std::min(i, int(m_doc.lines.size()) - 1), AdvstGrid1->fieldOf(col));
}

void GoodsDocForm::changeQuantity()
{
    const int i = AdvstGrid1->currentLine();
    if (!editing() || m_doc.head.audited() || i < 0 || i >= m_doc.lines.size() || !m_doc.lines[i].hasGoods()) return;
    QString v = m_doc.lines[i].num.format(sys().NumFmt);
    if (!InputQueryEx(QStringLiteral("修改数量"), m_doc.lines[i].matname + " (" + m_doc.lines[i].unit + ")", v, false))
        return;
    bool ok = false;
    const Fixed n = Fixed::fromString(v.trimmed(), &ok);
    if (!ok || (gifts() && n.rounded(0) != n)) {
        ui::message("\"" + v.trimmed() + "\" 不是有效的数字,请重新输入！", kBox, ui::Icon::Warning);
        return;
    }
    m_doc.lines[i].setNum(n);
    drawLine(i);
}

void GoodsDocForm::preview(const PreviewKey& k)
{
    int sign = 0;
    if (SpeedButtonCheck->isVisible() && SpeedButtonCheck->isEnabled()) sign = k.signBeforeAudit;
    else if (SpeedButtonUnCheck->isVisible() && SpeedButtonUnCheck->isEnabled()) sign = -k.signBeforeAudit;
    if (sign == 0) return;
    try {
        core::ShowKcCheck(m_desc.lineTable, m_desc.headTable, m_doc.head.lsh, m_doc.head.code(k.storeColumn),
                          m_doc.head.codes.value(k.storeNameColumn), sign, this);
    } catch (const db::DbError& e) {
        ui::message(e.message(), kBox, ui::Icon::Error);
    }
}

bool GoodsDocForm::gridKey(QKeyEvent* e)
{
    if (e->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) return false;
    for (const PreviewKey& k : m_desc.previews)
        if (e->key() == k.key) {
            preview(k);
            return true;
        }
    // Keys of an open cell editor reach the editor, not the grid.
    const QWidget* focus = QApplication::focusWidget();
    const bool open = focus && focus != AdvstGrid1 && AdvstGrid1->isAncestorOf(focus);
    const int i = AdvstGrid1->currentLine();
    const QString field = AdvstGrid1->currentField();
    switch (e->key()) {
    case Qt::Key_Delete:
        if (open) return false;
        deleteLine();
        return true;
    case Qt::Key_Insert:
        return true;
    case Qt::Key_Down:
        // A remark runs on into the next line while that one has none.
        if (editing() && !open && field == QLatin1String("remark") && i >= 0 && i + 1 < m_doc.lines.size()
            && !m_doc.lines[i].remark.trimmed().isEmpty() && m_doc.lines[i + 1].remark.trimmed().isEmpty()) {
            m_doc.lines[i + 1].remark = m_doc.lines[i].remark;
            drawLine(i + 1);
        }
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (open || !editing() || i < 0 || i >= m_doc.lines.size()) return false;
        if (field == QLatin1String("Matno") && !m_doc.lines[i].hasGoods()) {
            AddGoodsLines(i);
            return true;
        }
        if (field == QLatin1String("remark") && !m_doc.lines[i].remark.isEmpty()) {
            const QString text = remarkText(m_doc.lines[i].remark);
            if (!text.isEmpty()) {
                m_doc.lines[i].remark = text;
                drawLine(i);
            }
        }
        if (field == QLatin1String("num") && d->countAfterScan) {
            d->countAfterScan = false;
            EdtBarcode->setFocus();
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool GoodsDocForm::eventFilter(QObject* o, QEvent* e)
{
    if (o == AdvstGrid1 && e->type() == QEvent::KeyPress) {
        try {
            if (gridKey(static_cast<QKeyEvent*>(e))) return true;
        } catch (const db::DbError& err) {
            ui::message(err.message(), kBox, ui::Icon::Error);
            return true;
        }
    }
    if (o == AdvstGrid1->viewport() && e->type() == QEvent::MouseButtonDblClick && editing()) {
        const QModelIndex at = AdvstGrid1->indexAt(static_cast<QMouseEvent*>(e)->position().toPoint());
        const QString field = AdvstGrid1->fieldOf(at.column());
        if (at.isValid() && field == QLatin1String("Matno")) {
            AddGoodsLines(at.row());
            return true;
        }
        if (at.isValid() && field == QLatin1String("remark") && at.row() < m_doc.lines.size()) {
            if (const std::optional<core::Picked> p = core::pick(core::RemarkPick{}, this); p && !p->code.isEmpty()) {
                m_doc.lines[at.row()].remark = p->code;
                drawLine(at.row());
            }
            return true;
        }
    }
    // Delete empties the second date while it can be written.
    if (o == d->secondDate && e->type() == QEvent::KeyPress && !d->secondDate->isReadOnly()
        && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
        criteria::clearDate(d->secondDate);
        return true;
    }
    // A code field opens the chooser its member gives it, and nothing without one.
    if (e->type() == QEvent::MouseButtonDblClick && editing())
        for (const CodeField& f : m_desc.codeFields)
            if (o == d->codes.value(f.column)) {
                if (f.choose && !f.neverTyped)
                    if (const std::optional<QString> c = f.choose(this); c && !c->trimmed().isEmpty())
                        d->codes.value(f.column)->setText(c->trimmed());
                return true;
            }
    return QWidget::eventFilter(o, e);
}

// ---- print ----

void GoodsDocForm::PrintDocument(const QString& mode)
{
    if (m_doc.head.lsh.isEmpty() || m_desc.print.sheet.isEmpty()) return;
    const bool out = mode.compare(QLatin1String("out"), Qt::CaseInsensitive) == 0;
    const bool summed = m_desc.print.summed && !oneLinePerGoods(m_desc);
    if (summed) showSummary();
    PrintSheet sheet;
    const QString draft = m_doc.head.audited() ? QString() : QStringLiteral("(草稿)");
    sheet.title = m_desc.print.templateTitle ? draft
                                             : (m_desc.print.title.isEmpty() ? m_desc.caption : m_desc.print.title) + draft;
    for (const PrintCell& c : m_desc.print.cells) {
        QString v = c.text;
        if (!c.column.isEmpty()) {
            const DocHead& h = m_doc.head;
            v = c.column == "lsh"         ? h.lsh
                : c.column == "orderdate" ? h.orderdate.toString("yyyy-MM-dd")
                : c.column == "remarks"   ? h.remarks
                : c.column == "manName"   ? h.manName
                                          : h.codes.value(c.column);
        }
        // A label followed by its value in one cell ("交货日期:" and the date).
        if (!c.column.isEmpty() && !c.text.isEmpty()) v = c.text + v.trimmed();
        sheet.cells << PrintCell{.row = c.row, .col = c.col, .text = v.trimmed()};
    }
    // The columns the grid shows, from the serial on, and the footer line.
    QList<GridColumn> shown;
    sheet.titles << QStringLiteral("序号");
    for (const GridColumn& c : m_desc.columns)
        if (m_desc.print.columns.isEmpty() && !AdvstGrid1->isColumnHidden(AdvstGrid1->columnOf(c.field))) {
            shown << c;
            sheet.titles << c.title;
        }
    // A member's own print columns, shown on the screen or not.
    for (const PrintColumn& p : m_desc.print.columns)
        for (const GridColumn& c : m_desc.columns)
            if (c.field == p.field) {
                shown << c;
                sheet.titles << p.title;
            }
    // Fixed lines keep a "0" and number the printed lines one after another, the totals row too.
    const bool fixed = m_desc.print.fixedLines;
    auto cell = [fixed](const QString& t) {
        return !fixed && t.trimmed() == QLatin1String("0") ? QString() : t.trimmed();
    };
    for (int i = 0; i < m_doc.lines.size(); ++i) {
        if (!m_doc.lines[i].hasCode()) continue;
        QStringList row{QString::number(fixed ? sheet.rows.size() + 1 : i + 1)};
        for (const GridColumn& c : shown) {
            const QVariant v = lineValue(m_doc.lines[i], c.field);
            row << cell(c.numeric() ? c.display(v) : db::text(v));
        }
        sheet.rows << row;
    }
    QStringList foot{fixed ? QString::number(sheet.rows.size() + 1) : QStringLiteral("合计:")};
    const GoodsTotals t = totals(m_doc.lines);
    for (const GridColumn& c : shown) {
        const QString f = c.field.toLower();
        foot << (f == "num" ? cell(t.qty.format(sys().NumFmt))
                 : f == "almoney" ? cell(t.amount.format(sys().MoneyFmt))
                 : f == "matname" ? QString::number(sheet.rows.size())
                 : f == "matno" && fixed ? QStringLiteral("合计:")
                                  : QString());
    }
    sheet.rows << foot;
    if (m_desc.print.tail) sheet.cells << m_desc.print.tail(m_doc, m_desc.print.headRow + 1 + int(sheet.rows.size()));

    const PrintOutcome r = printDocumentSheet(m_desc.print, sheet, out ? PrintMode::Export
                                                                     : mode == QLatin1String("Preview") ? PrintMode::Preview
                                                                                                        : PrintMode::Print);
    // A sheet that did not go out leaves the summary on the screen.
    if (!r.error.isEmpty()) {
        ui::message(r.error, kHint, ui::Icon::Warning);
        return;
    }
    if (summed) showDetail();
    if (out || !r.handedOver) return;
    try {
        const int n = countPrint(m_desc.headTable, m_doc.head.lsh);
        if (n >= 0) {
            m_doc.head.isprint = n;
            Edtisprint->setText(QString::number(n));
        }
    } catch (const db::DbError& e) {
        ui::message(e.message(), kBox, ui::Icon::Error);
    }
}

namespace goodsdoc {

QGridLayout* headerPanel(QWidget* form, QVBoxLayout* outer)
{
    auto* panel = new QWidget(form);
    panel->setObjectName("Panel1");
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

bool openAt(const QString& className, const QString& lsh)
{
    core::WindowHost* h = core::host();
    if (!h || !core::isRegistered(className)) return false;
    h->setRedraw(false);
    QWidget* w = h->showMdiForm(className);
    const bool created = !h->childFound();
    h->refreshBorder();
    h->setRedraw(true);
    // Any document window that opens at a number: the goods documents and the light ones.
    if (!w || w->metaObject()->indexOfMethod("openAtNumber(QString,bool)") < 0) return false;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) sub->showMaximized();
    bool shown = false;
    QMetaObject::invokeMethod(w, "openAtNumber", Q_RETURN_ARG(bool, shown), Q_ARG(QString, lsh), Q_ARG(bool, created));
    return shown;
}

}
