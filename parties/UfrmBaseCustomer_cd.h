#pragma once
#include "families/record/PartyRecordForm.h"

// Sites: the parties of kind "1", each with its supply warehouse and the service items it
// offers at its prices (the page 项目营运: a code typed or picked fills the item from the
// catalogue); every save puts the price fields of the site's service items right.
class TfrmBaseCustomer_cd : public TPartyRecordForm {
    Q_OBJECT
public:
    explicit TfrmBaseCustomer_cd(QWidget* parent = nullptr);
    static partyrecord::PartyDesc descriptor();

public slots:
    void SpeedButtonSaveClick() override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void itemChanged(int line, const QString& field);
    void pickItems();
    bool m_filling = false;
};
