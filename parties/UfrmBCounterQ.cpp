#include "parties/UfrmBCounterQ.h"
#include "families/chooser/Pick.h"
#include "parties/PartyChoosers.h"
#include "core/Session.h"
#include "core/WindowRegistry.h"
#include <QLineEdit>

namespace pc = parties::partychoosers;

ListChooserDesc TfrmBCounterQ::descriptor()
{
    return {.filters = {{.label = "编码：", .objectName = "Edt_code"}, {.label = "名称：", .objectName = "Edtname"}},
            .columns = {{.field = "counterno", .title = "编码", .width = 90},
                        {.field = "Countername", .title = "名称", .width = 150}},
            .resultField = "counterno",
            .startsEmpty = true,
            .rootText = "【区域】",
            .categoryTable = "BaseQuyu",
            .categoryCodeCol = "codeno",
            .categoryNameCol = "codename",
            .categoryParentCol = "Parentid",
            .treeDepth = 3,
            .treeExpanded = false};
}

TfrmBCounterQ::TfrmBCounterQ(QWidget* parent) : TCategoryListChooser(descriptor(), parent)
{
    setObjectName("frmBCounterQ");
}

void TfrmBCounterQ::showEvent(QShowEvent* e)
{
    // The caller sets the modes after creating the dialog.
    if (!m_shown)
        setWindowTitle(pc::isMemberCaption(CustMode) ? QStringLiteral("会员选择")
                                                     : core::session().Switches.CashDeskName + QStringLiteral("选择"));
    TCategoryListChooser::showEvent(e);
}

db::Stmt TfrmBCounterQ::listStatement() const
{
    const std::optional<pc::Mode> mode = pc::modeOf(ChooseMode, CustMode);
    // The root stands for no area: nothing is listed under it.
    if (!mode || (m_category && m_category->isEmpty())) return {};
    return pc::partyList({.mode = *mode, .code = Edt_code->text(), .name = Edtname->text(), .area = m_category});
}

QR_REGISTER_WINDOW(TfrmBCounterQ, Modal);

namespace {
// The party pickers by kind, provided when the program starts.
template <class Request>
bool providePartyPicker(const QString& chooseMode, const QString& custMode)
{
    return pickers::provide<Request, TfrmBCounterQ>([chooseMode, custMode](const Request&, TfrmBCounterQ& c) {
        c.ChooseMode = chooseMode;
        c.CustMode = custMode;
    });
}
const bool provided = pickers::provide<core::SitePick, TfrmBCounterQ>([](const core::SitePick& r, TfrmBCounterQ& c) {
                          c.ChooseMode = r.kinds;
                          c.CustMode.clear();
                      })
                      && providePartyPicker<core::PartyPick>(QStringLiteral("1234"), {})
                      && providePartyPicker<core::MemberPick>({}, QStringLiteral("customer"))
                      && providePartyPicker<core::SettlementCustomerPick>({}, QStringLiteral("customer_Fkkh"))
                      && providePartyPicker<core::ReceiptCustomerPick>({}, QStringLiteral("customer_Fk"));
}
