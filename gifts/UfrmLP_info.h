#pragma once
#include "families/record/CategoryRecordForm.h"
#include "gifts/Gifts.h"

class QLabel;

// Gift records (lp_info) under their categories: the list of the chosen category beside the
// card of a record. The quantity released is shown, never edited: the stock procedures keep it.
class TfrmLP_info : public TCategoryRecordForm {
    Q_OBJECT
public:
    explicit TfrmLP_info(QWidget* parent = nullptr);
    static CategoryRecordDesc descriptor();

    QLineEdit* DBEdt_ord = nullptr;     // hidden: the key of the record shown
    QLineEdit* DBEdt_no = nullptr;
    QLineEdit* Edt_cdname = nullptr;
    QLineEdit* DBEdt_LB = nullptr;      // category code; a double click opens the chooser
    QLineEdit* Edt_lbna = nullptr;      // category name
    QLineEdit* Edt_dj = nullptr;
    QLineEdit* Edt_JF = nullptr;
    QLineEdit* Edt_tfnum = nullptr;     // always disabled
    QLineEdit* Edt_remark = nullptr;
    QCheckBox* ckb_flag = nullptr;      // "固定资产"
    QCheckBox* ckb_static = nullptr;    // 停用
    QLabel* LabelNote = nullptr;

public slots:
    void DBEdt_LBDblClick();
    // Loads the record by its key into the card; false (and an empty card) when none.
    bool ShowItem(const QVariant& ord);
    void ClearItem();

protected:
    std::optional<core::Refusal> saveRecord(QString& code) override;
    void applyState(bool browsing) override;
    void showCurrent() override;
    QWidget* fieldWidget(int field) const override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void clearCard() override { ClearItem(); }
    QString category() const override;
    void setCategory(const QString& code) override;
    void showSavedRecord(const QString& code) override;

private:
    void fillCard(const gifts::records::Gift& gift);
    QList<QLineEdit*> m_cardEdits;
    QVariant m_savedOrd;    // the key of the record saved last
};
