#include "families/lightdoc/LightDocForm.h"
#include "platform/ui/GridKeys.h"
#include "core/Session.h"
#include "core/WindowHost.h"
#include "core/WindowRegistry.h"
#include "families/frame/FormFrame.h"
#include "families/frame/FrameRights.h"
#include "families/goodsdoc/DocPrint.h"
#include "families/goodsdoc/DocStates.h"
#include "families/goodsdoc/GoodsDocForm.h"
#include "platform/ui/GridKeys.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/LookupDrop.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ResultGrid.h"
#include "platform/ui/TypedLines.h"
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSqlField>
#include <QSqlRecord>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace lightdoc;
using goodsdoc::Result;

namespace {

const QString kBox = QStringLiteral("提示框");
const QString kHint = QStringLiteral("提示");
const QDate kNoDate(1900, 1, 1);

QString shownDate(const QDateTime& t) { return t.isValid() ? t.toString("yyyy-MM-dd") : QString(); }
QString shownMoney(const Fixed& f) { return f.isZero() ? QString() : f.format("0.00"); }

using FeeLines = ui::TypedLines<FeeLine>;
const QString kFeeCode = QStringLiteral("FyNo");

// The fee lines as the grid shows them: a code takes its name from the fee items; an amount is
// rounded to the cent as it is typed; only a line with a code and a name counts in the total.
FeeLines::Columns feeColumns()
{
    using C = GridColumn;
    return {
        {.grid = {.field = kFeeCode, .title = QStringLiteral("费用编码"), .width = 100},
         .show = [](const FeeLine& l) { return l.fyno; },
         .take = [](FeeLine& l, const QString& text) -> QString {
             l.fyno = text.trimmed();
             l.fyname.clear();
             try {
                 l.fyname = feeName(l.fyno);
             } catch (const db::DbError& e) {
                 return e.message();
             }
             return {};
         }},
        ui::textColumn<FeeLine>({.field = "Fyname", .title = QStringLiteral("费用名称"), .width = 160, .readOnly = true},
                                &FeeLine::fyname),
        {.grid = {.field = "je", .title = QStringLiteral("金额"), .kind = C::Number, .format = "0.00", .width = 100,
                  .footer = C::Sum},
         .show = [](const FeeLine& l) { return shownMoney(l.je); },
         .take = [](FeeLine& l, const QString& text) -> QString {
             const std::optional<Fixed> v = amountOf(text);
             if (!v) return QStringLiteral("金额 输入错误,请输入数字!");
             l.je = v->rounded(2);
             return {};
         },
         .number = [](const FeeLine& l) { return l.counts() ? l.je : Fixed(); }},
        ui::textColumn<FeeLine>({.field = "Remark", .title = QStringLiteral("备注"), .width = 200}, &FeeLine::remark),
    };
}

QLineEdit* readOnlyEdit(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    return e;
}

} // namespace

struct LightDocForm::Private {
    QHash<QString, QWidget*> fields;        // by column
    QHash<QString, QLineEdit*> names;       // the name beside a code, by the code's column
    QList<QWidget*> order;                  // the typed header fields, in the order Enter walks
    QHash<QObject*, int> choosers;          // a code field with a chooser: its field's index
    bool drawing = false;
    bool shownOnce = false;
    std::unique_ptr<goodsdoc::DocStates> states;
    QList<QPair<const Field*, ui::LookupDrop*>> drops;   // code fields dropped down from a list
    QLabel* sideLabel = nullptr;
    std::unique_ptr<FeeLines> fees;
};

