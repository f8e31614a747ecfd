#pragma once
#include "families/chooser/MultiListChooser.h"

// Picks several gift records into the pick list StringGrid2 (lp_no, lp_name, jf, dj). The caller
// sets ChooseMode: "all" every record, "counter" the gifts SiteCode holds, "lp" those without
// the fixed assets (every site's without a SiteCode); the available quantity kynum is read but
// not shown. A preset code filter Edt_Stypeno lists at once. Provided as the gifts picker.
class TfrmDuoLPinfoQ : public TMultiListChooser {
    Q_OBJECT
    Q_PROPERTY(QString ChooseMode MEMBER ChooseMode)
    Q_PROPERTY(QString SiteCode MEMBER SiteCode)
public:
    explicit TfrmDuoLPinfoQ(QWidget* parent = nullptr);
    static ListChooserDesc descriptor();
    QString ChooseMode;
    QString SiteCode;
    QLineEdit* Edt_Stypeno;
    QLineEdit* Edt_name;

protected:
    db::Stmt listStatement() const override;
};
