#pragma once
#include "basedata/ListChooser.h"
#include <optional>

class QTreeWidget;

// Picks one supplier in use. Edit1 returns supplierno.
class TfrmBsupplierQ : public TListChooser {
    Q_OBJECT
public:
    explicit TfrmBsupplierQ(QWidget* parent = nullptr);
    QTreeWidget* TreeView1;
    QLineEdit* Edt_code;
    QLineEdit* Edtname;

protected:
    db::Stmt listStatement() const override;
    QString resultField() const override { return QStringLiteral("supplierno"); }
    void keyPressEvent(QKeyEvent* e) override;

private:
    std::optional<QString> m_category;     // set by a choice in the tree, dropped by typing
};
