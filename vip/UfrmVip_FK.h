#pragma once
#include <QWidget>

class CardPanel;
class QToolButton;

// Card issue: a made or placed card handed to its holder with the holder's data, validity,
// an optional password and its opening balance.
class TfrmVip_FK : public QWidget {
    Q_OBJECT
public:
    explicit TfrmVip_FK(QWidget* parent = nullptr);
    CardPanel* Panel = nullptr;
    QString CardKind;       // stype of the looked-up card

public slots:
    void LookUp();
    void SpeedButtonFkClick();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    int m_months = 0;       // of the card's category
};
