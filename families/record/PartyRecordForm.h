#pragma once
#include "families/frame/BaseDataForm.h"
#include "families/record/PartyRecord.h"
#include <QPointer>

class PartyChildGrids;
class QButtonGroup;
class QComboBox;
class QDateEdit;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QTabBar;
class QTreeWidget;

// The party record window: the area tree, the list of the chosen area (or of the last find)
// and, on the other tab, the card of one party with its child tables. A member gives its
// descriptor; the kind, tables, find dialog, visible fields and pages come from there.
class TPartyRecordForm : public TBaseDataForm {
    Q_OBJECT
public:
    const partyrecord::PartyDesc& desc() const { return m_desc; }

    QTreeWidget* TreeView1 = nullptr;
    QTabBar* TabSet1 = nullptr;
    QLabel* Label11 = nullptr;
    PartyChildGrids* PageControl1 = nullptr;
    QLineEdit *DBEdt_ord, *DBEdt_no, *DBEdt_name, *Edt_code, *DBEdt_quyu, *Edt_qyname, *DBEdt_Lb, *Edt_lbname,
        *Edt_dlevna, *DBEdt_Tel, *DBEdt_address, *DBEdt_quota, *DBEdt_gdno, *Edt_gdname, *DBEdt_shno, *Edt_shname,
        *DBEdt_Remark, *DBEdt_FKNo, *Edt_FKname, *edtDisCount, *DBEdt_manager, *DBEdt_area, *DBEdt_qdno,
        *Edt_qdname;
    QComboBox *DBLKCB_Dlev, *Edt_PayMent, *Edt_delivery;
    QDateEdit *DBDTP_BDate, *DBDTP_EDate, *DBDTP_cldate;
    QCheckBox *wwckb_static, *Ckb_DayXM;
    QButtonGroup* natureGroup;

    // The values of the card by column, as the save takes them.
    partyrecord::Card card() const;

public slots:
    void SpeedButtonAddClick() override;
    void SpeedButtonEditClick() override;
    void SpeedButtonSaveClick() override;
    void SpeedButtonCancelClick() override;
    void SpeedButtonDeleteClick() override;
    void SpeedButtonRefreshClick() override;
    void SpeedButtonSearchClick();
    void ToolButton1Click();
    void LoadTree();
    // Loads the party of the key into the card and its child grids; a key of no party empties it.
    void ShowMember(const QVariant& ord);

protected:
    TPartyRecordForm(partyrecord::PartyDesc desc, QWidget* parent);

    void applyState(bool browsing) override;
    // After ShowMember: the party's code, empty when none is shown.
    virtual void memberShown(const QString& code) { Q_UNUSED(code); }
    // A tool button shown or hidden (through its action on the tool bar).
    void setToolShown(const QString& objectName, bool on);
    void showCurrent() override;
    QWidget* fieldWidget(int field) const override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QLineEdit* edit(const QString& objectName, bool readOnly = false);
    // A card line: its label, the field and, beside it, the name box.
    void addLine(const QString& column, const QString& label, QWidget* field, QWidget* beside = nullptr);
    QDateEdit* datePicker(const QString& objectName);
    void showList(bool list);
    void reopenList();
    void loadLists();
    // The level of a code: its row of the drop-down whatever the letter case.
    void showLevel(const QString& code);
    // 成立时间 and 起始日期 the server's date, 截止日期 2099-12-31 (only those empty, when asked).
    void proposeDates(bool onlyEmpty = false);
    void clearCard();
    void pick(QLineEdit* target);
    void pickSetMealTemplate();
    void pickStore();
    void openChild(const QString& windowClass);
    // What the maintenance windows keep (levels, areas, types) read again: the lists, the area
    // tree, the names beside the codes and, browsing, the list and the party shown.
    void reloadKept();
    QMap<QString, QString> lookedUpNames() const;

    partyrecord::PartyDesc m_desc;
    QStackedWidget* m_views = nullptr; // the list or the card
    QScrollArea* m_card = nullptr;      // the card, scrolled when the window is low
    db::Stmt m_list;                    // the list query: the area's or the last find's
    QMap<QString, QWidget*> m_lines;    // the line of each card column
    QList<QWidget*> m_cardFields;
    bool m_loading = false;
    QList<QPointer<QWidget>> m_maintained;  // maintenance windows opened from here, still open
};
