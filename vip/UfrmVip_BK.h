#pragma once
#include "vip/CardStatusForm.h"

class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// Unblock and replacement of a lost card, enable of a stopped one.
class TfrmVip_BK : public TCardStatusForm {
    Q_OBJECT
public:
    explicit TfrmVip_BK(QWidget* parent = nullptr);
    QTreeWidget* TreeView1 = nullptr;

public slots:
    void LoadTree();
    void LoadCard(const QString& cardId);
    void SpeedButtonBkClick();
    void SpeedButtonJgClick();
    void SpeedButtonQyClick();

protected:
    void clearCard() override;

private:
    void nodeChosen(QTreeWidgetItem* node);
    QToolButton* m_bk = nullptr;
    QToolButton* m_jg = nullptr;
    QToolButton* m_qy = nullptr;
    QString m_beginJf;      // of the card shown
    QString m_kind;         // its stype
};
