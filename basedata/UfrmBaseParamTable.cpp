/*
 * Builds code-table windows for tables that share one column convention. The three small classes
 * at the end pass only caption, table name and options, and the base class gets them as a
 * description. The constructor adds a key edit and a stop box to the base form, then sets the
 * browse state and loads the list. applyState and showCurrent extend the base versions to these
 * two widgets.
 */
#include "basedata/UfrmBaseParamTable.h"
#include "basedata/CodeTables.h"
#include "platform/ui/ResultGrid.h"
#include "core/Codes.h"
#include "core/UMyUtils.h"
#include "core/WindowRegistry.h"
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QToolButton>

TfrmBaseParamTable::TfrmBaseParamTable(const QString& caption, const QString& table, bool uniqueName, bool ordered,
                                       inuse::Kind kind, bool autoCode, QWidget* parent)
    : TCodeTableForm(basedata::paramDesc(caption, table, uniqueName, ordered, kind),
                     {"Edt_code", "Edt_name", "Edt_remark"}, parent),
      FormCaption(caption), TableName(table)
{
    button("SpeedButtonAdd")->setObjectName("speedbuttonAdd");
    Edt_ord = new QLineEdit(PanelTop);
    Edt_ord->setObjectName("Edt_ord");
    Edt_ord->hide();
    ckb_state = new QCheckBox(Panel3);
    ckb_state->setObjectName("ckb_state");
    addPanelRow(QStringLiteral("是否停用："), ckb_state);
    ckb_state->setVisible(ShowStatus);
    // The row just added puts its label right before the box, so the label is the last but one
    // item of the layout.
    if (auto* l = qobject_cast<QLabel*>(Panel3->layout()->itemAt(Panel3->layout()->count() - 2)->widget()))
        l->setVisible(ShowStatus);
    CheckBox1->setChecked(autoCode);
    // Virtual calls made from here reach the overrides of this class, and the widgets they use
    // exist by now.
    setState(codetable::EditState::Browse);
    reload({});
}

// An empty string means that no new code could be had.
QString TfrmBaseParamTable::proposeCode()
{
    QString code;
    return AutoNewId(TableName, CodeField, code) ? code : QString();
}

void TfrmBaseParamTable::applyState(bool browsing)
{
    TCodeTableForm::applyState(browsing);
    if (ckb_state) ckb_state->setEnabled(!browsing);
}

// Without a current row the key is emptied, so no earlier key stays behind.
void TfrmBaseParamTable::showCurrent()
{
    TCodeTableForm::showCurrent();
    if (!Edt_ord) return;
    const bool has = DBGridEh1->currentRow() >= 0;
    Edt_ord->setText(has ? db::text(DBGridEh1->value(OrdField)) : QString());
    ckb_state->setChecked(m_status == "1");
}

// Only units have unique names and take automatic numbering from the session settings.
TfrmBaseUnit::TfrmBaseUnit(QWidget* parent)
    : TfrmBaseParamTable("单位维护", "BaseUnit", true, true, inuse::Kind::Unit, core::session().SysSet.UnitAutoCode, parent)
{
}

TfrmBasePayMent::TfrmBasePayMent(QWidget* parent)
    : TfrmBaseParamTable("付款方式维护", "BasePayMent", false, false, inuse::Kind::Payment, true, parent)
{
}

TfrmBaseDelivery::TfrmBaseDelivery(QWidget* parent)
    : TfrmBaseParamTable("送货方式维护", "BaseDelivery", false, false, inuse::Kind::Delivery, true, parent)
{
}

QR_REGISTER_WINDOW(TfrmBaseUnit, Mdi);
QR_REGISTER_WINDOW(TfrmBasePayMent, Mdi);
QR_REGISTER_WINDOW(TfrmBaseDelivery, Mdi);
