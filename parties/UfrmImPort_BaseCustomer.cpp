#include "parties/UfrmImPort_BaseCustomer.h"
#include "core/WindowRegistry.h"
#include "platform/db/Paths.h"
#include "platform/office/SheetReader.h"
#include "platform/ui/BusyPanel.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Msg.h"
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

QR_REGISTER_WINDOW(TfrmImPort_BaseCustomer, Modal);

using namespace memberimport;

namespace {

const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
const QString kCaption = QStringLiteral("提示框");


}

TfrmImPort_BaseCustomer::TfrmImPort_BaseCustomer(QWidget* parent) : QDialog(parent)
{
    setObjectName("frmImPort_BaseCustomer");
    setWindowTitle(QStringLiteral("Excel导入"));
    resize(1100, 560);

    auto* top = new QHBoxLayout;
    Edt_FilePath = new QLineEdit;
    Edt_FilePath->setObjectName("Edt_FilePath");
    Edt_FilePath->setReadOnly(true);
    BtnLoad = new QPushButton(QStringLiteral("加载Excel"));
    BtnLoad->setObjectName("BtnLoad");
    BtnCheck = new QPushButton(QStringLiteral("检测"));
    BtnCheck->setObjectName("BtnCheck");
    BtnCheck->hide();
    BtnOk = new QPushButton(QStringLiteral("确定"));
    BtnOk->setObjectName("BtnOk");
    BtnExit = new QPushButton(QStringLiteral("退出"));
    BtnExit->setObjectName("BtnExit");
    top->addWidget(new QLabel(QStringLiteral("Excel文件")));
    top->addWidget(Edt_FilePath, 1);
    for (QPushButton* b : {BtnLoad, BtnCheck, BtnOk, BtnExit}) top->addWidget(b);

    AdvstGrid1 = new QTableWidget(0, ColumnCount);
    AdvstGrid1->setObjectName("AdvstGrid1");
    AdvstGrid1->verticalHeader()->hide();
    AdvstGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    AdvstGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                | QAbstractItemView::AnyKeyPressed);
    QStringList titles;
    for (const ColumnInfo& c : columns()) titles << QString::fromUtf8(c.title);
    AdvstGrid1->setHorizontalHeaderLabels(titles);
    for (int c = 0; c < ColumnCount; ++c) {
        const int w = columns()[size_t(c)].width;
        AdvstGrid1->setColumnWidth(c, w);
        AdvstGrid1->setColumnHidden(c, w == 0);
        AdvstGrid1->horizontalHeaderItem(c)->setData(Qt::UserRole, QString::fromUtf8(columns()[size_t(c)].field));
    }
    GridColWidths(AdvstGrid1, 3, objectName());
    AdvstGrid1->installEventFilter(this);

    PnlShow = ui::makeBusyPanel(AdvstGrid1);

    auto* status = ui::makeHintBar({QStringLiteral("  提示:"), QStringLiteral("只导入连续数据"),
                             QStringLiteral("  编码存在则变 红，界面重复则变 蓝"), QStringLiteral("区域A  类别A 等级A")});

    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(AdvstGrid1, 1);
    v->addWidget(status);

    setRows({});
    connect(BtnLoad, &QPushButton::clicked, this, &TfrmImPort_BaseCustomer::BtnLoadClick);
    connect(BtnCheck, &QPushButton::clicked, this, &TfrmImPort_BaseCustomer::BtnCheckClick);
    connect(BtnOk, &QPushButton::clicked, this, &TfrmImPort_BaseCustomer::BtnOkClick);
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(AdvstGrid1, &QTableWidget::cellChanged, this, &TfrmImPort_BaseCustomer::cellEdited);
}

int TfrmImPort_BaseCustomer::dataRows() const { return AdvstGrid1->rowCount() - 1; }

void TfrmImPort_BaseCustomer::setRows(const QList<Row>& rows)
{
    m_filling = true;
    AdvstGrid1->clearContents();
    AdvstGrid1->setRowCount(int(rows.size()) + 1);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < ColumnCount; ++c) {
            auto* item = new QTableWidgetItem(rows[r].value(c));
            if (!columns()[size_t(c)].editable) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            AdvstGrid1->setItem(r, c, item);
        }
    // The footer row.
    const int footer = int(rows.size());
    for (int c = 0; c < ColumnCount; ++c) {
        auto* item = new QTableWidgetItem(c == Sort ? QStringLiteral("合计:") : QString());
        item->setFlags(Qt::ItemIsEnabled);
        item->setBackground(AdvstGrid1->palette().button());
        AdvstGrid1->setItem(footer, c, item);
    }
    m_check = {};
    m_filling = false;
}

