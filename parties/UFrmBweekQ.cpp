#include "parties/UFrmBweekQ.h"
#include "core/Pickers.h"
#include "platform/ui/Msg.h"
#include "core/WindowRegistry.h"
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>

namespace {
const QString kMark = QStringLiteral("√");
}

ListChooserDesc TFrmBweekQ::descriptor()
{
    return {.caption = "星期几选择", .okName = "BitBtn1", .cancelName = "BitBtn2", .size = {260, 300}};
}

TFrmBweekQ::TFrmBweekQ(QWidget* parent)
    : TChooserDialog(descriptor(), parent), Edit0(new QLineEdit(this)), Edit2(new QLineEdit(this))
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    Edit0->setObjectName("Edit0");
    Edit2->setObjectName("Edit2");
    Edit0->hide();
    Edit2->hide();
    // The row is the day number: 星期日 1 … 星期六 7.
    const QStringList days{" 星期日 ", " 星期一 ", " 星期二 ", " 星期三 ", " 星期四 ", " 星期五 ", " 星期六 "};
    StringGrid2 = new QTableWidget(int(days.size()), 2, this);
    StringGrid2->setObjectName("StringGrid2");
    StringGrid2->setHorizontalHeaderLabels({QStringLiteral(" 选择 "), QStringLiteral(" 季节 ")});
    StringGrid2->verticalHeader()->hide();
    StringGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid2->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int r = 0; r < days.size(); ++r) {
        StringGrid2->setItem(r, 0, new QTableWidgetItem);
        StringGrid2->item(r, 0)->setTextAlignment(Qt::AlignCenter);
        StringGrid2->setItem(r, 1, new QTableWidgetItem(days[r]));
    }
    connect(StringGrid2->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int) { StringGrid2->setCurrentCell(0, std::max(0, StringGrid2->currentColumn())); });
    connect(StringGrid2, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        QTableWidgetItem* mark = StringGrid2->item(row, 0);
        mark->setText(mark->text() == kMark ? QString() : kMark);
    });
    m_body->addWidget(StringGrid2, 1);
    beforeButtons(StringGrid2);
}

void TFrmBweekQ::confirm()
{
    QStringList numbers, names;
    for (int r = 0; r < StringGrid2->rowCount(); ++r)
        if (StringGrid2->item(r, 0)->text() == kMark) {
            numbers << QString::number(r + 1);
            names << StringGrid2->item(r, 1)->text().trimmed();
        }
    if (!names.isEmpty()) {
        Edit0->setText(numbers.join(", "));
        Edit2->setText(names.join(','));
    }
    accept();
}

QR_REGISTER_WINDOW(TFrmBweekQ, Modal);

namespace {
// The weekday picker, provided when the program starts: the chooser has no Picked, an empty
// list of names is no choice.
const bool provided = core::providePicker<core::WeekdaysPick>(
    [](const core::WeekdaysPick&, QWidget* parent) -> std::optional<core::Picked> {
        TFrmBweekQ c(parent);
        ui::execDialog(&c);
        const QString names = c.Edit2->text().trimmed();
        if (names.isEmpty()) return std::nullopt;
        return core::Picked{.code = c.Edit0->text().trimmed(), .name = names};
    });
}
