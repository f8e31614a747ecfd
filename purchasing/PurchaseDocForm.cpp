/*
 * Ties the purchasing rules to a goods-document window whose fields, columns and operations come
 * from descriptorOf. Typing in the extra fields goes through changeDocument into the held value,
 * and headShown writes that value back into the fields. Two flags keep these paths apart:
 * m_showing stops a display from counting as typing, and m_taking stops the supplier look-up from
 * overwriting an order's own discount. An order pick runs from the double-click in eventFilter to
 * Edt_yslshPick, which replaces the document's content in one changeDocument call.
 */
#include "purchasing/PurchaseDocForm.h"
#include "purchasing/PurchaseForm.h"
#include "purchasing/PurchaseLookups.h"
#include "purchasing/UfrmMat_CgwrQ.h"
#include "core/Pickers.h"
#include "platform/ui/GridKeys.h"
#include "platform/ui/Msg.h"
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QToolButton>

using purchasing::Kind;

PurchaseDocForm::PurchaseDocForm(Kind kind, QWidget* parent)
    : GoodsDocForm(purchasing::descriptorOf(kind), parent), m_kind(kind)
{
    // The descriptor gives a request its requester and department and the other kinds a supplier
    // and warehouse, so one of these two hookups applies to a window.
    if (QLineEdit* sup = codeEdit("sup_no"))
        connect(sup, &QLineEdit::textChanged, this, [this](const QString& code) {
            if (!editing() || m_taking) return;
            const auto d = purchasing::supplier(code).discount;
            // An unknown supplier, or one without a discount, empties the field, which enterCode
            // takes as full price. A stored 0.855 arrives here as 85.5.
            Edt_zdiscount->setText(d ? d->format("0.##") : QString());
        });
    if (QLineEdit* who = codeEdit("sqno")) {
        // The department is always the requester's.
        connect(who, &QLineEdit::textChanged, this, [this](const QString& code) {
            if (editing()) codeEdit("Dept_no")->setText(purchasing::requester(code).deptNo);
        });
    }
    // After the window's own handler has begun the new document.
    connect(SpeedButtonAdd, &QToolButton::clicked, this, &PurchaseDocForm::proposeDefaults);
    buildFields();
}

void PurchaseDocForm::buildFields()
{
    auto* g = qobject_cast<QGridLayout*>(findChild<QWidget*>("Panel1")->layout());
    // Read once, so the extra fields share one new row; place moves two columns on for each label
    // and edit. On a receipt the order number takes columns 0 and 1, the project 2 and 3.
    const int row = g->rowCount();
    int col = 0;
    auto place = [&](const QString& text, QWidget* w) {
        auto* label = new QLabel(text, this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->addWidget(label, row, col);
        g->addWidget(w, row, col + 1);
        col += 2;
    };
    if (m_kind == Kind::Receipt) {
        // Filled only from the order list.
        place(QStringLiteral("订 单 号："), Edt_yslsh);
        Edt_yslsh->setToolTip(QStringLiteral("新增时双击选择采购订单"));
        Edt_yslsh->show();
        Edt_yslsh->installEventFilter(this);
    }
    // The project, free text, and the order's payment: kept in the value's code columns.
    auto field = [&](const char* name, const QString& column) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        // The handler outlives this call, so column is captured by value.
        connect(e, &QLineEdit::textChanged, this, [this, column](const QString& t) {
            if (!m_showing) changeDocument([&](goodsdoc::FormDoc& f) { f.head.codes[column] = t; }, false);
        });
        return e;
    };
    Edthh = field("Edthh", "hh");
    place(QStringLiteral("项  目："), Edthh);
    // Created for each kind so that the handlers below need no null check; a payment already in
    // the value survives an edit even where the field is hidden.
    Edt_Fkmoney = field("Edt_Fkmoney", "fkMoney");
    ui::installKeyFilter(Edt_Fkmoney, 4, false);
    Edt_Fkmoney->setFixedWidth(100);
    if (m_kind == Kind::Order) place(QStringLiteral("付  款："), Edt_Fkmoney);
    else Edt_Fkmoney->hide();
    connect(this, &GoodsDocForm::headShown, this, [this] {
        const QScopedValueRollback showing(m_showing, true);
        const goodsdoc::DocHead& h = document().head;
        Edthh->setText(h.codes.value("hh"));
        // A payment of 0 shows empty.
        const Fixed fk = Fixed::fromString(h.code("fkMoney"));
        Edt_Fkmoney->setText(fk.isZero() ? QString() : fk.format("0.##"));
    });
    connect(this, &GoodsDocForm::stateApplied, this, [this] {
        for (QLineEdit* e : {Edthh, Edt_Fkmoney}) e->setReadOnly(!editing());
    });
    // The base constructor ran before stateApplied was connected, so the first read-only state is
    // set by hand.
    for (QLineEdit* e : {Edthh, Edt_Fkmoney}) e->setReadOnly(!editing());
}

