#pragma once
#include "basedata/ListChooser.h"
#include <optional>

class QTreeWidget;

// Picks one warehouse. ChooseMode "ck" keeps the finished-goods warehouses, "mat" the
// raw-material ones; InputMode "Input" keeps the warehouses in use. Edit1 returns storeno.
class TfrmBstoreQ : public TListChooser {
    Q_OBJECT
public:
    explicit TfrmBstoreQ(QWidget* parent = nullptr);
    QString ChooseMode;
    QString InputMode;
    QTreeWidget* TreeView1;
    QLineEdit* Edt_code;
    QLineEdit* Edtname;

protected:
    db::Stmt listStatement() const override;
    QString resultField() const override { return QStringLiteral("storeno"); }

private:
    std::optional<QString> m_type;     // set by a choice in the tree, dropped by typing
};
