/*
 * Extends the common query form with a checkbox criterion and builds its own SQL statement from
 * the criteria.
 */
#include "purchasing/UfrmMat_CgjdQ.h"
#include "core/WindowRegistry.h"
#include "purchasing/OrderProgress.h"
#include <QCheckBox>
#include <QLineEdit>

QR_REGISTER_WINDOW(TfrmMat_CgjdQ, Mdi);

TfrmMat_CgjdQ::TfrmMat_CgjdQ(QWidget* parent) : TQueryForm(purchasing::progress::descriptor(), parent)
{
    ckb_wrk = new QCheckBox(QStringLiteral("显示未入库完"));
    ckb_wrk->setObjectName("ckb_wrk");
    addCriterion(QStringLiteral("状态"), ckb_wrk);
}

db::Stmt TfrmMat_CgjdQ::statement() const
{
    // The box is looked up by object name and may be absent; the category condition then gets an
    // empty string.
    const auto* lb = box<QLineEdit>("Edtmat_lb");
    return purchasing::progress::statement(criteriaWhere() && purchasing::progress::categoryIs(lb ? lb->text() : QString()),
                                           ckb_wrk->isChecked());
}

void TfrmMat_CgjdQ::clearCriteria()
{
    // The checkbox belongs to this class, so it is unticked here after the base has cleared its
    // criteria.
    TQueryForm::clearCriteria();
    ckb_wrk->setChecked(false);
}
