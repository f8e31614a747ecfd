#include "families/codetable/UfrmBaseParamTable.h"
#include "platform/ui/ResultGrid.h"
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QToolButton>

TfrmBaseParamTable::TfrmBaseParamTable(const codetable::ParamTableDesc& desc, QWidget* parent)
    : TCodeTableForm(codetable::paramTable(desc), {"Edt_code", "Edt_name", "Edt_remark"}, parent),
      FormCaption(desc.caption), TableName(desc.table)
{
    button("SpeedButtonAdd")->setObjectName("speedbuttonAdd");
    DBGridEh1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Edt_ord = new QLineEdit(PanelTop);
    Edt_ord->setObjectName("Edt_ord");
    Edt_ord->hide();
    ckb_state = new QCheckBox(Panel3);
    ckb_state->setObjectName("ckb_state");
    addPanelRow(QStringLiteral("是否停用："), ckb_state);
    ckb_state->setVisible(ShowStatus);
    if (auto* l = qobject_cast<QLabel*>(Panel3->layout()->itemAt(Panel3->layout()->count() - 2)->widget()))
        l->setVisible(ShowStatus);
    CheckBox1->setChecked(desc.autoCode);
    setState(codetable::EditState::Browse);
    reload({});
}

void TfrmBaseParamTable::applyState(bool browsing)
{
    TCodeTableForm::applyState(browsing);
    if (ckb_state) ckb_state->setEnabled(!browsing);
}

void TfrmBaseParamTable::showCurrent()
{
    TCodeTableForm::showCurrent();
    if (!Edt_ord) return;
    const bool has = DBGridEh1->currentRow() >= 0;
    Edt_ord->setText(has ? db::text(DBGridEh1->value(OrdField)) : QString());
    ckb_state->setChecked(m_status == "1");
}
