#pragma once
#include "families/frame/RecordFrame.h"
#include "platform/db/Db.h"

class ResultGrid;

// The record frame over a list grid (DBGridEh1): moving through the list, its export and the
// reload that keeps the current row. Members fill the edit panel and implement add, edit,
// save, cancel, delete, refresh and showCurrent.
class TBaseDataForm : public TRecordFrame {
    Q_OBJECT
public:
    TBaseDataForm(const QString& caption, QWidget* parent);

public slots:
    void SpeedButtonFirstClick() override;
    void SpeedButtonUpClick() override;
    void SpeedButtonNextClick() override;
    void SpeedButtonLastClick() override;
    void SpeedButtonExcelClick() override;

protected:
    // A widget left of the list (the warehouse window's type tree).
    void setLeftOfGrid(QWidget* w);
    // Enables the tool bar and the list; members extend it for their fields.
    void applyState(bool browsing) override;
    // The row's fields into the edits (after every move in the list).
    virtual void showCurrent() = 0;

    // Reads the list again and makes the row with that code current (the first row when none).
    void reloadList(const QString& sql, const db::Params& params, const QString& codeField, const QString& code);

    ResultGrid* DBGridEh1 = nullptr;

private:
    void moveTo(int row);
};
