#include "basedata/UfrmBPartQ.h"
#include "platform/ui/ResultGrid.h"
#include <QLineEdit>
#include <QStatusBar>
#include <QVBoxLayout>

TfrmBPartQ::TfrmBPartQ(QWidget* parent) : TListChooser(QStringLiteral("选择"), "wwDBGrid1", parent)
{
    Edtcode = addFilter(0, 0, QStringLiteral("编 码："), "Edtcode");
    Edtname = addFilter(0, 1, QStringLiteral("名  称："), "Edtname");
    watch(Edtcode);
    watch(Edtname);
    m_grid->setFooterVisible(true);
    m_layout->addWidget(m_grid, 1);
    addButtons("BitBtn5", QStringLiteral("确定"), "BitBtn6", QStringLiteral("取消"));
    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    status->showMessage(QStringLiteral("    如果列表底部没有显示合计,则传入参数有错"));
    m_layout->addWidget(status);
}

void TfrmBPartQ::showEvent(QShowEvent* e)
{
    if (!m_shown) {
        if (!ChooseTitle.trimmed().isEmpty()) setWindowTitle(ChooseTitle.trimmed());
        GridColumn code;
        code.field = CodeField;
        code.title = QStringLiteral("编码");
        code.footer = GridColumn::FixedText;
        code.footerText = QStringLiteral("合计:");
        GridColumn name;
        name.field = NameField;
        name.title = QStringLiteral("名称");
        name.width = 200;
        name.footer = GridColumn::Count;
        m_grid->setColumns({code, name});
    }
    TListChooser::showEvent(e);
}

db::Stmt TfrmBPartQ::listStatement() const
{
    // Without all three names there is nothing to list.
    if (TableName.trimmed().isEmpty() || CodeField.trimmed().isEmpty() || NameField.trimmed().isEmpty()) return {};
    const QString table = sqlident::checked(TableName.trimmed());
    const QString codeCol = sqlident::checked(CodeField.trimmed());
    const QString nameCol = sqlident::checked(NameField.trimmed());
    SqlFragment where("ord>0");
    if (!Edtcode->text().trimmed().isEmpty()) where &= SqlFragment(codeCol + " like :pq_code", {{"pq_code", contains(Edtcode)}});
    if (!Edtname->text().trimmed().isEmpty()) where &= SqlFragment(nameCol + " like :pq_name", {{"pq_name", contains(Edtname)}});
    where &= ExtraWhere;
    return {"select " + codeCol + "," + nameCol + " from " + table + " where " + where.condition() + " order by " + codeCol,
            where.params};
}

void TfrmBPartQ::confirm()
{
    // An empty list picks nothing.
    if (m_grid->rowCount() == 0 || m_grid->currentRow() < 0) return;
    TListChooser::confirm();
}
