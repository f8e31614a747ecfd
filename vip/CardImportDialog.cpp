#include "vip/CardImportDialog.h"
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

using namespace vip::cardimport;

namespace {
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
const QString kBox = QStringLiteral("提示框");
}

CardImportDialog::CardImportDialog(const Sheet& sheet, const QString& caption, const QString& objectName,
                                   QWidget* parent)
    : QDialog(parent), m_sheet(sheet)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    resize(900, 520);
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

    const int columns = int(m_sheet.columns.size()) + 2;
    AdvstGrid1 = new QTableWidget(0, columns);
    AdvstGrid1->setObjectName("AdvstGrid1");
    AdvstGrid1->verticalHeader()->hide();
    AdvstGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    AdvstGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                | QAbstractItemView::AnyKeyPressed);
    QStringList titles{QStringLiteral("序号")};
    for (const Column& c : m_sheet.columns) titles << c.title;
    titles << QStringLiteral("检查结果");
    AdvstGrid1->setHorizontalHeaderLabels(titles);
    AdvstGrid1->setColumnWidth(0, 40);
    for (int c = 0; c < m_sheet.columns.size(); ++c) {
        AdvstGrid1->setColumnWidth(gridColumn(c), m_sheet.columns[c].width);
        AdvstGrid1->setColumnHidden(gridColumn(c), m_sheet.columns[c].width == 0);
    }
    AdvstGrid1->setColumnWidth(columns - 1, 140);
    GridColWidths(AdvstGrid1, 3, objectName);
    AdvstGrid1->installEventFilter(this);

    PnlShow = ui::makeBusyPanel(AdvstGrid1);

    auto* status = ui::makeHintBar({QStringLiteral("  提示:"), QStringLiteral("只导入连续数据"),
                             QStringLiteral("  卡号不存在则变 红，界面重复则变 蓝")});

    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(AdvstGrid1, 1);
    v->addWidget(status);

    setRows({});
    connect(BtnLoad, &QPushButton::clicked, this, &CardImportDialog::BtnLoadClick);
    connect(BtnCheck, &QPushButton::clicked, this, &CardImportDialog::BtnCheckClick);
    connect(BtnOk, &QPushButton::clicked, this, &CardImportDialog::BtnOkClick);
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(AdvstGrid1, &QTableWidget::cellChanged, this, &CardImportDialog::cellEdited);
}

int CardImportDialog::dataRows() const { return AdvstGrid1->rowCount() - 1; }

void CardImportDialog::setRows(const QList<Row>& rows)
{
    m_filling = true;
    AdvstGrid1->clearContents();
    // Without a row of the sheet one blank row stays, to be typed into.
    const int n = std::max<int>(1, int(rows.size()));
    AdvstGrid1->setRowCount(n + 1);
    const int reasonColumn = AdvstGrid1->columnCount() - 1;
    for (int r = 0; r < n; ++r) {
        auto* serial = new QTableWidgetItem(QString::number(r + 1));
        serial->setFlags(Qt::ItemIsEnabled);
        AdvstGrid1->setItem(r, 0, serial);
        for (int c = 0; c < m_sheet.columns.size(); ++c) {
            auto* item = new QTableWidgetItem(rows.value(r).value(c));
            if (!m_sheet.columns[c].editable) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            AdvstGrid1->setItem(r, gridColumn(c), item);
        }
        auto* why = new QTableWidgetItem;
        why->setFlags(Qt::ItemIsEnabled);
        AdvstGrid1->setItem(r, reasonColumn, why);
    }
    for (int c = 0; c < AdvstGrid1->columnCount(); ++c) {
        QString text;
        if (c == 0) text = QStringLiteral("合计:");
        else if (c == gridColumn(m_sheet.keyColumn)) text = QString::number(rows.size());
        auto* item = new QTableWidgetItem(text);
        item->setFlags(Qt::ItemIsEnabled);
        item->setBackground(AdvstGrid1->palette().button());
        AdvstGrid1->setItem(n, c, item);
    }
    m_check = {};
    m_filling = false;
}

