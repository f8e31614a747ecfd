#include "basedata/UfrmBSghQ.h"
#include "platform/ui/DateBoxes.h"
#include "families/chooser/RowColours.h"
#include "platform/ui/ResultGrid.h"
#include "basedata/Choosers.h"
#include "families/chooser/Pick.h"
#include "platform/db/Db.h"
#include <QDateEdit>
#include <QLineEdit>

ListChooserDesc TfrmBSghQ::descriptor()
{
    return {.caption = "生管号选择",
            .filters = {{.label = "生管号：", .objectName = "Edtsgh"}, {.label = "货  号：", .objectName = "Edthh"}},
            .gridName = "DBGridEh1",
            .columns = {{.field = "orderdate", .title = "接单日期", .kind = GridColumn::Date, .width = 100},
                        {.field = "sgh", .title = "生管号", .width = 120},
                        {.field = "hh", .title = "货号", .width = 120},
                        {.field = "hjsl", .title = "指标数", .kind = GridColumn::Number, .width = 80}},
            .resultField = "sgh"};
}

TfrmBSghQ::TfrmBSghQ(QWidget* parent)
    : TListChooser(descriptor(), parent), Edtsgh(filter("Edtsgh")), Edthh(filter("Edthh"))
{
    chooser::rowColours(grid());
    DTPOrderDate = new ui::DateBox(this);
    DTPOrderDate->setObjectName("DTPOrderDate");
    addFilterField(QStringLiteral("接单日期："), DTPOrderDate);
    connect(DTPOrderDate, &QDateEdit::dateChanged, this, [this] {
        if (m_shown) refilter();
    });
}

void TfrmBSghQ::showEvent(QShowEvent* e)
{
    if (!m_shown) {
        const QSignalBlocker block(DTPOrderDate);
        DTPOrderDate->setDate(basedata::choosers::productionNumbersFrom());
    }
    TListChooser::showEvent(e);
}

db::Stmt TfrmBSghQ::listStatement() const
{
    return basedata::choosers::productionNumbers(Edtsgh->text(), Edthh->text(), DTPOrderDate->date());
}

// The chosen row's item number comes back as the name.
const bool provided = pickers::provideSeveral<core::ProductionNumberPick, TfrmBSghQ>(
    {}, [](const TfrmBSghQ& c, core::Picked& p) { p.name = db::text(c.value("hh")).trimmed(); });
