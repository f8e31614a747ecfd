#pragma once
#include "core/SqlFragment.h"
#include <QWidget>

class QComboBox;
class QDateEdit;
class QLineEdit;
class ResultGrid;
class TFrmVip_TFDzgSet;

// Placement of made cards at the shops and their recovery, by one card, a range or the cards
// the search lists.
class TfrmVip_TFd : public QWidget {
    Q_OBJECT
public:
    explicit TfrmVip_TFd(QWidget* parent = nullptr);

    QWidget* PanelCond = nullptr;           // the criteria
    QLineEdit* Edt_counterno = nullptr;
    QLineEdit* Edt_countername = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QLineEdit* Edt_cardid = nullptr;
    QLineEdit* Edt_begin = nullptr;
    QLineEdit* Edt_end = nullptr;
    QLineEdit* Edt_lb = nullptr;
    QLineEdit* Edt_lbna = nullptr;
    QComboBox* Cmb_stype = nullptr;
    QComboBox* Cmb_static = nullptr;
    ResultGrid* DBGridEh1 = nullptr;
    SqlFragment ListWhere;

public slots:
    void SpeedButtonQueryClick();
    void SpeedButtonClearClick();
    // The actions: place or recover, one card (the list's current one), the cards of the
    // list, or (from the tool bar) a card or a range typed in the dialog.
    void PlaceSingle(bool place);
    void PlaceList(bool place);
    void PlaceRange(bool place);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // Shows the dialog; when confirmed, applies it and lists again.
    void run(TFrmVip_TFDzgSet& dlg, int scope);
    bool m_listOpen = false;
};
