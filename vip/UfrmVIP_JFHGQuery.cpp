#include "vip/UfrmVIP_JFHGQuery.h"
#include "core/WindowRegistry.h"
#include "vip/RedemptionForm.h"
#include <QLineEdit>

TfrmVIP_JFHGQuery::TfrmVIP_JFHGQuery(QWidget* parent) : TQueryForm(vip::redemption::queryDescriptor(), parent) {}

db::Stmt TfrmVIP_JFHGQuery::statement() const
{
    // The category is the card's now, not the one stored with the redemption.
    return query::headsStatement(m_desc.headTable, m_desc.select,
                                 criteriaWhere()
                                     && vip::redemption::categoryCondition(box<QLineEdit>("Edt_lb")->text()));
}

QR_REGISTER_WINDOW(TfrmVIP_JFHGQuery, Mdi);
