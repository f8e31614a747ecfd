/*
 * Builds the header fields of the document window and keeps them in step with the head of the
 * document value in both directions. What is typed goes into m_doc.head through the change
 * handlers connected in buildHeader, and showHead writes the value back into the fields with
 * d->filling raised, so that those handlers stay quiet. Codes take a longer path: codeChanged
 * looks up the name, stores both and refuses a pair that must differ. changeDocument is the way in
 * for changes made by code. buildHeader has to run first, since the other methods use its widgets
 * without testing them.
 */
#include "families/goodsdoc/GoodsDocFormPrivate.h"
#include "platform/ui/DateBoxes.h"
#include "families/query/CriteriaBoxes.h"
#include "platform/ui/GridKeys.h"
#include "platform/ui/TypedText.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ReadOnlyBox.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

// The header of the goods-document window: the number, the member's code fields with their names
// and choosers, the dates, the remark, the maker and auditor, the total discount and the barcode.

using namespace goodsdoc;
using namespace goodsdoc::form;

namespace {

// An invalid time and one dated 1900-01-01 both count as no date and show as empty text.
// 2024-03-05 14:20 shows as 2024-03-05, the time of day dropped.
QString shownDate(const QDateTime& t)
{
    if (!t.isValid() || t.date() == QDate(1900, 1, 1)) return {};
    return t.toString("yyyy-MM-dd");
}

QLineEdit* readOnlyEdit(QWidget* parent, const char* name, int width = 0)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    ui::readOnlyBox(e);
    if (width > 0) e->setFixedWidth(width);
    return e;
}

} // namespace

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
        // Both hashes are keyed by the code's column, whereas m_doc.head.codes holds the name
        // under nameColumn.
        d->codes.insert(f.column, code);
        d->names.insert(f.column, name);
        label(f.label, row, col);
        auto* pair = new QHBoxLayout;
        pair->setSpacing(2);
        pair->addWidget(code);
        pair->addWidget(name);
        g->addLayout(pair, row, col + 1);
        if (f.neverTyped) {
            ui::neverTypedBox(code, f.neverTypedWhy);
        } else {
            // Codes are kept to fifteen characters: a longer paste is refused, never cut.
            code->setMaxLength(15);
            ui::installKeyFilter(code, 0, false);
        }
        // textChanged also fires for setText and clear, so a chosen code and a code emptied after
        // a clash pass through codeChanged just as a typed one does. The handler keeps its own
        // copy of f.
        connect(code, &QLineEdit::textChanged, this, [this, f] { codeChanged(f); });
        code->installEventFilter(this);
        // Each pair takes a label column and a field column. Row 0 starts at column 2 because the
        // number stands before it, later rows start at 0: five fields land at (0,2), (0,4), (1,0),
        // (1,2) and (1,4).
        col += 2;
        if (col > 4) col = 0, ++row;
    }
    // A row left partly filled is closed here; after exactly two fields col is 0 again and row has
    // already moved on, so no empty row appears.
    if (col != 0) ++row;

    label(m_desc.dateLabel, row, 0);
    DTPOrderDate = new ui::DateBox(this);
    DTPOrderDate->setObjectName("DTPOrderDate");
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
            // The second date lives among the head's codes as yyyy-MM-dd text, the form showHead
            // parses again; a cleared date is stored as empty text.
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
    ui::installKeyFilter(Edt_zdiscount, 2, ui::KeyRules{.noMinus = true});
    ui::percentBox(Edt_zdiscount);
    g->addWidget(Edt_zdiscount, row, 5);
    zdLabel->setVisible(m_desc.discounts);
    Edt_zdiscount->setVisible(m_desc.discounts);
    connect(Edt_zdiscount, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!d->filling) m_doc.head.zdiscount = Fixed::fromString(t.trimmed());
    });
    // Typing changes only head.zdiscount; Enter is what hands the figure to the lines and redraws
    // them. An empty box does nothing, and text that cannot be read counts as 100.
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
    // Checked, scan returns the focus to the barcode box after a hit; unchecked, it opens the
    // count cell of the line for typing.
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

// Writes the whole head into the fields. filling stays up throughout, because setText would
// otherwise run the change handlers and, for codes, a name lookup and the clash check. headShown
// goes out after it is lowered, so a field changed by a listener counts as an edit again.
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

// Runs at each change of the text, so the name follows the typing. When the lookup fails with a
// database error the code is still stored, with an empty name.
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
        // Names are compared, not codes, so two codes that find no name never clash. A column that
        // no field has gives no message.
        for (const CodeField& o : m_desc.codeFields)
            if (o.column == other)
                return !name.isEmpty() && name == m_doc.head.codes.value(o.nameColumn) ? o.sameMessage : QString();
        return QString();
    };
    QString msg = clash(f.differsFrom);
    // The rule may be declared on one field only: if B must differ from A, changing B is caught
    // above and changing A is caught here.
    for (const CodeField& o : m_desc.codeFields)
        if (msg.isEmpty() && o.differsFrom == f.column) msg = clash(o.column).isEmpty() ? QString() : o.sameMessage;
    if (!msg.isEmpty()) {
        // Clearing re-enters codeChanged with empty text, which empties code and name in the value
        // before the message opens. It ends there, since an empty name cannot clash.
        code->clear();
        ui::message(msg, kHint, ui::Icon::None);
    }
}

// The header's keys and clicks: Delete in the second date, a double-click on a code field.
bool GoodsDocForm::headerEvent(QObject* o, QEvent* e)
{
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
                // setText leads the chosen code through codeChanged, so its name is looked up and
                // the clash checked. A cancelled or blank choice leaves the field alone.
                if (f.choose && !f.neverTyped)
                    if (const std::optional<QString> c = f.choose(this); c && !c->trimmed().isEmpty())
                        d->codes.value(f.column)->setText(c->trimmed());
                // Taken even without a chooser, so the box does not go on to select the word under
                // the mouse.
                return true;
            }
    return false;
}
