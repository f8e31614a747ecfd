#include "basedata/UFrmBseasonQ.h"
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>

ListChooserDesc TFrmBseasonQ::descriptor()
{
    return {.caption = "季度选择", .okName = "BitBtn1", .cancelName = "BitBtn2", .size = {260, 230}};
}

TFrmBseasonQ::TFrmBseasonQ(QWidget* parent) : TChooserDialog(descriptor(), parent)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    StringGrid2 = new QTableWidget(4, 2, this);
    StringGrid2->setObjectName("StringGrid2");
    StringGrid2->setHorizontalHeaderLabels({QStringLiteral("选择 "), QStringLiteral(" 季节 ")});
    StringGrid2->verticalHeader()->hide();
    StringGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid2->setSelectionMode(QAbstractItemView::SingleSelection);
    const QStringList seasons{" 春季 ", " 夏季 ", " 秋季 ", " 冬季 "};
    for (int r = 0; r < seasons.size(); ++r) {
        StringGrid2->setItem(r, 0, new QTableWidgetItem);
        StringGrid2->setItem(r, 1, new QTableWidgetItem(seasons[r]));
    }
    connect(StringGrid2->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int) { StringGrid2->setCurrentCell(0, StringGrid2->currentColumn() < 0 ? 0 : StringGrid2->currentColumn()); });
    connect(StringGrid2, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        QTableWidgetItem* mark = StringGrid2->item(row, 0);
        mark->setText(mark->text() == QStringLiteral("√") ? QString() : QStringLiteral("√"));
    });
    m_body->addWidget(StringGrid2, 1);
    beforeButtons(StringGrid2);
}

void TFrmBseasonQ::confirm()
{
    QStringList picked;
    for (int r = 0; r < StringGrid2->rowCount(); ++r)
        if (StringGrid2->item(r, 0)->text() == QStringLiteral("√"))
            picked << "'" + StringGrid2->item(r, 1)->text().trimmed() + "'";
    Edit1->setText(picked.join(','));
    accept();
}

void TFrmBseasonQ::reject()
{
    Edit1->clear();
    TChooserDialog::reject();
}
