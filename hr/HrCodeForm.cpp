#include "hr/HrCodeForm.h"
#include "platform/ui/GridKeys.h"
#include "platform/ui/ResultGrid.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

THrCodeForm::THrCodeForm(hr::CodeList list, QWidget* parent)
    : TCodeTableForm(hr::codeTableDesc(list), parent), m_list(list)
{
    DBGridEh1->setColumns({{.field = "code", .title = "编  码", .width = 100, .footer = GridColumn::FixedText,
                            .footerText = "记录数"},
                           {.field = "codename", .title = hr::codeList(list).nameTitle, .width = 200,
                            .footer = GridColumn::Count},
                           {.field = "remark", .title = "remark", .visible = false},
                           {.field = "num", .title = "num", .visible = false},
                           {.field = "state", .title = "state", .visible = false},
                           {.field = "jj", .title = "jj", .visible = false}});
    DBGridEh1->setFooterVisible(true);
    if (list != hr::CodeList::WorkType) {
        reload({});
        return;
    }
    ui::installKeyFilter(field("num"), 2);
    field("num")->setAlignment(Qt::AlignLeft);
    // The cadre mark and the wage type are stored as text behind a check box and a pick list.
    auto* grid = static_cast<QGridLayout*>(Panel3->layout());
    ckb2 = new QCheckBox(Panel3);
    ckb2->setObjectName("ckb2");
    ComboBox1 = new QComboBox(Panel3);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->setEditable(true);
    ComboBox1->addItems({"计时", "计件", "计时+计件"});
    for (const char* column : {"state", "jj"}) {
        QLineEdit* e = field(column);
        const int at = grid->indexOf(e);
        int row = 0, col = 0, rs = 0, cs = 0;
        grid->getItemPosition(at, &row, &col, &rs, &cs);
        e->hide();
        grid->addWidget(QString(column) == "state" ? static_cast<QWidget*>(ckb2) : ComboBox1, row, col, rs, cs);
        (QString(column) == "state" ? static_cast<QWidget*>(ckb2) : ComboBox1)->installEventFilter(this);
    }
    reload({});
}

QLineEdit* THrCodeForm::field(const QString& column) const
{
    const auto& fields = m_table.desc().fields;
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].column.compare(column, Qt::CaseInsensitive) == 0) return m_edits.value(i);
    return nullptr;
}

void THrCodeForm::showCurrent()
{
    TCodeTableForm::showCurrent();
    if (!ckb2) return;
    ckb2->setChecked(field("state")->text().trimmed() == "1");
    bool ok = false;
    const int jj = field("jj")->text().trimmed().toInt(&ok);
    ComboBox1->setCurrentIndex(ok ? jj : 0);
}

void THrCodeForm::applyState(bool browsing)
{
    TCodeTableForm::applyState(browsing);
    if (!ckb2) return;
    ckb2->setEnabled(!browsing);
    ComboBox1->setEnabled(!browsing);
}

void THrCodeForm::SpeedButtonAddClick()
{
    TCodeTableForm::SpeedButtonAddClick();
    if (!ckb2) return;
    ckb2->setChecked(false);
    ComboBox1->setCurrentIndex(0);
}

void THrCodeForm::SpeedButtonSaveClick()
{
    if (ckb2) {
        field("state")->setText(ckb2->isChecked() ? "1" : "0");
        // A typed text that is no item stores "-1".
        const int at = ComboBox1->findText(ComboBox1->currentText());
        field("jj")->setText(QString::number(at));
    }
    TCodeTableForm::SpeedButtonSaveClick();
}