QList<Row> TfrmImPort_BaseCustomer::rows() const
{
    QList<Row> out;
    for (int r = 0; r < dataRows(); ++r) {
        Row row(ColumnCount);
        for (int c = 0; c < ColumnCount; ++c)
            if (const QTableWidgetItem* item = AdvstGrid1->item(r, c)) row[c] = item->text();
        out << row;
    }
    return out;
}

QColor TfrmImPort_BaseCustomer::cellColor(int row, int column) const
{
    switch (m_check.mark(row, column)) {
    case Mark::Blue: return kBlue;
    case Mark::Red: return kRed;
    default: return {};
    }
}

void TfrmImPort_BaseCustomer::showMarks()
{
    m_filling = true;
    for (int r = 0; r < dataRows(); ++r)
        for (int c = 0; c < ColumnCount; ++c) {
            QTableWidgetItem* item = AdvstGrid1->item(r, c);
            if (!item) continue;
            const QColor colour = cellColor(r, c);
            item->setBackground(colour.isValid() ? QBrush(colour) : QBrush());
            item->setForeground(colour.isValid() ? QBrush(Qt::white) : QBrush());
        }
    m_filling = false;
}

void TfrmImPort_BaseCustomer::cellEdited(int row, int column)
{
    if (m_filling || row >= dataRows()) return;
    m_filling = true;
    // A corrected code keeps the row's other cells: they describe the member still, and the
    // name cannot be typed again (the next check would block the whole sheet on it).
    if (column == Lb && AdvstGrid1->item(row, Lb)->text().trimmed() == QLatin1String("0"))
        AdvstGrid1->item(row, Lb)->setText(QString());
    m_filling = false;
}

bool TfrmImPort_BaseCustomer::loadFile(const QString& path)
{
    Edt_FilePath->setText(path);
    office::XlsxBook book;
    QString why;
    QList<Row> loaded;
    bool ok = false;
    {
        ui::Busy busy(PnlShow);
        setRows({});
        ok = office::readSpreadsheet(path, book, &why);
        if (ok) loaded = rowsFromSheet(book.sheets.first());
    }
    if (!ok) {
        ui::error(why, kCaption);
        return false;
    }
    setRows(loaded);
    BtnCheckClick();
    return true;
}

void TfrmImPort_BaseCustomer::BtnLoadClick()
{
    const QString path = ui::openFileName(
        windowTitle(), paths::programDir(),
        QStringLiteral("Office Excel 文件 (*.xl* *.xls *.xla *.xlt *.xlm *.xlc *.xlw)"));
    if (path.isEmpty()) return;
    loadFile(path);
}

void TfrmImPort_BaseCustomer::BtnCheckClick()
{
    try {
        ui::Busy busy(PnlShow);
        m_check = check(rows());
    } catch (const std::exception& e) {
        ui::error(QString::fromStdString(e.what()), kCaption);
        return;
    }
    showMarks();
    if (!m_check.message.isEmpty()) ui::warn(m_check.message, kCaption);
}

void TfrmImPort_BaseCustomer::BtnOkClick()
{
    // The grid as it stands now: cells edited after the load are checked too.
    try {
        m_check = check(rows());
    } catch (const std::exception& e) {
        ui::error(QString::fromStdString(e.what()), kCaption);
        return;
    }
    showMarks();
    if (m_check.error) {
        ui::warn(m_check.message, kCaption);
        return;
    }
    Picked = 1;
    accept();
}

bool TfrmImPort_BaseCustomer::eventFilter(QObject* o, QEvent* e)
{
    // Enter moves to the next cell on the right.
    if (o == AdvstGrid1 && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const QModelIndex at = AdvstGrid1->currentIndex();
            int c = at.column() + 1;
            while (c < ColumnCount && AdvstGrid1->isColumnHidden(c)) ++c;
            if (c < ColumnCount) AdvstGrid1->setCurrentCell(at.row(), c);
            else if (at.row() + 1 < dataRows()) AdvstGrid1->setCurrentCell(at.row() + 1, CounterNo);
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

int TfrmImPort_BaseCustomer::ImportMembers(QWidget* parent)
{
    TfrmImPort_BaseCustomer dialog(parent);
    ui::execDialog(&dialog);
    if (!dialog.Picked) return 0;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const int n = importRows(dialog.rows(), dialog.lastCheck());
        QApplication::restoreOverrideCursor();
        ui::info(n > 0 ? doneText() : nothingToInsertText(), kCaption);
        return n;
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        ui::error(QString::fromStdString(e.what()), kCaption);
        return 0;
    }
}
