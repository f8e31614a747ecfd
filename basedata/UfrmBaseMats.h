#pragma once
#include "families/cardrecord/CardRecordOf.h"
#include "basedata/Goods.h"
#include <QSet>

class LineGrid;
class QGroupBox;
class QRadioButton;
class QTabWidget;
class QToolButton;

// Goods items under the goods categories: the card of an item with its base unit, barcode and
// five prices, and its additional units in the unit grid (shown with UseCgUnit).
class TfrmBaseMats : public TCardRecordOf<basedata::goods::Item> {
    Q_OBJECT
public:
    explicit TfrmBaseMats(QWidget* parent = nullptr);
    static CardRecordDesc<basedata::goods::Item> descriptor();

    // The search below the list.
    QGroupBox* RadioGroup1 = nullptr;       // "过滤操作"
    QRadioButton* RadioGroup1Code = nullptr;    // "编码" (default)
    QRadioButton* RadioGroup1Name = nullptr;    // "名称"
    QLineEdit* Edtcode = nullptr;
    QLineEdit* Edtname = nullptr;
    QToolButton* SpeedButton1 = nullptr;    // "查询"

    // The card.
    QLineEdit* Edt_ord = nullptr;           // hidden: the key of the item shown
    QLineEdit* Edt_Matno = nullptr;
    QLineEdit* Edt_Matname = nullptr;
    QLineEdit* Edt_xiaolb = nullptr;        // category code; a double click opens the chooser
    QLineEdit* Edt_lbna = nullptr;          // category name
    QLineEdit* Edt_GG = nullptr;
    QLineEdit* Edt_unit = nullptr;          // base unit
    QLineEdit* Edt_cgprice = nullptr;
    QLineEdit* Edt_xsprice = nullptr;
    QLineEdit* Edt_pfPrice = nullptr;
    QLineEdit* Edt_pfPrice2 = nullptr;
    QLineEdit* Edt_pfPrice3 = nullptr;
    QLineEdit* Edt_Barcode = nullptr;       // barcode of the base unit
    QLineEdit* Edt_remark = nullptr;
    QCheckBox* ckb_state = nullptr;         // stopped

    QTabWidget* PageControl1 = nullptr;     // the page "辅助单位"
    LineGrid* AdvStringGrid1 = nullptr;     // the additional units

public slots:
    void SpeedButtonEditClick() override;
    void SpeedButton1Click();
    void SpeedButtonprintClick();
    void OpenGoodsCategories();
    void Edt_xiaolbDblClick() { pickCardCategory(); }

protected:
    std::optional<core::Refusal> checkRecord(basedata::goods::Item& item) override;
    void showOwn(const basedata::goods::Item& item) override;
    void readOwn(basedata::goods::Item& item) const override;
    void applyState(bool browsing) override;
    QWidget* fieldWidget(int field) const override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

    void clearCard() override;
    void showCategoryName() override;
    db::Stmt listFor(const QString& category) const override;
    void clearListFilter() override { m_search = {}; }
    void showSavedRecord(const QString& code) override { showRecord(basedata::goods::load(code)); }
    // The list is read a page at a time: the next page once the last row read comes into view or
    // becomes current, so that the window opens as fast on a large catalogue as on a small one.
    void readMoreOfList();

private:
    QWidget* buildSearch();
    void buildUnitGrid();
    void unitTyped(int line);
    void markDefault(int line, const QString& field);
    void allowUnitEdit();
    bool unitLocked(int line) const;
    QString widthKey() const;

    const bool m_useUnits;          // UseCgUnit when the window opened
    SqlFragment m_search;           // the search applied to the list
    // What the list shows, read page by page; set whenever the list is read again.
    mutable QString m_listedCategory;
    mutable SqlFragment m_listedSearch;
    mutable bool m_listEnded = false;
    bool m_itemInUse = false;       // editing an item p_delMats reports in use
    QSet<QString> m_lockedUnits;    // keys of its saved units that p_delMats_unit reports in use
    bool m_loading = false;
};
