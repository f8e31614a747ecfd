#include "hr/UfrmSheetPreview.h"
#include "core/WindowRegistry.h"
#include "platform/office/XlsxReader.h"
#include "platform/office/XlsxTemplate.h"
#include "platform/ui/Msg.h"
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TfrmSheetPreview::TfrmSheetPreview(QWidget* parent) : QDialog(parent)
{
    setObjectName("frmSheetPreview");
    resize(1000, 600);
    Grid = new QTableWidget(this);
    Grid->setObjectName("Grid");
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LabelFile = new QLabel(this);
    BtnOpen = new QPushButton(QStringLiteral("打开"), this);
    BtnOpen->setObjectName("BtnOpen");
    BtnClose = new QPushButton(QStringLiteral("关闭"), this);
    BtnClose->setObjectName("BtnClose");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(LabelFile, 1);
    buttons->addWidget(BtnOpen);
    buttons->addWidget(BtnClose);
    auto* v = new QVBoxLayout(this);
    v->addWidget(Grid, 1);
    v->addLayout(buttons);
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnOpen, &QPushButton::clicked, this, [this] {
        QString why;
        if (!office::previewDocument(m_path, &why)) ui::message(why, QStringLiteral("提示"), ui::Icon::Info);
    });
}

bool TfrmSheetPreview::setFile(const QString& path, const QString& caption, QString* error)
{
    office::XlsxBook book;
    if (!office::readXlsx(path, book, error) || book.sheets.isEmpty()) return false;
    m_path = path;
    setWindowTitle(caption);
    LabelFile->setText(path);
    const office::XlsxSheet& s = book.sheets.first();
    Grid->clear();
    Grid->setRowCount(s.rowCount);
    Grid->setColumnCount(s.columnCount);
    QStringList letters;
    for (int c = 0; c < s.columnCount; ++c) letters << office::cellName(1, c + 1).chopped(1);
    Grid->setHorizontalHeaderLabels(letters);
    for (auto it = s.cells.begin(); it != s.cells.end(); ++it)
        Grid->setItem(it.key().first, it.key().second, new QTableWidgetItem(s.text(it.key().first, it.key().second)));
    for (const office::XlsxRange& m : s.merges)
        if (m.lastRow > m.firstRow || m.lastCol > m.firstCol)
            Grid->setSpan(m.firstRow, m.firstCol, m.lastRow - m.firstRow + 1, m.lastCol - m.firstCol + 1);
    Grid->resizeColumnsToContents();
    return true;
}

QR_REGISTER_WINDOW(TfrmSheetPreview, Modal);