QList<Row> CardImportDialog::rows() const
{
    QList<Row> out;
    for (int r = 0; r < dataRows(); ++r) {
        Row row;
        for (int c = 0; c < m_sheet.columns.size(); ++c) {
            const QTableWidgetItem* item = AdvstGrid1->item(r, gridColumn(c));
            row << (item ? item->text() : QString());
        }
        out << row;
    }
    return out;
}

QColor CardImportDialog::cardColor(int row) const
{
    if (row < 0 || row >= m_check.rows.size()) return {};
    switch (m_check.rows[row].mark) {
    case Mark::Red: return kRed;
    case Mark::Blue: return kBlue;
    default: return {};
    }
}

QString CardImportDialog::reason(int row) const { return row >= 0 && row < m_check.rows.size() ? m_check.rows[row].reason : QString(); }

void CardImportDialog::runCheck()
{
    QList<Row> all = rows();
    {
        ui::Busy busy(PnlShow);
        m_check = checkRows(all);
    }
    m_filling = true;
    const int reasonColumn = AdvstGrid1->columnCount() - 1;
    for (int r = 0; r < dataRows(); ++r) {
        for (int c = 0; c < m_sheet.columns.size(); ++c)
            if (QTableWidgetItem* item = AdvstGrid1->item(r, gridColumn(c))) item->setText(all[r].value(c));
        const QColor colour = cardColor(r);
        if (QTableWidgetItem* card = AdvstGrid1->item(r, gridColumn(m_sheet.keyColumn))) {
            card->setBackground(colour.isValid() ? QBrush(colour) : QBrush());
            card->setForeground(colour.isValid() ? QBrush(Qt::white) : QBrush());
        }
        if (QTableWidgetItem* why = AdvstGrid1->item(r, reasonColumn)) why->setText(reason(r));
    }
    m_filling = false;
}

void CardImportDialog::BtnCheckClick()
{
    try {
        runCheck();
    } catch (const db::DbError& e) {
        ui::error(e.message(), kBox);
        return;
    }
    if (!m_check.message().isEmpty()) ui::warn(m_check.message(), kBox);
}

void CardImportDialog::cellEdited(int row, int column)
{
    if (m_filling || row >= dataRows() || column != gridColumn(m_sheet.keyColumn)) return;
    // Another card: what the check found for the old one goes.
    m_filling = true;
    for (int c : m_sheet.clearedByKeyEdit)
        if (QTableWidgetItem* item = AdvstGrid1->item(row, gridColumn(c))) item->setText(QString());
    m_filling = false;
}

bool CardImportDialog::loadFile(const QString& path)
{
    Edt_FilePath->setText(path);
    office::XlsxBook book;
    QString why;
    bool ok = false;
    QList<Row> loaded;
    {
        ui::Busy busy(PnlShow);
        setRows({});
        ok = office::readSpreadsheet(path, book, &why);
        if (ok && !book.sheets.isEmpty()) loaded = rowsFromSheet(book.sheets.first(), m_sheet);
    }
    if (!ok) {
        ui::error(why, kBox);
        return false;
    }
    setRows(loaded);
    BtnCheckClick();
    return true;
}

void CardImportDialog::BtnLoadClick()
{
    const QString path = ui::openFileName(
        windowTitle(), paths::programDir(),
        QStringLiteral("Office Excel 文件 (*.xl* *.xls *.xla *.xlt *.xlm *.xlc *.xlw)"));
    if (path.isEmpty()) return;
    loadFile(path);
}

void CardImportDialog::BtnOkClick()
{
    // The grid as it stands: a card typed after the load is checked too.
    try {
        runCheck();
    } catch (const db::DbError& e) {
        ui::error(e.message(), kBox);
        return;
    }
    Picked = 1;
    accept();
}

bool CardImportDialog::eventFilter(QObject* o, QEvent* e)
{
    // Enter moves to the next cell on the right.
    if (o == AdvstGrid1 && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const QModelIndex at = AdvstGrid1->currentIndex();
            int c = at.column() + 1;
            while (c < AdvstGrid1->columnCount() && AdvstGrid1->isColumnHidden(c)) ++c;
            if (c < AdvstGrid1->columnCount()) AdvstGrid1->setCurrentCell(at.row(), c);
            else if (at.row() + 1 < dataRows()) AdvstGrid1->setCurrentCell(at.row() + 1, gridColumn(m_sheet.keyColumn));
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}
