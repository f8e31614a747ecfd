#pragma once
#include "families/tree/CategoryTreeForm.h"

// The departments (caption "部门信息"): the category tree window over baseDept with the
// department's further fields; a department with employees is never deleted.
class TfrmBaseDept : public TCategoryTreeForm {
    Q_OBJECT
public:
    explicit TfrmBaseDept(QWidget* parent = nullptr);

    QLineEdit* DBEdit5 = nullptr;   // 负 责 人
    QLineEdit* DBEdit6 = nullptr;   // 部门电话
    QLineEdit* DBEdit7 = nullptr;   // 部门地址
    QLineEdit* DBEdit2 = nullptr;   // 部门全称

    void SpeedButtonAddClick() override;
    void SpeedButtonSaveClick() override;
    void SpeedButtonCancelClick() override;
    void SpeedButtonDeleteClick() override;

protected:
    void applyState(bool browsing) override;

private:
    void showExtra();
};