LightDocForm::LightDocForm(const Family& family, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Private>()), m_family(family)
{
    const Desc& desc = m_family.desc();
    setObjectName(desc.formName);
    setWindowTitle(desc.caption);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    const FormFrame frame = addFormFrame(this, outer, desc.caption);
    windowRights(this)->setRightsId(desc.formName);
    const goodsdoc::DocKeys keys = goodsdoc::buildDocToolBar(
        this, frame.ToolBar1,
        goodsdoc::DocBarStyle{.spaced = true, .bindRights = true, .findName = "SpeedbuttonSearch",
                              .unCheckName = "SpeedButtonUncheck", .unCheckText = "反审核",
                              .print = !desc.print.sheet.isEmpty(), .printOnClick = true, .printMenu = "PopupMenu1",
                              .printOutName = "N1", .printPreviewName = "N2", .printOutMode = "out",
                              .printPreviewMode = "preview"},
        goodsdoc::DocHandlers{.add = [this] { add(); }, .edit = [this] { edit(); }, .save = [this] { save(); },
                              .cancel = [this] { d->states->cancel(); }, .remove = [this] { d->states->remove(); },
                              .refresh = [this] { refresh(); }, .find = [this] { d->states->find(); },
                              .audit = [this] { d->states->audit(); }, .unAudit = [this] { d->states->unAudit(); },
                              .navigate = [this](int step) { d->states->navigate(step); },
                              .print = [this](const QString& mode) { PrintDocument(mode); }});
    goodsdoc::nameDocKeys(*this, keys);
    SpeedbuttonSearch = keys.find;
    SpeedButtonUncheck = keys.unCheck;

    buildHeader(goodsdoc::headerPanel(this, outer));
    d->states = std::make_unique<goodsdoc::DocStates>(
        EditMode, keys, StaticText9,
        goodsdoc::DocRules{.queryWindow = desc.queryWindow, .removed = QStringLiteral("删除成功")},
        goodsdoc::DocHooks{
            .number = [this] { return m_doc.lsh; }, .ord = [this] { return m_doc.ord; },
            .clear = [this] { ClearDocument(); }, .browse = [this] { SetBrowseState(); },
            .show = [this](const QString& lsh) { ShowDocument(lsh); },
            .neighbour = [this](goodsdoc::Step step, qint64 ord) { return m_family.neighbour(step, ord); },
            .answered = [this](const Result& r, const QString& done, const QString&) { return answered(r, done); },
            .audit = [this](const QString& lsh) { return m_family.audit(lsh); },
            .unAudit = [this](const QString& lsh) { return m_family.unAudit(lsh); },
            .remove = [this](const QString& lsh) { return m_family.remove(lsh); }});
    if (!desc.feeTable.isEmpty()) buildFees(outer);
    if (!desc.sideTitle.isEmpty()) {
        auto* tabs = new QTabWidget(this);
        tabs->setObjectName("PageControl1");
        SideGrid = new ResultGrid(tabs);
        SideGrid->setObjectName("SideGrid");
        SideGrid->setColumns(desc.sideColumns);
        SideGrid->setFooterVisible(true);
        tabs->addTab(SideGrid, desc.sideTitle);
        outer->addWidget(tabs, 1);
    }
    if (desc.feeTable.isEmpty() && desc.sideTitle.isEmpty()) outer->addStretch(1);
    if (!desc.status.isEmpty()) {
        auto* bar = new QStatusBar(this);
        bar->setObjectName("StatusBar1");
        bar->setSizeGripEnabled(false);
        bar->addWidget(new QLabel(bar), 1);
        auto* second = new QLabel(desc.status, bar);
        second->setObjectName("StatusPanel2");
        bar->addWidget(second, 3);
        outer->addWidget(bar);
    }
    m_doc.lines = {FeeLine{}};
    showFees();
    EditMode = goodsdoc::kBrowseMode;
    SetBrowseState();
}

LightDocForm::~LightDocForm()
{
    // An editor still open commits as the widgets go: into the grid's own cells, unanswered.
    if (AdvstGrid1) {
        AdvstGrid1->disconnect(this);
        AdvstGrid1->dropTypedLines();
    }
}

