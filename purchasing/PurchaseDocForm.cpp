#include "purchasing/PurchaseDocForm.h"
#include "purchasing/PurchaseForm.h"
#include "purchasing/PurchaseLookups.h"
#include "purchasing/UfrmMat_CgwrQ.h"
#include "core/Pickers.h"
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
    if (QLineEdit* sup = codeEdit("sup_no"))
        connect(sup, &QLineEdit::textChanged, this, [this](const QString& code) {
            if (!editing() || m_taking) return;
            const auto d = purchasing::supplier(code).discount;
            Edt_zdiscount->setText(d ? d->format("0.##") : QString());
        });
    if (QLineEdit* who = codeEdit("sqno")) {
        // The department is always the requester's.
        codeEdit("Dept_no")->setFocusPolicy(Qt::NoFocus);
        connect(who, &QLineEdit::textChanged, this, [this](const QString& code) {
            if (editing()) codeEdit("Dept_no")->setText(purchasing::requester(code).deptNo);
        });
    }
    // After the window's own handler has begun the new document.
    connect(SpeedButtonAdd, &QToolButton::clicked, this, &PurchaseDocForm::proposeDefaults);
    if (kind == Kind::Receipt) showOrderNumber();
}

void PurchaseDocForm::showOrderNumber()
{
    // Filled only from the order list.
    auto* g = qobject_cast<QGridLayout*>(findChild<QWidget*>("Panel1")->layout());
    const int row = g->rowCount();
    auto* label = new QLabel(QStringLiteral("订 单 号："), this);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g->addWidget(label, row, 0);
    g->addWidget(Edt_yslsh, row, 1);
    Edt_yslsh->setToolTip(QStringLiteral("新增时双击选择采购订单"));
    Edt_yslsh->show();
    Edt_yslsh->installEventFilter(this);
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
            const qint64 ord = f.head.ord;
            f = purchasing::formOf(d);
            f.head.ord = ord;
            goodsdoc::keepEmptyLast(f.lines);
        });
    } catch (const db::DbError& e) {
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
        return true;
    }
    if (e->type() == QEvent::MouseButtonDblClick && editing()) {
        std::optional<core::Picked> p;
        QLineEdit* field = nullptr;
        if (o == codeEdit("sup_no")) {
            field = codeEdit("sup_no");
            p = core::pick(core::SupplierPick{}, this);
        } else if (o == codeEdit("sqno")) {
            field = codeEdit("sqno");
            p = core::pick(core::EmployeePick{.key = core::EmployeePick::Key::EmployeeCode}, this);
        }
        if (field) {
            if (p && !p->code.trimmed().isEmpty()) field->setText(p->code.trimmed());
            return true;
        }
    }
    return GoodsDocForm::eventFilter(o, e);
}