bool PurchaseDocForm::Edt_yslshPick(const QString& orderLsh)
{
    if (EditMode != QStringLiteral("增加")) return false;
    bool taken = false;
    try {
        const QScopedValueRollback taking(m_taking, true);
        changeDocument([&](goodsdoc::FormDoc& f) {
            purchasing::PurchaseDoc d = purchasing::docOf(m_kind, f);
            taken = purchasing::takeOrder(d, orderLsh);
            if (!taken) return;
            // PurchaseDoc has no place for the header's ord and formOf builds a fresh head, so ord
            // is carried across here.
            const qint64 ord = f.head.ord;
            f = purchasing::formOf(d);
            f.head.ord = ord;
            goodsdoc::keepEmptyLast(f.lines);
        });
    } catch (const db::DbError& e) {
        // The order is read completely before f is assigned, so an error while reading it leaves
        // the receipt as it was.
        ui::message(e.message(), QStringLiteral("提示框"), ui::Icon::Error);
        return false;
    }
    if (!taken)
        ui::message(QStringLiteral("该采购订单未审核,不能载入！"), QStringLiteral("提示框"), ui::Icon::Warning);
    return taken;
}

void PurchaseDocForm::showEvent(QShowEvent* e)
{
    // The window begins a new document when it is first shown.
    GoodsDocForm::showEvent(e);
    proposeDefaults();
}

void PurchaseDocForm::proposeDefaults()
{
    if (EditMode != QStringLiteral("增加") || !document().head.lsh.isEmpty()) return;
    if (m_kind != Kind::Receipt && m_kind != Kind::Return) return;
    QLineEdit *sup = codeEdit("sup_no"), *store = codeEdit("storeno");
    // One code already entered is enough to hold back both proposals, so a repeated show or click
    // does not overwrite typing.
    if (!sup->text().trimmed().isEmpty() || !store->text().trimmed().isEmpty()) return;
    const purchasing::PurchaseDoc d = purchasing::newDoc(m_kind);
    sup->setText(d.supNo);
    store->setText(d.storeno);
    if (!d.supNo.isEmpty() && !d.storeno.isEmpty()) Edtremark->setFocus();
    else if (!d.supNo.isEmpty()) store->setFocus();
    else sup->setFocus();
}

bool PurchaseDocForm::eventFilter(QObject* o, QEvent* e)
{
    if (o == Edt_yslsh && e->type() == QEvent::MouseButtonDblClick) {
        // Only a new receipt takes an order; an edited one keeps its number.
        if (EditMode == QStringLiteral("增加"))
            if (const std::optional<QString> order = purchasing::pickOpenOrder(this)) Edt_yslshPick(*order);
        // The double-click is consumed in each mode, even when no list opens.
        return true;
    }
    return GoodsDocForm::eventFilter(o, e);
}
