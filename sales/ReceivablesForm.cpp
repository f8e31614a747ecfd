/*
 * Adds the area, type and roll-up boxes to the general ledger analysis window, under the object
 * names by which the analysis reads them. A change of the customer code looks up its settlement
 * customer into a hidden box, which the condition uses when members are rolled up.
 */
#include "sales/ReceivablesForm.h"
#include "core/Pickers.h"
#include "families/query/CodesBox.h"
#include <QCheckBox>
#include <QLineEdit>

using namespace sales::receivables;

ReceivablesForm::ReceivablesForm(Book book, QWidget* parent) : LedgerAnalysisForm(analysis(book), parent), m_book(book)
{
    const bool plain = book == Book::Customers;
    // The settlement customer of the typed code: kept, never shown.
    EdtCust_FkNo = textBox("EdtCust_FkNo", true);
    // The form as parent keeps the box findable by name although no layout holds it.
    EdtCust_FkNo->setParent(this);
    EdtCust_FkNo->hide();
    Edt_quyu = new query::CodesBox("Edt_quyu", [](QWidget* p) { return core::pick(core::AreasPick{}, p); });
    Edtzg_lb = new query::CodesBox("Edtzg_lb");
    ckb_Fk = new QCheckBox(QStringLiteral("结算客户"));
    ckb_Fk->setObjectName("ckb_Fk");
    ckb_Fk->setChecked(plain);
    addCriterion(plain ? QStringLiteral("客户区域：") : QStringLiteral("区 域："), Edt_quyu);
    if (plain) {
        addCriterion(QStringLiteral("客户类别："), Edtzg_lb);
        addCriterion(QString(), ckb_Fk);
    } else {
        // The on-account ledger has no party types and no settlement customers.
        for (QWidget* w : std::initializer_list<QWidget*>{Edtzg_lb, ckb_Fk}) {
            w->setParent(this);
            w->hide();
        }
        ckb_Fk->setChecked(false);
    }
    if (plain) Edtzg_lb->setPick([](QWidget* p) { return core::pick(core::PartyCategoriesPick{}, p); });
    // The settlement customer of the typed code follows it.
    auto* code = box<QLineEdit>("EdtCust_no");
    // Runs on every change of the text; a code that matches no party empties the box.
    connect(code, &QLineEdit::textChanged, this, [this](const QString& c) { EdtCust_FkNo->setText(partyOf(m_book, c).second); });
}

void ReceivablesForm::clearCriteria()
{
    // The boxes added here are cleared too; the roll-up choice is not reset here.
    LedgerAnalysisForm::clearCriteria();
    for (QLineEdit* e : std::initializer_list<QLineEdit*>{EdtCust_FkNo, Edt_quyu, Edtzg_lb}) e->clear();
}
