#include "purchasing/PurchaseDocForm.h"
#include "purchasing/PurchaseForm.h"
#include "purchasing/PurchaseLookups.h"
#include "core/Pickers.h"
#include <QEvent>
#include <QLineEdit>
#include <QToolButton>

using purchasing::Kind;

PurchaseDocForm::PurchaseDocForm(Kind kind, QWidget* parent)
    : GoodsDocForm(purchasing::descriptorOf(kind), parent), m_kind(kind)
{
    if (QLineEdit* sup = codeEdit("sup_no"))
        connect(sup, &QLineEdit::textChanged, this, [this](const QString& code) {
            if (!editing()) return;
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
