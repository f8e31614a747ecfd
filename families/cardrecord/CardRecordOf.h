#pragma once
#include "families/cardrecord/CardRecordForm.h"
#include "platform/ui/Msg.h"
#include <QCheckBox>
#include <QLineEdit>
#include <functional>

// One field of the card, bound to a member of the record type R of the member's logic.
template <class R>
struct CardField {
    QString objectName;
    QString label;                  // the row's title; beside another field: the text before it
    QString R::*text = nullptr;     // a text box holding this member
    bool R::*mark = nullptr;        // or a check box holding this one
    bool category = false;          // the category code (a text), its name read-only beside it
    QString boxText;                // a check box's own text
    QString toolTip;
    int keys = -1;                  // the key filter's kind (ui::installKeyFilter), -1 none
    int maxLength = 0;              // 0: no limit
    bool beside = false;            // on the row of the field before
    bool hidden = false;            // kept with the record, never shown
    bool disabled = false;          // shown, never typed
    int refusal = -1;               // the logic's refusal field that puts the focus here
};

// A member: the tree, list and delete of its table, its card and the logic that loads, checks
// and saves its record.
template <class R>
struct CardRecordDesc {
    CategoryRecordDesc record;
    QString ordEdit = QStringLiteral("Edt_ord");    // the hidden key of the record shown
    QString categoryNameEdit = QStringLiteral("Edt_lbna");
    QVariant R::*ord = nullptr;
    QList<CardField<R>> fields;     // in the card's order; the first is the code, the second the name
    core::TreePicker picker;        // the category chooser of a double click on the code
    int pickDepth = 3;
    bool savedMessage = false;      // "增加成功" or "修改成功" after a save
    std::function<std::optional<R>(const QVariant& ord)> load;
    std::function<std::optional<core::Refusal>(core::EditState, R&)> check;    // trims and fills in
    std::function<void(core::EditState, R&)> save;  // throws db::DbError; sets the new key if it can
};

// The typed half of the family: the card read into the member's record and filled from it.
template <class R>
class TCardRecordOf : public TCardRecordForm {
protected:
    TCardRecordOf(CardRecordDesc<R> desc, QWidget* parent)
        : TCardRecordForm(desc.record, layoutOf(desc), parent), m_card(std::move(desc))
    {
    }

    // What the member keeps beside the fields (the goods' unit lines).
    virtual void showOwn(const R& r) { Q_UNUSED(r); }
    virtual void readOwn(R& r) const { Q_UNUSED(r); }
    virtual std::optional<core::Refusal> checkRecord(R& r) { return m_card.check(m_state, r); }

    bool showRecord(const std::optional<R>& r)
    {
        if (!r) {
            ClearItem();
            return false;
        }
        ordEdit()->setText(db::text(*r.*m_card.ord));
        for (int i = 0; i < m_card.fields.size(); ++i) {
            const CardField<R>& f = m_card.fields[i];
            if (f.text) setFieldText(i, *r.*f.text);
            else setFieldMark(i, *r.*f.mark);
        }
        showOwn(*r);
        return true;
    }

    R readCard() const
    {
        R r{};
        r.*m_card.ord = ordEdit()->text().trimmed();
        for (int i = 0; i < m_card.fields.size(); ++i) {
            const CardField<R>& f = m_card.fields[i];
            if (f.text) r.*f.text = fieldText(i);
            else r.*f.mark = fieldMark(i);
        }
        readOwn(r);
        return r;
    }

    bool showByOrd(const QVariant& ord) override { return showRecord(m_card.load(ord)); }
    // Saved outside the category listed: the card keeps the saved record.
    void showSavedRecord(const QString& code) override
    {
        Q_UNUSED(code);
        ShowItem(m_savedOrd);
    }

    std::optional<core::Refusal> saveRecord(QString& code) override
    {
        R r = readCard();
        if (auto refusal = checkRecord(r)) return refusal;
        const CardField<R>& codeField = m_card.fields.first();
        try {
            m_card.save(m_state, r);
        } catch (const db::DbError& e) {
            return core::Refusal{.message = e.message(), .field = codeField.refusal};
        }
        m_savedOrd = r.*m_card.ord;
        if (m_card.savedMessage)
            ui::message(m_state == core::EditState::Insert ? QStringLiteral("增加成功") : QStringLiteral("修改成功"),
                        QStringLiteral("提示框"), ui::Icon::Info);
        code = r.*codeField.text;
        return std::nullopt;
    }

private:
    static CardLayout layoutOf(const CardRecordDesc<R>& d)
    {
        CardLayout l{.ordEdit = d.ordEdit, .categoryNameEdit = d.categoryNameEdit, .picker = d.picker,
                     .pickDepth = d.pickDepth};
        for (const CardField<R>& f : d.fields)
            l.fields << CardFieldLayout{.kind = f.category ? CardFieldLayout::Category
                                                : f.mark   ? CardFieldLayout::Mark
                                                           : CardFieldLayout::Text,
                                        .objectName = f.objectName,
                                        .label = f.label,
                                        .boxText = f.boxText,
                                        .toolTip = f.toolTip,
                                        .keys = f.keys,
                                        .maxLength = f.maxLength,
                                        .beside = f.beside,
                                        .hidden = f.hidden,
                                        .disabled = f.disabled,
                                        .refusal = f.refusal};
        return l;
    }

    CardRecordDesc<R> m_card;
    QVariant m_savedOrd;    // the key of the record saved last
};
