/*
 * Adds area, category, phone and address criteria to the shared ledger analysis, run on the
 * description from customerAnalysis(). A hidden box follows the customer code typed and holds the
 * second value that partyOf() returns for it.
 */
#include "sales/UfrmMat_hyye_Fk.h"
#include "core/Pickers.h"
#include "core/WindowRegistry.h"
#include "families/query/CodesBox.h"
#include "sales/MemberBalance.h"
#include "sales/ReceivablesAnalysis.h"
#include <QLineEdit>

QR_REGISTER_WINDOW(TfrmMat_hyye_Fk, Mdi);

TfrmMat_hyye_Fk::TfrmMat_hyye_Fk(QWidget* parent) : LedgerAnalysisForm(sales::balance::customerAnalysis(), parent)
{
    EdtCust_FkNo = textBox("EdtCust_FkNo", true);
    EdtCust_FkNo->setParent(this);
    EdtCust_FkNo->hide();
    Edt_quyu = new query::CodesBox("Edt_quyu", [](QWidget* p) { return core::pick(core::AreasPick{}, p); });
    Edtzg_lb = new query::CodesBox("Edtzg_lb", [](QWidget* p) { return core::pick(core::PartyCategoriesPick{}, p); });
    Edt_tel = textBox("Edt_tel");
    Edt_address = textBox("Edt_address");
    addCriterion(QStringLiteral("区 域："), Edt_quyu);
    addCriterion(QStringLiteral("客户类型："), Edtzg_lb);
    addCriterion(QStringLiteral("联系电话："), Edt_tel);
    addCriterion(QStringLiteral("联系地址:"), Edt_address);
    // The base constructor must already have made this box, since nothing here creates it.
    auto* code = box<QLineEdit>("EdtCust_no");
    connect(code, &QLineEdit::textChanged, this, [this](const QString& c) {
        EdtCust_FkNo->setText(sales::receivables::partyOf(sales::receivables::Book::Customers, c).second);
    });
}

void TfrmMat_hyye_Fk::clearCriteria()
{
    // The base goes first: should it empty EdtCust_no, the handler writes to the hidden box, which
    // the loop below then leaves empty.
    LedgerAnalysisForm::clearCriteria();
    for (QLineEdit* e : std::initializer_list<QLineEdit*>{EdtCust_FkNo, Edt_quyu, Edtzg_lb, Edt_tel, Edt_address}) e->clear();
}