bool LightDocForm::editing() const { return d->states->editing(); }
// The opener has checked that no entry is under way; a window just made may be adding.
void LightDocForm::showNumber(const QString& lsh) { openAtNumber(lsh, true); }
QWidget* LightDocForm::field(const QString& column) const { return d->fields.value(column); }

// ---- building ----

void LightDocForm::buildHeader(QGridLayout* g)
{
    const Desc& desc = m_family.desc();
    int slot = 0;
    auto place = [&](const QString& text, QWidget* w, QWidget* beside = nullptr) {
        const int row = slot / 3, col = (slot % 3) * 3;
        auto* l = new QLabel(text, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->addWidget(l, row, col);
        if (beside) {
            auto* box = new QHBoxLayout;
            box->setSpacing(2);
            box->addWidget(w, 1);
            box->addWidget(beside, 2);
            g->addLayout(box, row, col + 1);
        } else {
            g->addWidget(w, row, col + 1);
        }
        ++slot;
    };
    EdtOrd = readOnlyEdit(this, "EdtOrd");
    EdtOrd->hide();
    Edt_lsh = readOnlyEdit(this, "Edt_lsh");
    place(QStringLiteral("流 水 号："), Edt_lsh);
    for (const Field& f : desc.fields) {
        if (f.objectName.isEmpty()) continue;
        QWidget* w = nullptr;
        switch (f.kind) {
        case Kind::Date: {
            auto* e = new QDateEdit(this);
            e->setDisplayFormat("yyyy-MM-dd");
            e->setCalendarPopup(true);
            e->setMinimumDate(kNoDate);
            e->setSpecialValueText(QStringLiteral(" "));
            e->setDate(kNoDate);
            w = e;
            break;
        }
        case Kind::Index: {
            auto* c = new QComboBox(this);
            c->addItems(f.items);
            w = c;
            break;
        }
        default: {
            auto* e = new QLineEdit(this);
            if (!f.typed) e->setReadOnly(true);
            // Amounts take a number with at most two decimals, so what is saved is what is shown.
            if (f.kind == Kind::Money) {
                ui::installKeyFilter(e, 4, false);
                if (f.noMinus) e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9.]*"), e));
            }
            if (f.rows) d->drops.append({&f, new ui::LookupDrop(e, {QStringLiteral("编码"), QStringLiteral("名称")})});
            w = e;
            break;
        }
        }
        w->setObjectName(f.objectName);
        d->fields.insert(f.column, w);
        if (desc.sideByDate && f.column == desc.dateColumn)
            connect(static_cast<QDateEdit*>(w), &QDateEdit::dateChanged, this, [this] { dateMoved(); });
        if (f.typed) {
            d->order << w;
            w->installEventFilter(this);
            // A date box hands its keys to the edit inside it.
            for (QLineEdit* inner : w->findChildren<QLineEdit*>()) inner->installEventFilter(this);
        }
        if (f.pick) {
            d->choosers.insert(w, int(&f - desc.fields.constData()));
            w->setToolTip(QStringLiteral("双击选择"));
        }
        QLineEdit* name = nullptr;
        if (!f.nameColumn.isEmpty()) {
            name = readOnlyEdit(this, f.nameObjectName);
            d->names.insert(f.column, name);
            auto* code = static_cast<QLineEdit*>(w);
            connect(code, &QLineEdit::textChanged, this, [this, f] { codeChanged(f); });
        }
        place(f.label, w, name);
    }
    if (!desc.feeTable.isEmpty()) {
        Edt_Fkmoney = readOnlyEdit(this, "Edt_Fkmoney");
        place(QStringLiteral("其他费用："), Edt_Fkmoney);
    }
    Edtman = readOnlyEdit(this, "Edtman");
    Edtman_name = readOnlyEdit(this, "Edtman_name");
    place(QStringLiteral("制单人："), Edtman, Edtman_name);
    Edtmandate = readOnlyEdit(this, "Edtmandate");
    place(QStringLiteral("制单日期："), Edtmandate);
    Edtcheckman = readOnlyEdit(this, "Edtcheckman");
    Edtcheckman_name = readOnlyEdit(this, "Edtcheckman_name");
    place(QStringLiteral("审核人："), Edtcheckman, Edtcheckman_name);
    EdtCheckDate = readOnlyEdit(this, "EdtCheckDate");
    place(QStringLiteral("审核日期："), EdtCheckDate);
    Edtisprint = readOnlyEdit(this, "Edtisprint");
    if (desc.print.sheet.isEmpty()) Edtisprint->hide();     // kept, never shown without a print
    else place(QStringLiteral("打印次数："), Edtisprint);

    StaticText9 = new QLabel(QStringLiteral("已审"), this);
    StaticText9->setObjectName("StaticText9");
    QFont big = StaticText9->font();
    big.setPointSize(22);
    big.setBold(true);
    StaticText9->setFont(big);
    StaticText9->setStyleSheet("color: red;");
    g->addWidget(StaticText9, 0, 9, 2, 1, Qt::AlignCenter);
    StaticText9->hide();
}

