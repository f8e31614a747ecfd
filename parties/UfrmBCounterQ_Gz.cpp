#include "parties/UfrmBCounterQ_Gz.h"
#include "families/chooser/Pick.h"
#include "parties/GzChooser.h"
#include "parties/UfrmBCounterQ.h"
#include "core/Session.h"
#include "core/WindowRegistry.h"
#include <QLineEdit>

namespace gz = parties::gzchooser;

ListChooserDesc TfrmBCounterQ_Gz::descriptor()
{
    // The party chooser's filters, list and area tree over the on-account table.
    ListChooserDesc d = TfrmBCounterQ::descriptor();
    d.size = {652, 546};
    return d;
}

TfrmBCounterQ_Gz::TfrmBCounterQ_Gz(QWidget* parent) : TCategoryListChooser(descriptor(), parent)
{
    setObjectName("frmBCounterQ_Gz");
}

void TfrmBCounterQ_Gz::showEvent(QShowEvent* e)
{
    // The caller sets the modes after creating the dialog.
    if (!m_shown)
        setWindowTitle(gz::isCustomerCaption(ChooseMode) ? QStringLiteral("挂单客户选择")
                                                         : core::session().Switches.CashDeskName + QStringLiteral("选择"));
    TCategoryListChooser::showEvent(e);
}

db::Stmt TfrmBCounterQ_Gz::listStatement() const
{
    const std::optional<gz::Mode> mode = gz::modeOf(KindMode, ChooseMode);
    // The root stands for no area: nothing is listed under it.
    if (!mode || (m_category && m_category->isEmpty())) return {};
    return gz::customerList({.mode = *mode, .code = Edt_code->text(), .name = Edtname->text(), .area = m_category});
}

QR_REGISTER_WINDOW(TfrmBCounterQ_Gz, Modal);

namespace {
// The on-account customer picker, provided when the program starts.
const bool provided = pickers::provide<core::OnAccountCustomerPick, TfrmBCounterQ_Gz>(
    [](const core::OnAccountCustomerPick&, TfrmBCounterQ_Gz& c) { c.ChooseMode = QStringLiteral("customer_Fk"); });
}
