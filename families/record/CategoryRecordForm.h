#pragma once
#include "core/Pickers.h"
#include "families/frame/BaseDataForm.h"
#include <QStringList>
#include <optional>

class QComboBox;
class QDateEdit;
class QTreeWidget;

// Records under a category tree (warehouses, suppliers, goods): the tree, the records of the
// chosen category and the fields of the current record. A member, written with designated
// initialisers; what it leaves out keeps the defaults below.
struct CategoryRecordDesc {
    QString caption;
    QString what;                   // "仓库": names the record in the messages
    QString rootText;
    QString categoryTable;
    QString categoryCodeCol = QStringLiteral("Lb"), categoryNameCol = QStringLiteral("Lbname"),
            categoryParentCol = QStringLiteral("Parentid");
    int treeDepth = 1;
    bool expandWholeTree = true;    // else only the root is expanded
    bool rootListsAll = false;      // the root lists every record (listStatement gets ""), else none
    bool addGoesToLeaf = false;     // 增加 first moves the tree down to the first leaf below the node
    bool standardCard = true;       // the card of code, name, manager, date, category and stopped;
                                    // else the member builds its own and names its code and name edits
    QString codeField, codeTitle;
    int codeWidth = 100;
    QString nameField, nameTitle;
    int nameWidth = 180;
    QStringList hiddenFields;       // the further columns of the list
    QString codeLabel, nameLabel, categoryLabel;
    QString codeExtraChars = QStringLiteral("");   // what the code edit takes besides letters (in capitals) and digits
    int codeMaxLength = 0;          // 0: no limit
    bool focusGridOnCategory = false;
    bool askBeforeCheckDelete = true;   // else the in-use check comes before the question
    struct Entry {
        QString objectName, text, windowClass;
    };
    QList<Entry> maintenance;       // the entries of the " 维护" button
    QString maintenanceButton = QStringLiteral("ToolButtonWh");
    QString deletedMessage;         // shown after a delete ("删除成功"); empty: nothing
    bool ownErrorText = false;      // a failed delete shows the database's own text, unmapped
    // The logic of the member's table.
    QString (*categoryName)(const QString& lb) = nullptr;
    db::Stmt (*listStatement)(const QString& lb) = nullptr;
    QString (*proposeCode)() = nullptr;
    std::optional<core::Refusal> (*checkDelete)(const QString& code) = nullptr;
    void (*remove)(const QString& code) = nullptr;
    QString rightsId;               // the rights key of its buttons; empty: the menu entry's
};

class TCategoryRecordForm : public TBaseDataForm {
    Q_OBJECT
public:
    const CategoryRecordDesc& desc() const { return m_desc; }

    QTreeWidget* TreeView1 = nullptr;
    QLineEdit* DBEdit3 = nullptr;   // code
    QLineEdit* DBEdit4 = nullptr;   // name
    QLineEdit* DBEdit6 = nullptr;   // person in charge
    QDateEdit* wwDBDateTimePicker1 = nullptr;
    QComboBox* wwDBLookupCombo1 = nullptr;  // category
    QLineEdit* Edit1 = nullptr;     // the category's name
    QCheckBox* wwCheckBox1 = nullptr;   // disabled

public slots:
    void SpeedButtonAddClick() override;
    void SpeedButtonEditClick() override;
    void SpeedButtonSaveClick() override;
    void SpeedButtonCancelClick() override;
    void SpeedButtonDeleteClick() override;
    void SpeedButtonRefreshClick() override;
    void LoadTree();

protected:
    // Builds the frame up to the category; the member adds its fields and then calls finish().
    TCategoryRecordForm(CategoryRecordDesc desc, QWidget* parent);
    void finish();
    // A text field stored in the column; cleared on add, read-only while browsing.
    QLineEdit* addField(const QString& label, const QString& objectName, const QString& column);
    // A member with its own card names the edits of its code and name before finish().
    void setCardEdits(QLineEdit* code, QLineEdit* name);
    QLineEdit* codeEdit() const { return m_codeEdit; }
    QLineEdit* nameEdit() const { return m_nameEdit; }

    // The fields a refusal names: 0 code, 1 name, 2 category.
    enum Field { CodeField = 0, NameField = 1, CategoryField = 2 };
    // Checks and saves the fields; a refusal names the field to focus. On success code is the
    // saved code.
    virtual std::optional<core::Refusal> saveRecord(QString& code) = 0;
    // A double click in the category field; true when handled.
    virtual bool categoryDoubleClicked() { return false; }

    // The card: emptied on add, the category code read and set.
    virtual void clearCard();
    virtual QString category() const;
    virtual void setCategory(const QString& code);
    // The list of a category ("" for the root when rootListsAll); a member may narrow it.
    virtual db::Stmt listFor(const QString& category) const { return m_desc.listStatement(category); }
    // Drops a narrowing of the list (a search); a new category, a refresh and a delete call it.
    virtual void clearListFilter() {}
    // A saved record the reloaded list does not hold (another category, a search).
    virtual void showSavedRecord(const QString& code) { Q_UNUSED(code); }

    void applyState(bool browsing) override;
    void showCurrent() override;
    QWidget* fieldWidget(int field) const override;
    bool eventFilter(QObject* o, QEvent* e) override;

    QDate date() const;
    QString value(const QString& field) const;   // of the current row, empty when none
    QString m_crdate;

    // The list of the chosen category again; the row with that code current (else the first).
    void loadList(const QString& code = {});
    // Brings an open window of that class to the front or opens a new one; nullptr when none.
    QWidget* openChild(const QString& windowClass);
    // The code picked through that category tree picker (three levels); empty when nothing
    // was picked.
    QString pickCategory(const core::TreePicker& picker);

private:
    QString selectedCategory() const;   // "#%#@" for the root or no node
    void loadCategories();
    // The tree and the category list read again (a category added or renamed elsewhere); the
    // list follows when the chosen category is gone.
    void reloadCategories();
    // The categories read again whenever this window comes back after the maintenance window.
    void watchCategories(QWidget* maintenance);
    void setDate(const QDate& d);
    void moveToLeaf();

    CategoryRecordDesc m_desc;
    QList<QPair<QLineEdit*, QString>> m_fields;
    QLineEdit* m_codeEdit = nullptr;
    QLineEdit* m_nameEdit = nullptr;
    bool m_finished = false;
    bool m_watchesActivation = false;
    QString m_codeBeforeAdd;   // the current record when 增加 was clicked
};