void LightDocForm::buildFees(QVBoxLayout* outer)
{
    auto* note = new QLabel(QStringLiteral("注：其他费用 通过以下费用明细合计得出"), this);
    note->setStyleSheet("color: red;");
    note->setContentsMargins(8, 2, 8, 2);
    outer->addWidget(note);
    AdvstGrid1 = new LineGrid(this);
    AdvstGrid1->setObjectName("AdvstGrid1");
    d->fees = std::make_unique<FeeLines>(
        &m_doc.lines, feeColumns(),
        FeeLines::Keys{.get = [](const FeeLine& l) { return l.ord > 0 ? QVariant(l.ord) : QVariant(); },
                       .set = [](FeeLine& l, const QVariant& k) { l.ord = k.toLongLong(); }});
    d->fees->setLocked([this] { return !editing(); });
    AdvstGrid1->setTypedLines(d->fees.get());
    AdvstGrid1->setFooterVisible(true);
    AdvstGrid1->setAutoNewLine(false);
    AdvstGrid1->setFirstField(kFeeCode);
    AdvstGrid1->installEventFilter(this);
    outer->addWidget(AdvstGrid1, 1);
    connect(AdvstGrid1->model(), &QAbstractItemModel::rowsRemoved, this, [this] { CalcTotals(); });
    // A typed cell is looked at once its editor has closed.
    connect(AdvstGrid1, &LineGrid::cellChanged, this, [this](int line, const QString& field) {
        if (d->drawing) return;
        QMetaObject::invokeMethod(this, [this, line, field] { feeEdited(line, field); }, Qt::QueuedConnection);
    });
    AdvstGrid1->viewport()->installEventFilter(this);
}

// ---- states ----

void LightDocForm::SetBrowseState()
{
    d->states->browseKeys();
    m_doc.removedOrds.clear();
    if (AdvstGrid1) AdvstGrid1->clearPendingDeletes();
    setFieldsEditable(false);
    d->states->showAudited(!m_doc.lsh.isEmpty(), m_doc.audited(), true);
}

void LightDocForm::SetEditState()
{
    d->states->editKeys();
    setFieldsEditable(true);
}

void LightDocForm::setFieldsEditable(bool on)
{
    for (const Field& f : m_family.desc().fields) {
        QWidget* w = d->fields.value(f.column);
        if (!w) continue;
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->setReadOnly(!on || !f.typed);
        else if (auto* de = qobject_cast<QDateEdit*>(w)) de->setReadOnly(!on);
        else w->setEnabled(on);
    }
    if (AdvstGrid1)
        AdvstGrid1->setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                             | QAbstractItemView::AnyKeyPressed
                                       : QAbstractItemView::NoEditTriggers);
    if (AdvstGrid1) AdvstGrid1->setReadOnly(!on);
}

