#pragma once
#include "core/WindowRegistry.h"
#include "families/lightdoc/LightDoc.h"
#include <QWidget>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class LineGrid;
class ResultGrid;
class QToolButton;

// The window of the light documents, built once over a member's family: the header fields of its
// descriptor bound to the row's columns, the fee grid where the member has fee lines, the grid of
// the party's related rows where it has one. States 浏览 / 增加 / 修改; the tool bar's captions as
// the system writes them; the document held as a typed value, never read back from a display.
// A double-click on a party code or a fee code opens its chooser; Enter moves on through the
// header fields in the order of the form.
class LightDocForm : public QWidget, public core::NumberedWindow {
    Q_OBJECT
public:
    explicit LightDocForm(const lightdoc::Family& family, QWidget* parent = nullptr);
    ~LightDocForm() override;

    const lightdoc::LightDoc& document() const { return m_doc; }
    bool editing() const override;
    void showNumber(const QString& lsh) override;

    QString EditMode;               // "浏览", "增加", "修改"
    void SetBrowseState();
    void SetEditState();
    Q_INVOKABLE void ShowDocument(const QString& lsh);
    Q_INVOKABLE bool openAtNumber(const QString& lsh, bool created = false);
    void ClearDocument();
    void CalcTotals();
    // "out" prints, "preview" shows the filled sheet.
    void PrintDocument(const QString& mode);

    QToolButton *SpeedButtonAdd, *SpeedButtonEdit, *SpeedButtonSave, *SpeedButtonCancel, *SpeedButtonDelete,
        *SpeedButtonRefresh, *SpeedButtonFirst, *SpeedButtonUp, *SpeedButtonNext, *SpeedButtonLast,
        *SpeedbuttonSearch, *SpeedButtonCheck, *SpeedButtonUncheck, *SpeedButtonPrint = nullptr, *SpeedButtonExit;
    QLineEdit *Edt_lsh, *EdtOrd, *Edtman, *Edtman_name, *Edtmandate, *Edtcheckman, *Edtcheckman_name,
        *EdtCheckDate, *Edtisprint, *Edt_Fkmoney = nullptr;
    QLabel* StaticText9;
    LineGrid* AdvstGrid1 = nullptr;         // fee lines
    ResultGrid* SideGrid = nullptr;         // the party's related rows

    QWidget* field(const QString& column) const;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
    const lightdoc::Family& m_family;
    lightdoc::LightDoc m_doc;

    void buildHeader(class QGridLayout* g);
    void buildFees(class QVBoxLayout* outer);
    // The window's own keys; the others are the state machine's (goodsdoc::DocStates).
    void add();
    void edit();
    void save();
    void refresh();
    void showHead();
    void showFees();
    void showSide();
    void setFieldsEditable(bool on);
    void codeChanged(const lightdoc::Field& f);
    void dateMoved();
    void loadLists();
    void feeEdited(int line, const QString& field);
    void pickParty(const lightdoc::Field& f);
    void pickFee(int row);
    bool enterMovesOn(QObject* o);
    bool takeFields();
    void showProblem(const goodsdoc::Problem& p);
    bool answered(const goodsdoc::Result& r, const QString& done);
};
