#include "families/frame/BaseDataForm.h"
#include "platform/office/ExcelExport.h"
#include "platform/ui/ResultGrid.h"
#include <QHeaderView>
#include <QSplitter>
#include <QStatusBar>

using core::EditState;

TBaseDataForm::TBaseDataForm(const QString& caption, QWidget* parent) : TRecordFrame(caption, parent)
{
    DBGridEh1 = new ResultGrid(body());
    DBGridEh1->setObjectName("DBGridEh1");
    DBGridEh1->setFooterVisible(true);
    DBGridEh1->horizontalHeader()->setStretchLastSection(true);
    connect(DBGridEh1, &ResultGrid::currentRowChanged, this, [this](int) {
        if (m_state == EditState::Browse) showCurrent();
    });
    setBody(DBGridEh1, 3, 2);

    QPalette sp = StatusBar1->palette();
    sp.setColor(QPalette::Window, QColor(0xE7, 0xE7, 0xE7));
    StatusBar1->setPalette(sp);
    StatusBar1->setAutoFillBackground(true);
}

void TBaseDataForm::setLeftOfGrid(QWidget* w)
{
    body()->insertWidget(0, w);
    body()->setStretchFactor(0, 1);
    body()->setStretchFactor(1, 3);
    body()->setStretchFactor(2, 2);
}

void TBaseDataForm::applyState(bool browsing)
{
    TRecordFrame::applyState(browsing);
    DBGridEh1->setEnabled(browsing);
}

void TBaseDataForm::reloadList(const QString& sql, const db::Params& params, const QString& codeField, const QString& code)
{
    const QSignalBlocker block(DBGridEh1);
    DBGridEh1->load(sql, params);
    if (code.isEmpty() || !DBGridEh1->locate(codeField, code))
        DBGridEh1->setCurrentRow(DBGridEh1->rowCount() > 0 ? 0 : -1);
    showCurrent();
}

void TBaseDataForm::moveTo(int row)
{
    if (DBGridEh1->rowCount() == 0) return;
    DBGridEh1->setCurrentRow(qBound(0, row, DBGridEh1->rowCount() - 1));
}

void TBaseDataForm::SpeedButtonFirstClick() { moveTo(0); }
void TBaseDataForm::SpeedButtonUpClick() { moveTo(DBGridEh1->currentRow() - 1); }
void TBaseDataForm::SpeedButtonNextClick() { moveTo(DBGridEh1->currentRow() + 1); }
void TBaseDataForm::SpeedButtonLastClick() { moveTo(DBGridEh1->rowCount() - 1); }

void TBaseDataForm::SpeedButtonExcelClick()
{
    // The code column stays text so that codes keep their leading zeros.
    DBGridToExcel(DBGridEh1->snapshot(), m_caption, 2);
}
