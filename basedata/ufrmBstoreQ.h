#pragma once
#include "families/chooser/CategoryListChooser.h"

// Picks one warehouse. ChooseMode "ck" keeps the finished-goods warehouses, "mat" the
// raw-material ones; InputMode "Input" keeps the warehouses in use. Edit1 returns storeno.
class TfrmBstoreQ : public TCategoryListChooser {
    Q_OBJECT
public:
    explicit TfrmBstoreQ(QWidget* parent = nullptr);
    static ListChooserDesc descriptor();
    QString ChooseMode;
    QString InputMode;

protected:
    db::Stmt listStatement() const override;
};
