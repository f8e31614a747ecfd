#include "parties/UfrmBCounterDuoQ.h"
#include "parties/PartyChoosers.h"
#include "parties/UfrmBCounterQ.h"
#include "core/Session.h"
#include "core/WindowRegistry.h"
#include "families/chooser/Pick.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/ResultGrid.h"
#include <QLineEdit>

namespace pc = parties::partychoosers;

namespace {
bool memberMode(const QString& custMode) { return custMode.trimmed().compare(u"customer", Qt::CaseInsensitive) == 0; }
}

ListChooserDesc TfrmBCounterDuoQ::descriptor()
{
    // The party chooser's list and area tree; both grids keep area and level out of sight.
    ListChooserDesc d = TfrmBCounterQ::descriptor();
    d.caption = QStringLiteral("专柜多项选择");
    d.filters = {{.label = "编 码：", .objectName = "Edt_code"}, {.label = "名 称：", .objectName = "Edtname"}};
    d.columns[0].width = 70;
    d.columns[1].width = 165;
    d.resultField.clear();
    d.size = {820, 460};
    d.columns << GridColumn{.field = "Quyu", .title = "区域", .visible = false}
              << GridColumn{.field = "D_Level", .title = "等级", .visible = false};
    d.pickColumns = d.columns;
    d.pickKey = QStringLiteral("counterno");
    d.alreadyPicked = QStringLiteral("该场地/专柜/客户已选择!");
    return d;
}

TfrmBCounterDuoQ::TfrmBCounterDuoQ(QWidget* parent) : TMultiListChooser(descriptor(), parent)
{
    setObjectName("frmBCounterDuoQ");
    for (QLineEdit** e : {&Edit2, &Edit3}) {
        *e = new QLineEdit(this);
        (*e)->hide();
    }
    Edit2->setObjectName("Edit2");
    Edit3->setObjectName("Edit3");
}

void TfrmBCounterDuoQ::showEvent(QShowEvent* e)
{
    // The caller sets the modes after creating the dialog.
    if (!m_shown) {
        const bool members = memberMode(CustMode);
        setWindowTitle(members ? QStringLiteral("客户多项选择")
                               : core::session().Switches.CashDeskName + QStringLiteral("多项选择"));
        if (members) {
            QList<GridColumn> list = m_desc.columns, picks = m_desc.pickColumns;
            for (QList<GridColumn>* cols : {&list, &picks}) {
                (*cols)[0].title = QStringLiteral("客户编码");
                (*cols)[1].title = QStringLiteral("客户名称");
            }
            m_grid->setColumns(list);
            for (GridColumn& c : picks) c.readOnly = true;
            StringGrid2->setColumns(picks);
            StringGrid2->clearLines();
        }
    }
    TMultiListChooser::showEvent(e);
}

db::Stmt TfrmBCounterDuoQ::listStatement() const
{
    const std::optional<pc::Mode> mode = pc::modeOf(ChooseMode, CustMode);
    // The root stands for no area: nothing is listed under it.
    if (!mode || (m_category && m_category->isEmpty())) return {};
    return pc::partyList({.mode = *mode,
                          .code = Edt_code->text(),
                          .name = Edtname->text(),
                          .match = pc::Match::StartsWith,
                          .area = m_category});
}

void TfrmBCounterDuoQ::confirm()
{
    if (m_grid->rowCount() > 0 && m_grid->currentRow() >= 0) Edit1->setText(db::text(value("counterno")));
    Edit2->clear();
    if (BuildLists == u"1") {
        QStringList codes;
        QString names;
        for (const QMap<QString, QString>& p : picks()) {
            codes << "'" + p.value("counterno") + "'";
            names += p.value("Countername") + ",";
        }
        Edit2->setText(codes.join(','));
        Edit3->setText(names);
    }
    TMultiListChooser::confirm();
}

QR_REGISTER_WINDOW(TfrmBCounterDuoQ, Modal);

namespace {
// The picker of several sites, provided when the program starts.
const bool provided = pickers::provideSeveral<core::SitesPick, TfrmBCounterDuoQ>(
    [](const core::SitesPick& r, TfrmBCounterDuoQ& c) {
        c.ChooseMode = r.kinds;
        c.BuildLists = QStringLiteral("1");
    },
    [](const TfrmBCounterDuoQ& c, core::Picked& p) {
        for (const QMap<QString, QString>& row : c.picks()) {
            p.codes << row.value("counterno");
            p.names << row.value("Countername");
        }
    },
    "Edit2", "Edit3");
}