void LightDocForm::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (d->shownOnce) return;
    d->shownOnce = true;
    loadLists();
    // Opened from the menu, the window begins a new document when the operator may add one.
    if (d->states->beginsNew()) add();
}

void LightDocForm::closeEvent(QCloseEvent* e)
{
    if (!d->states->mayClose(e)) return;
    if (core::WindowHost* h = core::host()) h->childClosing(this);
    e->accept();
}

// ---- keys and choosers ----

bool LightDocForm::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        // Browsing, the lines stay as stored.
        if (AdvstGrid1 && o == AdvstGrid1 && !editing() && (k->key() == Qt::Key_Delete || k->key() == Qt::Key_Insert))
            return true;
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->modifiers() == Qt::NoModifier
            && enterMovesOn(o))
            return true;
    }
    if (e->type() == QEvent::MouseButtonDblClick && editing()) {
        if (d->choosers.contains(o)) {
            pickParty(m_family.desc().fields.at(d->choosers.value(o)));
            return true;
        }
        if (AdvstGrid1 && o == AdvstGrid1->viewport()) {
            const QModelIndex at = AdvstGrid1->indexAt(static_cast<QMouseEvent*>(e)->position().toPoint());
            if (at.isValid() && AdvstGrid1->fieldOf(at.column()) == kFeeCode && at.row() < m_doc.lines.size()) {
                pickFee(at.row());
                return true;
            }
        }
    }
    return QWidget::eventFilter(o, e);
}

bool LightDocForm::enterMovesOn(QObject* o)
{
    int i = -1;
    for (int j = 0; j < d->order.size() && i < 0; ++j)
        if (o == d->order[j] || d->order[j]->isAncestorOf(qobject_cast<QWidget*>(o))) i = j;
    if (i < 0) return false;
    // Past the last field the fee lines follow, where the member has them.
    for (int j = i + 1; j < d->order.size(); ++j)
        if (d->order[j]->isVisible() && d->order[j]->isEnabled()) {
            d->order[j]->setFocus(Qt::TabFocusReason);
            return true;
        }
    if (AdvstGrid1) {
        AdvstGrid1->setFocus(Qt::TabFocusReason);
        AdvstGrid1->setCurrent(0, kFeeCode);
    } else if (!d->order.isEmpty()) {
        d->order.constFirst()->setFocus(Qt::TabFocusReason);
    }
    return true;
}

void LightDocForm::pickParty(const Field& f)
{
    auto* code = qobject_cast<QLineEdit*>(d->fields.value(f.column));
    if (!code || !f.pick) return;
    if (const std::optional<core::Picked> p = f.pick(this); p && !p->code.trimmed().isEmpty())
        code->setText(p->code.trimmed());   // its look-up follows as if typed
}

void LightDocForm::pickFee(int row)
{
    const std::optional<core::Picked> p = core::pick(core::FeePick{}, this);
    if (!p || p->code.trimmed().isEmpty()) return;
    FeeLine& l = m_doc.lines[row];
    l.fyno = p->code.trimmed();
    try {
        l.fyname = feeName(l.fyno);
    } catch (const db::DbError& e) {
        ui::message(e.message(), kBox, ui::Icon::Error);
        return;
    }
    if (row == m_doc.lines.size() - 1 && l.counts()) m_doc.lines << FeeLine{};
    showFees();
    AdvstGrid1->setCurrent(row, QStringLiteral("je"));
}

// ---- showing the value ----

void LightDocForm::ClearDocument()
{
    m_doc = LightDoc{};
    m_doc.lines = {FeeLine{}};
    showHead();
    showFees();
    if (SideGrid) SideGrid->clearRows();
    d->states->showAudited(!m_doc.lsh.isEmpty(), false);
}

