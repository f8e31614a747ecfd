#pragma once
#include "families/chooser/MultiListChooser.h"

// Picks several parties into the pick list StringGrid2 (counterno, Countername and the hidden
// Quyu and D_Level; picks() gives them by field). The caller sets ChooseMode and/or CustMode as
// for TfrmBCounterQ, and BuildLists "1" to have the confirmation fill Edit2 with the picked
// codes, each quoted, joined by "," and Edit3 with the names, each followed by ",". Codes and
// names typed into Edt_code and Edtname are matched from their start.
class TfrmBCounterDuoQ : public TMultiListChooser {
    Q_OBJECT
    Q_PROPERTY(QString ChooseMode MEMBER ChooseMode)
    Q_PROPERTY(QString CustMode MEMBER CustMode)
    Q_PROPERTY(QString BuildLists MEMBER BuildLists)
public:
    explicit TfrmBCounterDuoQ(QWidget* parent = nullptr);
    static ListChooserDesc descriptor();
    QString ChooseMode;
    QString CustMode;
    QString BuildLists;
    QLineEdit* Edit2;
    QLineEdit* Edit3;

protected:
    db::Stmt listStatement() const override;
    void showEvent(QShowEvent* e) override;
    void confirm() override;
};
