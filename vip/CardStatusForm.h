#pragma once
#include "db/procedures/VipCards.h"
#include <QSqlRecord>
#include <QWidget>

class CardPanel;
class QHBoxLayout;
class QToolBar;
class ResultGrid;

// The frame of the loss/stop and unblock/enable windows: the card panel over the card's status
// log, the operation site preset with the operator's one site, and the status actions.
class TCardStatusForm : public QWidget {
    Q_OBJECT
public:
    CardPanel* Panel = nullptr;
    ResultGrid* DBGridEh1 = nullptr;    // the status log

protected:
    TCardStatusForm(const QString& caption, QWidget* parent);
    // The looked-up card into the panel, its log below; the server's day is kept for the log.
    void showCard(const QSqlRecord& card);
    // Empties the panel and the log.
    virtual void clearCard();
    // The action on the card shown; true when the card changed.
    bool runAction(proc::CardAction a);
    void closeEvent(QCloseEvent* e) override;

    QToolBar* ToolBar1 = nullptr;
    QHBoxLayout* m_body = nullptr;      // a tree may go before the panel
    QString m_operTime;                 // "yyyy-MM-dd" of the look-up
};