void LightDocForm::ShowDocument(const QString& lsh)
{
    const QString number = lsh;     // may be the shown document's own number, emptied below
    m_doc = LightDoc{};
    try {
        if (const std::optional<LightDoc> doc = m_family.load(number)) m_doc = *doc;
    } catch (const db::DbError& e) {
        ui::message(e.message(), kBox, ui::Icon::Error);
    }
    if (m_doc.lines.isEmpty()) m_doc.lines = {FeeLine{}};
    showHead();
    showFees();
    showSide();
    d->states->showAudited(!m_doc.lsh.isEmpty(), m_doc.audited());
}

bool LightDocForm::openAtNumber(const QString& lsh, bool created)
{
    return d->states->openAtNumber(lsh, created);
}

void LightDocForm::showHead()
{
    d->drawing = true;
    EdtOrd->setText(m_doc.ord ? QString::number(m_doc.ord) : QString());
    Edt_lsh->setText(m_doc.lsh);
    for (const Field& f : m_family.desc().fields) {
        QWidget* w = d->fields.value(f.column);
        if (!w) continue;
        const QVariant v = m_doc.values.value(f.column);
        if (auto* de = qobject_cast<QDateEdit*>(w)) de->setDate(v.toDate().isValid() ? v.toDate() : kNoDate);
        else if (auto* c = qobject_cast<QComboBox*>(w)) c->setCurrentIndex(v.isValid() ? v.toString().toInt() : 0);
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setText(f.kind == Kind::Money ? (v.isValid() ? v.value<Fixed>().format("0.00") : QString()) : v.toString());
        if (QLineEdit* n = d->names.value(f.column)) n->setText(m_doc.text(f.nameColumn));
    }
    Edtman->setText(m_doc.man);
    Edtman_name->setText(m_doc.manName);
    Edtmandate->setText(shownDate(m_doc.mandate));
    Edtcheckman->setText(m_doc.checkman);
    Edtcheckman_name->setText(m_doc.checkmanName);
    EdtCheckDate->setText(shownDate(m_doc.checkdate));
    Edtisprint->setText(QString::number(m_doc.isprint));
    d->drawing = false;
    CalcTotals();
}

void LightDocForm::showFees()
{
    if (!AdvstGrid1) return;
    d->drawing = true;
    AdvstGrid1->linesChanged();
    d->drawing = false;
    CalcTotals();
}

void LightDocForm::CalcTotals()
{
    if (!AdvstGrid1) return;
    const Fixed total = feeTotal(m_doc.lines);
    Edt_Fkmoney->setText(total.isZero() ? QString() : total.format("0.00"));
}

void LightDocForm::showSide()
{
    if (!SideGrid || !m_family.desc().sideRows) return;
    SideGrid->clearRows();
    QList<QSqlRecord> rows;
    try {
        if (!m_doc.text(m_family.desc().fields.value(0).column).isEmpty() || !m_doc.lsh.isEmpty() || editing())
            rows = m_family.desc().sideRows(m_doc);
    } catch (const db::DbError& e) {
        ui::message(e.message(), kBox, ui::Icon::Error);
        return;
    }
    QList<QVariantList> values;
    for (const QSqlRecord& r : rows) {
        QVariantList v;
        for (const GridColumn& c : m_family.desc().sideColumns) v << r.value(c.field);
        values << v;
    }
    SideGrid->setRows(values);
}

void LightDocForm::loadLists()
{
    try {
        for (const auto& [f, drop] : std::as_const(d->drops)) drop->setRows(f->rows());
    } catch (const db::DbError& e) {
        ui::message(e.message(), kBox, ui::Icon::Error);
    }
}

// ---- taking entries into the value ----

// A new date while the party is shown: the party's rows of that date.
void LightDocForm::dateMoved()
{
    if (d->drawing || !editing()) return;
    for (const Field& f : m_family.desc().fields)
        if (f.pick) {
            if (QLineEdit* name = d->names.value(f.column); name && !name->text().trimmed().isEmpty()) codeChanged(f);
            return;
        }
}

