#pragma once
#include "families/record/CategoryRecordForm.h"

// One field of a card as the family lays it out (see CardField in CardRecordOf.h, which a
// member writes and which also binds the field to its record).
struct CardFieldLayout {
    enum Kind { Text, Mark, Category };
    Kind kind = Text;
    QString objectName, label, boxText, toolTip;
    int keys = -1;
    int maxLength = 0;
    bool beside = false, hidden = false, disabled = false;
    int refusal = -1;
};

struct CardLayout {
    QString ordEdit;
    QString categoryNameEdit;
    QList<CardFieldLayout> fields;  // the first is the code, the second the name
    core::TreePicker picker;
    int pickDepth = 3;
};

// Records under a category tree with a card of their own (goods, service items, gifts): the
// family builds the card from its fields, empties and fills it, makes it read-only while
// browsing, keeps the category's name beside its code and picks the category on a double click.
// The typed part (reading and writing the member's record) is TCardRecordOf.
class TCardRecordForm : public TCategoryRecordForm {
    Q_OBJECT
public slots:
    // Loads the record by its key into the card; false (and an empty card) when none.
    bool ShowItem(const QVariant& ord) { return showByOrd(ord); }
    void ClearItem() { clearCard(); }

protected:
    TCardRecordForm(CategoryRecordDesc record, CardLayout card, QWidget* parent);
    // The card's widgets, once. A member whose own widgets must come before the card in the
    // focus order adds them first and then calls this; else finish() does.
    void buildCard();
    void finish();

    QLineEdit* cardEdit(const QString& objectName) const;
    QCheckBox* cardMark(const QString& objectName) const;
    QLineEdit* ordEdit() const { return m_ord; }
    QLineEdit* categoryEdit() const { return m_category; }
    QLineEdit* categoryNameEdit() const { return m_categoryName; }
    const QList<CardFieldLayout>& cardFields() const { return m_card.fields; }
    QString fieldText(int field) const;
    void setFieldText(int field, const QString& text);
    bool fieldMark(int field) const;
    void setFieldMark(int field, bool on);

    virtual bool showByOrd(const QVariant& ord) = 0;
    // The category's name beside its code, whenever the code changes.
    virtual void showCategoryName();
    // The category chooser, while adding or editing.
    void pickCardCategory();

    void clearCard() override;
    QString category() const override;
    void setCategory(const QString& code) override;
    void applyState(bool browsing) override;
    void showCurrent() override;
    QWidget* fieldWidget(int field) const override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QWidget* buildField(const CardFieldLayout& f, QWidget* parent);

    CardLayout m_card;
    QList<QWidget*> m_widgets;      // by field
    QList<QLineEdit*> m_edits;      // the text boxes, hidden ones too
    QList<QCheckBox*> m_marks;
    QLineEdit* m_ord = nullptr;
    QLineEdit* m_category = nullptr;
    QLineEdit* m_categoryName = nullptr;
};
