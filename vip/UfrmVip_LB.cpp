#include "vip/UfrmVip_LB.h"
#include "vip/VipLb.h"
#include "core/WindowRegistry.h"
#include "platform/ui/GridKeys.h"
#include "platform/ui/TypedText.h"
#include <QLineEdit>

using vip::lb::Field;

TfrmVip_LB::TfrmVip_LB(QWidget* parent) : TCodeTableForm(vip::lb::desc(), parent)
{
    setObjectName("frmVip_LB");
    // The four rates take numbers only: kind 4 two decimals, kind 2 whole numbers.
    ui::installKeyFilter(m_edits[Field::Avgjf], 4);
    ui::installKeyFilter(m_edits[Field::AvgjeJf], 2);
    ui::installKeyFilter(m_edits[Field::AvgjeJe], 2);
    ui::installKeyFilter(m_edits[Field::Zk], 4, ui::KeyRules{.noMinus = true});
    ui::percentBox(m_edits[Field::Zk]);
    ui::installKeyFilter(m_edits[Field::BeginJf], 4);
    ui::installKeyFilter(m_edits[Field::DTnum], 2);
    m_edits[Field::DTnum]->setPlaceholderText(QStringLiteral("月"));
    setStatusText(0, QStringLiteral("折扣：100%制度,0-100；金额/积分=1金额等于几积分;积分/金额=1积分换多少金额;"));
}

void TfrmVip_LB::SpeedButtonAddClick()
{
    TCodeTableForm::SpeedButtonAddClick();
    const QStringList d = vip::lb::defaults();
    for (const int f : {Field::Avgjf, Field::AvgjeJf, Field::AvgjeJe}) m_edits[f]->setText(d[f]);
}

void TfrmVip_LB::SpeedButtonSaveClick()
{
    if (m_state == core::EditState::Browse) return;
    QStringList values;
    for (QLineEdit* e : m_edits) values << e->text();
    QString avgje;
    std::optional<core::Refusal> r = vip::lb::normalise(values, &avgje);
    if (!r) r = m_table.checkSave(m_state, values);
    if (r) {
        refuse(r->message, m_edits.value(r->field));
        return;
    }
    for (int i = 0; i < m_edits.size(); ++i) m_edits[i]->setText(values[i]);
    try {
        vip::lb::save(m_table, m_state, values, avgje);
    } catch (const db::DbError& e) {
        refuse(m_table.errorMessage(e), nullptr);
        return;
    }
    setState(core::EditState::Browse);
    reload(values[Field::Code]);
}

QR_REGISTER_WINDOW(TfrmVip_LB, Mdi);