void LightDocForm::codeChanged(const Field& f)
{
    if (d->drawing || !editing()) return;
    auto* code = static_cast<QLineEdit*>(d->fields.value(f.column));
    QString name;
    try {
        name = f.nameOf ? f.nameOf(code->text().trimmed()) : QString();
        d->names.value(f.column)->setText(name);
        if (f.column == QLatin1String("pay_no") && m_family.desc().bankOf) {
            const auto [bank, card] = m_family.desc().bankOf(code->text().trimmed());
            QStringList filled;
            for (const Field& g : m_family.desc().fields)
                if (g.filledByCode) filled << g.column;
            if (filled.size() == 2) {
                static_cast<QLineEdit*>(d->fields.value(filled[0]))->setText(bank);
                static_cast<QLineEdit*>(d->fields.value(filled[1]))->setText(card);
            }
        }
    } catch (const db::DbError& e) {
        ui::message(e.message(), kBox, ui::Icon::Error);
        return;
    }
    if (&f == &m_family.desc().fields.constFirst() || f.column == QLatin1String("counterno")) {
        m_doc.set(f.column, code->text().trimmed());
        m_doc.set(f.nameColumn, name);
        for (const Field& g : m_family.desc().fields)
            if (auto* de = qobject_cast<QDateEdit*>(d->fields.value(g.column)))
                m_doc.set(g.column, de->date() == kNoDate ? QDate() : de->date());
        if (!name.isEmpty()) {
            if (m_family.desc().partyEntered && takeFields()) {
                m_family.desc().partyEntered(m_doc);
                showHead();
            }
            showSide();
        }
    }
}

void LightDocForm::feeEdited(int line, const QString& field)
{
    if (line < 0 || line >= m_doc.lines.size()) return;
    const FeeLine& l = m_doc.lines[line];
    // A code that names no fee item keeps no name: the line counts for nothing.
    if (field == kFeeCode && !l.fyno.isEmpty() && l.fyname.isEmpty())
        ui::message(QStringLiteral("该编码不存在,请输入正确的数据"), kBox, ui::Icon::Warning);
    if (line == m_doc.lines.size() - 1 && l.counts()) m_doc.lines << FeeLine{};
    showFees();
}

bool LightDocForm::takeFields()
{
    for (const Field& f : m_family.desc().fields) {
        QWidget* w = d->fields.value(f.column);
        if (!w) continue;
        if (auto* de = qobject_cast<QDateEdit*>(w)) {
            m_doc.set(f.column, de->date() == kNoDate ? QDate() : de->date());
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            m_doc.set(f.column, QString::number(c->currentIndex()));
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            if (f.kind == Kind::Money) {
                const std::optional<Fixed> v = amountOf(e->text());
                if (!v) {
                    QString label = f.label;
                    label.remove(QChar(u'：'));
                    ui::message(label.trimmed() + QStringLiteral(" 输入错误,请输入数字!"), kBox, ui::Icon::Warning);
                    e->setFocus();
                    return false;
                }
                if (v->rounded(2) != *v) {
                    QString label = f.label;
                    label.remove(QChar(u'：'));
                    ui::message(label.trimmed() + QStringLiteral(" 最多两位小数!"), kBox, ui::Icon::Warning);
                    e->setFocus();
                    return false;
                }
                m_doc.set(f.column, QVariant::fromValue(*v));
            } else {
                m_doc.set(f.column, e->text().trimmed());
            }
        }
        if (QLineEdit* n = d->names.value(f.column)) m_doc.set(f.nameColumn, n->text().trimmed());
    }
    return true;
}

void LightDocForm::showProblem(const goodsdoc::Problem& p)
{
    ui::message(p.message, kBox, ui::Icon::Warning);
    if (QWidget* w = d->fields.value(p.field)) w->setFocus();
}

bool LightDocForm::answered(const Result& r, const QString& done)
{
    if (r.ok()) {
        if (!done.isEmpty()) ui::message(done, kBox, ui::Icon::Info);
        return true;
    }
    if (!r.message.isEmpty()) ui::message(r.message, kBox, ui::Icon::Warning);
    return false;
}

