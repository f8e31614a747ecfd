#pragma once
#include "families/record/PartyRecordForm.h"

class LineGrid;
class QTabWidget;

// Daily items: for the sites with the daily mark, which of their items are offered on the day,
// at which special price, in which order and with which remark. No card: the site list and one
// item grid; a save writes only the site's basecounter_xm rows.
class TfrmBaseCustomer_cdday : public TPartyRecordForm {
    Q_OBJECT
public:
    explicit TfrmBaseCustomer_cdday(QWidget* parent = nullptr);
    static partyrecord::PartyDesc descriptor();

    QTabWidget* PageControl2 = nullptr;
    LineGrid* AdvGrid_DayXM = nullptr;

public slots:
    void SpeedButtonEditClick() override;
    void SpeedButtonSaveClick() override;
    void SpeedButtonDeleteClick() override;
    // The item chooser over the site's items not yet on the day's list, into the grid from the
    // current line on.
    void pickItems();
    // The remark chooser into the current line's 备 注.
    void pickRemark();

protected:
    void applyState(bool browsing) override;
    void memberShown(const QString& code) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void cellChanged(int line, const QString& field);
    void lookUp(int line);
    QString site() const;
    bool m_inArithmetic = false;
};
