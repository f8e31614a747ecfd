#pragma once
#include "core/DocServices.h"
#include "platform/db/Db.h"
#include <QDialog>

class ResultGrid;

// "库存预操作显示": what an audit or un-audit will do to a warehouse's stock, per goods item of
// the document. Opened only by core::ShowKcCheck, which hands it the request; it runs the
// statement when shown, and draws the rows that fall below zero white on red. Writes nothing.
class TfrmMat_kcCheck : public QDialog, public core::KcCheckView {
    Q_OBJECT
public:
    explicit TfrmMat_kcCheck(QWidget* parent = nullptr);
    void setRequest(const core::KcCheckRequest& request) override;
    db::Stmt PreviewSql;
    ResultGrid* DBGridEh2;
    // The row is drawn as falling below zero.
    bool rowMarked(int row) const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool m_ran = false;
};