// ---- actions ----

void LightDocForm::add()
{
    EditMode = goodsdoc::kAddMode;
    ClearDocument();
    SetEditState();
    QDateTime now;
    try {
        now = goodsdoc::serverTime();
    } catch (const db::DbError& e) {
        ui::message(e.message(), kBox, ui::Icon::Error);
        now = QDateTime::currentDateTime();
    }
    m_doc.mandate = now;
    m_doc.set(m_family.desc().dateColumn, now.date());
    for (const QString& c : m_family.desc().addDates) m_doc.set(c, now.date());
    m_doc.man = core::session().CurrUser.Emp_Code;
    m_doc.manName = core::session().CurrUser.Emp_Name;
    showHead();
    if (QWidget* w = d->fields.value(m_family.desc().fields.value(0).column)) w->setFocus();
}

void LightDocForm::edit()
{
    if (m_doc.lsh.isEmpty()) return;
    QString why;
    try {
        why = m_family.editRefusal(m_doc.lsh, core::session().CurrUser.Emp_Code);
    } catch (const db::DbError& e) {
        ui::message(e.message(), kBox, ui::Icon::Error);
        return;
    }
    if (!why.isEmpty()) {
        const bool maker = why.startsWith(QStringLiteral("您非制单人"));
        ui::message(why, maker ? kHint : kBox, ui::Icon::Warning);
        return;
    }
    EditMode = goodsdoc::kEditMode;
    SetEditState();
    if (AdvstGrid1 && m_doc.lines.constLast().counts()) {
        m_doc.lines << FeeLine{};
        showFees();
    }
}

void LightDocForm::save()
{
    if (!editing()) return;
    if (AdvstGrid1) AdvstGrid1->setFocus();   // an open cell editor hands its text over first
    if (!takeFields()) return;
    LightDoc work = m_doc;
    // Saved lines deleted with the Delete key go with this save.
    if (AdvstGrid1)
        for (const QVariant& k : AdvstGrid1->pendingDeletes()) work.removedOrds << k.toLongLong();
    const Desc& desc = m_family.desc();
    if (desc.complete) desc.complete(work);
    std::optional<goodsdoc::Problem> p = goodsdoc::firstMissing(desc.required, work);
    if (!p && desc.check) p = desc.check(work);
    if (p) {
        showProblem(*p);
        return;
    }
    try {
        const Result r = m_family.save(work);
        if (!r.ok()) {
            const bool numberTaken = r.message.startsWith(QStringLiteral("流水号重复"));
            if (!r.message.isEmpty()) ui::message(r.message, numberTaken ? kHint : kBox, ui::Icon::Warning);
            return;
        }
    } catch (const db::DbError& e) {
        ui::message(e.message(), kBox, ui::Icon::Error);
        return;
    }
    EditMode = goodsdoc::kBrowseMode;
    m_doc = work;
    SetBrowseState();
    ShowDocument(work.lsh);
}

void LightDocForm::refresh()
{
    loadLists();
    if (!editing() && !m_doc.lsh.isEmpty()) ShowDocument(m_doc.lsh);
}

void LightDocForm::PrintDocument(const QString& mode)
{
    if (m_doc.lsh.isEmpty() || m_family.desc().print.sheet.isEmpty()) return;
    // Printing leaves the print count as it stands.
    const bool preview = mode.compare(QLatin1String("preview"), Qt::CaseInsensitive) == 0;
    const goodsdoc::PrintOutcome r = goodsdoc::printDocumentSheet(
        m_family.desc().print, m_family.printSheet(m_doc), preview ? goodsdoc::PrintMode::Preview : goodsdoc::PrintMode::Print);
    if (!r.error.isEmpty()) ui::message(r.error, kHint, ui::Icon::Warning);
}
