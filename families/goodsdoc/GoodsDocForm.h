#pragma once
#include "families/goodsdoc/DocForm.h"
#include "core/WindowRegistry.h"
#include <QWidget>

class LineGrid;
class QCheckBox;
class QGridLayout;
class QDateEdit;
class QLabel;
class QLineEdit;
class QStatusBar;
class QTableWidget;
class QToolButton;

// The window of the goods documents, built once: a member passes its descriptor and adds only
// what is its own. The window holds the document as a typed value (header and lines); the line
// grid is drawn from it, and every edit of a cell is taken into a line of the value and the line
// drawn again, so nothing is read back from a cell's text.
//
// States 浏览 / 增加 / 修改 with the buttons each enables; button rights of the descriptor's form
// name; the operator's own documents only when his rights scope him. Keys: F2 the Enter
// direction, Enter in 商品编号 / 备注 / 数量, Delete, F1 the quantity unless the member says otherwise,
// the member's preview keys.
class GoodsDocForm : public QWidget, public core::NumberedWindow {
    Q_OBJECT
public:
    explicit GoodsDocForm(goodsdoc::GoodsDocDesc desc, QWidget* parent = nullptr);
    ~GoodsDocForm() override;

    const goodsdoc::GoodsDocDesc& desc() const { return m_desc; }
    const goodsdoc::FormDoc& document() const { return m_doc; }
    goodsdoc::LinesView linesView() const { return m_view; }
    bool editing() const override;

    QString EditMode;               // "浏览", "增加", "修改"
    void SetBrowseState();
    void SetEditState();
    // Loads the stored document of the number; an unknown number shows an empty document.
    Q_INVOKABLE void ShowDocument(const QString& lsh);
    // What an opener at a number does: the number shown unless the window was open and is
    // editing; created: the opener has just made the window.
    Q_INVOKABLE bool openAtNumber(const QString& lsh, bool created = false);
    void showNumber(const QString& lsh) override;

    // A member's change of the value (its own header fields, lines priced again), drawn unless
    // the change came from a field that shows it already.
    void changeDocument(const std::function<void(goodsdoc::FormDoc&)>& change, bool draw = true);

    // The goods multi-chooser placing its picks from the line downward.
    void AddGoodsLines(int line);
    // The gift multi-chooser, for a gift member: its picks from the line downward, priced as
    // their records are.
    void AddGiftLines(int line);
    // "PrintOut", "Preview" or "Out": the document into the member's print sheet.
    void PrintDocument(const QString& mode);

    // Tool bar.
    QToolButton *SpeedButtonAdd, *SpeedButtonEdit, *SpeedButtonSave, *SpeedButtonCancel, *SpeedButtonDelete,
        *SpeedButtonRefresh, *SpeedButtonFirst, *SpeedButtonUp, *SpeedButtonNext, *SpeedButtonLast, *SpeedButtonFind,
        *SpeedButtonCopy, *SpeedButtonPaste, *SpeedButtonCheck, *SpeedButtonUnCheck, *SpeedButtonPrint,
        *SpeedButtonSum, *SpeedButtonDetail, *SpeedButtonExcel, *SpeedButtonExit;
    // Header.
    QLineEdit *Edt_lsh, *Edtremark, *Edtman, *Edtman_name, *Edtmandate, *Edtcheckman, *Edtcheckman_name,
        *EdtCheckDate, *Edt_zdiscount, *Edtisprint, *EdtBarcode, *Edt_yslsh, *EdtOrd;
    QDateEdit* DTPOrderDate;
    QCheckBox* ckb_txm;
    QLabel *StaticText8, *StaticText9;
    LineGrid* AdvstGrid1;
    QTableWidget* Sg2;
    QStatusBar* StatusBar1;
    // The code field and its name field of a code column.
    QLineEdit* codeEdit(const QString& column) const;
    QLineEdit* nameEdit(const QString& column) const;

signals:
    // The header was drawn from the value; the buttons and fields took a state.
    void headShown();
    void stateApplied();
    // The lines were drawn from the value (their totals with them).
    void linesDrawn();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
    goodsdoc::GoodsDocDesc m_desc;
    goodsdoc::FormDoc m_doc;
    goodsdoc::LinesView m_view = goodsdoc::LinesView::Stored;
    QString m_sumLsh;

    QString widthKey() const;
    bool gifts() const;
    int discountPlaces() const;     // a typed discount keeps the places of its column

    // Tool bar and states (GoodsDocForm_states.cpp): the window's own keys; cancel, delete,
    // browse, find, audit and un-audit are the state machine's (DocStates).
    void buildKeys(class QToolBar* bar);
    void buildStates();
    void setFieldsEditable(bool on);
    void add();
    void edit();
    void save();
    void refresh();
    void copy();
    void paste();
    void takeLines(const QList<goodsdoc::GoodsLine>& lines);
    SqlFragment browseScope() const;
    void showProblem(const goodsdoc::Problem& p);
    bool answered(const goodsdoc::Result& r, const QString& done, const QString& failed);

    // Header fields and their choosers (GoodsDocForm_header.cpp).
    void buildHeader(class QGridLayout* g);
    void showHead();
    void codeChanged(const goodsdoc::CodeField& f);
    bool headerEvent(QObject* o, QEvent* e);

    // Line entry (GoodsDocForm_lines.cpp): edits taken into the value, the scanner, the grid's keys.
    void takeEdits();
    // Before 保存 or 取消: the entry still open in a cell ends first, and what its ending asks
    // (a code's chooser or refusal) is answered before the action goes on. False when the
    // action stops: the entry refused, or its code left without goods.
    bool endOpenEntry();
    void offerGoodsFor(int line);
    void cellEdited(int line, const QString& field);
    bool enterCode(int line, const QString& code);
    void refuseCode(int line, const QString& message);
    void scan();
    void deleteLine();
    void changeQuantity();
    void preview(const goodsdoc::PreviewKey& k);
    bool gridKey(class QKeyEvent* e);
    // Enter in a cell: the chooser on an empty code, a remark code into its text, the count
    // after a scan back to the scanner.
    bool enterInCell(int line, const QString& field, bool fromEditor);
    // Goods found on the line: the cursor on to its count, past the cells the goods filled.
    bool toCountAfterCode(int line, bool fromEditor);

    // The lines drawn from the value, the stock strip, 汇总 and 明细 (GoodsDocForm_views.cpp).
    void drawLines();
    void drawLine(int i);
    void syncLines();
    void showTotals();
    void showStrip(int line);
    void clearDocument();
    void showSummary();
    void showDetail();
};

namespace goodsdoc {
// The white panel of a document window's header fields, added to the window's outer layout.
QGridLayout* headerPanel(QWidget* form, class QVBoxLayout* outer);
// Opens the document window of a class at a number, through the window registry: an open
// one comes to the front and shows the number unless it is editing. False when the class is not
// built or no window host exists.
bool openAt(const QString& className, const QString& lsh);
}
