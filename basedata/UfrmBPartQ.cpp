#include "basedata/UfrmBPartQ.h"
#include "basedata/Choosers.h"
#include "platform/ui/ResultGrid.h"
#include <QLineEdit>
#include <QStatusBar>
#include <QVBoxLayout>

ListChooserDesc TfrmBPartQ::descriptor()
{
    return {.caption = "选择",
            .filters = {{.label = "编 码：", .objectName = "Edtcode"}, {.label = "名  称：", .objectName = "Edtname"}}};
}

TfrmBPartQ::TfrmBPartQ(QWidget* parent)
    : TListChooser(descriptor(), parent), Edtcode(filter("Edtcode")), Edtname(filter("Edtname"))
{
    m_grid->setFooterVisible(true);
    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    status->showMessage(QStringLiteral("    如果列表底部没有显示合计,则传入参数有错"));
    m_layout->addWidget(status);
}

void TfrmBPartQ::showEvent(QShowEvent* e)
{
    if (!m_shown) {
        if (!ChooseTitle.trimmed().isEmpty()) setWindowTitle(ChooseTitle.trimmed());
        // The columns are the caller's.
        m_grid->setColumns({{.field = CodeField, .title = "编码", .footer = GridColumn::FixedText, .footerText = "合计:"},
                            {.field = NameField, .title = "名称", .width = 200, .footer = GridColumn::Count}});
    }
    TListChooser::showEvent(e);
}

db::Stmt TfrmBPartQ::listStatement() const
{
    return basedata::choosers::codes(TableName, CodeField, NameField, Edtcode->text(), Edtname->text(), ExtraWhere);
}

void TfrmBPartQ::confirm()
{
    // An empty list picks nothing.
    if (m_grid->rowCount() == 0 || m_grid->currentRow() < 0) return;
    TListChooser::confirm();
}
