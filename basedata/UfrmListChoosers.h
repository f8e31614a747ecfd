#pragma once
#include "families/chooser/ListChooser.h"

class QDateEdit;
class QTableWidget;

// The small list choosers: remark texts, item numbers, production numbers, fee items, seasons.

// Returns the remark text (codename).
class TfrmBRemarkQ : public TListChooser {
    Q_OBJECT
public:
    explicit TfrmBRemarkQ(QWidget* parent = nullptr);
    QLineEdit* Edtcode;
    QLineEdit* Edtname;
protected:
    db::Stmt firstStatement() const override;
    db::Stmt listStatement() const override;
    QString resultField() const override { return QStringLiteral("codename"); }
};

// Returns an item number of basesizes; InUseOnly keeps the rows in use.
class TfrmBHHQ : public TListChooser {
    Q_OBJECT
public:
    explicit TfrmBHHQ(QWidget* parent = nullptr);
    bool InUseOnly = false;
    QLineEdit* Edtcode;
    QLineEdit* Edtname;     // not shown: the item numbers have no name
protected:
    db::Stmt listStatement() const override;
    QString resultField() const override { return QStringLiteral("item"); }
};

// Returns a production number (sgh); callers also read value("hh"). Opens on the numbers
// taken in the last 14 days.
class TfrmBSghQ : public TListChooser {
    Q_OBJECT
public:
    explicit TfrmBSghQ(QWidget* parent = nullptr);
    QLineEdit* Edtsgh;
    QLineEdit* Edthh;
    QDateEdit* DTPOrderDate;
protected:
    db::Stmt listStatement() const override;
    QString resultField() const override { return QStringLiteral("sgh"); }
    void showEvent(QShowEvent* e) override;
};

// Returns a fee code (FyNo); Edit1 follows the current row and Picked is set only with a code.
class TFrmBaseFyQ : public TListChooser {
    Q_OBJECT
public:
    explicit TFrmBaseFyQ(QWidget* parent = nullptr);
    QLineEdit* edtItem;
protected:
    db::Stmt firstStatement() const override;
    db::Stmt listStatement() const override;
    QString resultField() const override { return QStringLiteral("FyNo"); }
    void confirm() override;
    void listChanged() override;
};

// Several seasons as a list of quoted names ('春季','秋季') in Edit1; no Picked: an empty
// Edit1 means no choice.
class TFrmBseasonQ : public TChooserDialog {
    Q_OBJECT
public:
    explicit TFrmBseasonQ(QWidget* parent = nullptr);
    QTableWidget* StringGrid2;
protected:
    void confirm() override;
    void reject() override;
};
