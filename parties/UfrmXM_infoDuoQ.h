#pragma once
#include "families/chooser/MultiListChooser.h"

// Picks several service items into the pick list StringGrid2 (xm_no, xm_name, dj, jf, gg,
// unit; picks() gives them by field). The caller sets ChooseMode: "all" the catalogue at its
// standard amount, "counter" the items of SiteCode at the site's price, "counter_day" what
// SiteCode offers today at the price charged (only the day's list of a site with the daily
// mark). ExtraWhere narrows the list further (b: xm_info, a: basecounter_xm); the caller may
// preset the code filter Edt_Stypeno, which then lists at once.
class TfrmXM_infoDuoQ : public TMultiListChooser {
    Q_OBJECT
    Q_PROPERTY(QString ChooseMode MEMBER ChooseMode)
    Q_PROPERTY(QString SiteCode MEMBER SiteCode)
public:
    explicit TfrmXM_infoDuoQ(QWidget* parent = nullptr);
    static ListChooserDesc descriptor();
    QString ChooseMode;
    QString SiteCode;
    SqlFragment ExtraWhere;
    // ExtraWhere for callers that reach the chooser through the window registry.
    Q_INVOKABLE void setExtraWhere(const QString& sql, const QVariantMap& params) { ExtraWhere = {sql, params}; }
    QLineEdit* Edt_Stypeno;

protected:
    db::Stmt listStatement() const override;
};
